// The demo effects scene's particle pictures: a snowflake (a white dot) and a star (a yellow
// cross), each keyed on green.

#include "demo_files.h"
#include "images/zelk_fixture.h"
#include "vfs/atomic_file.h"

namespace kest::demo {

namespace {

constexpr std::uint32_t kKey = 0x00FF00;

template <typename Fill>
void WriteKeyed(const std::filesystem::path& file, std::int32_t side, Fill fill) {
  TZelkFrameList list;
  list.frames.push_back(Frame(MakeZelkPicture(side, side, 24, fill), static_cast<std::int32_t>(kKey)));
  WriteFileAtomically(file.string(), list.Write());
}

}  // namespace

void WriteEffectsFiles(const std::filesystem::path& folder) {
  WriteKeyed(folder / "snow.zel", 7, [](std::int32_t x, std::int32_t y) {
    const std::int32_t dx = x - 3, dy = y - 3;
    const std::int32_t d = dx * dx + dy * dy;
    return d <= 2 ? 0xFFFFFFu : d <= 9 ? 0xC8D8F0u : kKey;
  });
  WriteKeyed(folder / "star.zel", 5, [](std::int32_t x, std::int32_t y) {
    return x == 2 || y == 2 ? (x == 2 && y == 2 ? 0xFFFFFFu : 0xFFD040u) : kKey;
  });
}

}  // namespace kest::demo
