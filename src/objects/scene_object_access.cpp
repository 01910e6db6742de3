/*
 * Carries out the scene-side object operations that scripts reach through TSceneObjectAccess, each
 * first resolving a name in the scene list and then acting on what it finds. Lookups go through
 * Find, FindBox or FindCabinet, which answer none for an empty name or an object of the wrong
 * kind, so most operations quietly do nothing when the name misses. Closing a preview menu,
 * emptying a cabinet and stopping media without a fade mark objects with MarkPendingDelete instead
 * of freeing them, and ListNames and ObjectAlive treat marked objects as gone. Message box text,
 * the backlog and the read marks go through the list's Messages, TextHistory and ReadMarks, while
 * property reads and writes are handed to the shared property helpers.
 */
#include "objects/scene_object_access.h"

#include <algorithm>
#include <vector>

#include "core/errors.h"
#include "media/managers.h"
#include "objects/components.h"
#include "objects/messages.h"
#include "objects/object_commands.h"
#include "objects/properties.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "params/conversions.h"
#include "params/custom_param.h"

namespace kest {

namespace {

// An empty name never reaches FindComponent, so it finds nothing whatever names the objects carry.
TKestObject* Find(const TKestBaseList& list, const std::string& name) {
  return name.empty() ? nullptr : list.FindComponent(name);
}

TKestMes* FindBox(const TKestBaseList& list, const std::string& name) {
  TKestObject* object = Find(list, name);
  // Only an object whose kind code is LT_MES counts as a box; any other object with that name is
  // treated as no box.
  return object != nullptr && object->GetCompoType() == LT_MES ? static_cast<TKestMes*>(object) : nullptr;
}

// The item a function names: for a preview menu given text, the number in the text or else the
// first button of that name; otherwise the number given.
std::int32_t ItemIndex(const TKestObject& object, const ItemRef& item) {
  // Only a preview menu resolves an item by text. For other kinds, or when no text is given, the
  // index passes through unchanged. For example, the text "3" on a preview menu gives 3, and the
  // text "OK" gives the index of the first button named OK.
  if (!item.text || object.GetCompoType() != LT_PREVMENU) return item.index;
  if (const std::optional<std::int32_t> number = ParseIntText(*item.text)) return *number;
  return object.IndexOfItemName(*item.text);
}

}  // namespace

bool TSceneObjectAccess::Exists(const std::string& object) { return Find(list_, object) != nullptr; }

void TSceneObjectAccess::CloseMenu(const std::string& object) {
  TKestObject* found = object.empty() ? nullptr : list_.FindComponent(object);
  if (found == nullptr) return;
  // The checks run in order. A TKestMenu fades out, a preview menu is removed at the next deletion
  // pass, and a map image is asked to close. Any other kind is left alone.
  if (auto* menu = dynamic_cast<TKestMenu*>(found)) {
    menu->SetPlayMode(LP_STOPFADE);
  } else if (found->GetCompoType() == LT_PREVMENU) {
    list_.MarkPendingDelete(*found);
  } else if (auto* map = dynamic_cast<TKestMapImage*>(found)) {
    map->RequestClose();
  }
}

bool TSceneObjectAccess::Create(std::uint8_t kind, const CarriedExpressions& carried) {
  // Turns each carried expression into a CarriedProperty for CreateObject. An absent id gives a
  // default property; otherwise the result is converted for that property id and the source
  // expression is kept with it.
  const PropertySource source = [&carried](std::uint8_t id) {
    const CarriedExpression expression = carried(id);
    if (expression.state == CarriedExpression::State::Absent) return CarriedProperty{};
    CarriedProperty property = CarriedFromResult(expression.result, id);
    property.expression = expression.expression;
    return property;
  };
  return CreateObject(list_, kind, source) != nullptr;
}

void TSceneObjectAccess::SetExpressionRunner(ExpressionRunner runner) { list_.SetExpressionRunner(std::move(runner)); }

void TSceneObjectAccess::SetMessageScenario(MessageScenario scenario) {
  MessageServices& services = list_.Messages();
  services.command_text = std::move(scenario.command_text);
  services.command_line = std::move(scenario.command_line);
  services.text_delay = std::move(scenario.text_delay);
  // Both optional hooks are cleared first, so a scenario that lacks one removes the hook the
  // previous scenario set.
  services.history_layout = nullptr;
  if (scenario.history_layout)
    services.history_layout = [layout = std::move(scenario.history_layout)] {
      const std::array<std::int32_t, 6> v = layout();
      // The six values fill HistoryLayout's fields in order.
      return HistoryLayout{v[0], v[1], v[2], v[3], v[4], v[5]};
    };
  services.evaluate = nullptr;
  if (scenario.evaluate)
    services.evaluate = [evaluate = std::move(scenario.evaluate)](const TWdOpeVar& var) {
      // An expression with text is passed without its compiled form; the compiled form is passed
      // only when the text is empty.
      return evaluate(var.expression, var.expression.empty() ? var.compiled.get() : nullptr);
    };
}

bool TSceneObjectAccess::InsertText(const std::string& box, const MessageInsertion& insertion) {
  TKestMes* mes = FindBox(list_, box);
  if (mes == nullptr) return false;
  mes->InsertText({insertion.page_file, insertion.command, insertion.record, insertion.events_held});
  return true;
}

bool TSceneObjectAccess::TextPlaying(const std::string& box) {
  const TKestMes* mes = FindBox(list_, box);
  return mes != nullptr && mes->Playing();
}

void TSceneObjectAccess::ClearReadMarks() { list_.ReadMarks().Clear(); }

namespace {

TKestControl* FindCabinet(const TKestBaseList& list, const std::string& name) {
  TKestControl* control = name.empty() ? nullptr : list.FindControl(name);
  return control != nullptr && control->IsCabinet() ? control : nullptr;
}

// Moves the selected children of `from` (walked from the last to the first, over a copy of the
// list, since each move changes it) to `to`.
void MoveSelected(TKestControl& from, TKestControl& to, const CabinetSelection& selection) {
  const std::vector<TKestControl*> children = from.Children();
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    // When the source is the screen that holds the target cabinet, this skip keeps the cabinet
    // from being moved into itself.
    if ((*child)->IsCabinet() && *child == &to) continue;
    const bool named =
        std::find(selection.names.begin(), selection.names.end(), (*child)->Name()) != selection.names.end();
    // A child moves when being named differs from all_but_named. With all_but_named false only the
    // named children move; with it true every child but the named ones moves.
    if (named != selection.all_but_named) (*child)->SetParent(&to);
  }
}

void DeleteIfEmpty(TKestBaseList& list, TKestControl& cabinet) {
  // A cabinet left with no children is marked for deletion. Saving nothing into a new cabinet, or
  // loading everything out of one, therefore removes it.
  if (cabinet.Children().empty()) list.MarkPendingDelete(cabinet);
}

}  // namespace

void TSceneObjectAccess::SaveCabinet(const CabinetSelection& selection) {
  TKestControl* cabinet = FindCabinet(list_, selection.cabinet);
  if (cabinet == nullptr) {
    // A cabinet that is not found is made on the spot. It is renamed only when a name was given;
    // otherwise it keeps whatever name creation gave it.
    cabinet = list_.CreateByKind(LT_CABINET)->AsControl();
    if (!selection.cabinet.empty()) cabinet->SetName(selection.cabinet);
    // The first screen keeps cabinets; a flip that clears the old screen spares them.
    cabinet->SetParent(&list_.Screen(0));
  }
  // Children are taken from the inactive screen, not from the one being shown.
  MoveSelected(list_.InactiveScreen(), *cabinet, selection);
  DeleteIfEmpty(list_, *cabinet);
}

void TSceneObjectAccess::LoadCabinet(const CabinetSelection& selection) {
  TKestControl* cabinet = FindCabinet(list_, selection.cabinet);
  if (cabinet == nullptr) return;
  MoveSelected(*cabinet, list_.InactiveScreen(), selection);
  DeleteIfEmpty(list_, *cabinet);
}

void TSceneObjectAccess::ShowHistory(const std::string& box, std::int32_t start, std::int32_t count, bool flow) {
  TKestMes* mes = FindBox(list_, box);
  if (mes == nullptr) return;
  const HistorySelection selection = list_.TextHistory().Select(start, count);
  // An empty selection leaves the box's text as it was.
  if (!selection.Empty()) mes->ShowHistory(selection, flow);
}

std::optional<std::array<std::int32_t, 6>> TSceneObjectAccess::HistoryFormat(const std::string& object) {
  TKestObject* found = Find(list_, object);
  if (found == nullptr) return std::nullopt;
  std::array<std::int32_t, 6> values{};
  // The order of these ids fixes the array positions. A property the object does not answer stays
  // 0.
  const std::uint8_t ids[] = {PR_FONTHEIGHT, PR_FONTBORDER, PR_FONTSHADOW, PR_WIDTH, PR_HEIGHT, PR_LINESPACE};
  for (std::size_t i = 0; i < values.size(); ++i)
    if (const std::optional<PropValue> value = found->ReadProperty(ids[i])) values[i] = AsInt(*value);
  return values;
}

void TSceneObjectAccess::ClearHistory(bool lift_limit) {
  TKestNewHistory& history = list_.TextHistory();
  history.Clear();
  if (lift_limit) history.HistoryMax = 0;
}

void TSceneObjectAccess::ClearText(const std::string& box) {
  if (TKestMes* mes = FindBox(list_, box)) mes->ClearText();
}

void TSceneObjectAccess::GetProp(const std::string& object, const TCustomParam* property, TCustomParam* variable) {
  GetPropCommand(list_, object, property, variable);
}

void TSceneObjectAccess::SetProp(const std::string& object, const TCustomParam* property,
                                 const TCustomParam* value) {
  SetPropCommand(list_, object, property, value);
}

void TSceneObjectAccess::Delete(const std::string& object) { ObjDelCommand(list_, object); }

bool TSceneObjectAccess::ReadProperty(const std::string& object, std::int32_t id, TCustomParam& result) {
  TKestObject* found = Find(list_, object);
  if (!found) return false;
  StoreProp(result, kest::GetProp(*found, id));
  return true;
}

void TSceneObjectAccess::WriteProperty(const std::string& object, std::int32_t id, const TCustomParam& value) {
  if (TKestObject* found = Find(list_, object)) SetPropFromParam(*found, id, value);
}

std::vector<std::string> TSceneObjectAccess::ListNames(std::uint8_t kind, const std::optional<std::string>& parent) {
  // A parent name that finds nothing selects the objects without a parent.
  const TKestObject* wanted_parent = parent ? list_.FindComponent(*parent) : nullptr;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list_.ObjectCount(); ++i) {
    TKestObject& object = list_.ObjectAt(i);
    // Objects marked for deletion are skipped, and so are objects of another kind when kind is
    // nonzero.
    if (list_.IsPendingDelete(object) || (kind != 0 && object.GetCompoType() != kind)) continue;
    if (parent) {
      // A non-control has no parent, so under a parent filter it is listed only when wanted_parent
      // is null.
      const TKestControl* control = object.AsControl();
      const TKestObject* object_parent = control ? control->Parent() : nullptr;
      if (object_parent != wanted_parent) continue;
    }
    names.push_back(object.Name());
  }
  return names;
}

std::optional<std::pair<std::int64_t, std::int64_t>> TSceneObjectAccess::ScreenOrigin(const std::string& object) {
  TKestObject* found = list_.FindComponent(object);
  if (!found) return std::nullopt;
  // A non-visual kind has no position: its corner is the screen's.
  const TKestControl* control = found->AsControl();
  if (!control) return std::pair<std::int64_t, std::int64_t>{0, 0};
  return std::pair{control->GetScreenLeft(), control->GetScreenTop()};
}

std::optional<std::string> TSceneObjectAccess::Text(const std::string& object) {
  TKestObject* found = list_.FindComponent(object);
  if (!found) return std::nullopt;
  return AsStr(kest::GetProp(*found, PR_TEXT));
}

bool TSceneObjectAccess::InPrimary(const std::string& object) {
  TKestControl* control = list_.FindControl(object);
  // True only for a control whose screen is the active one and that is not inside a cabinet.
  return control && control->GetBase() == &list_.ActiveScreen() && !control->IsInCabinet();
}

std::optional<bool> TSceneObjectAccess::GetItemFlag(const std::string& object, ItemFlag flag, const ItemRef& item) {
  const TKestObject* found = list_.FindComponent(object);
  if (!found) return std::nullopt;
  return found->GetItemFlag(flag, ItemIndex(*found, item));
}

void TSceneObjectAccess::SetItemFlag(const std::string& object, ItemFlag flag, const ItemRef& item, bool value) {
  if (TKestObject* found = list_.FindComponent(object)) found->SetItemFlag(flag, ItemIndex(*found, item), value);
}

bool TSceneObjectAccess::CreatePropMotion(const PropMotionRequest& request) {
  // A missing property raises an error to the script, while a failed creation only answers false.
  if (request.property == nullptr) throw KestError(Message(ObjectMessage::BadProperty));
  auto* motion = dynamic_cast<TKestPropMotion*>(list_.CreateByKind(LT_PROPMOTION));
  if (motion == nullptr) return false;
  if (!request.name.empty()) motion->SetName(request.name);
  // Fields the request leaves unset default to an end value of 0, a duration of 0, MT_NORMAL and
  // not paused.
  motion->Setup(request.target, request.property->AsInt(), request.end_value.value_or(0),
                request.duration.value_or(0), request.motion_type.value_or(MT_NORMAL), request.paused.value_or(false));
  return true;
}

void TSceneObjectAccess::PlayMedia(const std::string& object) {
  if (TKestObject* found = Find(list_, object)) found->Play();
}

ObjectId TSceneObjectAccess::StopMedia(const std::string& object, std::int32_t fade) {
  TKestObject* found = Find(list_, object);
  if (found == nullptr || list_.Resolve(found->Id()) != found) return kNoObject;  // none, or a screen
  // With a fade, the object fades out and its id is returned so the caller can follow it. Without
  // one, it stops at once, is marked for deletion, and kNoObject is returned.
  if (fade > 0) {
    const std::string source = AsStr(kest::GetProp(*found, PR_SOURCE));
    media::TMediaManagers* media = list_.Media();
    // A fade applies only to a source starting with "CD_" or one the media managers report as
    // existing, and only while the object plays or fades in. Otherwise nothing changes and
    // kNoObject is returned.
    if (!source.starts_with("CD_") && !(media && media->FileExists(source))) return kNoObject;
    if (found->GetPlayMode() != LP_PLAY && found->GetPlayMode() != LP_PLAYFADE) return kNoObject;
    // The fade length is stored in PR_DELAY before LP_STOPFADE is set, so the stop fade uses it.
    kest::SetProp(*found, PR_DELAY, PropValue(fade));
    found->SetPlayMode(LP_STOPFADE);
    return found->Id();
  }
  found->SetPlayMode(LP_STOP);
  list_.MarkPendingDelete(*found);
  return kNoObject;
}

bool TSceneObjectAccess::ObjectAlive(ObjectId id) const {
  const TKestObject* object = list_.Resolve(id);
  // An object marked for deletion counts as dead even though Resolve still finds it until it is
  // freed.
  return object != nullptr && !list_.IsPendingDelete(*object);
}

}  // namespace kest
