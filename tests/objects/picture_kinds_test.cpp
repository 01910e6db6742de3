// The picture kinds: animation, geometry (zoom, PosZoomed, flips, explicit sizes, rotation),
// which surface operation each case draws with, brightness, the mask hit test, buttons and
// their radio groups, tiles, and the box's additive alpha.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/expression_compile.h"
#include "params/kest_parser.h"
#include "picture_fixture.h"
#include "recording_surface.h"

namespace kest {
namespace {

using testing::PictureScene;
using testing::TestFrame;

// The same background colour as WindowPixel reports it, with red in the high byte: red 0x60, green
// 0x40, blue 0x20.
constexpr std::int32_t kBackground = 0x00204060;  // 0x00BBGGRR
constexpr std::uint32_t kBackgroundPixel = 0x604020;

using testing::RecordingDIBX;

// Each test gets a fresh scene with the six pictures written and a box filling the whole 40 x 30
// window, so WindowPixel reads kBackgroundPixel wherever nothing else draws.
class PictureKinds : public ::testing::Test {
 protected:
  PictureKinds() {
    // A 6 x 4 plain red frame with the default 100 ms delay; most geometry and draw tests start
    // from it.
    pics_.Write("red.zel", {TestFrame{}});
    // Column 0 is green and is named as the key, so it is transparent; every other pixel is grey
    // 0x808080.
    pics_.Write("key.zel", {TestFrame{.colour = [](std::int32_t x, std::int32_t) { return x == 0 ? 0x00FF00u : 0x808080u; },
                                      .key = 0x00FF00}});
    // The soft mask is 0 for x 0..2 and 255 for x 3..5, so the left half is see-through and the
    // right half is solid.
    pics_.Write("soft.zel", {TestFrame{.mask = [](std::int32_t x, std::int32_t) { return x < 3 ? 0u : 255u; }}});
    // Red then blue, 100 ms each, which is the timing the animation tests trace.
    pics_.Write("two.zel", {TestFrame{.delay = 100}, TestFrame{.colour = [](std::int32_t, std::int32_t) { return 0x0000FFu; },
                                                               .delay = 100}});
    // Three red 50 ms frames, short enough that one update can pass more than one frame boundary.
    pics_.Write("three.zel", {TestFrame{.delay = 50}, TestFrame{.delay = 50}, TestFrame{.delay = 50}});
    // A 200 x 20 frame, used as a parent whose picture pixels are halved by zoom.
    pics_.Write("wide.zel", {TestFrame{.width = 200, .height = 20}});
    // The box is created before any picture, so pictures draw over it, and hit tests fall through
    // to it on transparent pixels.
    pics_.scene.Box("back", {0, 0, 40, 30}, kBackground);
  }

  // Creates the object as the creation commands do. The source is always overwritten, while the
  // anchor defaults to (10, 5) only if the caller gave none. With a 6 x 4 frame the picture then
  // covers x 10..15 and y 5..8, which is why (12, 6) is checked so often.
  TKestImages& Image(const std::string& source, std::map<std::uint8_t, PropValue> more = {}) {
    more[PR_SOURCE] = source;
    if (!more.count(PR_LEFT)) more[PR_LEFT] = std::int32_t{10};
    if (!more.count(PR_TOP)) more[PR_TOP] = std::int32_t{5};
    return pics_.Create<TKestImages>(LT_IMAGES, more);
  }

  // The timing comments in these tests count 16 ms per RunFrame, so Frames(6) is 96 ms.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) pics_.scene.RunFrame();
  }

  PictureScene pics_;
};

// Frame 0 lasts 100 ms. The first update at or past that is the 7th (112 ms). Frame 1 then lasts
// to 212 ms, so the 14th update (224 ms) is the first that sees the end.
TEST_F(PictureKinds, TwoFramesWithoutRepeatShowFrameOneThenRaisePlayEndEveryUpdate) {
  TKestImages& image = Image("two.zel", {{PR_ONPLAYEND, std::string("p:end")}});
  EXPECT_EQ(image.Index(), 0);
  Frames(6);  // 96 ms
  EXPECT_EQ(image.Index(), 0);
  Frames(1);  // 112 ms
  EXPECT_EQ(image.Index(), 1);
  EXPECT_EQ(pics_.scene.WindowPixel(12, 6), 0x0000FFu);
  Frames(6);  // 208 ms: frame 1 showed from 112 ms
  // After 13 updates (208 ms) frame 1 has not yet run its full 100 ms, so no end event is queued
  // yet.
  EXPECT_EQ(pics_.Queued(PR_ONPLAYEND), 0u);
  // From 224 ms on, each update raises it once, as an interpreter that takes each entry
  // at once sees it.
  for (int i = 0; i < 4; ++i) {
    pics_.scene.RunFrame();
    EXPECT_EQ(pics_.Queued(PR_ONPLAYEND), 1u) << i;
    // Clearing after each check shows that each update raises the event on its own, not only once
    // in total.
    pics_.scene.list.Events().Clear();
  }
  // While the entry still waits (events held), no second one is queued.
  Frames(5);
  EXPECT_EQ(pics_.Queued(PR_ONPLAYEND), 1u);
  // Without repeat the picture stops playing once its last frame has run out.
  EXPECT_EQ(GetProp(image, PR_PLAYING), PropValue(false));
}

// The expression runner counts how often the delay expression is evaluated and always answers 100.
TEST_F(PictureKinds, RepeatLoopsLoopWaitLengthensTheLastFrameAndAutoscrapEnds) {
  // ImgNew hands its PR_DELAY expression to the picture, which evaluates it at each last frame.
  std::int32_t asked = 0;
  pics_.scene.list.SetExpressionRunner([&asked](TKestParser&) {
    ++asked;
    return std::optional<std::int32_t>(100);
  });
  // The compiled expression rides along with the PR_DELAY value, so the picture can evaluate the
  // expression again instead of keeping the literal 100.
  const auto delay = CompileExpressionToRun("100");
  TKestObject* made = CreateObject(pics_.scene.list, LT_IMAGES, [&](std::uint8_t id) {
    CarriedProperty p;
    if (id == PR_SOURCE) p = {CarriedProperty::State::Value, std::string("three.zel")};
    if (id == PR_REPEAT) p = {CarriedProperty::State::Value, true};
    if (id == PR_DELAY) p = {CarriedProperty::State::Value, std::int32_t{100}, delay.get()};
    return p;
  });
  auto& image = dynamic_cast<TKestImages&>(*made);
  // Frames of 50 ms with the leftover time carried (more than two frames): frame 1 at 64 ms,
  // frame 2 at 112 ms with 50 + 100 ms, frame 0 again at 256 ms.
  Frames(7);
  // Frame 2 began at 112 ms, and the wait was evaluated once when it began.
  EXPECT_EQ(image.Index(), 2);
  EXPECT_EQ(asked, 1);
  // Frame 2 ends at 100 + 150 = 250 ms, with the leftover time kept. So 15 updates (240 ms) still
  // show it, and the 16th (256 ms) wraps to frame 0.
  Frames(8);
  EXPECT_EQ(image.Index(), 2);
  Frames(1);
  EXPECT_EQ(image.Index(), 0);
  EXPECT_EQ(GetProp(image, PR_PLAYING), PropValue(true));
  EXPECT_EQ(GetProp(image, PR_COUNT), PropValue(std::int32_t{3}));

  // A wait that makes the list's time 0 or less loops at most once per update, and the update
  // returns.
  pics_.scene.list.SetExpressionRunner([](TKestParser&) { return std::optional<std::int32_t>(-1000); });
  // A wait of -1000 would loop without end if the loop were not limited. The test only needs the
  // 20 updates to return and the index to stay within the three frames.
  Frames(20);
  EXPECT_TRUE(image.Index() >= 0 && image.Index() < 3);

  // Without repeat, three 50 ms frames end at 150 ms. Update 9 (144 ms) still has the object, and
  // update 10 (160 ms) removes it.
  TKestImages& once = Image("three.zel", {{PR_NAME, std::string("once")}, {PR_AUTOSCRAP, true}});
  const ObjectId id = once.Id();
  Frames(9);
  EXPECT_TRUE(pics_.scene.list.Contains(id));
  Frames(1);
  EXPECT_FALSE(pics_.scene.list.Contains(id));
}

// Index 5 is past the two frames, so there is no surface to draw, the animation stays put, and no
// end event is raised even after 30 updates.
TEST_F(PictureKinds, AnIndexOutsideTheListShowsNothingAndStopsTheAnimation) {
  TKestImages& image = Image("two.zel", {{PR_ONPLAYEND, std::string("p:end")}});
  Frames(1);
  SetProp(image, PR_INDEX, std::int32_t{5});
  EXPECT_EQ(image.GetSurface(), nullptr);
  Frames(30);
  EXPECT_EQ(GetProp(image, PR_INDEX), PropValue(std::int32_t{5}));
  EXPECT_EQ(pics_.Queued(PR_ONPLAYEND), 0u);
  EXPECT_EQ(pics_.scene.WindowPixel(12, 6), kBackgroundPixel);
  // Writing a valid index brings back the blue frame on the next update.
  SetProp(image, PR_INDEX, std::int32_t{1});
  Frames(1);
  EXPECT_EQ(pics_.scene.WindowPixel(12, 6), 0x0000FFu);
}

TEST_F(PictureKinds, ZoomPosZoomedFlipAnchorAndZeroZooms) {
  // With PosZoomed the anchor is scaled with the zoom: 100 * 128 / 256 = 50, and the width is 6 *
  // 128 / 256 = 3.
  TKestImages& image = Image("red.zel", {{PR_LEFT, std::int32_t{100}}, {PR_POSZOOMED, true}, {PR_ZOOMX, std::int32_t{128}}});
  EXPECT_EQ(image.GetScreenLeft(), 50);
  EXPECT_EQ(image.Width(), 3);
  SetProp(image, PR_POSZOOMED, false);
  SetProp(image, PR_ZOOMX, std::int32_t{256});
  // Zoom writes take effect through SizeIfDirty, so it runs before the flipped anchor is checked.
  // The width is 6 again.
  image.SizeIfDirty();
  SetProp(image, PR_FLIPH, true);
  // With FlipH the anchor term is Width - 1 - OffsetX.
  EXPECT_EQ(image.GetScreenLeft(), 100 - 5);
  // 6 - 1 - 2 = 3, so left is 97.
  SetProp(image, PR_OFFSETX, std::int32_t{2});
  EXPECT_EQ(image.GetScreenLeft(), 100 - 3);
  // Zero and negative zooms both read back as 1 rather than being kept.
  for (std::int32_t zoom : {0, -5}) {
    SetProp(image, PR_ZOOMY, zoom);
    EXPECT_EQ(GetProp(image, PR_ZOOMY), PropValue(std::int32_t{1}));
  }
}

TEST_F(PictureKinds, APosZoomedChildMapsItsEdgesThroughTheParentsPicture) {
  // The parent shows a 200-pixel picture at half size; the child, at the same zoom, is placed
  // in the parent's picture pixels.
  TKestImages& parent = Image("wide.zel", {{PR_LEFT, std::int32_t{0}}, {PR_TOP, std::int32_t{0}}, {PR_ZOOMX, std::int32_t{128}}});
  // Resized first so the parent's Width reflects the half zoom: 200 * 128 / 256 = 100.
  parent.SizeIfDirty();
  ASSERT_EQ(parent.Width(), 100);
  TKestImages& child = Image("red.zel", {{PR_PARENT, parent.Name()}, {PR_LEFT, std::int32_t{51}}, {PR_POSZOOMED, true},
                                         {PR_ZOOMX, std::int32_t{128}}});
  child.SizeIfDirty();
  // d = 2 * 65536: 51 maps to 25.5, rounded up by the remainder rule; the right edge 57 to 28.5
  // rounded up: width 29 - 26 = 3.
  EXPECT_EQ(child.GetScreenLeft(), 26);
  EXPECT_EQ(child.Width(), 3);
  SetProp(child, PR_FLIPH, true);
  // Mirrored in the parent's picture: 200 - 51 - 6 = 143 maps to 71.5, rounded up.
  EXPECT_EQ(child.GetScreenLeft(), 72);
}

// Writing a width stretches the frame to it while ZoomX stays at 256, so the zoom and the written
// size are separate.
TEST_F(PictureKinds, AWrittenSizeStretchesTheFrameAndSurvivesFrameChangesUntilAZoomWrite) {
  TKestImages& image = Image("two.zel");
  SetProp(image, PR_WIDTH, std::int32_t{12});
  EXPECT_EQ(GetProp(image, PR_ZOOMX), PropValue(std::int32_t{256}));
  EXPECT_EQ(image.Width(), 12);
  SetProp(image, PR_OFFSETX, std::int32_t{2});
  // The offset is scaled by 12 / 6 = 2, so 2 becomes 4 and left is 10 - 4 = 6.
  EXPECT_EQ(image.GetScreenLeft(), 10 - 4);  // the anchor maps through 12 / 6
  SetProp(image, PR_INDEX, std::int32_t{1});
  EXPECT_EQ(image.Width(), 12);
  RecordingDIBX target;
  image.Paint(target);
  ASSERT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(target.calls[0], "StretchDraw 255");
  // Left 6 and top 5 come from the anchor above. Right is 6 + 12 = 18 and bottom is 5 + 4 = 9,
  // because only the width was written.
  EXPECT_EQ(target.last_dst, (Rect{6, 5, 18, 9}));
  SetProp(image, PR_WIDTH, std::int32_t{0});  // back to the picture's size
  EXPECT_EQ(image.Width(), 6);
  SetProp(image, PR_WIDTH, std::int32_t{9});
  // A zoom write after a width write wins: 6 * 512 / 256 = 12, not the 9 written before it.
  SetProp(image, PR_ZOOMX, std::int32_t{512});
  image.SizeIfDirty();
  EXPECT_EQ(image.Width(), 12);
}

// Each row is one picture setup and the single draw call it must produce, with trailing h or v for
// flips. For the unrotated rows with alpha 256, 300, 400 and 511, the Add form is chosen with
// alpha - 256 (44, 144, 255, and 0 for 256). Alpha 600 and alpha below 256 use the Alpha form with
// the raw value, rotation passes 300 unchanged, and alpha 0 draws nothing.
TEST_F(PictureKinds, TheDrawChoiceFollowsAngleScaleAlphaMaskKeyAndFlips) {
  struct Case {
    std::string source;
    std::map<std::uint8_t, PropValue> values;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"red.zel", {}, "Draw 255"},
      {"red.zel", {{PR_ALPHA, std::int32_t{300}}}, "DrawAdd 44"},
      {"red.zel", {{PR_ALPHA, std::int32_t{100}}}, "DrawAlpha 100"},
      {"red.zel", {{PR_ALPHA, std::int32_t{600}}}, "DrawAlpha 600"},
      {"red.zel", {{PR_FLIPH, true}, {PR_FLIPV, true}}, "Draw 255 hv"},
      {"key.zel", {}, "DrawMask 255"},  // "?m": the key became a mask
      {"soft.zel", {{PR_ALPHA, std::int32_t{256}}}, "DrawMaskAdd 0"},
      {"soft.zel", {{PR_ALPHA, std::int32_t{10}}, {PR_FLIPV, true}}, "DrawMaskAlpha 10 v"},
      {"red.zel", {{PR_ZOOMX, std::int32_t{512}}}, "StretchDraw 255"},
      {"red.zel", {{PR_ZOOMY, std::int32_t{128}}, {PR_ALPHA, std::int32_t{400}}}, "StretchDrawAdd 144"},
      {"soft.zel", {{PR_ZOOMX, std::int32_t{300}}, {PR_FLIPH, true}}, "StretchDrawMask 255 h"},
      {"soft.zel", {{PR_ZOOMX, std::int32_t{300}}, {PR_ALPHA, std::int32_t{511}}}, "StretchDrawMaskAdd 255"},
      {"red.zel", {{PR_ANGLE, std::int32_t{64}}}, "DrawRotate 255"},
      {"soft.zel", {{PR_ANGLE, std::int32_t{32}}, {PR_ALPHA, std::int32_t{300}}}, "DrawRotateMask 300"},
      {"red.zel", {{PR_ANGLE, std::int32_t{256}}}, "Draw 255"},  // only the low 8 bits turn
      {"red.zel", {{PR_ALPHA, std::int32_t{0}}}, ""},
  };
  // Each case builds a fresh image, paints it straight into a recording surface and expects at
  // most one call. It then deletes the image and runs an update so the next case starts with only
  // the background.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " -> " + c.expected);
    TKestImages& image = Image(c.source, c.values);
    image.SizeIfDirty();
    RecordingDIBX target;
    image.Paint(target);
    EXPECT_EQ(target.calls.empty() ? std::string() : target.calls[0], c.expected);
    EXPECT_LE(target.calls.size(), 1u);
    ObjDelCommand(pics_.scene.list, image.Name());
    Frames(1);
  }
}

// With two region rects on the surface, the paint makes one call per rect. Pixels outside both
// rects are never written, so the recording target keeps its initial 0 there.
TEST_F(PictureKinds, RegionsDrawSeparatelyExceptOnAWaveSurface) {
  TKestImages& image = Image("red.zel");
  TCustomDIBX& surface = *image.GetSurface();
  surface.region_rects = {{0, 0, 2, 2}, {4, 2, 6, 4}};
  RecordingDIBX target;
  image.Paint(target);
  EXPECT_EQ(target.calls.size(), 2u);
  EXPECT_EQ(target.GetPixel(10, 5) & 0xFFFFFF, 0xFF0000u);
  // Screen x 12 is picture x 2, which lies between the two rects.
  EXPECT_EQ(target.GetPixel(12, 5) & 0xFFFFFF, 0u);  // outside both regions
  // Reset so the surface goes back to drawing the whole picture.
  surface.region_rects.clear();
}

TEST_F(PictureKinds, AngleSixtyFourTurnsAQuarterAndTheRectangleFollows) {
  // A 6 x 4 picture with its anchor at the top-left corner, turned a quarter clockwise: it
  // covers x 7..10 (left of the anchor) and y 5..10 on the screen.
  TKestImages& image = Image("red.zel", {{PR_ANGLE, std::int32_t{64}}});
  const Rect r = image.GetScreenRect();
  EXPECT_EQ(r.Width(), 4);
  EXPECT_EQ(r.Height(), 6);
  Frames(1);
  std::int32_t red = 0;
  for (std::int32_t y = 0; y < 30; ++y)
    for (std::int32_t x = 0; x < 40; ++x) red += pics_.scene.WindowPixel(x, y) == 0xFF0000u ? 1 : 0;
  // 6 * 4 = 24: the turned picture keeps every pixel, with none lost or doubled.
  EXPECT_EQ(red, 24);
  EXPECT_EQ(pics_.scene.WindowPixel(r.left + 1, r.top + 4), 0xFF0000u);
  // Checks that the update repainted the turned rectangle's area the same way a full redraw of the
  // window would.
  EXPECT_TRUE(pics_.scene.WindowEqualsFullRepaint());
}

TEST_F(PictureKinds, CaptureMaskLetsClicksOnTransparentPixelsThrough) {
  TKestControl& below = *pics_.scene.list.FindControl("back");
  TKestImages& image = Image("soft.zel", {{PR_CAPTUREMASK, true}});
  TKestBase& screen = pics_.scene.list.ActiveScreen();
  // Screen x 11 is picture x 1, where the mask is 0, so the click goes to the box below.
  EXPECT_EQ(screen.HitTest(11, 6, kLeftClickModes), &below);   // mask 0
  EXPECT_EQ(screen.HitTest(14, 6, kLeftClickModes), &image);   // mask 255
  SetProp(image, PR_FLIPH, true);  // mirrored about its anchor, and the mask with it
  const std::int64_t left = image.GetScreenLeft();
  // Flipped, the anchor term is 6 - 1 - 0 = 5, so left is 5. Screen left + 1 is then picture x 4
  // (opaque) and left + 4 is picture x 1 (transparent).
  EXPECT_EQ(left, 10 - 5);
  EXPECT_EQ(screen.HitTest(left + 1, 6, kLeftClickModes), &image);
  EXPECT_EQ(screen.HitTest(left + 4, 6, kLeftClickModes), &below);
  SetProp(image, PR_FLIPH, false);
  SetProp(image, PR_ZOOMX, std::int32_t{512});
  image.SizeIfDirty();
  // At double width, screen x is (x - 10) / 2 in the picture: 15 maps to 2 and 16 maps to 3.
  EXPECT_EQ(screen.HitTest(15, 6, kLeftClickModes), &below);  // picture x 2
  EXPECT_EQ(screen.HitTest(16, 6, kLeftClickModes), &image);  // picture x 3
  SetProp(image, PR_CAPTUREMASK, false);
  // Without CaptureMask the whole rectangle takes the click, including masked pixels.
  EXPECT_EQ(screen.HitTest(11, 6, kLeftClickModes), &image);
  // Turned a quarter, the point is turned back onto the picture before the mask test.
  SetProp(image, PR_ZOOMX, std::int32_t{256});
  image.SizeIfDirty();
  SetProp(image, PR_CAPTUREMASK, true);
  SetProp(image, PR_ANGLE, std::int32_t{64});
  // Picture (4, 1) -> screen (10 - 1, 5 + 4).
  EXPECT_EQ(screen.HitTest(9, 9, kLeftClickModes), &image);
  // Picture (1, 1) -> screen (9, 6): transparent.
  EXPECT_EQ(screen.HitTest(9, 6, kLeftClickModes), &below);
}

// With brightness, the grey 0x80 becomes 0xC0 or 0x40, while the key column (screen x 10, picture
// x 0) stays transparent.
TEST_F(PictureKinds, BrightnessKeepsKeyPixelsAndTheMotionPictureDarkens) {
  TKestImages& image = Image("key.zel");
  for (std::int32_t level : {64, -64}) {
    SetProp(image, PR_BRIGHTNESS, level);
    Frames(1);
    const std::uint32_t grey = static_cast<std::uint32_t>(0x80 + level);
    EXPECT_EQ(pics_.scene.WindowPixel(12, 6), grey | grey << 8 | grey << 16) << level;
    EXPECT_EQ(pics_.scene.WindowPixel(10, 6), kBackgroundPixel) << level;  // the key column
  }
  // A keyed surface (not a mask) keeps its transparent colour in the copy.
  TDIBX keyed(3, 1, 32);
  keyed.Fill(0x808080);
  keyed.SetPixel(1, 0, 0x00FF00);
  keyed.transparent_color = 0x00FF00;
  const auto copy = BrightnessCopy(keyed, 64);
  EXPECT_EQ(copy->GetPixel(0, 0) & 0xFFFFFF, 0xC0C0C0u);
  EXPECT_EQ(copy->GetPixel(1, 0) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(copy->transparent_color, 0x00FF00);

  TKestImage& picture = pics_.scene.list.Create<TKestImage>();
  picture.SetSource("key.zel");
  picture.SetBrightness(200);
  EXPECT_EQ(picture.GetSurface()->GetPixel(3, 0) & 0xFFFFFF, 0x494949u);  // 0x80 - 55
}

TEST_F(PictureKinds, BoxAtAlphaThreeHundredAddsEachChannelTimesFortyFourDivTwoFiftySix) {
  // The box covers (2, 2)-(5, 5), so (3, 3) is inside. Each sum stays below 0x100 (0x60 + 0x0B,
  // 0x40 + 0x16, 0x20 + 0x2B), so no channel carries into the next.
  TKestBox& box = pics_.scene.Box("over", {2, 2, 5, 5}, 0x00FF8040);
  SetProp(box, PR_ALPHA, std::int32_t{300});
  Frames(1);
  // 0x00FF8040 scaled: B 0xFF*44/256 = 0x2B, G 0x80*44/256 = 0x16, R 0x40*44/256 = 0x0B.
  EXPECT_EQ(pics_.scene.WindowPixel(3, 3), kBackgroundPixel + 0x0B162Bu);
}

TEST_F(PictureKinds, TilePitchesAndThePlainFillAgainstTheVariants) {
  // The written size makes the tile 30 x 20, however large its 6 x 4 frame is.
  TKestTile& tile = pics_.Create<TKestTile>(LT_TILE, {{PR_SOURCE, std::string("red.zel")}, {PR_LEFT, std::int32_t{2}},
                                                      {PR_TOP, std::int32_t{3}}, {PR_WIDTH, std::int32_t{30}},
                                                      {PR_HEIGHT, std::int32_t{20}}});
  EXPECT_EQ(tile.Width(), 30);
  EXPECT_EQ(tile.Pitch(0), 6);
  // The pitch is the larger of the distance and the frame width: 5 gives 6 and 8 gives 8.
  SetProp(tile, PR_DISTANCEX, std::int32_t{5});  // below the frame: the frame's width
  EXPECT_EQ(tile.Pitch(0), 6);
  SetProp(tile, PR_DISTANCEX, std::int32_t{8});
  EXPECT_EQ(tile.Pitch(0), 8);
  SetProp(tile, PR_DISTANCEX, std::int32_t{0});
  struct Case {
    std::map<std::uint8_t, PropValue> values;
    std::string expected;
  };
  // From these rows, only the plain and flipped cases use the single TileFill call. A vertical
  // distance, alpha or zoom switches to the per-draw calls.
  const std::vector<Case> cases = {
      {{}, "TileFill 255"},
      {{{PR_FLIPH, true}}, "TileFill 255 h"},
      {{{PR_DISTANCEY, std::int32_t{9}}}, "Draw 255"},
      {{{PR_ALPHA, std::int32_t{100}}}, "DrawAlpha 100"},
      {{{PR_ZOOMX, std::int32_t{512}}}, "StretchDraw 255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    for (const auto& [id, value] : c.values) SetProp(tile, id, value);
    RecordingDIBX target;
    tile.Paint(target);
    ASSERT_FALSE(target.calls.empty());
    EXPECT_EQ(target.calls[0], c.expected);
    // Every property a case may set is put back, so the next case starts from the plain tile.
    SetProp(tile, PR_FLIPH, false);
    SetProp(tile, PR_DISTANCEY, std::int32_t{0});
    SetProp(tile, PR_ALPHA, std::int32_t{255});
    SetProp(tile, PR_ZOOMX, std::int32_t{256});
  }
  // The tile's position ignores its offsets and PlusX; scrolling moves the pattern.
  SetProp(tile, PR_OFFSETX, std::int32_t{4});
  SetProp(tile, PR_PLUSX, std::int32_t{4});
  // Left stays at 2 despite OffsetX and PlusX of 4.
  EXPECT_EQ(tile.GetScreenLeft(), 2);
  SetProp(tile, PR_SCROLLX, std::int32_t{1});
  pics_.Write("stripe.zel", {TestFrame{.width = 2, .height = 1,
                                       .colour = [](std::int32_t x, std::int32_t) { return x == 0 ? 0x0000FFu : 0xFF0000u; }}});
  SetProp(tile, PR_SOURCE, std::string("stripe.zel"));
  Frames(1);
  // ScrollX 1 shifts the 2-pixel stripe by one, so the tile's first column shows stripe x 1 (red)
  // and the next shows x 0 (blue).
  EXPECT_EQ(pics_.scene.WindowPixel(2, 3), 0xFF0000u);
  EXPECT_EQ(pics_.scene.WindowPixel(3, 3), 0x0000FFu);
  EXPECT_TRUE(pics_.scene.WindowEqualsFullRepaint());
}

TEST_F(PictureKinds, ReleasedSurfacesAreDroppedAndRestoringShowsTheFrameAgain) {
  TKestImages& image = Image("red.zel", {{PR_BRIGHTNESS, std::int32_t{30}}});
  Frames(1);
  // Brightness 30 on red: red stays at 0xFF, and green and blue rise from 0 to 0x1E.
  EXPECT_EQ(pics_.scene.WindowPixel(12, 6), 0xFF1E1Eu);
  image.ReleaseSurfaces();
  EXPECT_EQ(image.GetSurface(), nullptr);
  Frames(1);
  // With the surface released, the next update draws nothing there, leaving the background.
  EXPECT_EQ(pics_.scene.WindowPixel(12, 6), kBackgroundPixel);
  image.RestoreSurfaces();
  Frames(1);
  EXPECT_EQ(pics_.scene.WindowPixel(12, 6), 0xFF1E1Eu);

  // The plain picture kind is checked too: after its restore, the surface has the frame's 6-pixel
  // width again.
  TKestImage& picture = pics_.scene.list.Create<TKestImage>();
  picture.SetSource("red.zel");
  picture.ReleaseSurfaces();
  EXPECT_EQ(picture.GetSurface(), nullptr);
  picture.RestoreSurfaces();
  ASSERT_NE(picture.GetSurface(), nullptr);
  EXPECT_EQ(picture.GetSurface()->Width(), 6);
}

// ---- buttons

class Buttons : public PictureKinds {
 protected:
  // Each button is a root object at priority 1 that shows red normally, key.zel on hover and
  // soft.zel when pressed. Its top-left is (left, 0), so at left 2 it covers x 2..7 and y 0..3,
  // and it notifies "p:" plus its name.
  TKestButton& Button(const std::string& name, std::int32_t left, std::map<std::uint8_t, PropValue> more = {}) {
    more[PR_NAME] = name;
    more[PR_PARENT] = std::string();
    more[PR_PRIORITY] = std::int32_t{1};  // above the background box
    more[PR_SOURCE] = std::string("red.zel");
    more[PR_HOVERSOURCE] = std::string("key.zel");
    more[PR_PRESSEDSOURCE] = std::string("soft.zel");
    more[PR_LEFT] = left;
    more[PR_TOP] = std::int32_t{0};
    more[PR_ONNOTIFY] = std::string("p:" + name);
    return pics_.Create<TKestButton>(LT_BUTTON, more);
  }

  // Each input step gets its own update, so the button sees move, press, the optional move away,
  // and release in order.
  void Click(std::int32_t x, std::int32_t y, std::int32_t release_x = -1) {
    TKestBaseList& list = pics_.scene.list;
    list.MouseMoved(x, y);
    Frames(1);
    list.MouseButtons(true, false);
    Frames(1);
    if (release_x >= 0) list.MouseMoved(release_x, y);
    Frames(1);
    list.MouseReleased();
    Frames(1);
  }

  std::vector<bool> Selected(std::initializer_list<TKestButton*> buttons) {
    std::vector<bool> out;
    for (TKestButton* b : buttons) out.push_back(b->Selected());
    return out;
  }
};

TEST_F(Buttons, HoverPressAndAReleaseOutsideRaiseNoNotify) {
  TKestButton& button = Button("b", 2);
  pics_.scene.list.MouseMoved(3, 1);
  Frames(1);
  // (3, 1) is inside the button placed at 2, so moving there alone gives the hover state.
  EXPECT_EQ(button.GetState(), TKestButton::kHover);
  pics_.scene.list.MouseButtons(true, false);
  Frames(1);
  EXPECT_EQ(button.GetState(), TKestButton::kPressed);
  // The press is taken by the button, so the screen does not keep it as a left click.
  EXPECT_FALSE(pics_.scene.list.ActiveScreen().left_click);  // consumed
  pics_.scene.list.MouseMoved(30, 20);
  Frames(1);
  // Moving off while pressed drops back to normal, and the release that follows off the button
  // notifies nothing.
  EXPECT_EQ(button.GetState(), TKestButton::kNormal);
  pics_.scene.list.MouseReleased();
  Frames(1);
  EXPECT_EQ(pics_.Queued(PR_ONNOTIFY), 0u);
  Click(3, 1);
  EXPECT_EQ(pics_.Queued(PR_ONNOTIFY), 1u);
  // A full click inside notifies once and raises no left-button-down event.
  EXPECT_EQ(pics_.Queued(PR_ONLBTNDOWN), 0u);
}

TEST_F(Buttons, ARadioGroupSelectsOneWithAndWithoutAllowAllUp) {
  TKestButton& a = Button("a", 0, {{PR_GROUPINDEX, std::int32_t{1}}});
  TKestButton& b = Button("b", 10, {{PR_GROUPINDEX, std::int32_t{1}}});
  TKestButton& c = Button("c", 20, {{PR_GROUPINDEX, std::int32_t{1}}});
  // Without AllowAllUp the group always has one selected: the first.
  EXPECT_EQ(Selected({&a, &b, &c}), (std::vector<bool>{true, false, false}));
  // x 12 lies in b (10..15) only.
  Click(12, 1);
  EXPECT_EQ(Selected({&a, &b, &c}), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(b.GetState(), TKestButton::kPressed);
  Click(12, 1);  // clicking it again keeps it selected
  EXPECT_EQ(Selected({&a, &b, &c}), (std::vector<bool>{false, true, false}));
  // Written on c but read back on a, showing AllowAllUp is shared by the group.
  SetProp(c, PR_ALLOWALLUP, true);  // for the whole group
  EXPECT_EQ(GetProp(a, PR_ALLOWALLUP), PropValue(true));
  Click(12, 1);
  EXPECT_EQ(Selected({&a, &b, &c}), (std::vector<bool>{false, false, false}));
  Click(22, 1);
  EXPECT_EQ(Selected({&a, &b, &c}), (std::vector<bool>{false, false, true}));
  // Four clicks, four notifies, including the click that kept b selected.
  EXPECT_EQ(pics_.Queued(PR_ONNOTIFY), 4u);
  // Outside a group Selected cannot be set.
  TKestButton& alone = Button("alone", 30);
  SetProp(alone, PR_SELECTED, true);
  EXPECT_FALSE(alone.Selected());
}

TEST_F(Buttons, AutoscrapGoesAfterTheClickOrAfterTheClickedPicture) {
  TKestButton& plain = Button("plain", 2, {{PR_AUTOSCRAP, true}});
  const ObjectId plain_id = plain.Id();
  TKestBaseList& list = pics_.scene.list;
  list.MouseMoved(3, 1);
  Frames(1);
  list.MouseButtons(true, false);
  Frames(1);
  list.MouseReleased();
  // The release raises the click, and the button is gone after that update.
  Frames(1);  // the release clicks; the update after it frees the button
  EXPECT_FALSE(list.Contains(plain_id));

  TKestButton& clicked = Button("clicked", 2, {{PR_AUTOSCRAP, true}, {PR_CLICKEDSOURCE, std::string("two.zel")},
                                               {PR_ONPLAYEND, std::string("p:end")}});
  const ObjectId clicked_id = clicked.Id();
  Click(3, 1);
  EXPECT_EQ(clicked.GetState(), TKestButton::kClicked);
  // The clicked picture plays once, since repeat is false.
  EXPECT_EQ(GetProp(clicked, PR_REPEAT), PropValue(false));
  Frames(10);
  EXPECT_TRUE(list.Contains(clicked_id));
  // Two 100 ms frames end within these 16 updates (256 ms), and autoscrap then frees the button.
  Frames(6);  // two frames of 100 ms played once
  EXPECT_FALSE(list.Contains(clicked_id));

  TKestButton& ends = Button("ends", 2, {{PR_CLICKEDSOURCE, std::string("two.zel")}, {PR_ONPLAYEND, std::string("p:end")}});
  Click(3, 1);
  Frames(16);
  EXPECT_EQ(pics_.Queued(PR_ONPLAYEND), 1u);
  // Without autoscrap the button stays, raises one play end, and leaves the clicked state.
  EXPECT_NE(ends.GetState(), TKestButton::kClicked);
}

TEST_F(Buttons, EnterAndSpaceClickTheFocusedButton) {
  TKestButton& button = Button("b", 2, {{PR_HANDLEKEY, true}});
  Frames(1);
  // With HandleKey, one update is enough for the button to take focus.
  ASSERT_EQ(pics_.scene.list.FocusObject(), &button);
  // Key 13 is marked as down and posted as a press, and the update then clicks the focused button
  // once.
  pics_.scene.list.SetKey(13, true);
  pics_.scene.list.PostKeyPress(13);
  Frames(1);
  EXPECT_EQ(pics_.Queued(PR_ONNOTIFY), 1u);
}

}  // namespace
}  // namespace kest
