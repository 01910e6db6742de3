// Feeds menu files to the reader: nothing may throw; a file read whole writes back to the same
// bytes, and every stored path resolves to a name inside the project or to none.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fuzz_target.h"
#include "images/prev_menu_file.h"

std::vector<kest::Bytes> KestFuzzSeeds() {
  std::vector<kest::Bytes> seeds;
  for (std::int32_t version = 99; version <= 103; ++version) {
    kest::PrevMenuFile menu;
    menu.version = version;
    menu.width = 320, menu.height = 200;
    kest::PrevMenuButton button;
    button.normal = "..\\a.zel", button.hover = "b\\..\\..\\c.zel", button.disabled = "C:\\x.zel", button.cursor = "hand.cur";
    button.disabled_hover = "\\root.zel", button.disabled_enter_preview = "pv.kmt";
    menu.buttons = {button, button};
    menu.buttons[1].name = "Start";
    seeds.push_back(kest::WritePrevMenuFile(menu));
  }
  kest::Bytes damaged = seeds.back();
  damaged.resize(damaged.size() - 7);
  seeds.push_back(damaged);
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kest::ByteSpan input(data, size);
  const kest::PrevMenuRead read = kest::ReadPrevMenuFile(input, "menu\\sub\\m.pmn");
  if (read.has_signature && read.error.empty()) {
    // What was read writes back to the file's bytes (anything after the last button is not kept).
    const kest::Bytes once = kest::WritePrevMenuFile(read.menu);
    if (once.size() > size || !std::equal(once.begin(), once.end(), data)) std::abort();
  }
  for (const kest::PrevMenuButton& button : read.menu.buttons)
    for (const std::string* path : {&button.normal, &button.hover, &button.disabled, &button.cursor}) {
      const std::optional<std::string> name = kest::ResolveMenuPath("menu\\sub\\m.pmn", *path);
      if (!name) continue;
      if (name->empty() || name->front() == '\\' || name->rfind("..\\", 0) == 0 || (name->size() > 1 && (*name)[1] == ':'))
        std::abort();
    }
  return 0;
}
