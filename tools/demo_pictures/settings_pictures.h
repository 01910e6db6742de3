#pragma once
// The demo settings scene's pictures, drawn in code: a slider's track, thumb and arrow buttons,
// and a gauge's bar. The generator writes them into the compiled demo title, and the end-to-end
// test checks the screen against the same values. Colours are 0x00RRGGBB.

#include <cstdint>

namespace kest::demo {

// The track: two 160 x 8 cells, the plain groove and the filled one.
inline constexpr std::int32_t kTrackLength = 160, kTrackThickness = 8;
inline constexpr std::uint32_t kTrackPlain = 0x404850, kTrackFilled = 0x40B0F0;
inline std::uint32_t TrackPixel(std::int32_t x, std::int32_t y) {
  const bool edge = y == 0 || y == kTrackThickness - 1;
  return x < kTrackLength ? (edge ? 0x202428u : kTrackPlain) : (edge ? 0x206080u : kTrackFilled);
}

// The thumb: three 12 x 16 cells (normal, hover, pressed).
inline constexpr std::int32_t kThumbWidth = 12, kThumbHeight = 16;
inline constexpr std::uint32_t kThumbColours[3] = {0xE0E0E0, 0xFFF0A0, 0xF0B040};
inline std::uint32_t ThumbPixel(std::int32_t x, std::int32_t y) {
  const std::int32_t cell = x / kThumbWidth, cx = x % kThumbWidth;
  const bool edge = cx == 0 || cx == kThumbWidth - 1 || y == 0 || y == kThumbHeight - 1;
  return edge ? 0x303030u : kThumbColours[cell];
}

// The buttons: six 16 x 16 cells: the first (minus) button's three states, then the second's.
inline constexpr std::int32_t kArrowSide = 16;
inline constexpr std::uint32_t kArrowFace[3] = {0x606870, 0x8090A0, 0xB0C0D0};
inline std::uint32_t ArrowButtonPixel(std::int32_t x, std::int32_t y) {
  const std::int32_t cell = x / kArrowSide, cx = x % kArrowSide;
  const bool bar = y >= 7 && y < 9 && cx >= 4 && cx < 12;
  const bool upright = cell >= 3 && cx >= 7 && cx < 9 && y >= 4 && y < 12;
  return bar || upright ? 0xFFFFFFu : kArrowFace[cell % 3];
}

// The gauge: two 8 x 12 cells, the bar (striped) and the lost part.
inline constexpr std::int32_t kBarCell = 8, kBarThickness = 12;
inline constexpr std::uint32_t kBarColour = 0x40D060, kLostColour = 0xE04040;
inline std::uint32_t GaugePixel(std::int32_t x, std::int32_t) {
  if (x < kBarCell) return x == kBarCell - 1 ? 0x30A048u : kBarColour;
  return kLostColour;
}

}  // namespace kest::demo
