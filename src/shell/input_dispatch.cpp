#include "shell/input_dispatch.h"

#include <type_traits>

#include "objects/components/text_box.h"
#include "objects/scene_list.h"

namespace kest::shell {

void DeliverInput(const platform::InputEvent& event, TKestBaseList& scene, Foreground foreground) {
  using namespace platform;
  const bool active = foreground == Foreground::Yes;
  // While a text field has the focus it takes the keys (the system's repeats included) and the
  // typed text in their order; the scene's key state hears nothing of them. The player's own
  // shortcuts were taken before this.
  if (TKestTextBox* field = scene.FocusedField()) {
    if (const auto* key = std::get_if<KeyDown>(&event)) {
      if (active) field->FieldKeyDown(key->virtual_key);
      return;
    }
    if (const auto* key = std::get_if<KeyUp>(&event)) {
      field->FieldKeyUp(key->virtual_key);
      scene.SetKey(key->virtual_key, false);  // a key held before the field took the focus
      return;
    }
    if (const auto* text = std::get_if<TextInput>(&event)) {
      if (active) field->FieldText(text->cp932_text);
      return;
    }
    if (const auto* editing = std::get_if<TextEditing>(&event)) {
      if (active) field->FieldComposition(editing->cp932_text, editing->caret);
      return;
    }
  }
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, MouseMove>) {
          scene.MouseMoved(e.position.x, e.position.y);
        } else if constexpr (std::is_same_v<E, ButtonDown>) {
          if (active) scene.MouseButtons(e.button == MouseButton::kLeft, e.button == MouseButton::kRight);
        } else if constexpr (std::is_same_v<E, ButtonUp>) {
          scene.MouseReleased();
        } else if constexpr (std::is_same_v<E, Wheel>) {
          scene.Wheel(e.direction == WheelDirection::kDown);
        } else if constexpr (std::is_same_v<E, KeyDown>) {
          if (active && e.repeat == KeyRepeat::kFirst) {
            scene.SetKey(e.virtual_key, true);
            scene.PostKeyPress(e.virtual_key);
          }
        } else if constexpr (std::is_same_v<E, KeyUp>) {
          scene.SetKey(e.virtual_key, false);
        } else if constexpr (std::is_same_v<E, Deactivate>) {
          scene.ClearKeys();
        }
      },
      event);
}

}  // namespace kest::shell
