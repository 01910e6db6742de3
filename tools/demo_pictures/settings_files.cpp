// The demo settings scene's files: the slider's (and scroll bar's) pictures and the gauge's bar.

#include "demo_files.h"
#include "images/zelk_fixture.h"
#include "settings_pictures.h"
#include "vfs/atomic_file.h"

namespace kest::demo {

namespace {

template <typename Fill>
void WriteStill(const std::filesystem::path& file, std::int32_t width, std::int32_t height, Fill fill) {
  TZelkFrameList list;
  list.frames.push_back(Frame(MakeZelkPicture(width, height, 24, fill)));
  WriteFileAtomically(file.string(), list.Write());
}

}  // namespace

void WriteSettingsFiles(const std::filesystem::path& folder) {
  WriteStill(folder / "track.zel", 2 * kTrackLength, kTrackThickness, TrackPixel);
  // The scroll bar's track: the same groove turned upright, 8 x 160 cells.
  WriteStill(folder / "vtrack.zel", 2 * kTrackThickness, kTrackLength,
             [](std::int32_t x, std::int32_t y) { return TrackPixel(y + (x >= kTrackThickness ? kTrackLength : 0), x % kTrackThickness); });
  WriteStill(folder / "thumb.zel", 3 * kThumbWidth, kThumbHeight, ThumbPixel);
  // The scroll bar's thumb: 8 x 24 cells.
  WriteStill(folder / "vthumb.zel", 3 * kTrackThickness, 24, [](std::int32_t x, std::int32_t) {
    return kThumbColours[x / kTrackThickness];
  });
  WriteStill(folder / "arrows.zel", 6 * kArrowSide, kArrowSide, ArrowButtonPixel);
  // The scroll bar's arrows: 8 x 8 cells.
  WriteStill(folder / "varrows.zel", 6 * kTrackThickness, kTrackThickness,
             [](std::int32_t x, std::int32_t) { return kArrowFace[(x / kTrackThickness) % 3]; });
  WriteStill(folder / "gauge.zel", 2 * kBarCell, kBarThickness, GaugePixel);
}

}  // namespace kest::demo
