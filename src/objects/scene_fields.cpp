// The scene list's side of the text fields: which field has the keys, the text input's on and
// off, and the overlay that paints the fields over the scene.

#include "objects/components/text_box.h"
#include "objects/scene_list.h"

namespace kest {

TKestTextBox* TKestBaseList::FocusedField() const {
  TKestControl* focus = FocusObject();
  if (!focus || (focus->GetCompoType() != LT_EDIT && focus->GetCompoType() != LT_MEMO)) return nullptr;
  auto* field = static_cast<TKestTextBox*>(focus);
  return field->Placed() && !IsPendingDelete(*field) ? field : nullptr;
}

void TKestBaseList::StartTextInput(ObjectId field, const Rect& caret) {
  text_input_field_ = field;
  if (text_input_hook_) text_input_hook_(caret);
}

void TKestBaseList::StopTextInput(ObjectId field) {
  if (text_input_field_ == kNoObject || text_input_field_ != field) return;
  text_input_field_ = kNoObject;
  if (text_input_hook_) text_input_hook_(std::nullopt);
}

void TKestBaseList::PaintFields(const std::vector<Rect>& rects) {
  if (rects.empty()) return;
  const ClipState saved = surface_.Clip();
  for (const auto& object : objects_) {
    const std::uint8_t kind = object->GetCompoType();
    if (kind != LT_EDIT && kind != LT_MEMO) continue;
    auto& field = static_cast<TKestTextBox&>(*object);
    if (!field.Placed() || IsPendingDelete(field)) continue;
    const Rect area = field.GetScreenRect();
    for (const Rect& r : rects) {
      const Rect clip = Intersect(r, area);
      if (clip.IsEmpty()) continue;
      surface_.SetClip({clip, true});
      field.PaintField(surface_);
    }
  }
  surface_.SetClip(saved);
}

}  // namespace kest
