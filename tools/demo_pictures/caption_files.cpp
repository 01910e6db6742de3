// The demo effects scene's caption files: the score's digit cells and the reel the cinema plays.

#include "demo_files.h"
#include "images/motion.h"
#include "images/zelk_fixture.h"
#include "vfs/atomic_file.h"

namespace kest::demo {

namespace {

constexpr std::int32_t kDigitWidth = 16, kDigitHeight = 24;

// The seven segments of each digit (a top, b upper right, c lower right, d bottom, e lower left,
// f upper left, g middle), one bit each from a.
constexpr std::uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// A pixel of the digit cells: ten cells of 16 x 24 side by side, lit segments yellow on a key
// colour that becomes transparent.
std::uint32_t DigitPixel(std::int32_t x, std::int32_t y) {
  constexpr std::uint32_t kLit = 0xFFD040, kKey = 0x00FF00;
  const std::uint8_t on = kSegments[x / kDigitWidth];
  const std::int32_t cx = x % kDigitWidth, cy = y;
  const bool across = cx >= 4 && cx < 12;
  const bool left = cx >= 2 && cx < 4, right = cx >= 12 && cx < 14;
  const bool upper = cy >= 4 && cy < 11, lower = cy >= 13 && cy < 20;
  const bool lit = (on & 0x01 && across && cy >= 2 && cy < 4) || (on & 0x02 && right && upper) ||
                   (on & 0x04 && right && lower) || (on & 0x08 && across && cy >= 20 && cy < 22) ||
                   (on & 0x10 && left && lower) || (on & 0x20 && left && upper) ||
                   (on & 0x40 && across && cy >= 11 && cy < 13);
  return lit ? kLit : kKey;
}

void WriteStill(const std::filesystem::path& file, std::int32_t width, std::int32_t height,
                std::uint32_t (*fill)(std::int32_t, std::int32_t), std::int32_t key = -1) {
  TZelkFrameList list;
  list.frames.push_back(Frame(MakeZelkPicture(width, height, 24, fill), key));
  WriteFileAtomically(file.string(), list.Write());
}

// A ball for the reel: an orange disc on the key colour.
std::uint32_t BallPixel(std::int32_t x, std::int32_t y) {
  const std::int32_t dx = 2 * x - 23, dy = 2 * y - 23;
  return dx * dx + dy * dy < 22 * 22 ? 0xF08030u : 0x00FF00u;
}

// The reel's backdrop: a pale sky fading to a green floor.
std::uint32_t ReelSkyPixel(std::int32_t, std::int32_t y) {
  if (y >= 94) return 0x40A040u;
  const auto fade = static_cast<std::uint32_t>(y * 96 / 94);
  return (0xA0u + fade / 2) << 16 | (0xC8u + fade / 4) << 8 | 0xF0u;
}

// One leg of the ball's bounce across the reel's 200 x 100 scene.
MotionTrackRecord BallLeg(std::int32_t parent, MotionPoint to, std::uint8_t curve) {
  MotionTrackRecord leg;
  leg.kind = TrackKind::Image;
  leg.parent = parent;
  leg.length = 40;
  leg.end_position = to;
  leg.x_curve = 0;
  leg.y_curve = curve;
  leg.order = 1;  // in front of the sky
  leg.name = "ball.zel";
  return leg;
}

}  // namespace

void WriteCaptionFiles(const std::filesystem::path& folder) {
  WriteStill(folder / "digits.zel", 10 * kDigitWidth, kDigitHeight, DigitPixel, 0x00FF00);
  WriteStill(folder / "ball.zel", 24, 24, BallPixel, 0x00FF00);
  WriteStill(folder / "reel_sky.zel", 200, 100, ReelSkyPixel);

  // A cinema file: a ball bounces across a scene of its own twice under a sky, and a caption
  // track names it (a label track carries no colour: its text is black).
  MotionFile reel;
  reel.header.type = MotionFileType::Cinema;
  reel.header.scene_size = {200, 100};
  MotionTrackRecord sky;
  sky.kind = TrackKind::Image;
  sky.length = 120;
  sky.name = "reel_sky.zel";
  reel.tracks.push_back(BallLeg(-1, {58, 70}, 1));  // track 0, the first leg
  reel.tracks.back().start_position = {0, 0};
  reel.tracks.push_back(BallLeg(0, {117, 0}, 2));
  reel.tracks.push_back(BallLeg(1, {176, 70}, 1));
  MotionTrackRecord title;
  title.kind = TrackKind::Label;
  title.length = 120;
  title.start_position = title.end_position = {8, 4};
  title.start_alpha = title.end_alpha = 255;
  title.order = 2;
  title.text = "CINEMA";
  reel.tracks.push_back(title);
  reel.tracks.push_back(sky);
  WriteFileAtomically((folder / "reel.kmt").string(), WriteMotionFile(reel));
}

}  // namespace kest::demo
