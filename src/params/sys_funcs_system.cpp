// The functions that reach the player's saves, the title's files, the screen and the desktop
// through the function host (function_host.h). Names of files come from scripts: a name that
// would leave the title (a ".." component, a leading "\", a drive letter) is refused before it
// gets anywhere.

#include <algorithm>

#include "core/cp932.h"
#include "params/function_host.h"
#include "params/sys_func_man.h"
#include "params/text_lines.h"

namespace kest {

bool IsTitleRelativeName(std::string_view name) {
  if (name.empty() || name.front() == '\\' || name.front() == '/') return false;
  if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return false;
  // The components between "\" and "/" (never split at a trail byte).
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); i += i < name.size() ? cp932::CharLength(name, i) : 1) {
    if (i < name.size() && name[i] != '\\' && name[i] != '/') continue;
    if (name.substr(start, i - start) == "..") return false;
    start = i + 1;
  }
  return true;
}

namespace {

TFunctionHost& Host(const FunctionCall& call) { return call.functions.Host(); }

void GetSaveCaption(const FunctionCall& call) { call.ResultStr(Host(call).SaveCaption(call.Int(0))); }

// ListSaveCaption([captions [, slots]]): the number of saves; the variables take the captions
// and the slot numbers in list order. Without any save they become "" (as scalars) and the
// answer is 0.
void ListSaveCaption(const FunctionCall& call) {
  const std::vector<std::pair<std::int32_t, std::string>> saves = Host(call).SaveCaptions();
  call.ResultInt(static_cast<std::int32_t>(saves.size()));
  std::vector<std::string> captions;
  for (const auto& save : saves) captions.push_back(save.second);
  if (call.Has(0)) SetStringArray(call.Modifiable(0), captions);
  if (!call.Has(1)) return;
  TCustomParam& slots = call.Modifiable(1);
  if (saves.empty()) return SetStringArray(slots, {});
  SetOneDimension(slots, static_cast<std::int64_t>(saves.size()));
  for (std::size_t i = 0; i < saves.size(); ++i) slots.SetIntAt(static_cast<std::int32_t>(i), saves[i].first);
}

void GetDisplayMode(const FunctionCall& call) {
  const std::optional<DisplayModeInfo> mode = Host(call).DisplayMode(call.Int(0));
  if (!mode) return call.ResultBool(false);
  call.Modifiable(1).SetInt(mode->width);
  call.Modifiable(2).SetInt(mode->height);
  call.Modifiable(3).SetInt(mode->bits_per_pixel);
  call.Modifiable(4).SetInt(mode->refresh_rate);
  call.ResultBool(true);
}

void FileExists(const FunctionCall& call) {
  const std::string name = call.Str(0);
  call.ResultBool(!name.empty() && Host(call).FileExists(name));
}

// LoadTextFile(lines, file): the file's lines into the variable; false for a file that cannot be
// read or has no line.
void LoadTextFile(const FunctionCall& call) {
  const std::string name = call.Str(1);
  if (!IsTitleRelativeName(name)) return call.ResultBool(false);
  const std::optional<Bytes> bytes = Host(call).ReadGameFile(name);
  if (!bytes) return call.ResultBool(false);
  const std::vector<std::string> lines =
      SplitLines(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (lines.empty()) return call.ResultBool(false);
  SetStringArray(call.Modifiable(0), lines);
  call.ResultBool(true);
}

// The desktop's wallpaper is the user's: the player refuses to change it.
void SetWallPaper(const FunctionCall& call) {
  Host(call).WallpaperRefused();
  call.ResultBool(false);
}

// OpenUrl(url): only a web or FTP address, with no blank or control character in it, is
// opened; anything else (a program's name, a file) does nothing.
void OpenUrl(const FunctionCall& call) {
  const std::string url = call.Str(0);
  const bool web = url.starts_with("http://") || url.starts_with("https://") || url.starts_with("ftp://");
  const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
  if (web && clean) Host(call).OpenUrl(url);
}

bool EndsWithText(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && cp932::SameText(text.substr(text.size() - suffix.size()), suffix);
}

// SaveScreen(file [, width [, height [, other screen [, keep mode]]]]): only a layered image
// (".zel") inside the title, or a memory file ("mem:").
void SaveScreen(const FunctionCall& call) {
  SaveScreenRequest request{.name = call.Str(0)};
  const bool memory = request.name.size() >= 4 && cp932::SameText(std::string_view(request.name).substr(0, 4), "mem:");
  if (!EndsWithText(request.name, ".zel") || (!memory && !IsTitleRelativeName(request.name)))
    return call.ResultBool(false);
  if (call.Has(1)) request.width = call.Int(1);
  if (call.Has(2)) request.height = call.Int(2);
  request.other_screen = call.Has(3) && call.Bool(3);
  if (call.Has(4)) request.keep_mode = call.Int(4);
  call.ResultBool(Host(call).SaveScreen(request));
}

}  // namespace

void AddSystemFunctions(FunctionHandlers& handlers) {
  handlers[27] = GetSaveCaption;
  handlers[65] = GetDisplayMode;
  handlers[71] = FileExists;
  handlers[72] = LoadTextFile;
  handlers[125] = SetWallPaper;
  handlers[134] = ListSaveCaption;
  handlers[135] = OpenUrl;
  handlers[137] = SaveScreen;
}

}  // namespace kest
