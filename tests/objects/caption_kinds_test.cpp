// Captions (lines of text in one font), picture captions (text from a picture of character
// cells) and the cinema (a film in a scene of its own): layout, the draw each case uses, hit
// tests, the film clock, and their save streams at the versions that changed them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "images/motion.h"
#include "media/managers.h"
#include "media/wav_writer.h"
#include "objects/rect64.h"
#include "picture_fixture.h"
#include "recording_surface.h"
#include "render/glyphs/fake_rasterizer.h"
#include "support/sound_fixtures.h"
#include "render/glyphs/font_pixel_manager.h"
#include "text/label_list.h"

namespace kest {
namespace {

using testing::PictureScene;
using testing::RecordingDIBX;
using testing::SceneStreams;
using testing::TestFrame;

// The colour a script sets, and the pixel it should become on a surface: the red byte moves from
// the low byte to the third, which is how drawn pixels are compared below.
constexpr std::int32_t kFontColour = 0x0000FF;  // red, 0x00BBGGRR
constexpr std::uint32_t kFontPixel = 0xFF0000;

// A 120 x 90 picture scene whose message services use a glyph cache built on the fake rasterizer.
// Glyph sizes therefore come from the fake, and tests compute expected widths with Advances from
// the same cache instead of fixed numbers.
class CaptionKinds : public ::testing::Test {
 protected:
  // The scene only holds a pointer to glyphs_. glyphs_ is declared first, so it is built before
  // pics_ and destroyed after it, and the pointer stays valid for the scene's whole life.
  CaptionKinds() : glyphs_(MakeFakeRasterizer()) { pics_.scene.list.Messages().glyphs = &glyphs_; }

  // PR_TEXT is always overwritten by `text`, while the other defaults are only emplaced, so values
  // the caller passes win. A zoom of 256 is unscaled, since 512 doubles the width in the tests
  // below.
  TKestLabel& Label(const std::string& text, std::map<std::uint8_t, PropValue> values = {}) {
    values[PR_TEXT] = text;
    values.emplace(PR_FONTHEIGHT, std::int32_t{16});
    values.emplace(PR_FONTCOLOR, kFontColour);
    values.emplace(PR_ALPHA, std::int32_t{255});
    values.emplace(PR_ZOOMX, std::int32_t{256});
    values.emplace(PR_ZOOMY, std::int32_t{256});
    return pics_.Create<TKestLabel>(LT_LABEL, values);
  }

  // The advance of each character with the label's font, from the glyph cache itself.
  std::int32_t Advances(const std::string& text, std::int32_t height = 16) {
    // Sums, for each character code, the mask width plus the x offset plus the extra advance,
    // which is how a line's width comes out in the label (TextWidth of "AB" equals this sum).
    std::int32_t total = 0;
    for (const std::uint16_t code : CharacterCodes(text)) {
      // The key is the default label font at the given height with style 0, the same glyph the
      // label itself fetches.
      const GlyphRef g = glyphs_.Get(code, {TVxLabelList::DefaultFontName(), height, 0});
      total += g->mask.Width() + g->offset_x + g->extra_advance;
    }
    return total;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) pics_.scene.RunFrame();
  }

  TFontPixelManager glyphs_;
  PictureScene pics_{120, 90};
};

// ---------------------------------------------------------------- captions

TEST_F(CaptionKinds, LinesAreAlignedWithinTheWidestLineAndReadBackWithoutAFinalBreak) {
  // "AB" over "C": each line's glyphs start where its alignment puts the line, so a right-aligned
  // "C" ends (its advance) flush with "AB".
  const std::int32_t wide = Advances("AB"), narrow = Advances("C");
  // "\r\n" splits the text into two lines, and the text width is that of the widest line, "AB".
  TKestLabel& left = Label("AB\r\nC");
  ASSERT_EQ(left.Lines().size(), 2u);
  EXPECT_EQ(left.TextWidth(), wide);
  ASSERT_EQ(left.LineRects().size(), 2u);
  const Rect c_left = left.LineRects()[1];
  struct Case {
    std::int32_t align, shift;
  };
  // Alignment 1 centres and 2 right-aligns within the widest line. If "AB" were 20 wide and "C" 9,
  // "C" would move by 5 (integer halving) and by 11.
  for (const Case& c : std::vector<Case>{{1, (wide - narrow) / 2}, {2, wide - narrow}}) {
    SCOPED_TRACE(c.align);
    TKestLabel& aligned = Label("AB\r\nC", {{PR_HALIGN, c.align}});
    ASSERT_EQ(aligned.LineRects().size(), 2u);
    EXPECT_EQ(aligned.LineRects()[0], left.LineRects()[0]);  // the widest line does not move
    EXPECT_EQ(aligned.LineRects()[1], Offset(c_left, c.shift, 0));
  }

  // A trailing break makes no empty line, and reading the text back drops it; a break inside the
  // text reads back unchanged.
  TKestLabel& one = Label("one line\r\n");
  EXPECT_EQ(one.Lines().size(), 1u);
  EXPECT_EQ(GetProp(one, PR_TEXT), PropValue(std::string("one line")));
  EXPECT_EQ(GetProp(left, PR_TEXT), PropValue(std::string("AB\r\nC")));
}

TEST_F(CaptionKinds, SizesFollowTheTextTheLineSpaceAndTheZooms) {
  // The level is set on the shared cache before the label is made, and building the label leaves
  // it at 2.
  glyphs_.SetLevel(2);  // the shared cache's level, which a message box set
  // A bare "\n" also splits lines. Each line takes the font height plus the line space, 16 + 4 =
  // 20, so three lines are 60 high.
  TKestLabel& label = Label("A\nB\nC", {{PR_LINESPACE, std::int32_t{4}}});
  EXPECT_EQ(glyphs_.Level(), 2);
  EXPECT_EQ(label.TextHeight(), (16 + 4) * 3);
  EXPECT_EQ(label.Height(), 60);
  EXPECT_EQ(label.Width(), Advances("A"));
  // 512 is twice the unscaled 256, so the shown width doubles while the text width stays.
  SetProp(label, PR_ZOOMX, std::int32_t{512});
  EXPECT_EQ(label.Width(), 2 * Advances("A"));
  // 128 halves the height: 60 becomes 30.
  SetProp(label, PR_ZOOMY, std::int32_t{128});
  EXPECT_EQ(label.Height(), 30);
  // A new font height rebuilds the layout: (24 + 4) x 3 = 84, and the width is measured again at
  // 24.
  SetProp(label, PR_FONTHEIGHT, std::int32_t{24});
  EXPECT_EQ(label.TextHeight(), (24 + 4) * 3);
  EXPECT_EQ(label.TextWidth(), Advances("A", 24));
}

TEST_F(CaptionKinds, ALabelWithoutPixelsHasNoLineRectanglesAndDrawsNothing) {
  struct Case {
    std::string what, text;
    std::int32_t line_space;
  };
  // Each case leaves the label with no pixels to show. With a line space of -40 the lines would
  // overlap to a negative height, which the label must not turn into a surface.
  for (const Case& c : std::vector<Case>{{"spaces", "   ", 0},
                                          {"empty", "", 0},
                                          // A negative line space made negative surface sizes.
                                          {"negative line space", "AB\nC", -40}}) {
    SCOPED_TRACE(c.what);
    TKestLabel& label = Label(c.text, {{PR_LINESPACE, c.line_space}});
    // No line rectangles, sizes not below zero, and Paint makes no surface call at all.
    EXPECT_TRUE(label.LineRects().empty());
    EXPECT_GE(label.Width(), 0);
    EXPECT_GE(label.Height(), 0);
    RecordingDIBX target;
    label.Paint(target);
    EXPECT_TRUE(target.calls.empty());
  }
}

// Each case pushes one property to an extreme. The label must clamp its text box and its colour
// surface to kMaxLabelSide, keep its shown size from going negative, and keep every line rectangle
// inside the text box.
TEST_F(CaptionKinds, ScriptsCannotMakeTheSurfacesOrTheSizesRunAway) {
  struct Case {
    std::string what;
    std::map<std::uint8_t, PropValue> values;
  };
  const std::string long_line(5000, 'W');
  const std::vector<Case> cases = {
      {"a huge font", {{PR_FONTHEIGHT, std::int32_t{1 << 30}}}},
      {"a negative font", {{PR_FONTHEIGHT, INT32_MIN}}},
      {"huge zooms", {{PR_ZOOMX, INT32_MAX}, {PR_ZOOMY, INT32_MAX}}},
      {"negative zooms", {{PR_ZOOMX, std::int32_t{-512}}, {PR_ZOOMY, INT32_MIN}}},
      {"a huge line space", {{PR_LINESPACE, INT32_MAX}}},
      {"a line wider than a surface", {{PR_TEXT, long_line}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::uint8_t, PropValue> values = c.values;
    // A text given by the case moves to Label's text argument, because Label would otherwise
    // overwrite it.
    const std::string text = values.count(PR_TEXT) ? AsStr(values[PR_TEXT]) : "AB\nC";
    values.erase(PR_TEXT);
    TKestLabel& label = Label(text, values);
    EXPECT_LE(label.TextWidth(), kMaxLabelSide);
    EXPECT_LE(label.TextHeight(), kMaxLabelSide);
    EXPECT_LE(label.ColorSurface().Width(), kMaxLabelSide);
    EXPECT_LE(label.ColorSurface().Height(), kMaxLabelSide);
    EXPECT_GE(label.Width(), 0);
    EXPECT_GE(label.Height(), 0);
    for (const Rect& r : label.LineRects()) EXPECT_TRUE(Inside(r, Rect{0, 0, label.TextWidth(), label.TextHeight()}));
    Frames(1);
    // After a frame, the window built by the scene's incremental repaint must match a full
    // repaint, so an extreme label leaves no stale or missing area.
    EXPECT_TRUE(pics_.scene.WindowEqualsFullRepaint());
    // The label is deleted and a frame run, so the next case starts with the scene empty again.
    ObjDelCommand(pics_.scene.list, label.Name());
    Frames(1);
  }
}

TEST_F(CaptionKinds, EachCaseDrawsWithItsOwnSurfaceOperation) {
  struct Case {
    std::map<std::uint8_t, PropValue> values;
    std::vector<std::string> calls;
  };
  // Unzoomed labels draw once per line rectangle at their alpha. Any zoom turns the draw into one
  // stretched call. An alpha above 255 draws additively, and the recorded 44 matches 300 less 256.
  // Angle 64 draws one rotated call, and alpha 0 draws nothing.
  const std::vector<Case> cases = {
      {{}, {"DrawColorMask 255", "DrawColorMask 255"}},  // unzoomed: one per line rectangle
      {{{PR_ALPHA, std::int32_t{100}}}, {"DrawColorMask 100", "DrawColorMask 100"}},
      {{{PR_ZOOMX, std::int32_t{512}}}, {"StretchDrawMask 255"}},
      {{{PR_ZOOMY, std::int32_t{300}}, {PR_ALPHA, std::int32_t{300}}, {PR_FLIPH, true}}, {"StretchDrawMaskAdd 44 h"}},
      {{{PR_ANGLE, std::int32_t{64}}, {PR_ALPHA, std::int32_t{90}}}, {"DrawRotateMask 90"}},
      {{{PR_ALPHA, std::int32_t{0}}}, {}},
  };
  for (const Case& c : cases) {
    TKestLabel& label = Label("AB\nC", c.values);
    RecordingDIBX target;
    label.Paint(target);
    // The failure message names the first expected call, or "nothing".
    EXPECT_EQ(target.calls, c.calls) << (c.calls.empty() ? "nothing" : c.calls[0]);
  }
  // Unzoomed, the line rectangles are put at the label's position in the font colour.
  TKestLabel& label = Label("AB\nC", {{PR_LEFT, std::int32_t{7}}, {PR_TOP, std::int32_t{5}}});
  RecordingDIBX target;
  label.Paint(target);
  ASSERT_EQ(target.color_mask_rects.size(), 2u);
  EXPECT_EQ(target.color_mask_rects[0], Offset(label.LineRects()[0], 7, 5));
  EXPECT_EQ(target.color_mask_rects[1], Offset(label.LineRects()[1], 7, 5));
  // Only the low 24 bits are compared: the font colour, turned into a pixel, is the red of
  // kFontPixel.
  EXPECT_EQ(target.last_colour & 0xFFFFFF, kFontPixel);
}

TEST_F(CaptionKinds, TheTextShowsInItsColourAndRepaintsWhereItMoved) {
  TKestLabel& label = Label("AB", {{PR_LEFT, std::int32_t{10}}, {PR_TOP, std::int32_t{8}}});
  Frames(1);
  const Rect r = Offset(label.LineRects()[0], 10, 8);
  int coloured = 0;
  for (std::int32_t y = r.top; y < r.bottom; ++y)
    for (std::int32_t x = r.left; x < r.right; ++x) {
      // Full coverage in red over black: red alone, at 254 or 255.
      const std::uint32_t pixel = pics_.scene.WindowPixel(x, y);
      // Neither green nor blue may appear anywhere in the line rectangle, only red.
      EXPECT_EQ(pixel & 0x00FFFF, 0u);
      coloured += pixel >= 0xFE0000 ? 1 : 0;
    }
  EXPECT_GT(coloured, 0);
  // Two pixels right of the text the window stays black.
  EXPECT_EQ(pics_.scene.WindowPixel(r.right + 2, r.top), 0u);
  // Moving the label and changing its text in the same frame must repaint both the old area and
  // the new one; the full-repaint check below catches leftovers.
  SetProp(label, PR_LEFT, std::int32_t{40});
  SetProp(label, PR_TEXT, std::string("C\nDE"));
  Frames(1);
  EXPECT_TRUE(pics_.scene.WindowEqualsFullRepaint());
}

TEST_F(CaptionKinds, ATurnedLabelIsHitOnlyInsideTheTurnedRectangle) {
  // A quarter turn about the top-left corner: the text now hangs below and to the left of it.
  TKestLabel& label = Label("ABCDEF", {{PR_LEFT, std::int32_t{60}}, {PR_TOP, std::int32_t{20}}});
  // The text must be wider than it is high, or a quarter turn would not change which points are
  // covered.
  const std::int32_t w = label.TextWidth(), h = label.TextHeight();
  ASSERT_GT(w, h);
  const auto hit = [&](std::int64_t x, std::int64_t y) {
    return label.HitTest(x, y, kLeftClickModes) == &label;
  };
  // Unturned, a point near the right end of the first row lies on the text.
  EXPECT_TRUE(hit(60 + w - 2, 20 + 2));  // unturned: along the text
  // 64 is the quarter turn here, and the same point now misses.
  SetProp(label, PR_ANGLE, std::int32_t{64});
  EXPECT_FALSE(hit(60 + w - 2, 20 + 2));
  const Rect turned = label.GetScreenRect();
  // The screen rectangle of the turned label swaps width and height.
  EXPECT_EQ(turned.Width(), h);
  EXPECT_EQ(turned.Height(), w);
  // The point along the turned text is hit; a point in the bounding box's other corner half is
  // covered only when it lies on the text.
  const std::int64_t cx = (turned.left + turned.right) / 2, cy = turned.top + w - 2;
  // A point in the middle of the turned rectangle, near the far end of the text, is hit; a point
  // just past its right edge is not.
  EXPECT_TRUE(hit(cx, cy));
  EXPECT_FALSE(hit(turned.right + 1, cy));
}

// A motion file with one box track six ticks long, set as the label's source. After 12 frames the
// motion has ended and the end event is queued once. Turning repeat on restarts it. A source that
// is a picture name drops the motion, while the property keeps the name.
TEST_F(CaptionKinds, AMotionSourcePlaysOnTheLabelAndOtherNamesStopIt) {
  MotionFile file;
  MotionTrackRecord track;
  track.kind = TrackKind::Box;
  track.length = 6;
  file.tracks = {track};
  pics_.WriteBytes("move.kmt", WriteMotionFile(file));
  TKestLabel& label = Label("AB", {{PR_SOURCE, std::string("move.kmt")}, {PR_ONPLAYEND, std::string("p:end")}});
  ASSERT_NE(label.GetMotion(), nullptr);
  Frames(12);
  EXPECT_TRUE(label.GetMotion()->Ended());
  EXPECT_EQ(pics_.Queued(PR_ONPLAYEND), 1u);
  SetProp(label, PR_REPEAT, true);
  EXPECT_FALSE(label.GetMotion()->Ended());
  SetProp(label, PR_SOURCE, std::string("red.zel"));
  EXPECT_EQ(label.GetMotion(), nullptr);
  EXPECT_EQ(GetProp(label, PR_SOURCE), PropValue(std::string("red.zel")));
}

TEST_F(CaptionKinds, ALabelTrackOfAMotionFileShowsItsTextWithTheImageGeometry) {
  MotionFile file;
  MotionTrackRecord track;
  track.kind = TrackKind::Label;
  track.length = 20;
  track.start_position = track.end_position = {12, 7};
  // A zoom of 2.0 in the file becomes PR_ZOOMX 512, twice the unscaled 256; the alpha of 128 is
  // taken as it stands.
  track.zoom_x_start = track.zoom_x_end = 2.0;
  track.start_alpha = track.end_alpha = 128;
  track.text = "Hi";
  file.tracks = {track};
  pics_.WriteBytes("say.kmt", WriteMotionFile(file));
  // The box plays the motion file, and its label track becomes one label child of the box.
  TKestBox& box = pics_.scene.Box("box", {0, 0, 100, 80}, -1);
  SetProp(box, PR_SOURCE, std::string("say.kmt"));
  Frames(3);
  ASSERT_EQ(box.Children().size(), 1u);
  auto* label = dynamic_cast<TKestLabel*>(box.Children()[0]);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(GetProp(*label, PR_TEXT), PropValue(std::string("Hi")));
  EXPECT_EQ(GetProp(*label, PR_ZOOMX), PropValue(std::int32_t{512}));
  EXPECT_EQ(GetProp(*label, PR_ALPHA), PropValue(std::int32_t{128}));
  // The label is measured at height 12, not the 16 that Label uses, then doubled by the zoom.
  EXPECT_EQ(label->Width(), 2 * Advances("Hi", 12));  // a caption's own height, 12
  EXPECT_EQ(label->GetScreenLeft(), 12);
  EXPECT_EQ(label->GetScreenTop(), 7);
  EXPECT_TRUE(pics_.scene.WindowEqualsFullRepaint());
}

// ---------------------------------------------------------------- picture captions

class PictureCaptions : public CaptionKinds {
 protected:
  // A 50 x 32 picture of 10 x 16 cells: cell n is filled with the colour n + 1 (blue channel).
  PictureCaptions() {
    // Cell n is row x 5 + column, filled with n + 1. For example, pixel (25, 20) is row 1, column
    // 2, so its colour is 5 + 2 + 1 = 8.
    pics_.Write("digits.zel",
                {TestFrame{.width = 50, .height = 32, .colour = [](std::int32_t x, std::int32_t y) {
                   return static_cast<std::uint32_t>((y / 16) * 5 + x / 10 + 1);
                 }}});
  }

  // The source, the text and the 10 x 16 cell size are always forced; the map text and the alpha
  // are only defaults. With "0123456789", the digit at map position i uses cell i.
  TKestCGLabel& Caption(const std::string& text, std::map<std::uint8_t, PropValue> values = {}) {
    values[PR_SOURCE] = std::string("digits.zel");
    values[PR_TEXT] = text;
    values.emplace(PR_MAPTEXT, std::string("0123456789"));
    values[PR_GLYPHWIDTH] = std::int32_t{10};
    values[PR_GLYPHHEIGHT] = std::int32_t{16};
    values.emplace(PR_ALPHA, std::int32_t{255});
    return pics_.Create<TKestCGLabel>(LT_CGLABEL, values);
  }
};

TEST_F(PictureCaptions, EachCharacterDrawsItsCellAndMissingOnesLeaveABlank) {
  // Two cells of 10 x 16 make the caption 20 wide and 16 high.
  TKestCGLabel& twelve = Caption("12", {{PR_LEFT, std::int32_t{4}}, {PR_TOP, std::int32_t{3}}});
  EXPECT_EQ(twelve.Width(), 20);
  EXPECT_EQ(twelve.Height(), 16);
  RecordingDIBX target;
  twelve.Paint(target);
  // One draw call for each cell.
  ASSERT_EQ(target.calls.size(), 2u);
  // "1" is the picture's (10, 0) cell at x offset 0, "2" its (20, 0) cell at 10.
  EXPECT_EQ(target.GetPixel(4, 3) & 0xFFFFFF, 2u);
  EXPECT_EQ(target.GetPixel(4 + 10, 3) & 0xFFFFFF, 3u);

  // "x" is not in the map, so its cell is -1. It still takes its 10 pixels of width (30 in all),
  // but Paint skips it, which leaves two draw calls.
  TKestCGLabel& gap = Caption("1x7");
  EXPECT_EQ(gap.Width(), 30);
  EXPECT_EQ(gap.CellLines(), (std::vector<std::vector<std::int32_t>>{{1, -1, 7}}));
  RecordingDIBX blank;
  gap.Paint(blank);
  EXPECT_EQ(blank.calls.size(), 2u);
  EXPECT_EQ(blank.GetPixel(10, 0) & 0xFFFFFF, 0u);           // the blank cell
  EXPECT_EQ(blank.GetPixel(20, 0) & 0xFFFFFF, 5u + 2u + 1u);  // "7": row 1, column 2
}

TEST_F(PictureCaptions, LinesAreAlignedWithinTheWidestLine) {
  TKestCGLabel& centred = Caption("1234\n5", {{PR_HALIGN, std::int32_t{1}}, {PR_LINESPACE, std::int32_t{2}}});
  EXPECT_EQ(centred.Width(), 40);
  EXPECT_EQ(centred.Height(), 16 * 2 + 2);
  RecordingDIBX target;
  centred.Paint(target);
  // "5" at (40 - 10) / 2 = 15 on the second line, which starts at 16 + 2.
  EXPECT_EQ(target.GetPixel(14, 18) & 0xFFFFFF, 0u);
  // "5" is cell 5, colour 6, and spans x 15 to 24 on the second line.
  EXPECT_EQ(target.GetPixel(15, 18) & 0xFFFFFF, 6u);
  EXPECT_EQ(target.GetPixel(24, 18) & 0xFFFFFF, 6u);
  EXPECT_EQ(target.GetPixel(25, 18) & 0xFFFFFF, 0u);
  EXPECT_EQ(target.GetPixel(15, 17) & 0xFFFFFF, 0u);  // the line space
}

TEST_F(PictureCaptions, CellsAreByteStartsOfCharactersNotTrailBytes) {
  // "ア" is 83 41: its trail byte is "A", which must not match; "A" is the cell at byte 2.
  TKestCGLabel& caption = Caption("A\x83\x41", {{PR_MAPTEXT, std::string("\x83\x41" "A")}});
  // "A" is found at byte 2 of the map and the two-byte character at byte 0, so the cells are {2,
  // 0}.
  EXPECT_EQ(caption.CellLines(), (std::vector<std::vector<std::int32_t>>{{2, 0}}));
  EXPECT_EQ(caption.Width(), 20);
  // With only "A" in the map, the two-byte character has no cell and becomes -1.
  SetProp(caption, PR_MAPTEXT, std::string("A"));
  EXPECT_EQ(caption.CellLines(), (std::vector<std::vector<std::int32_t>>{{0, -1}}));
}

// The reported original size is that of the source picture, 50 x 32.
TEST_F(PictureCaptions, CellSizesAreCappedAndTheFrameSizeIsReported) {
  TKestCGLabel& caption = Caption("12");
  EXPECT_EQ(GetProp(caption, PR_ORIGWIDTH), PropValue(std::int32_t{50}));
  EXPECT_EQ(GetProp(caption, PR_ORIGHEIGHT), PropValue(std::int32_t{32}));
  // A cell width of 0 is raised to 1.
  SetProp(caption, PR_GLYPHWIDTH, std::int32_t{0});
  EXPECT_EQ(GetProp(caption, PR_GLYPHWIDTH), PropValue(std::int32_t{1}));
  // A huge cell height is capped at kMaxCellSide.
  SetProp(caption, PR_GLYPHHEIGHT, std::int32_t{1 << 30});
  EXPECT_EQ(GetProp(caption, PR_GLYPHHEIGHT), PropValue(std::int32_t{kMaxCellSide}));
  RecordingDIBX target;
  caption.Paint(target);  // a cell taller than the picture: no cells, nothing drawn
  EXPECT_TRUE(target.calls.empty());
  // An empty source reports an original width of 0.
  SetProp(caption, PR_SOURCE, std::string());
  EXPECT_EQ(GetProp(caption, PR_ORIGWIDTH), PropValue(std::int32_t{0}));
}

TEST_F(PictureCaptions, AnAnimatedPictureRepaintsTheCaptionAtEachFrame) {
  // Two pictures of one cell, blue then green, each with a delay of 32.
  pics_.Write("blink.zel", {TestFrame{.width = 10, .height = 16, .colour = [](std::int32_t, std::int32_t) { return 0x0000FFu; }, .delay = 32},
                            TestFrame{.width = 10, .height = 16, .colour = [](std::int32_t, std::int32_t) { return 0x00FF00u; }, .delay = 32}});
  TKestCGLabel& caption = Caption("0", {{PR_SOURCE, std::string("blink.zel")}});
  SetProp(caption, PR_SOURCE, std::string("blink.zel"));
  Frames(1);
  // The pixel under the caption after the first frame; two more frames pass the first picture's
  // delay, so the pixel must change and the caption's area must be repainted.
  const std::uint32_t first = pics_.scene.WindowPixel(2, 2);
  Frames(2);
  EXPECT_NE(pics_.scene.WindowPixel(2, 2), first);
  EXPECT_TRUE(pics_.scene.WindowEqualsFullRepaint());
}

// ---------------------------------------------------------------- cinema

class Cinemas : public CaptionKinds {
 protected:
  // The default test frame is the picture that the films below move.
  Cinemas() { pics_.Write("red.zel", {TestFrame{}}); }

  // A film of `length` ticks with one picture moving from (0, 0) to (length - 1, 0).
  void WriteFilm(const std::string& name, std::int32_t length, MotionFileType type = MotionFileType::Cinema) {
    MotionFile file;
    // A Cinema-type file plays in a private scene of its own; a Motion-type file plays as the
    // cinema's children (see PlaysPrivately below).
    file.header.type = type;
    // The film's scene size becomes the cinema's size, 40 x 20.
    file.header.scene_size = {40, 20};
    MotionTrackRecord track;
    track.kind = TrackKind::Image;
    track.length = length;
    track.start_position = {0, 0};
    track.end_position = {length - 1, 0};
    track.name = "red.zel";
    file.tracks = {track};
    pics_.WriteBytes(name, WriteMotionFile(file));
  }

  TKestCinema& Cinema(const std::string& source, std::map<std::uint8_t, PropValue> values = {}) {
    values[PR_SOURCE] = source;
    return pics_.Create<TKestCinema>(LT_CINEMA, values);
  }
};

// A ten-tick film at left 5 without repeat. It reports 10 ticks and the 40-pixel width of its
// scene. After 30 frames it has ended on frame 9, queued one end event and reports not playing.
TEST_F(Cinemas, WithoutRepeatTheEndIsReportedOnceAndTheLastFrameHolds) {
  WriteFilm("film.kmt", 10);
  TKestCinema& cinema = Cinema("film.kmt", {{PR_ONPLAYEND, std::string("p:end")}, {PR_LEFT, std::int32_t{5}}});
  EXPECT_EQ(GetProp(cinema, PR_COUNT), PropValue(std::int32_t{10}));
  EXPECT_EQ(cinema.Width(), 40);
  EXPECT_TRUE(cinema.PlaysPrivately());
  Frames(30);
  EXPECT_TRUE(cinema.Ended());
  EXPECT_EQ(cinema.Frame(), 9);
  EXPECT_EQ(pics_.Queued(PR_ONPLAYEND), 1u);
  EXPECT_EQ(GetProp(cinema, PR_PLAYING), PropValue(false));
  // The private scene's picture reached the screen: the red picture at x = 5 + 9.
  EXPECT_EQ(pics_.scene.WindowPixel(5 + 9, 1), 0xFF0000u);
  // One pixel left of the last position is black, so earlier frames leave nothing behind.
  EXPECT_EQ(pics_.scene.WindowPixel(5 + 8, 1), 0u);
  EXPECT_TRUE(pics_.scene.WindowEqualsFullRepaint());
}

TEST_F(Cinemas, RepeatWrapsAndAnIndexWriteShowsThatFrame) {
  WriteFilm("film.kmt", 10);
  TKestCinema& cinema = Cinema("film.kmt", {{PR_REPEAT, true}, {PR_ONPLAYEND, std::string("p:end")}});
  std::vector<std::int32_t> frames;
  for (int i = 0; i < 14; ++i) {
    Frames(1);
    frames.push_back(cinema.Frame());
  }
  // Two updates show frame 0, then 16 ms a frame: round(t / 16.67).
  EXPECT_EQ(frames, (std::vector<std::int32_t>{0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2}));
  // With repeat on, wrapping from frame 9 to 0 queues no end event.
  EXPECT_EQ(pics_.Queued(PR_ONPLAYEND), 0u);
  // An index written by a script shows that frame after the next update and reads back as 6.
  SetProp(cinema, PR_INDEX, std::int32_t{6});
  Frames(1);
  EXPECT_EQ(GetProp(cinema, PR_INDEX), PropValue(std::int32_t{6}));
  // A negative index is held at frame 0.
  SetProp(cinema, PR_INDEX, std::int32_t{-5});
  Frames(1);
  EXPECT_EQ(cinema.Frame(), 0);
  EXPECT_TRUE(pics_.scene.WindowEqualsFullRepaint());
}

TEST_F(Cinemas, AMissingFileShowsNothingAndEndsAtOnce) {
  struct Case {
    std::string what;
    std::map<std::uint8_t, PropValue> values;
    std::size_t end_events;
    bool destroyed;
  };
  // A missing film reports 0 ticks and ends at once. With an end handler the event is queued once,
  // even with repeat on. With autoscrap the cinema deletes itself instead, and with no handler no
  // event is queued.
  for (const Case& c : std::vector<Case>{{"end handler", {{PR_ONPLAYEND, std::string("p:end")}}, 1, false},
                                          {"repeat", {{PR_ONPLAYEND, std::string("p:end")}, {PR_REPEAT, true}}, 1, false},
                                          {"autoscrap", {{PR_AUTOSCRAP, true}}, 0, true}}) {
    SCOPED_TRACE(c.what);
    // The event queue is cleared at the start of each case, so the counts are per case.
    pics_.scene.list.Events().Clear();
    TKestCinema& cinema = Cinema("none.kmt", c.values);
    cinema.SetName("c");
    EXPECT_EQ(GetProp(cinema, PR_COUNT), PropValue(std::int32_t{0}));
    Frames(3);
    EXPECT_EQ(pics_.Queued(PR_ONPLAYEND), c.end_events);
    EXPECT_EQ(pics_.scene.list.FindControl("c") == nullptr, c.destroyed);
    if (!c.destroyed) {
      // Frame -1 marks a cinema with no film; the cinema is then deleted, and the frame below
      // carries the deletion out before the next case.
      EXPECT_EQ(cinema.Frame(), -1);
      ObjDelCommand(pics_.scene.list, "c");
    }
    Frames(1);
  }
}

TEST_F(Cinemas, AMotionFilePlaysAsTheCinemasChildren) {
  // The same film as a Motion-type file: the picture becomes a child of the cinema, which still
  // takes its size from the scene size.
  WriteFilm("walk.kmt", 10, MotionFileType::Motion);
  TKestCinema& cinema = Cinema("walk.kmt", {{PR_LEFT, std::int32_t{20}}, {PR_TOP, std::int32_t{30}}});
  EXPECT_FALSE(cinema.PlaysPrivately());
  EXPECT_EQ(cinema.Width(), 40);
  EXPECT_EQ(cinema.Height(), 20);
  Frames(4);
  ASSERT_EQ(cinema.Children().size(), 1u);
  // The track moves one pixel a tick from x 0, so the child's screen left is the cinema's left
  // plus the current frame.
  EXPECT_EQ(cinema.Children()[0]->GetScreenLeft(), 20 + cinema.Frame());
  // The film's objects take no clicks through the cinema.
  EXPECT_EQ(cinema.HitTest(21, 31, kLeftClickModes), &cinema);
  EXPECT_TRUE(pics_.scene.WindowEqualsFullRepaint());
}

// A sound track plays its file while it is active, at its own volume scaled by the cinema's,
// pauses with the cinema and stops when the track ends.
TEST_F(Cinemas, SoundTracksPlayAtTheCinemasVolumePauseWithItAndStopAtTheirEnd) {
  // Four seconds of a mono sine at 22,050 Hz, longer than the track, so the track's end is what
  // stops it.
  pics_.WriteBytes("bell.wav", media::MakeWav16(1, 22050, test::Sine(22050, 1, 440, 8000, 4 * 22050)));
  media::TKestMediaLibrary library;
  std::vector<std::string> notes;
  media::TMediaManagers managers(pics_.Files(), library, [&notes](const std::string& n) { notes.push_back(n); });
  // The scene keeps only a pointer to these local managers; it is set to null at the end, before
  // the managers go out of scope.
  pics_.scene.list.SetMedia(&managers);
  MotionFile file;
  file.header.type = MotionFileType::Motion;
  file.header.scene_size = {40, 20};
  MotionTrackRecord bell;
  bell.kind = TrackKind::Sound;
  bell.start = 0;
  bell.length = 20;
  bell.name = "bell.wav";
  // The track's first sound value is the volume, 800 at start and end; the second is the balance,
  // -300.
  bell.sound1_start = bell.sound1_end = 800;
  bell.sound2_start = bell.sound2_end = -300;
  MotionTrackRecord picture;  // keeps the film going after the bell's track
  picture.kind = TrackKind::Image;
  picture.length = 60;
  picture.name = "red.zel";
  file.tracks = {bell, picture};
  pics_.WriteBytes("bell.kmt", WriteMotionFile(file));
  // The cinema's volume of 500 scales each track volume by 500 / 1000.
  TKestCinema& cinema = Cinema("bell.kmt", {{PR_VOLUME, std::int32_t{500}}});
  Frames(3);
  // The track's sound is a component of the scene list, looked up by the name the test expects for
  // the bell's track.
  auto* sound = dynamic_cast<TKestSound*>(pics_.scene.list.FindComponent("\x01" "0"));
  ASSERT_NE(sound, nullptr) << (notes.empty() ? "" : notes[0]);
  ASSERT_NE(sound->Item(), nullptr);
  EXPECT_TRUE(sound->Item()->IsPlaying());
  EXPECT_EQ(GetProp(*sound, PR_VOLUME), PropValue(std::int32_t{400}));  // 800 x 500 / 1000
  EXPECT_EQ(GetProp(*sound, PR_BALANCE), PropValue(std::int32_t{-300}));
  // A new cinema volume rescales the playing sound at once: 800 x 1000 / 1000 = 800.
  SetProp(cinema, PR_VOLUME, std::int32_t{1000});
  EXPECT_EQ(GetProp(*sound, PR_VOLUME), PropValue(std::int32_t{800}));
  // A second film with the same track names plays beside the first: neither sound goes or
  // starts again because the other took the name.
  TKestCinema& second = Cinema("bell.kmt");
  Frames(3);
  // FindComponent still returns the first sound; FindNamed, given the first, finds the second
  // cinema's sound with the same name.
  ASSERT_EQ(pics_.scene.list.FindComponent("\x01" "0"), sound);
  auto* other = dynamic_cast<TKestSound*>(pics_.scene.list.FindNamed("\x01" "0", sound));
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other->Item(), nullptr);
  EXPECT_TRUE(other->Item()->IsPlaying());
  EXPECT_TRUE(sound->Item()->IsPlaying());
  Frames(2);
  EXPECT_EQ(pics_.scene.list.FindNamed("\x01" "0", sound), other);
  // Deleting the second cinema takes its sound with it after one frame, and the first sound plays
  // on.
  pics_.scene.list.MarkPendingDelete(second);
  Frames(1);
  EXPECT_EQ(pics_.scene.list.FindNamed("\x01" "0", sound), nullptr);  // its sound went with it
  // Pausing the cinema sets PR_PAUSED on its sound and stops the item playing; unpausing resumes
  // it.
  SetProp(cinema, PR_PAUSED, true);
  Frames(1);
  EXPECT_EQ(GetProp(*sound, PR_PAUSED), PropValue(true));
  EXPECT_FALSE(sound->Item()->IsPlaying());
  SetProp(cinema, PR_PAUSED, false);
  Frames(1);
  EXPECT_TRUE(sound->Item()->IsPlaying());
  Frames(25);  // past the bell's 20 frames
  // After the bell's 20 ticks its sound component is gone, while the 60-tick picture track keeps
  // the cinema running.
  EXPECT_EQ(pics_.scene.list.FindComponent("\x01" "0"), nullptr);
  EXPECT_FALSE(cinema.Ended());
  // The cinema is deleted and a frame run before the media pointer is cleared.
  pics_.scene.list.MarkPendingDelete(cinema);
  Frames(1);
  pics_.scene.list.SetMedia(nullptr);
}

// ---------------------------------------------------------------- save streams

class CaptionStreams : public SceneStreams<> {
 protected:
  // The save and the load scene both get the same glyph cache and the same files, so a loaded
  // caption or cinema can rebuild its layout, cells and film.
  CaptionStreams() : glyphs_(MakeFakeRasterizer()) {
    for (PictureScene* p : {&from_, &to_}) {
      p->scene.list.Messages().glyphs = &glyphs_;
      p->Write("digits.zel", {TestFrame{.width = 50, .height = 32}});
      p->Write("red.zel", {TestFrame{}});
      MotionFile file;
      file.header.type = MotionFileType::Cinema;
      file.header.scene_size = {30, 20};
      MotionTrackRecord track;
      track.kind = TrackKind::Image;
      track.length = 40;
      track.name = "red.zel";
      file.tracks = {track};
      p->WriteBytes("film.kmt", WriteMotionFile(file));
    }
  }

  TFontPixelManager glyphs_;
};

// The `early` fields appear in saves of every version; the `late` fields only from version 104.
TEST_P(CaptionStreams, CaptionsKeepTheirTextStyleAndPlacement) {
  const std::int32_t version = GetParam();
  const std::map<std::uint8_t, PropValue> early = {
      {PR_FONTNAME, std::string("face")}, {PR_FONTHEIGHT, std::int32_t{20}}, {PR_LINESPACE, std::int32_t{3}},
      {PR_FONTSTYLE, std::int32_t{1}},    {PR_ALPHA, std::int32_t{300}},     {PR_FONTCOLOR, std::int32_t{0x123456}},
      {PR_HALIGN, std::int32_t{2}},       {PR_ANTIALIAS, true},              {PR_FLIPH, true},
      {PR_FLIPV, true},                   {PR_ANGLE, std::int32_t{9}},       {PR_ZOOMX, std::int32_t{384}},
      {PR_TEXT, std::string("AB\r\nC")}};
  const std::map<std::uint8_t, PropValue> late = {
      {PR_ONIDLE, std::string("p:idle")}, {PR_REPEAT, true},     {PR_AUTOSCRAP, true},
      {PR_ONPLAYEND, std::string("p:end")}, {PR_PAUSED, true}, {PR_ZOOMY, std::int32_t{128}}};
  std::map<std::uint8_t, PropValue> values = early;
  values.insert(late.begin(), late.end());
  values[PR_NAME] = std::string("cap");
  auto& label = from_.Create<TKestLabel>(LT_LABEL, values);
  // Carries the objects of from_ into to_ through a save stream at the tested version.
  RoundTrip();
  auto& loaded = dynamic_cast<TKestLabel&>(Loaded("cap"));
  for (const auto& [id, value] : early) EXPECT_EQ(GetProp(loaded, id), value) << int{id};
  for (const auto& [id, value] : late) {
    // Saves before 104 end with the text: the later fields keep their defaults (zoom y follows
    // zoom x).
    const PropValue expected = version > 103 ? value : id == PR_ZOOMY ? PropValue(std::int32_t{384}) : GetProp(*to_.scene.list.CreateByKind(LT_LABEL), id);
    EXPECT_EQ(GetProp(loaded, id), expected) << int{id};
  }
  // The loaded label lays itself out again, matching the saved label's width and line rectangles.
  EXPECT_EQ(loaded.TextWidth(), label.TextWidth());
  EXPECT_EQ(loaded.LineRects(), label.LineRects());
}

// The cells are not read from the stream but rebuilt from the map text: "90\n1" gives {{9, 0},
// {1}}, 20 wide (the wider line) and 16 + 2 + 16 = 34 high. The idle handler survives only in
// saves after 124.
TEST_P(CaptionStreams, PictureCaptionsRebuildTheirCells) {
  const std::int32_t version = GetParam();
  from_.Create<TKestCGLabel>(LT_CGLABEL, {{PR_NAME, std::string("score")}, {PR_SOURCE, std::string("digits.zel")},
                                          {PR_TEXT, std::string("90\n1")}, {PR_MAPTEXT, std::string("0123456789")},
                                          {PR_GLYPHWIDTH, std::int32_t{10}}, {PR_GLYPHHEIGHT, std::int32_t{16}},
                                          {PR_LINESPACE, std::int32_t{2}}, {PR_PAUSED, true},
                                          {PR_HALIGN, std::int32_t{1}}, {PR_ALPHA, std::int32_t{77}},
                                          {PR_ONIDLE, std::string("p:idle")}});
  RoundTrip();
  auto& loaded = dynamic_cast<TKestCGLabel&>(Loaded("score"));
  EXPECT_EQ(GetProp(loaded, PR_SOURCE), PropValue(std::string("digits.zel")));
  EXPECT_EQ(GetProp(loaded, PR_ORIGWIDTH), PropValue(std::int32_t{50}));
  EXPECT_EQ(loaded.CellLines(), (std::vector<std::vector<std::int32_t>>{{9, 0}, {1}}));
  EXPECT_EQ(loaded.Width(), 20);
  EXPECT_EQ(loaded.Height(), 34);
  EXPECT_EQ(GetProp(loaded, PR_PAUSED), PropValue(true));
  EXPECT_EQ(GetProp(loaded, PR_HALIGN), PropValue(std::int32_t{1}));
  EXPECT_EQ(GetProp(loaded, PR_ALPHA), PropValue(std::int32_t{77}));
  EXPECT_EQ(GetProp(loaded, PR_ONIDLE), PropValue(std::string(version > 124 ? "p:idle" : "")));
}

TEST_P(CaptionStreams, CinemasRestartTheirFilmAndApplyTheirGatedFields) {
  const std::int32_t version = GetParam();
  // Two cinemas, one with rewind on load and mute on load, one with neither; both are moved to
  // index 12.
  for (const bool rewind : {false, true}) {
    SCOPED_TRACE(rewind ? "rewind on load" : "keep the index");
    const std::string name = rewind ? "rewinds" : "keeps";
    auto& cinema = from_.Create<TKestCinema>(
        LT_CINEMA, {{PR_NAME, name}, {PR_SOURCE, std::string("film.kmt")}, {PR_REPEAT, true},
                    {PR_AUTOSCRAP, true}, {PR_ONPLAYEND, std::string("p:end")}, {PR_ONIDLE, std::string("p:idle")},
                    {PR_REWINDONLOAD, rewind}, {PR_VOLUME, std::int32_t{700}}, {PR_MUTEONLOAD, rewind}});
    SetProp(cinema, PR_INDEX, std::int32_t{12});
  }
  // Two updates show frame 12, the third moves on to 13, which the save keeps.
  for (int i = 0; i < 3; ++i) from_.scene.RunFrame();
  RoundTrip();
  for (const bool rewind : {false, true}) {
    SCOPED_TRACE(rewind ? "rewind on load" : "keep the index");
    auto& loaded = dynamic_cast<TKestCinema&>(Loaded(rewind ? "rewinds" : "keeps"));
    EXPECT_EQ(GetProp(loaded, PR_COUNT), PropValue(std::int32_t{40}));
    EXPECT_EQ(GetProp(loaded, PR_REPEAT), PropValue(true));
    EXPECT_EQ(GetProp(loaded, PR_AUTOSCRAP), PropValue(true));
    EXPECT_EQ(GetProp(loaded, PR_ONPLAYEND), PropValue(std::string("p:end")));
    EXPECT_EQ(GetProp(loaded, PR_ONIDLE), PropValue(std::string(version > 103 ? "p:idle" : "")));
    // The rewind flag is only in saves after 116, so older ones load it off.
    EXPECT_EQ(GetProp(loaded, PR_REWINDONLOAD), PropValue(version > 116 && rewind));
    // The index is applied only when the save carries it and PR_REWINDONLOAD is off.
    to_.scene.RunFrame();
    EXPECT_EQ(loaded.Frame(), version > 116 && !rewind ? 13 : 0);
    // Saves after 128 carry the volume, and mute on load gives 0; older saves leave the default
    // 1000.
    const std::int32_t volume = version > 128 ? (rewind ? 0 : 700) : 1000;
    EXPECT_EQ(GetProp(loaded, PR_VOLUME), PropValue(volume));
  }
}

// Sixty frames run a 40-tick film to its end without repeat. Only saves after 132 keep the ended
// state.
TEST_P(CaptionStreams, AnEndedCinemaStaysEndedFromSavesThatKeepIt) {
  const std::int32_t version = GetParam();
  auto& cinema = from_.Create<TKestCinema>(LT_CINEMA, {{PR_NAME, std::string("c")}, {PR_SOURCE, std::string("film.kmt")},
                                                       {PR_ONPLAYEND, std::string("p:end")}});
  for (int i = 0; i < 60; ++i) from_.scene.RunFrame();
  ASSERT_TRUE(cinema.Ended());
  RoundTrip();
  auto& loaded = dynamic_cast<TKestCinema&>(Loaded("c"));
  EXPECT_EQ(loaded.Ended(), version > 132);
}

// A source that is gone on load keeps its name, and the cinema loads with 0 ticks.
TEST_P(CaptionStreams, AMissingCinemaSourceLoadsAsNoFilm) {
  from_.Create<TKestCinema>(LT_CINEMA, {{PR_NAME, std::string("c")}, {PR_SOURCE, std::string("gone.kmt")}});
  RoundTrip();
  auto& loaded = dynamic_cast<TKestCinema&>(Loaded("c"));
  EXPECT_EQ(GetProp(loaded, PR_SOURCE), PropValue(std::string("gone.kmt")));
  EXPECT_EQ(GetProp(loaded, PR_COUNT), PropValue(std::int32_t{0}));
}

// Each gate is tested at its last version without the field and its first with it: 103/104,
// 116/117, 124/125, 128/129 and 132/133.
INSTANTIATE_TEST_SUITE_P(Versions, CaptionStreams, ::testing::Values(103, 104, 116, 117, 124, 125, 128, 129, 132, 133));

}  // namespace
}  // namespace kest
