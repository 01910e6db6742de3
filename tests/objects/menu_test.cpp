// Menus: the list geometry on its own (layout, the item under the pointer, keys, the scroll bar,
// the fade), then the kind in a scene: opening over PR_DELAY, keys, the scroll bar's repeat,
// choosing with autoscrap, right clicks, and MenuClose.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/byte_reader.h"
#include "core/byte_writer.h"

#include "objects/components/list_layout.h"
#include "objects/components/menu.h"
#include "picture_fixture.h"
#include "render/glyphs/fake_rasterizer.h"
#include "render/glyphs/font_pixel_manager.h"
#include "scenario/object_access.h"

namespace kest {
namespace {

using testing::PictureScene;
using testing::SceneStreams;
using testing::TestFrame;

// The frame of the worked example: border 2, margins 4 and 3, side border pictures 6 px wide,
// top and bottom ones 5 px high, a 12-px scroll cell, spacing 2; labels 8 px a character, 16 high.
ListFrame ExampleFrame() {
  ListFrame f;
  f.border_width = 2, f.margin_x = 4, f.margin_y = 3, f.spacing = 2;
  f.border_left = f.border_right = 6, f.border_top = f.border_bottom = 5;
  f.scroll_cell_width = f.scroll_cell_height = 12;
  return f;
}

ListContent ExampleContent(std::int64_t items, std::int64_t top = 0) {
  return {.widest_label = 40, .line_height = 16, .item_count = items, .row_count = 4, .top_index = top};
}

TEST(ListLayout, SizeFromLabelsAndFrame) {
  struct Case {
    const char* what;
    ListFrame frame;
    ListContent content;
    std::int32_t width, height;
    std::int64_t rows;
    bool bar;
  };
  ListFrame huge = ExampleFrame();
  huge.margin_x = INT32_MAX, huge.spacing = INT32_MAX;
  ListContent no_rows = ExampleContent(10);
  no_rows.row_count = -5;
  const Case cases[] = {
      // 40 + 4 + 12 + 8 + 12 across; 64 + 6 + 4 + 10 + 6 down.
      {"ten items", ExampleFrame(), ExampleContent(10), 76, 90, 4, true},
      {"three items", ExampleFrame(), ExampleContent(3), 64, 72, 3, false},
      {"four items fit", ExampleFrame(), ExampleContent(4), 64, 90, 4, false},
      {"no items", ExampleFrame(), ExampleContent(0), 64, 20, 0, false},
      {"row count 0 or less counts as 1", ExampleFrame(), no_rows, 76, 36, 1, true},
      {"clamped", huge, ExampleContent(10), 4096, 4096, 4, true},
  };
  for (const Case& c : cases) {
    const ListLayout layout = LayOutList(c.frame, c.content);
    EXPECT_EQ(layout.width, c.width) << c.what;
    EXPECT_EQ(layout.height, c.height) << c.what;
    EXPECT_EQ(layout.rows, c.rows) << c.what;
    EXPECT_EQ(layout.scroll_bar, c.bar) << c.what;
  }
  const ListLayout ten = LayOutList(ExampleFrame(), ExampleContent(10));
  EXPECT_EQ(ten.items, (Rect{12, 10, 52, 80}));
  EXPECT_EQ(ten.bar, (Rect{56, 7, 68, 83}));
}

TEST(ListLayout, ItemUnderThePointer) {
  struct Case {
    std::int64_t items, top, x, y;
    std::int32_t item;
  };
  const Case cases[] = {
      {10, 0, 12, 10, 0},  {10, 0, 12, 9, 0},    // half a spacing above row 0 hovers it
      {10, 0, 12, 8, -1},                        // one pixel higher: nothing
      {10, 0, 12, 26, 0},  {10, 0, 12, 27, 1},   // rows change half a spacing before each
      {10, 0, 12, 80, 3},  {10, 0, 12, 81, -1},  // half a spacing below the last row, then nothing
      {10, 3, 12, 9, 3},   {10, 6, 12, 79, 9},   // scrolled
      {3, 0, 12, 62, 2},   {3, 0, 12, 63, -1},   // below the last item
      {10, 0, 11, 20, -1}, {10, 0, 52, 20, -1},  // beside the rows (the bar is not an item)
  };
  for (const Case& c : cases) {
    const ListContent content = ExampleContent(c.items, c.top);
    EXPECT_EQ(ItemAt(LayOutList(ExampleFrame(), content), ExampleFrame(), content, c.x, c.y), c.item)
        << c.items << " items, top " << c.top << ", at " << c.x << "," << c.y;
  }
}

TEST(ListLayout, KeysMoveTheHoverAndScroll) {
  struct Case {
    std::uint8_t key;
    std::int64_t hover, top;
    ListMove want;
  };
  const Case cases[] = {
      {34, 0, 0, {4, 1}},   // Page Down from item 0 of 10
      {40, -1, 0, {0, 0}},  // Down with no hover: the first
      {38, -1, 0, {9, 6}},  // Up with no hover: the last
      {33, -1, 0, {9, 6}},  {34, -1, 3, {0, 0}},
      {38, 4, 4, {3, 3}},   {40, 9, 6, {9, 6}},  // the last stays the last
      {33, 2, 0, {0, 0}},   {34, 8, 6, {9, 6}},  // pages stop at the ends
      {13, 2, 0, {2, 0}},   // other keys move nothing
  };
  for (const Case& c : cases) {
    const ListMove move = MoveByKey(c.key, c.hover, ExampleContent(10, c.top));
    EXPECT_EQ(move.hover, c.want.hover) << int(c.key) << " from " << c.hover;
    EXPECT_EQ(move.top, c.want.top) << int(c.key) << " from " << c.hover;
  }
  EXPECT_EQ(MoveByKey(40, -1, ExampleContent(0)).hover, -1);
}

TEST(ListLayout, ScrollBarPartsAndThumbDrag) {
  const ListFrame frame = ExampleFrame();
  const ListContent content = ExampleContent(10, 0);
  const ListLayout layout = LayOutList(frame, content);
  BarGeometry bar = ScrollBarGeometry(layout, frame, content);
  // Track 19..71 (52 px); thumb max(12, 52 × 4 ÷ 10) = 20.
  EXPECT_EQ(bar.track_top, 19);
  EXPECT_EQ(bar.track_bottom, 71);
  EXPECT_EQ(bar.thumb_length, 20);
  EXPECT_EQ(bar.thumb_top, 19);
  EXPECT_EQ(ScrollBarGeometry(layout, frame, ExampleContent(10, 6)).thumb_top, 51);
  EXPECT_EQ(BarPartAt(layout, bar, 60, 10), BarPart::UpArrow);
  EXPECT_EQ(BarPartAt(layout, bar, 60, 75), BarPart::DownArrow);
  EXPECT_EQ(BarPartAt(layout, bar, 60, 25), BarPart::Thumb);
  EXPECT_EQ(BarPartAt(layout, bar, 60, 50), BarPart::PageDown);
  EXPECT_EQ(BarPartAt(layout, bar, 30, 50), BarPart::None);
  // Proportional, clamped: 32 px of travel for 6 hidden items.
  EXPECT_EQ(TopIndexForThumb(bar, content, 19 + 16), 3);
  EXPECT_EQ(TopIndexForThumb(bar, content, 500), 6);
  EXPECT_EQ(TopIndexForThumb(bar, content, -500), 0);
  // No division by zero: a track no longer than its thumb, every item shown.
  bar.thumb_length = bar.track_bottom - bar.track_top;
  EXPECT_EQ(TopIndexForThumb(bar, content, 40), 0);
  EXPECT_EQ(TopIndexForThumb(bar, ExampleContent(4), 40), 0);
  const ListContent shown = ExampleContent(4);
  EXPECT_EQ(ScrollBarGeometry(LayOutList(frame, shown), frame, shown).thumb_length, 0);  // no bar
}

TEST(ListLayout, FadeHeights) {
  EXPECT_EQ(FadeHeight(150, 90, 300, true), 45);
  EXPECT_EQ(FadeHeight(299, 90, 300, true), 89);
  EXPECT_EQ(FadeHeight(300, 90, 300, true), 90);
  EXPECT_EQ(FadeHeight(150, 90, 300, false), 45);
  EXPECT_EQ(FadeHeight(300, 90, 300, false), 0);
  EXPECT_EQ(FadeHeight(5, 90, 0, true), 90);   // no delay: at once
  EXPECT_EQ(FadeHeight(5, 90, -3, false), 0);
}

// ---- the kind in a scene

constexpr std::uint8_t kOnSelect = 72, kOnOpening = 74, kOnOpened = 75, kOnClosing = 76, kOnClosed = 77, kTopIndex = 97;

std::string Items(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "Item" + std::to_string(i) + "\r\n";
  return text;
}

struct MenuScene : PictureScene {
  TFontPixelManager glyphs{MakeFakeRasterizer()};
  std::string sel_str = "unset";
  std::int32_t sel_index = -99;

  MenuScene() : PictureScene(200, 150) {
    scene.list.Messages().glyphs = &glyphs;
    scene.list.SetSelectionSink([this](const std::string& text, std::int32_t index) {
      sel_str = text;
      sel_index = index;
    });
  }

  TKestMenu& Menu(std::map<std::uint8_t, PropValue> values) {
    values.emplace(PR_NAME, std::string("menu"));
    values.emplace(PR_FONTHEIGHT, 16);
    values.emplace(PR_TEXT, Items(10));
    values.emplace(PR_ROWCOUNT, 4);
    values.emplace(PR_LEFT, 20);
    values.emplace(PR_TOP, 10);
    values.emplace(PR_HANDLEKEY, true);
    for (std::uint8_t event : {kOnSelect, kOnOpening, kOnOpened, kOnClosing, kOnClosed})
      values.emplace(event, std::string("p.ksb:e") + std::to_string(event));
    return Create<TKestMenu>(LT_MENU, values);
  }

  std::vector<std::uint8_t> QueuedEvents() {
    std::vector<std::uint8_t> ids;
    for (std::size_t i = 0; i < scene.list.Events().Count(); ++i) ids.push_back(scene.list.Events()[i].EventId);
    return ids;
  }

  void Key(std::uint8_t code) {
    scene.list.SetKey(code, true);
    scene.list.PostKeyPress(code);
    scene.RunFrame();
    scene.list.SetKey(code, false);
  }
};

TEST(Menu, OpensOverItsDelayAndAnnouncesOnce) {
  MenuScene s;
  TKestMenu& menu = s.Menu({{PR_DELAY, 300}});
  EXPECT_EQ(menu.GetPlayMode(), LP_PLAYFADE);
  s.scene.list.Update(10);  // state 100: laid out, PR_ONOPENING, height 0
  EXPECT_EQ(menu.Height(), 0);
  EXPECT_EQ(menu.FullHeight(), 4 * 16 + 3 * 0);
  s.scene.list.Update(10);  // state 101: the clock starts
  s.scene.list.Update(150);
  EXPECT_EQ(menu.Height(), menu.FullHeight() / 2);
  s.scene.list.Update(149);
  EXPECT_LT(menu.Height(), menu.FullHeight());
  EXPECT_EQ(s.Queued(kOnOpened), 0u);
  s.scene.list.Update(1);
  EXPECT_EQ(menu.Height(), menu.FullHeight());
  s.scene.list.Update(16);
  s.scene.list.Update(16);
  EXPECT_EQ(s.QueuedEvents(), (std::vector<std::uint8_t>{kOnOpening, kOnOpened}));
  EXPECT_TRUE(AsBool(GetProp(menu, PR_PLAYING)));

  // LP_STOP keeps the menu, at height 0, and announces the close at once.
  menu.SetPlayMode(LP_STOP);
  s.scene.RunFrame();
  EXPECT_EQ(menu.Height(), 0);
  EXPECT_TRUE(s.scene.list.Contains(menu.Id()));
  EXPECT_EQ(s.Queued(kOnClosing), 1u);
  EXPECT_EQ(s.Queued(kOnClosed), 1u);
  EXPECT_FALSE(AsBool(GetProp(menu, PR_PLAYING)));
}

TEST(Menu, WithoutADelayItOpensAtOnce) {
  MenuScene s;
  TKestMenu& menu = s.Menu({});
  EXPECT_EQ(menu.GetPlayMode(), LP_PLAY);
  EXPECT_EQ(menu.Height(), 64);
  EXPECT_EQ(menu.Width(), 5 * 8);  // "Item0": five characters 8 px wide, and no frame
  EXPECT_EQ(s.QueuedEvents(), (std::vector<std::uint8_t>{kOnOpening, kOnOpened}));
}

// The nine border pictures: their sizes enter the layout, the corners sit in the corners, the
// edges tile from the end their alignment names, and an animated one steps (not while
// PR_ANIPAUSED) and repaints.
TEST(Menu, BorderPicturesFrameTheItemsTiledFromTheirAlignedEnds) {
  MenuScene s;
  const auto solid = [](std::uint32_t colour, std::int32_t w, std::int32_t h, std::int32_t delay = 100) {
    return TestFrame{.width = w, .height = h, .colour = [colour](std::int32_t, std::int32_t) { return colour; }, .delay = delay};
  };
  constexpr std::uint32_t kTL = 0x100000, kTL2 = 0x200000, kTR = 0x300000, kBL = 0x400000, kBR = 0x500000;
  constexpr std::uint32_t kMark = 0x00FF00, kEdge = 0x0000F0, kSide = 0x008080;
  s.Write("tl.zel", {solid(kTL, 6, 5), solid(kTL2, 6, 5)});
  s.Write("tr.zel", {solid(kTR, 6, 5)});
  s.Write("bl.zel", {solid(kBL, 6, 5)});
  s.Write("br.zel", {solid(kBR, 6, 5)});
  // The top edge: 6 px tiles whose first column is marked.
  s.Write("tc.zel", {TestFrame{.width = 6, .height = 5, .colour = [](std::int32_t x, std::int32_t) { return x == 0 ? kMark : kEdge; }}});
  s.Write("side.zel", {solid(kSide, 6, 3)});
  const auto make = [&](std::int32_t halign_top) -> TKestMenu& {
    // The nine sources are consecutive ids, row by row from the top-left.
    const auto border = [](int i) { return static_cast<std::uint8_t>(PR_BORDERSOURCETL + i); };
    return s.Menu({{border(0), std::string("tl.zel")}, {border(1), std::string("tc.zel")},
                   {border(2), std::string("tr.zel")}, {border(3), std::string("side.zel")},
                   {border(5), std::string("side.zel")}, {border(6), std::string("bl.zel")},
                   {border(8), std::string("br.zel")}, {PR_BORDERHALIGNT, halign_top}});
  };
  TKestMenu& menu = make(0);
  s.scene.RunFrame();
  ASSERT_EQ(menu.Width(), 40 + 6 + 6);
  ASSERT_EQ(menu.Height(), 64 + 5 + 5);
  const auto at = [&](std::int32_t x, std::int32_t y) { return s.scene.WindowPixel(20 + x, 10 + y); };
  EXPECT_EQ(at(0, 0), kTL);
  EXPECT_EQ(at(51, 0), kTR);
  EXPECT_EQ(at(0, 73), kBL);
  EXPECT_EQ(at(51, 73), kBR);
  EXPECT_EQ(at(0, 5), kSide);
  EXPECT_EQ(at(51, 68), kSide);
  // The top edge spans x 6..45 (40 px): from the left, tiles start at 6, 12, ..., 42.
  EXPECT_EQ(at(6, 2), kMark);
  EXPECT_EQ(at(12, 2), kMark);
  EXPECT_EQ(at(10, 2), kEdge);
  // From the right: seven tiles (42 px) end at 46, so they start at 4 (cut), 10, 16, ...
  SetProp(menu, PR_BORDERHALIGNT, 2);
  s.scene.RunFrame();
  EXPECT_EQ(at(10, 2), kMark);
  EXPECT_EQ(at(6, 2), kEdge);
  // Centred: the grid starts a pixel before the edge: 5, 11, ...
  SetProp(menu, PR_BORDERHALIGNT, 1);
  s.scene.RunFrame();
  EXPECT_EQ(at(11, 2), kMark);
  EXPECT_EQ(at(6, 2), kEdge);
  // The animated corner steps after its 100 ms and repaints; paused, it holds.
  SetProp(menu, PR_ANIPAUSED, true);
  for (int i = 0; i < 8; ++i) s.scene.RunFrame();
  EXPECT_EQ(at(0, 0), kTL);
  SetProp(menu, PR_ANIPAUSED, false);
  for (int i = 0; i < 8; ++i) s.scene.RunFrame();
  EXPECT_EQ(at(0, 0), kTL2);
  std::string where;
  EXPECT_TRUE(s.scene.WindowEqualsFullRepaint(&where)) << where;
}

// A hover change repaints only the two rows, and the window still shows what a whole repaint
// shows: the bar and the hover label moved, nothing else changed.
TEST(Menu, AHoverChangeRepaintsTheTwoRows) {
  MenuScene s;
  TKestMenu& menu = s.Menu({{PR_COLOR, 0x402010}, {PR_HOVERCOLOR, 0x906030}, {PR_BORDERWIDTH, 2},
                            {PR_BORDERCOLOR, 0xE0E0E0}, {PR_FONTHOVERCOLOR, 0x60FFFF}});
  s.scene.RunFrame();
  for (const std::int32_t row : {1, 2, 0, 3, 1}) {
    s.scene.list.MouseMoved(20 + 4, 10 + 2 + row * 16 + 8);
    s.scene.RunFrame();
    ASSERT_EQ(menu.HoverIndex(), row);
    std::string where;
    EXPECT_TRUE(s.scene.WindowEqualsFullRepaint(&where)) << "row " << row << ": " << where;
  }
  s.scene.list.MouseMoved(150, 140);  // off the menu
  s.scene.RunFrame();
  std::string where;
  EXPECT_TRUE(s.scene.WindowEqualsFullRepaint(&where)) << where;
}

TEST(Menu, KeysMoveChooseAndClose) {
  MenuScene s;
  TKestMenu& menu = s.Menu({{PR_RCLICKSCRAP, true}});
  s.scene.list.SetFocus(&menu);
  s.scene.list.Events().Clear();
  s.Key(34);  // Page Down with no hover: the first
  EXPECT_EQ(menu.HoverIndex(), 0);
  s.Key(34);
  EXPECT_EQ(menu.HoverIndex(), 4);
  EXPECT_EQ(AsInt(GetProp(menu, kTopIndex)), 1);
  s.Key(13);  // Enter chooses
  EXPECT_EQ(s.sel_str, "Item4");
  EXPECT_EQ(s.sel_index, 4);
  EXPECT_EQ(AsInt(GetProp(menu, PR_INDEX)), 4);
  ASSERT_EQ(s.Queued(kOnSelect), 1u);
  EXPECT_EQ(s.scene.list.Events()[0].Args, (std::vector<std::string>{"Item4", "4"}));
  s.Key(27);  // Escape closes, with the choice cleared
  EXPECT_EQ(s.sel_index, -1);
  EXPECT_EQ(s.sel_str, "");
  for (int i = 0; i < 3; ++i) s.scene.RunFrame();
  EXPECT_EQ(menu.GetPlayMode(), LP_STOPFADE);
  // A closing menu takes no keys.
  s.Key(38);
  EXPECT_EQ(menu.HoverIndex(), 4);
}

TEST(Menu, AutoscrapKeepsTheMenuUntilItsEventsAreTaken) {
  MenuScene s;
  TKestMenu& menu = s.Menu({{PR_AUTOSCRAP, true}});
  const ObjectId id = menu.Id();
  s.scene.list.SetFocus(&menu);
  s.scene.list.Events().Clear();
  s.Key(40);
  s.Key(32);  // Space chooses item 0
  for (int i = 0; i < 5; ++i) s.scene.RunFrame();
  EXPECT_EQ(s.QueuedEvents(), (std::vector<std::uint8_t>{kOnSelect, kOnClosing, kOnClosed}));
  EXPECT_TRUE(s.scene.list.Contains(id));
  // The closing events taken, the choice still waiting: the menu stays.
  TTimerList& events = s.scene.list.Events();
  for (std::size_t i = events.Count(); i-- > 0;)
    if (events[i].EventId != kOnSelect) events.Remove(&events[i]);
  s.scene.RunFrame();
  EXPECT_TRUE(s.scene.list.Contains(id));
  events.Clear();
  s.scene.RunFrame();
  EXPECT_FALSE(s.scene.list.Contains(id));
}

TEST(Menu, ARightClickClosesItAndReachesNothingBelow) {
  MenuScene s;
  auto& box = s.scene.Box("below", {0, 0, 200, 150}, 0x00FF00);
  SetProp(box, PR_ONRBTNDOWN, std::string("p.ksb:r"));
  TKestMenu& menu = s.Menu({{PR_RCLICKSCRAP, true}});
  s.scene.RunFrame();
  s.scene.list.Events().Clear();
  s.sel_index = 3;
  s.scene.list.MouseMoved(30, 20);
  s.scene.list.MouseButtons(false, true);
  s.scene.RunFrame();
  s.scene.list.MouseReleased();
  for (int i = 0; i < 4; ++i) s.scene.RunFrame();
  EXPECT_EQ(s.sel_index, -1);
  EXPECT_EQ(s.Queued(PR_ONRBTNDOWN), 0u);
  EXPECT_EQ(s.Queued(kOnClosing), 1u);
  EXPECT_TRUE(menu.IsBusy());
}

TEST(Menu, AHeldArrowStepsAtOnceAfter300MsThenEvery50) {
  MenuScene s;
  // Four 12 x 12 cells: up, down, track, thumb.
  s.Write("scroll.zel", {TestFrame{.width = 48, .height = 12}});
  TKestMenu& menu = s.Menu({{69, std::string("scroll.zel")}});
  s.scene.RunFrame();
  const ListLayout layout = menu.CurrentLayout();
  ASSERT_TRUE(layout.scroll_bar);
  ASSERT_FALSE(layout.bar.IsEmpty());
  // Press the down arrow and hold it.
  s.scene.list.MouseMoved(20 + layout.bar.left + 2, 10 + layout.bar.bottom - 2);
  s.scene.list.MouseButtons(true, false);
  s.scene.RunFrame();  // 16 ms frames
  EXPECT_EQ(menu.TopIndex(), 1);
  std::vector<int> steps;
  for (int frame = 1; frame <= 40; ++frame) {
    const std::int32_t before = menu.TopIndex();
    s.scene.RunFrame();
    if (menu.TopIndex() != before) steps.push_back(frame * 16);
  }
  // The first repeat once 300 ms have run out (the 19th frame: 304 ms), then each time the
  // reloaded 50 ms have (four frames); the list stops at its last page (top 6).
  EXPECT_EQ(steps, (std::vector<int>{304, 368, 432, 496, 560}));
  EXPECT_EQ(menu.TopIndex(), 6);
  s.scene.list.MouseReleased();
  s.scene.RunFrame();
}

TEST(Menu, MenuCloseFadesItOut) {
  MenuScene s;
  TKestMenu& menu = s.Menu({{PR_DELAY, 100}});
  for (int i = 0; i < 12; ++i) s.scene.RunFrame();
  s.scene.list.Objects()->CloseMenu("menu");
  s.scene.list.Objects()->CloseMenu("nothing by this name");
  EXPECT_EQ(menu.GetPlayMode(), LP_STOPFADE);
  s.scene.RunFrame();
  s.scene.RunFrame();
  EXPECT_TRUE(menu.IsBusy());
  EXPECT_LT(menu.Height(), menu.FullHeight());
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {
// Save streams on both sides of every version that changed them: 104 (a byte dropped), 109 and
// 122 (the label lists' levels and shadows), 131 (PR_ONIDLE), 134 (the map events).
class MenuStreams : public SceneStreams<MenuScene> {};

TEST_P(MenuStreams, AMenuSavedMidFadeLoadsLaidOut) {
  const std::int32_t version = GetParam();
  TKestMenu& menu = from_.Menu({{PR_DELAY, 300}, {PR_ONIDLE, std::string("p:idle")}, {PR_ONMAPIN, std::string("p:in")},
                                {PR_LINESPACE, 2}, {PR_BORDERWIDTH, 3}, {PR_HOVERCOLOR, 0x123456},
                                {PR_RCLICKSCRAP, true}, {PR_MARGINX, 5}, {PR_HALIGN, 2}});
  menu.SetItemFlag(ItemFlag::Checked, 2, true);
  menu.SetItemFlag(ItemFlag::Checked, 5, true);
  SetProp(menu, PR_TOPINDEX, 3);
  SetProp(menu, PR_INDEX, 7);
  for (int i = 0; i < 6; ++i) from_.scene.list.Update(20);  // halfway open
  ASSERT_EQ(menu.MenuState(), 102);
  ASSERT_LT(menu.Height(), menu.FullHeight());
  RoundTrip();
  auto* loaded = dynamic_cast<TKestMenu*>(to_.scene.list.FindControl("menu"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Items(), menu.Items());
  EXPECT_EQ(loaded->GetItemFlag(ItemFlag::Checked, 2), std::optional<bool>(true));
  EXPECT_EQ(loaded->GetItemFlag(ItemFlag::Checked, 3), std::optional<bool>(false));
  EXPECT_EQ(loaded->GetItemFlag(ItemFlag::Checked, 5), std::optional<bool>(true));
  EXPECT_EQ(loaded->TopIndex(), 3);
  EXPECT_EQ(AsInt(GetProp(*loaded, PR_INDEX)), 7);
  EXPECT_EQ(AsInt(GetProp(*loaded, PR_ROWCOUNT)), 4);
  EXPECT_EQ(AsInt(GetProp(*loaded, PR_LINESPACE)), 2);
  EXPECT_EQ(AsInt(GetProp(*loaded, PR_MARGINX)), 5);
  EXPECT_EQ(AsInt(GetProp(*loaded, PR_HALIGN)), 2);
  EXPECT_EQ(AsInt(GetProp(*loaded, PR_HOVERCOLOR)), 0x123456);
  EXPECT_EQ(AsInt(GetProp(*loaded, PR_DELAY)), 300);
  EXPECT_TRUE(AsBool(GetProp(*loaded, PR_RCLICKSCRAP)));
  EXPECT_EQ(AsStr(GetProp(*loaded, PR_ONSELECT)), "p.ksb:e72");
  EXPECT_EQ(AsStr(GetProp(*loaded, PR_ONCLOSED)), "p.ksb:e77");
  EXPECT_EQ(AsStr(GetProp(*loaded, PR_ONIDLE)), version > 130 ? "p:idle" : "");
  EXPECT_EQ(AsStr(GetProp(*loaded, PR_ONMAPIN)), version > 133 ? "p:in" : "");
  EXPECT_EQ(loaded->GetPlayMode(), LP_PLAYFADE);
  // Laid out: its full height is its height.
  EXPECT_EQ(loaded->Height(), loaded->CurrentLayout().height);
  EXPECT_EQ(loaded->FullHeight(), loaded->Height());
  EXPECT_EQ(loaded->Width(), menu.Width());
}

INSTANTIATE_TEST_SUITE_P(Versions, MenuStreams, ::testing::Values(103, 104, 108, 109, 121, 122, 130, 131, 133, 134));

// Damaged streams: a state outside the table, a play mode outside 0..3 and indexes beyond the items
// read as sane values; check marks beyond the bytes left are a format error.
TEST(MenuStreams, OutOfRangeValuesReadAsSaneOnes) {
  MenuScene from, to;
  TKestMenu& menu = from.Menu({});
  ByteWriter out;
  from.scene.list.SaveToStream(out, 134);
  Bytes bytes = out.Take();
  // The menu's own fields end with: index, state (int32 each), the idle and two map handlers
  // (empty: 4 bytes each), delay, hover colour (int32 each), autoscrap, rclickscrap, play mode
  // (a byte each), then the opening handler, found by its text.
  ASSERT_EQ(menu.Name(), "menu");
  const std::string opening = std::string("\x09\0\0\0", 4) + "p.ksb:e74";
  const auto at = std::search(bytes.begin(), bytes.end(), opening.begin(), opening.end());
  ASSERT_NE(at, bytes.end());
  const std::size_t mode_at = static_cast<std::size_t>(at - bytes.begin()) - 1;
  const std::size_t state_at = mode_at - 2 - 8 - 12 - 4;
  ASSERT_EQ(bytes[mode_at], LP_PLAY);
  ASSERT_EQ(bytes[state_at - 4], 0xFF);  // the index: none chosen
  bytes[mode_at] = 9;
  bytes[state_at] = 77;
  for (int i = 0; i < 4; ++i) bytes[state_at - 4 + static_cast<std::size_t>(i)] = i == 0 ? 50 : 0;  // PR_INDEX 50 of 10 items
  ByteReader in(bytes, "save.dat");
  to.scene.list.LoadFromStream(in, 134);
  auto* loaded = dynamic_cast<TKestMenu*>(to.scene.list.FindControl("menu"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetPlayMode(), LP_STOP);
  EXPECT_EQ(loaded->MenuState(), 0);
  EXPECT_EQ(AsInt(GetProp(*loaded, PR_INDEX)), 9);
}

}  // namespace
}  // namespace kest
