/*
 * Places the scene in an output and maps points between the two. The three viewport builders each
 * choose a dest rectangle: a whole multiple of the scene, or the largest aspect-kept fit.
 * OutputToScene and SceneToOutput map each axis through that rectangle. Their products are taken
 * in 64 bits, rounded down toward the scene or up toward the output, and clamped back to int.
 */
#include "platform/geometry.h"

#include <algorithm>

namespace kest::platform {
namespace {

// Division rounding toward minus infinity, so that points left of or above the scene map to
// negative scene coordinates instead of folding onto pixel 0.
std::int64_t FloorDiv(std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t quotient = numerator / denominator;
  // Example: -7 / 2 truncates to -3; the remainder is nonzero and the signs differ, so the result
  // is -4.
  return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
}

std::int64_t CeilDiv(std::int64_t numerator, std::int64_t denominator) {
  // The ceiling is minus the floor of the negated quotient: 7 / 2 gives -FloorDiv(-7, 2) = -(-4) =
  // 4.
  return -FloorDiv(-numerator, denominator);
}

int ClampToInt(std::int64_t value) {
  // The 64-bit products of two ints cannot overflow; clamping keeps extreme points from wrapping
  // when narrowed back to int.
  return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// One axis of OutputToScene / SceneToOutput; an empty destination or scene maps to its origin.
int ToScene(int output, int dest_start, int dest_length, int scene_length) {
  if (dest_length <= 0 || scene_length <= 0) return 0;
  // Example: dest starting at 80, 1280 wide, scene 640 wide. Pixel 81 gives floor(640 / 1280) = 0,
  // and bar pixel 79 gives floor(-640 / 1280) = -1, left of the scene.
  return ClampToInt(FloorDiv((std::int64_t{output} - dest_start) * scene_length, dest_length));
}

int ToOutput(int scene, int dest_start, int dest_length, int scene_length) {
  if (dest_length <= 0 || scene_length <= 0) return dest_start;
  // Example, same viewport: scene pixel 1 gives 80 + ceil(1280 / 640) = 82, the first output pixel
  // that maps back to 1.
  return ClampToInt(dest_start + CeilDiv(std::int64_t{scene} * dest_length, scene_length));
}

}  // namespace

Rect Intersect(const Rect& a, const Rect& b) {
  const Rect overlap{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
  return overlap.IsEmpty() ? Rect{} : overlap;
}

Viewport WindowViewport(Size scene, int scale) {
  if (scale < 1 || scale > kMaxScale) scale = 1;
  // Negative scene sizes count as 0, so the output and dest are never negative.
  const Size output{std::max(scene.width, 0) * scale, std::max(scene.height, 0) * scale};
  return {scene, output, Rect{0, 0, output.width, output.height}};
}

Viewport FullScreenViewport(Size scene, Size output) {
  if (scene.width <= 0 || scene.height <= 0 || output.width <= 0 || output.height <= 0) {
    return {scene, output, Rect{}};
  }
  // Compare the aspect ratios by cross products: whichever side of the output is relatively
  // shorter limits the scene, and the other side gets the bars.
  const std::int64_t width_limited = std::int64_t{output.width} * scene.height;
  const std::int64_t height_limited = std::int64_t{output.height} * scene.width;
  int width = output.width;
  int height = output.height;
  if (width_limited < height_limited) {
    // The max with 1 keeps a very flat output from giving the scene a height of 0.
    height = static_cast<int>(std::max<std::int64_t>(1, width_limited / scene.width));
  } else if (height_limited < width_limited) {
    // Example: scene 640x480 on 1920x1200. The products are 921600 and 768000, so the width
    // becomes 768000 / 480 = 1600, with 160-pixel bars at each side.
    width = static_cast<int>(std::max<std::int64_t>(1, height_limited / scene.height));
  }
  // Halving truncates, so an odd leftover pixel goes to the right or bottom bar.
  const int left = (output.width - width) / 2;
  const int top = (output.height - height) / 2;
  return {scene, output, Rect{left, top, left + width, top + height}};
}

Viewport ResizedWindowViewport(Size scene, Size output) {
  if (scene.width <= 0 || scene.height <= 0 || output.width <= 0 || output.height <= 0) {
    return {scene, output, Rect{}};
  }
  // Example: scene 640x480 in 1700x1000 gives multiple min(2, 2) = 2, so the scene is 1280x960 at
  // (210, 20).
  const int multiple = std::min(output.width / scene.width, output.height / scene.height);
  if (multiple < 1) return FullScreenViewport(scene, output);
  const int width = scene.width * multiple;
  const int height = scene.height * multiple;
  const int left = (output.width - width) / 2;
  const int top = (output.height - height) / 2;
  return {scene, output, Rect{left, top, left + width, top + height}};
}

Point OutputToScene(const Viewport& viewport, Point output_point) {
  const Rect& dest = viewport.dest;
  return {ToScene(output_point.x, dest.left, dest.Width(), viewport.scene.width),
          ToScene(output_point.y, dest.top, dest.Height(), viewport.scene.height)};
}

Point SceneToOutput(const Viewport& viewport, Point scene_point) {
  const Rect& dest = viewport.dest;
  return {ToOutput(scene_point.x, dest.left, dest.Width(), viewport.scene.width),
          ToOutput(scene_point.y, dest.top, dest.Height(), viewport.scene.height)};
}

Point CentreInWorkArea(const Rect& work_area, Size window) {
  const int left = work_area.left + (work_area.Width() - window.width) / 2;
  const int top = work_area.top + (work_area.Height() - window.height) / 2;
  return {std::max(left, work_area.left), std::max(top, work_area.top)};
}

}  // namespace kest::platform
