/*
 * Draws the player's notice. Each line is fitted to the scene's width, then the panel is sized to
 * the widest fitted line and the number of lines, filled with a border and handed to the window
 * picture. Expire measures ticks from the last Show.
 */
#include "shell/comforts/notice_banner.h"

#include <algorithm>

#include "core/cp932.h"
#include "render/dibx.h"

namespace kest::shell {

namespace {

constexpr std::int32_t kMargin = 8;   // from the scene's corner
constexpr std::int32_t kPadding = 6;  // inside the panel
constexpr std::uint32_t kPanel = 0x202020;
constexpr std::uint32_t kBorder = 0x909090;
constexpr std::int32_t kWhite = 0xFFFFFF;

// The starts of the characters of a CP932 line.
std::vector<std::size_t> CharacterStarts(const std::string& line) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < line.size();) {
    starts.push_back(at);
    // A lead byte with a byte after it starts a two-byte character; a lead byte at the very end
    // counts as one byte.
    at += cp932::IsLeadByte(static_cast<unsigned char>(line[at])) && at + 1 < line.size() ? 2 : 1;
  }
  return starts;
}

// `line` cut with "..." to fit `width`: its beginning for a path, else its end.
std::string Fit(ui::UiText& text, const NoticeBanner::Line& line, std::int32_t width) {
  if (text.Width(line.cp932) <= width) return line.cp932;
  const std::vector<std::size_t> starts = CharacterStarts(line.cp932);
  // Each pass drops one more character, from the front of a path or the end of other text, until
  // the result with "..." fits; if none fits, only "..." is left.
  for (std::size_t cut = 1; cut < starts.size(); ++cut) {
    const std::string fitted = line.is_path ? "..." + line.cp932.substr(starts[cut])
                                            : line.cp932.substr(0, starts[starts.size() - cut]) + "...";
    if (text.Width(fitted) <= width) return fitted;
  }
  return "...";
}

}  // namespace

void NoticeBanner::Show(std::vector<Line> lines, std::uint32_t now) {
  const platform::Size picture = picture_.Size();
  // At least 1, so a scene narrower than the margins and padding still leaves a width to fit
  // against.
  const std::int32_t widest_text = std::max(picture.width - 2 * (kMargin + kPadding), 1);
  std::int32_t width = 0;
  std::vector<std::string> cp932_lines;
  for (const Line& line : lines) {
    cp932_lines.push_back(Fit(text_, line, widest_text));
    width = std::max(width, text_.Width(cp932_lines.back()));
  }
  const std::int32_t line_height = text_.LineHeight();
  TDIBX panel(width + 2 * kPadding, line_height * static_cast<std::int32_t>(cp932_lines.size()) + 2 * kPadding, 32);
  panel.Fill(kBorder);
  panel.FillRect({1, 1, panel.Width() - 1, panel.Height() - 1}, kPanel);
  for (std::size_t i = 0; i < cp932_lines.size(); ++i)
    text_.Draw(panel, kPadding, kPadding + line_height * static_cast<std::int32_t>(i), cp932_lines[i], kWhite);
  picture_.ShowNotice(panel, {kMargin, picture_.PanelTop() + kMargin});
  lines_ = std::move(cp932_lines);
  shown_at_ = now;
  shown_ = true;
}

void NoticeBanner::Expire(std::uint32_t now) {
  // Unsigned subtraction keeps the age right across a wrap of the tick counter.
  if (shown_ && now - shown_at_ >= kShownMs) Hide();
}

void NoticeBanner::Hide() {
  picture_.HideNotice();
  shown_ = false;
}

}  // namespace kest::shell
