#pragma once
// The player's short notices ("screenshot saved" and its path, the volume): a small dark panel
// at the top-left of the scene for two seconds, drawn in the window's picture above the scene,
// never into it, so the title and its screenshots never see it.

#include <cstdint>
#include <string>
#include <vector>

#include "shell/ui/ui_text.h"
#include "shell/window_picture.h"

namespace kest::shell {

class NoticeBanner {
 public:
  static constexpr std::uint32_t kShownMs = 2000;

  NoticeBanner(ui::UiText& text, WindowPicture& picture) : text_(text), picture_(picture) {}

  struct Line {
    std::string cp932;
    bool is_path = false;  // too wide, a path loses its beginning (its end is what tells), text its end
  };

  // Shows the lines from tick `now`, replacing a notice still shown; "..." marks a cut.
  void Show(std::vector<Line> lines, std::uint32_t now);
  // Hides the notice once its time is over.
  void Expire(std::uint32_t now);
  void Hide();

  bool Shown() const { return shown_; }
  // The lines as drawn.
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  ui::UiText& text_;
  WindowPicture& picture_;
  std::vector<std::string> lines_;
  std::uint32_t shown_at_ = 0;
  bool shown_ = false;
};

}  // namespace kest::shell
