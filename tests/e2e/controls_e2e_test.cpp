// Value controls and a text field end to end: compiled by kest, run headless with fake glyphs.
// A slider's thumb is dragged, a scroll bar's arrow held, and a name typed into an edit whose
// Enter handler stores it; the variables and a screenshot of the field are checked.

#include <gmock/gmock.h>

#include "demo_run.h"
#include "e2e_support.h"
#include "images/zelk_fixture.h"
#include "render/image_codec.h"

namespace kest::testing {
namespace {

// A picture of `cells` cells of w x h side by side, cell i of colour colours[i] (0xRRGGBB).
Bytes CellPicture(std::int32_t w, std::int32_t h, std::vector<std::uint32_t> colours) {
  ZelkFileSpec spec;
  ZelkFrameSpec frame;
  frame.width = w * static_cast<std::int32_t>(colours.size());
  frame.height = h;
  frame.bit_count = 24;
  ZelkLayerSpec layer;
  layer.picture = MakeZelkPicture(frame.width, h, 24, [&](std::int32_t x, std::int32_t) { return colours[x / w]; });
  frame.layers = {layer};
  spec.frames = {frame};
  return WriteZelkFile(spec);
}

const std::map<std::string, std::string> kControls = {
    {"start.kss",
     "VarNew volume, type: int, value: -1\n"
     "VarNew bar, type: int, value: -1\n"
     "VarNew name, type: str, value: \"\"\n"
     "VarNew keys, type: int, value: 0\n"
     "BoxNew PR_NAME: \"back\", PR_WIDTH: 640, PR_HEIGHT: 480, PR_COLOR: 0x402020\n"
     "SliderNew PR_NAME: \"volume\", PR_SOURCE: \"track.zel\", PR_THUMBSOURCE: \"thumb.zel\", "
     "PR_BUTTONSOURCE: \"buttons.zel\", PR_LEFT: 20, PR_TOP: 20, PR_MIN: 0, PR_MAX: 10, PR_VALUE: 0, "
     "PR_ONNOTIFY: \"volume.ksb\", PR_PRIORITY: 1\n"
     "ScrollbarNew PR_NAME: \"bar\", PR_SOURCE: \"track.zel\", PR_THUMBSOURCE: \"thumb.zel\", "
     "PR_BUTTONSOURCE: \"buttons.zel\", PR_LEFT: 20, PR_TOP: 60, PR_MIN: 0, PR_MAX: 100, PR_VALUE: 0, "
     "PR_ONNOTIFY: \"bar.ksb\", PR_PRIORITY: 1\n"
     "EditNew PR_NAME: \"name\", PR_LEFT: 20, PR_TOP: 100, PR_WIDTH: 200, PR_HEIGHT: 20, PR_FONTHEIGHT: 16, "
     "PR_ONNOTIFY: \"name.ksb\"\n"
     "While TRUE\n"
     "  Wait 1\n"
     "  WhileLoop\n"},
    {"volume.kss", "Calc volume = StrToIntDef(@ParamStr[0], -2)\n"},
    {"bar.kss", "Calc bar = StrToIntDef(@ParamStr[0], -2)\n"},
    {"name.kss",
     "Calc keys = keys + 1\n"
     "If StrToIntDef(@ParamStr[0], 0) == 13\n"
     "  Calc name = @ParamStr[1]\n"},
};

TEST_F(TitleRun, SliderScrollbarAndEditEndToEnd) {
  WriteTitle(kControls);
  Compile();
  folder_.Write("game/track.zel", CellPicture(100, 10, {0x303030, 0x30C030}));
  folder_.Write("game/thumb.zel", CellPicture(10, 10, {0xC03030, 0xC0C030, 0xC030C0}));
  folder_.Write("game/buttons.zel", CellPicture(10, 10, {0x3030C0, 0x3050C0, 0x3070C0, 0x30C0C0, 0x50C0C0, 0x70C0C0}));
  // The slider's thumb (x 30..39 at 0) is dragged 70 px right: 7. The scroll bar's second arrow
  // (x 130..139) is held from frame 7 to 30: a step at once, at frame 25 (304 ms) and at 28.
  // Then a name is typed and Enter given; an input method composes "かな" (shown at frame 38,
  // kept out of the text), commits it, and Enter is given again.
  const ProgramRun run = Play({"--frames", "50", "--glyphs", "fake", "--screenshot", "36:" + folder_.File("before.png"),
                               "--screenshot", "38:" + folder_.File("composing.png"), "--screenshot",
                               "40:" + folder_.File("shot.png")},
                              "1 move 32 25\n"
                              "2 down left\n"
                              "3 move 102 25\n"
                              "4 up left\n"
                              "6 move 135 65\n"
                              "7 down left\n"
                              "30 up left\n"
                              "33 text Kest\n"
                              "35 key 13\n"
                              "37 preedit \xe3\x81\x8b\xe3\x81\xaa 1\n"
                              "38 key 65\n"
                              "39 text \xe3\x81\x8b\xe3\x81\xaa\n"
                              "39 preedit\n"
                              "41 key 13\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Value("volume"), "7");
  EXPECT_EQ(Value("bar"), "3");
  EXPECT_EQ(Value("name"), "Kest\xe3\x81\x8b\xe3\x81\xaa");
  // Only the two Enters notified: the text came as typed text, and the A during the
  // composition was the input method's.
  EXPECT_EQ(Value("keys"), "2");

  // The composition shows at the caret, underlined on the field's last row (y 100 + 16 - 1).
  const auto dark_in_row = [](const DecodedImage& image, int y) {
    int dark = 0;
    for (int x = 20; x < 220; ++x) dark += Pixel(image, x, y) == 0 ? 1 : 0;
    return dark;
  };
  const DecodedImage before = DecodePng(folder_.Read("before.png"), "before.png");
  const DecodedImage composing = DecodePng(folder_.Read("composing.png"), "composing.png");
  EXPECT_GE(dark_in_row(composing, 115), dark_in_row(before, 115) + 16);

  const DecodedImage shot = DecodePng(folder_.Read("shot.png"), "shot.png");
  // The slider's track is filled up to the thumb's centre at 7 (x 35 + 70), and the thumb shows
  // its normal cell.
  EXPECT_EQ(Pixel(shot, 60, 25), 0x30C030u);
  EXPECT_EQ(Pixel(shot, 110, 25), 0x303030u);
  EXPECT_EQ(Pixel(shot, 104, 25), 0xC03030u);  // the thumb at 100..109
  // The field: white, over the background box; its text in black fake glyphs, then the caret.
  EXPECT_EQ(Pixel(shot, 200, 110), 0xFFFFFFu);
  EXPECT_EQ(Pixel(shot, 10, 110), 0x202040u);
  int dark = 0;
  for (int x = 20; x < 120; ++x)
    for (int y = 100; y < 120; ++y) dark += Pixel(shot, x, y) == 0 ? 1 : 0;
  EXPECT_GT(dark, 20);
}

}  // namespace
}  // namespace kest::testing
