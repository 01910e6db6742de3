/*
 * Turns script commands into operations on scene objects: building an object from a creation
 * command's carried properties, reading or writing one property of a named object, and scheduling
 * deletion. Script parameters become PropValue through FromParam, using the value type in the
 * property table, and StoreProp copies a value back into a script variable. CreateObject applies
 * the carried properties in kCreationOrder, so the name and parent come before the source, zoom
 * and size, and the size comes before the position. A deleted object is only marked; the scene
 * list frees it later.
 */
#include "objects/object_commands.h"

#include "core/errors.h"
#include "objects/components/custom_image.h"
#include "objects/components/menu.h"
#include "objects/messages.h"
#include "objects/properties.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "params/custom_param.h"

namespace kest {


// The value a property takes when the creation command carries it with no result: for example 256
// for the zooms and -1 for the colours listed here. Any other id gets its type's zero.
PropValue CreationDefault(std::uint8_t id) {
  switch (id) {
    case PR_ZOOMX: case PR_ZOOMY: case PR_TEXTDELAY: return std::int32_t{256};
    case 8: case 10: case PR_HOVERCOLOR: return std::int32_t{-1};  // PR_COLOR, PR_BORDERCOLOR
    case PR_ALPHA: return std::int32_t{255};
    case PR_FONTHEIGHT: return std::int32_t{16};
    case PR_VOLUME: return std::int32_t{1000};
    case PR_VISIBLE: case PR_OVERLAY: return true;
    case PR_COLCOUNT: case PR_ROWCOUNT: case PR_AMP: case PR_SMALLCHANGE: case PR_LARGECHANGE:
    case PR_GLYPHWIDTH: case PR_GLYPHHEIGHT:
      return std::int32_t{1};
    case PR_WAVELEN: return std::int32_t{100};
    default: return ZeroValue(kProperties[id].value);
  }
}

// Any type other than Int, Bool and Float, the event type included, is read as a string.
PropValue FromParam(const TCustomParam& value, PropertyValue type) {
  switch (type) {
    case PropertyValue::Int: return value.AsInt();
    case PropertyValue::Bool: return value.AsBool();
    case PropertyValue::Float: return value.AsFloat();
    default: return value.AsStr();
  }
}

// Uses the setter that matches the alternative the value holds; the last branch handles the one
// remaining alternative, the string.
void StoreProp(TCustomParam& target, const PropValue& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::int32_t>) target.SetInt(v);
        else if constexpr (std::is_same_v<T, bool>) target.SetBool(v);
        else if constexpr (std::is_same_v<T, long double>) target.SetFloat(v);
        else target.SetStr(v);
      },
      value);
}

// A null result yields NoResult, which CreateObject replaces with CreationDefault; it never yields
// Absent.
CarriedProperty CarriedFromResult(const TCustomParam* result, std::uint8_t id) {
  if (result == nullptr) return {CarriedProperty::State::NoResult, {}};
  return {CarriedProperty::State::Value, FromParam(*result, kProperties[id].value)};
}

// Returns null when the list cannot create the kind. Only ids listed in kCreationOrder are applied
// as properties.
TKestObject* CreateObject(TKestBaseList& list, std::uint8_t kind, const PropertySource& carried) {
  TKestObject* object = list.CreateByKind(kind);
  if (object == nullptr) return nullptr;
  TKestControl* control = object->AsControl();
  bool parent_given = false;
  // The emission x and y of a particle emitter are kept for it, never applied as properties.
  for (const std::uint8_t id : {std::uint8_t{PR_APPEARX}, std::uint8_t{PR_APPEARY}}) {
    const CarriedProperty property = carried(id);
    if (property.expression) object->KeepExpression(id, *property.expression);
  }
  for (std::uint8_t id : kCreationOrder) {
    const CarriedProperty property = carried(id);
    // An absent property is skipped outright, so its default is never written.
    if (property.state == CarriedProperty::State::Absent) continue;
    const PropValue value =
        property.state == CarriedProperty::State::Value ? property.value : CreationDefault(id);
    if (property.expression) object->KeepExpression(id, *property.expression);
    // A custom image runs SizeIfDirty just before PR_LEFT is applied. PR_LEFT comes after the
    // zooms and the size in kCreationOrder.
    if (id == PR_LEFT)
      if (auto* image = dynamic_cast<TKestCustomImage*>(object)) image->SizeIfDirty();
    if (id == PR_NAME) {
      // An empty name keeps the object's current name.
      if (!AsStr(value).empty()) object->SetName(AsStr(value));
    } else if (id == PR_PARENT) {
      if (control) {
        // An unknown parent name falls back to the active screen, and parent_given is still set.
        // PR_PARENT has no effect on an object that is not a control.
        TKestControl* parent = list.FindControl(AsStr(value));
        control->SetParent(parent ? parent : &list.ActiveScreen());
        parent_given = true;
      }
    } else {
      SetProp(*object, id, value);
    }
  }
  // Without a parent a control would never show: creation puts it on the active screen.
  if (control && !parent_given) control->SetParent(&list.ActiveScreen());
  if (control) control->Invalidate();
  // Created runs last, so anything it starts sees every applied property.
  object->Created();
  return object;
}

namespace {
std::int32_t PropertyIdOf(const TCustomParam* property) {
  // Throws only here. The command callers have already found the object by this point, so a
  // missing object returns quietly and never reaches this error.
  if (property == nullptr) throw KestError(Message(ObjectMessage::BadProperty));
  return property->AsInt();
}
}  // namespace

void GetPropCommand(TKestBaseList& list, const std::string& object, const TCustomParam* property,
                    TCustomParam* variable) {
  if (object.empty()) return;
  TKestObject* found = list.FindComponent(object);
  if (found == nullptr) return;
  const std::int32_t id = PropertyIdOf(property);
  // A missing variable is skipped only after the property id has been checked.
  if (variable == nullptr) return;
  StoreProp(*variable, GetProp(*found, id));
}

void SetPropCommand(TKestBaseList& list, const std::string& object, const TCustomParam* property,
                    const TCustomParam* value) {
  if (object.empty()) return;
  TKestObject* found = list.FindComponent(object);
  if (found == nullptr) return;
  const std::int32_t id = PropertyIdOf(property);
  if (value == nullptr) return;
  SetPropFromParam(*found, id, *value);
}

void SetPropFromParam(TKestObject& object, std::int32_t id, const TCustomParam& value) {
  // An id outside the table is converted as a string, and SetProp then decides what to do with it.
  const PropertyValue type = id >= 0 && id < static_cast<std::int32_t>(kPropertyCount)
                                 ? kProperties[static_cast<std::size_t>(id)].value
                                 : PropertyValue::String;
  SetProp(object, id, FromParam(value, type));
}

void ObjDelCommand(TKestBaseList& list, const std::string& object) {
  if (object.empty()) return;
  if (TKestObject* found = list.FindComponent(object)) list.MarkPendingDelete(*found);
}

}  // namespace kest
