// Sliders, scroll bars and gauges: geometry from the cell pictures, the thumb position, mouse
// drags, held buttons and paging with their repeat timing, keys, hover states, masks, drawing,
// the gauge's animation, and the save streams at the versions that changed them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "picture_fixture.h"

namespace kest {
namespace {

using testing::PictureScene;
using testing::SceneStreams;
using testing::TestFrame;

// Pixel values (0xRRGGBB) of the cells.
constexpr std::uint32_t kTrackPlain = 0x202020, kTrackFilled = 0x00C000;
constexpr std::uint32_t kThumbCells[3] = {0xC00000, 0xC0C000, 0xC000C0};
constexpr std::uint32_t kButtonCells[6] = {0x000080, 0x0000A0, 0x0000C0, 0x008080, 0x00A0A0, 0x00C0C0};
constexpr std::uint32_t kBar = 0x3060F0, kLost = 0xF03030;

// A picture of `cells` cells of `w` x `h`, cell i coloured colours[i].
TestFrame Cells(std::int32_t w, std::int32_t h, std::vector<std::uint32_t> colours) {
  TestFrame frame;
  frame.width = w * static_cast<std::int32_t>(colours.size());
  frame.height = h;
  frame.colour = [w, colours](std::int32_t x, std::int32_t) { return colours[static_cast<std::size_t>(x / w)]; };
  return frame;
}

class ValueControls : public ::testing::Test {
 protected:
  ValueControls() : pics_(200, 150) {
    // Horizontal pictures: a 100 x 10 track, a 10 x 10 thumb, 10 x 10 buttons.
    pics_.Write("track.zel", {Cells(100, 10, {kTrackPlain, kTrackFilled})});
    pics_.Write("thumb.zel", {Cells(10, 10, {kThumbCells[0], kThumbCells[1], kThumbCells[2]})});
    pics_.Write("buttons.zel", {Cells(10, 10, {kButtonCells, kButtonCells + 6})});
    // A vertical track: 10 x 100 cells.
    pics_.Write("vtrack.zel", {Cells(10, 100, {kTrackPlain, kTrackFilled})});
    // A gauge bar of 8-px tiles: 8 x 6 cells.
    pics_.Write("bar.zel", {Cells(8, 6, {kBar, kLost})});
    list().SetSize(200, 150);
  }

  TKestBaseList& list() { return pics_.scene.list; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) pics_.scene.RunFrame();
  }

  TKestSlider& Slider(std::uint8_t kind, std::map<std::uint8_t, PropValue> more = {}) {
    std::map<std::uint8_t, PropValue> values = {
        {PR_NAME, std::string("s")},           {PR_PARENT, std::string()},
        {PR_SOURCE, std::string("track.zel")}, {PR_THUMBSOURCE, std::string("thumb.zel")},
        {PR_BUTTONSOURCE, std::string("buttons.zel")}, {PR_MIN, std::int32_t{0}},
        {PR_MAX, std::int32_t{10}},            {PR_ONNOTIFY, std::string("p:notify")},
        {PR_ONHOLD, std::string("p:hold")},    {PR_ONRELEASE, std::string("p:release")}};
    for (auto& [id, value] : more) values[id] = value;
    return pics_.Create<TKestSlider>(kind, values);
  }

  TKestGauge& Gauge(std::map<std::uint8_t, PropValue> more = {}) {
    std::map<std::uint8_t, PropValue> values = {{PR_NAME, std::string("g")}, {PR_PARENT, std::string()},
                                                {PR_SOURCE, std::string("bar.zel")}, {PR_MIN, std::int32_t{0}},
                                                {PR_MAX, std::int32_t{100}}, {PR_VALUE, std::int32_t{100}},
                                                {PR_BARSIZE, std::int32_t{100}}};
    // The duration is written once the first value has settled, so the gauge starts still.
    for (auto& [id, value] : more)
      if (id != PR_DURATION) values[id] = value;
    auto& gauge = pics_.Create<TKestGauge>(LT_GAUGE, values);
    Frames(1);
    if (more.count(PR_DURATION)) SetProp(gauge, PR_DURATION, more[PR_DURATION]);
    return gauge;
  }

  // The arguments of every queued PR_ONNOTIFY, then the queue cleared.
  std::vector<std::string> Notified() {
    std::vector<std::string> out;
    TTimerList& events = list().Events();
    for (std::size_t i = 0; i < events.Count(); ++i)
      if (events[i].EventId == PR_ONNOTIFY) out.push_back(events[i].Args.empty() ? "" : events[i].Args[0]);
    events.Clear();
    return out;
  }

  void Press(std::int32_t x, std::int32_t y) {
    list().MouseMoved(x, y);
    Frames(1);
    list().MouseButtons(true, false);
    Frames(1);
  }
  void Release() {
    list().MouseReleased();
    Frames(1);
  }

  PictureScene pics_;
};

TEST_F(ValueControls, SliderThumbAtHalfAndTrackClickRounds) {
  TKestSlider& slider = Slider(LT_SLIDER, {{PR_VALUE, std::int32_t{5}}});
  // 100 track + 10 thumb + 2 x 10 buttons.
  EXPECT_EQ(slider.Width(), 130);
  EXPECT_EQ(slider.Height(), 10);
  EXPECT_EQ(slider.ThumbPos(), 50);
  // The track starts after the button and half the thumb: x = 15. 73 px in: rnd(7.3) = 7.
  Press(15 + 73, 5);
  EXPECT_EQ(GetProp(slider, PR_VALUE), PropValue(std::int32_t{7}));
  EXPECT_EQ(pics_.Queued(PR_ONHOLD), 1u);
  EXPECT_EQ(Notified(), std::vector<std::string>{"7"});
  // Dragging on from the jump follows the pointer; the release queues PR_ONRELEASE.
  list().MouseMoved(15 + 27, 5);
  Frames(1);
  EXPECT_EQ(slider.Value(), 3);
  Release();
  EXPECT_EQ(slider.DragMode(), TKestSlider::kNoDrag);
  EXPECT_EQ(pics_.Queued(PR_ONRELEASE), 1u);
}

TEST_F(ValueControls, ThumbDragKeepsTheGrabOffset) {
  TKestSlider& slider = Slider(LT_SLIDER, {{PR_VALUE, std::int32_t{2}}});
  // The thumb covers x = 30..39; grabbed at 31, moved 40 px right: 2 + 40 / 10 = 6.
  Press(31, 5);
  EXPECT_EQ(slider.ThumbState(), 2);
  EXPECT_EQ(slider.Value(), 2);
  list().MouseMoved(71, 5);
  Frames(1);
  EXPECT_EQ(slider.Value(), 6);
  Release();
  EXPECT_EQ(slider.ThumbState(), 1);  // still hovered
}

TEST_F(ValueControls, VerticalSliderRisesAndItsTopButtonIncreases) {
  TKestSlider& slider = Slider(LT_SLIDER, {{PR_SOURCE, std::string("vtrack.zel")}, {PR_ORIENTATION, std::int32_t{1}},
                                           {PR_VALUE, std::int32_t{0}}});
  EXPECT_EQ(slider.Width(), 10);
  EXPECT_EQ(slider.Height(), 130);
  const std::int32_t bottom = slider.GetParts().thumb.top;
  EXPECT_EQ(bottom, 110);  // button 10 + track 100 - 0
  Press(5, 2);             // the top button
  Release();
  EXPECT_EQ(slider.Value(), 1);
  EXPECT_LT(slider.GetParts().thumb.top, bottom);
  // A click 30 px above the track's bottom (y = 15 + 100 - 30) jumps to 3.
  Press(5, 85);
  Release();
  EXPECT_EQ(slider.Value(), 3);
  EXPECT_EQ(Notified(), (std::vector<std::string>{"1", "3"}));
}

TEST_F(ValueControls, ValueReadsLimitedAndNotifiesOnlyOnChange) {
  TKestSlider& slider = Slider(LT_SLIDER, {{PR_HANDLEKEY, true}});
  SetProp(slider, PR_VALUE, std::int32_t{15});
  EXPECT_EQ(GetProp(slider, PR_VALUE), PropValue(std::int32_t{10}));
  EXPECT_EQ(slider.StoredValue(), 15);
  EXPECT_EQ(slider.ThumbPos(), 100);
  list().SetFocus(&slider);
  list().SetKey(39, true);  // Right at the maximum: no change, no event
  Frames(1);
  list().SetKey(39, false);
  EXPECT_TRUE(Notified().empty());
  list().SetKey(37, true);
  Frames(1);
  list().SetKey(37, false);
  Frames(1);
  EXPECT_EQ(Notified(), std::vector<std::string>{"9"});
}

TEST_F(ValueControls, KeysFollowTheOrientation) {
  const struct {
    std::uint8_t kind;
    std::int32_t orientation;
    std::uint8_t key;
    std::int32_t want;
  } cases[] = {
      {LT_SLIDER, 0, 39, 6},    {LT_SLIDER, 0, 37, 4},    {LT_SLIDER, 1, 38, 6},    {LT_SLIDER, 1, 40, 4},
      {LT_SCROLLBAR, 0, 39, 6}, {LT_SCROLLBAR, 1, 40, 6}, {LT_SCROLLBAR, 1, 38, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.orientation) + "/" + std::to_string(c.key));
    TKestSlider& slider = Slider(c.kind, {{PR_ORIENTATION, c.orientation}, {PR_VALUE, std::int32_t{5}},
                                          {PR_HANDLEKEY, true}, {PR_NAME, std::string("k")}});
    list().SetFocus(&slider);
    list().SetKey(c.key, true);
    Frames(1);
    list().SetKey(c.key, false);
    Frames(1);
    EXPECT_EQ(slider.Value(), c.want);
    list().SetFocus(nullptr);
    list().MarkPendingDelete(slider);
    Frames(1);
  }
}

TEST_F(ValueControls, HeldScrollbarButtonRepeatsAfter300ThenEvery50) {
  TKestSlider& bar = Slider(LT_SCROLLBAR, {{PR_MAX, std::int32_t{100}}});
  EXPECT_EQ(bar.Width(), 120);  // a scroll bar leaves out the thumb
  Press(115, 5);                // the second button
  EXPECT_EQ(bar.Value(), 1);    // at once
  // 16-ms frames, the press frame's update counting: the 300 ms run out 18 frames later
  // (19 x 16 = 304 ms), then every 50 ms.
  std::vector<int> steps;
  for (int frame = 1; frame <= 30; ++frame) {
    const std::int32_t before = bar.Value();
    Frames(1);
    if (bar.Value() != before) steps.push_back(frame);
  }
  EXPECT_EQ(steps, (std::vector<int>{18, 21, 24, 28}));
  EXPECT_EQ(bar.ButtonState(1), 2);
  Release();
  EXPECT_EQ(bar.ButtonState(1), 1);
}

TEST_F(ValueControls, ScrollbarTrackPagesOnlyWhileThePointerStaysBeside) {
  TKestSlider& bar = Slider(LT_SCROLLBAR, {{PR_MAX, std::int32_t{100}}, {PR_VALUE, std::int32_t{0}},
                                           {PR_LARGECHANGE, std::int32_t{20}}});
  // Travel 90: the thumb at 0 sits at x = 10..19. Pressing at x = 80 pages forward; the
  // thumb of value v sits at 10 + rnd(0.9 v).
  Press(80, 5);
  EXPECT_EQ(bar.Value(), 20);
  EXPECT_EQ(bar.DragMode(), TKestSlider::kAfterThumb);
  Frames(19);
  EXPECT_EQ(bar.Value(), 40);  // thumb at 46..55, the pointer still after it
  Frames(3);
  EXPECT_EQ(bar.Value(), 60);  // thumb at 64..73
  Frames(3);
  EXPECT_EQ(bar.Value(), 80);  // thumb at 82..91: the pointer is before it now
  Frames(12);
  EXPECT_EQ(bar.Value(), 80);
  Release();
  EXPECT_EQ(Notified(), (std::vector<std::string>{"20", "40", "60", "80"}));
}

TEST_F(ValueControls, SizesAndEmptyCases) {
  TKestSlider& none = Slider(LT_SLIDER, {{PR_SOURCE, std::string()}, {PR_NAME, std::string("none")}});
  EXPECT_EQ(none.Width(), 0);
  EXPECT_EQ(none.Height(), 0);
  // PR_BARSIZE replaces the track length along the orientation.
  TKestSlider& sized = Slider(LT_SLIDER, {{PR_BARSIZE, std::int32_t{40}}, {PR_NAME, std::string("sized")}});
  EXPECT_EQ(sized.Width(), 70);
  // An empty range reads PR_MIN, puts the thumb at 0 and ignores the mouse.
  TKestSlider& empty = Slider(LT_SLIDER, {{PR_MIN, std::int32_t{8}}, {PR_MAX, std::int32_t{3}},
                                          {PR_VALUE, std::int32_t{5}}, {PR_NAME, std::string("empty")},
                                          {PR_TOP, std::int32_t{100}}});
  EXPECT_EQ(GetProp(empty, PR_VALUE), PropValue(std::int32_t{8}));
  EXPECT_EQ(empty.ThumbPos(), 0);
  Press(60, 105);
  Release();
  EXPECT_EQ(empty.Value(), 8);
  EXPECT_TRUE(Notified().empty());
  // A scroll-bar track no longer than its thumb: no travel, the thumb stays at 0.
  TKestSlider& stuck = Slider(LT_SCROLLBAR, {{PR_BARSIZE, std::int32_t{10}}, {PR_VALUE, std::int32_t{5}},
                                             {PR_NAME, std::string("stuck")}, {PR_TOP, std::int32_t{50}}});
  EXPECT_EQ(stuck.ThumbPos(), 0);
}

TEST_F(ValueControls, ButtonMaskAcceptsAbove127) {
  // Buttons whose mask is 127 in the left half of each cell and 128 in the right half.
  TestFrame masked = Cells(10, 10, {kButtonCells, kButtonCells + 6});
  masked.mask = [](std::int32_t x, std::int32_t) { return (x % 10) < 5 ? 127u : 128u; };
  pics_.Write("masked.zel", {masked});
  TKestSlider& slider = Slider(LT_SLIDER, {{PR_BUTTONSOURCE, std::string("masked.zel")}});
  EXPECT_EQ(slider.HitTest(2, 5, kLeftClickModes), nullptr);
  EXPECT_EQ(slider.HitTest(7, 5, kLeftClickModes), &slider);
  EXPECT_EQ(slider.PartAt(7, 5), TKestSlider::kFirstButton);
  // The thumb is solid without PR_CAPTUREMASK, and follows its mask with it.
  TestFrame thumb = Cells(10, 10, {kThumbCells[0], kThumbCells[1], kThumbCells[2]});
  thumb.mask = [](std::int32_t x, std::int32_t) { return (x % 10) < 5 ? 127u : 128u; };
  pics_.Write("mthumb.zel", {thumb});
  SetProp(slider, PR_THUMBSOURCE, std::string("mthumb.zel"));
  SetProp(slider, PR_VALUE, std::int32_t{0});  // the thumb at x = 10..19 over the track
  EXPECT_EQ(slider.PartAt(11, 5), TKestSlider::kThumb);
  SetProp(slider, PR_CAPTUREMASK, true);
  EXPECT_EQ(slider.PartAt(11, 5), TKestSlider::kNoPart);
  EXPECT_EQ(slider.PartAt(16, 5), TKestSlider::kThumb);
}

TEST_F(ValueControls, HoverStatesAndDrawing) {
  TKestSlider& slider = Slider(LT_SLIDER, {{PR_VALUE, std::int32_t{3}}});
  list().MouseMoved(190, 140);  // away from every part
  Frames(1);
  // The filled cell up to the thumb's centre (x = 15 + 30), the plain cell after it.
  EXPECT_EQ(pics_.scene.WindowPixel(20, 5), kTrackFilled);
  EXPECT_EQ(pics_.scene.WindowPixel(100, 5), kTrackPlain);
  EXPECT_EQ(pics_.scene.WindowPixel(42, 5), kThumbCells[0]);
  EXPECT_EQ(pics_.scene.WindowPixel(3, 5), kButtonCells[0]);
  EXPECT_EQ(pics_.scene.WindowPixel(125, 5), kButtonCells[3]);
  list().MouseMoved(42, 5);
  Frames(1);
  EXPECT_EQ(slider.ThumbState(), 1);
  EXPECT_EQ(pics_.scene.WindowPixel(42, 5), kThumbCells[1]);
  list().MouseMoved(125, 5);
  Frames(1);
  EXPECT_EQ(slider.ThumbState(), 0);
  EXPECT_EQ(pics_.scene.WindowPixel(125, 5), kButtonCells[4]);
  list().MouseMoved(190, 140);
  Frames(1);
  EXPECT_EQ(slider.ButtonState(1), 0);
  std::string where;
  EXPECT_TRUE(pics_.scene.WindowEqualsFullRepaint(&where)) << where;
}

// ---------------------------------------------------------------- gauge

TEST_F(ValueControls, GaugeLosesAfterItsDelayAtTheRangeRate) {
  TKestGauge& gauge = Gauge({{PR_DELAY, std::int32_t{500}}, {PR_DURATION, std::int32_t{1000}}});
  SetProp(gauge, PR_VALUE, std::int32_t{60});
  for (int update = 1; update <= 32; ++update) {
    Frames(1);
    ASSERT_EQ(gauge.ShownValue(), 60) << update;
    ASSERT_EQ(gauge.LostAmount(), 40) << update;
  }
  EXPECT_EQ(GetProp(gauge, PR_PLAYING), PropValue(true));
  for (int update = 33; update <= 56; ++update) {
    Frames(1);
    // 0.1 units per ms: 1.6 per update from the 33rd.
    ASSERT_NEAR(gauge.ShownExact(), 40 - 1.6 * (update - 32), 1e-9) << update;
    ASSERT_EQ(gauge.LostAmount(), static_cast<std::int32_t>(gauge.ShownExact())) << update;
    ASSERT_EQ(gauge.GaugeState(), TKestGauge::kLosing) << update;
  }
  Frames(1);  // the 57th: 912 ms
  EXPECT_EQ(gauge.LostAmount(), 0);
  EXPECT_EQ(gauge.GaugeState(), TKestGauge::kIdle);
  EXPECT_EQ(GetProp(gauge, PR_PLAYING), PropValue(false));
}

TEST_F(ValueControls, GaugeGainsAndSettles) {
  TKestGauge& gauge = Gauge({{PR_VALUE, std::int32_t{0}}, {PR_DURATION, std::int32_t{1000}}});
  SetProp(gauge, PR_VALUE, std::int32_t{10});
  Frames(1);
  EXPECT_EQ(gauge.ShownValue(), 1);  // 1.6
  Frames(5);
  EXPECT_EQ(gauge.ShownValue(), 9);  // 9.6
  Frames(1);
  EXPECT_EQ(gauge.ShownValue(), 10);
  EXPECT_EQ(gauge.GaugeState(), TKestGauge::kIdle);
  // Without a duration a change settles at the next update.
  SetProp(gauge, PR_DURATION, std::int32_t{0});
  SetProp(gauge, PR_VALUE, std::int32_t{50});
  Frames(1);
  EXPECT_EQ(gauge.ShownValue(), 50);
  EXPECT_EQ(gauge.GaugeState(), TKestGauge::kIdle);
  // PR_MIN and PR_MAX writes settle at once.
  SetProp(gauge, PR_DURATION, std::int32_t{1000});
  SetProp(gauge, PR_VALUE, std::int32_t{20});
  EXPECT_EQ(gauge.LostAmount(), 30);
  SetProp(gauge, PR_MAX, std::int32_t{90});
  EXPECT_EQ(gauge.LostAmount(), 0);
  EXPECT_EQ(gauge.ShownValue(), 20);
  EXPECT_EQ(gauge.GaugeState(), TKestGauge::kIdle);
}

TEST_F(ValueControls, GaugeBarsGrowFromTheirSide) {
  const struct {
    const char* name;
    std::int32_t orientation;
    bool reverse;
    std::int32_t x_bar, y_bar, x_lost, y_lost, x_empty, y_empty;
  } cases[] = {
      // 60 of 100 with 20 lost, on a 100-px bar: the bar 60 px, the lost part 20 px after it.
      {"horizontal", 0, false, 10, 3, 70, 3, 90, 3},
      {"horizontal reversed", 0, true, 90, 3, 30, 3, 10, 3},
      {"vertical from the bottom", 1, false, 4, 90, 4, 30, 4, 10},
      {"vertical reversed from the top", 1, true, 4, 10, 4, 70, 4, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TKestGauge& gauge = Gauge({{PR_ORIENTATION, c.orientation}, {PR_REVERSE, c.reverse},
                               {PR_DELAY, std::int32_t{10000}}, {PR_DURATION, std::int32_t{1000}},
                               {PR_VALUE, std::int32_t{80}}});
    EXPECT_EQ(c.orientation ? gauge.Height() : gauge.Width(), 100);
    EXPECT_EQ(c.orientation ? gauge.Width() : gauge.Height(), c.orientation ? 8 : 6);
    SetProp(gauge, PR_VALUE, std::int32_t{60});
    Frames(1);
    EXPECT_EQ(pics_.scene.WindowPixel(c.x_bar, c.y_bar), kBar);
    EXPECT_EQ(pics_.scene.WindowPixel(c.x_lost, c.y_lost), kLost);
    EXPECT_NE(pics_.scene.WindowPixel(c.x_empty, c.y_empty), kBar);
    EXPECT_NE(pics_.scene.WindowPixel(c.x_empty, c.y_empty), kLost);
    list().MarkPendingDelete(gauge);
    Frames(1);
  }
}

TEST_F(ValueControls, GaugeBarIsMeasuredFromItsMinimum) {
  // 150..250 at 200 is half the bar; drawn from the value itself it would overrun.
  TKestGauge& gauge = Gauge({{PR_MIN, std::int32_t{150}}, {PR_MAX, std::int32_t{250}}, {PR_VALUE, std::int32_t{200}}});
  EXPECT_EQ(gauge.BarPixels(), 50);
  Frames(1);
  EXPECT_EQ(pics_.scene.WindowPixel(45, 3), kBar);
  EXPECT_NE(pics_.scene.WindowPixel(55, 3), kBar);
  // An empty range draws nothing and settles.
  SetProp(gauge, PR_MIN, std::int32_t{300});
  EXPECT_EQ(gauge.BarPixels(), 0);
  EXPECT_EQ(GetProp(gauge, PR_VALUE), PropValue(std::int32_t{300}));
}

// ---------------------------------------------------------------- save streams

class ValueControlStreams : public SceneStreams<> {
 protected:
  ValueControlStreams() {
    for (PictureScene* p : {&from_, &to_}) {
      p->Write("track.zel", {Cells(100, 10, {kTrackPlain, kTrackFilled})});
      p->Write("thumb.zel", {Cells(10, 10, {kThumbCells[0], kThumbCells[1], kThumbCells[2]})});
      p->Write("buttons.zel", {Cells(10, 10, {kButtonCells, kButtonCells + 6})});
      p->Write("bar.zel", {Cells(8, 6, {kBar, kLost})});
    }
  }
};

TEST_P(ValueControlStreams, SlidersAndScrollbarsKeepTheirFields) {
  const std::int32_t version = GetParam();
  from_.Create<TKestSlider>(LT_SCROLLBAR,
                            {{PR_NAME, std::string("bar")}, {PR_PARENT, std::string()},
                             {PR_SOURCE, std::string("track.zel")}, {PR_THUMBSOURCE, std::string("thumb.zel")},
                             {PR_BUTTONSOURCE, std::string("buttons.zel")}, {PR_MIN, std::int32_t{-5}},
                             {PR_MAX, std::int32_t{50}}, {PR_VALUE, std::int32_t{70}},
                             {PR_SMALLCHANGE, std::int32_t{3}}, {PR_LARGECHANGE, std::int32_t{9}},
                             {PR_ALPHA, std::int32_t{200}}, {PR_PAUSED, true}, {PR_ORIENTATION, std::int32_t{1}},
                             {PR_ONNOTIFY, std::string("p:n")}, {PR_ONHOLD, std::string("p:h")},
                             {PR_ONRELEASE, std::string("p:r")}, {PR_ONIDLE, std::string("p:i")},
                             {PR_CAPTUREMASK, true}, {PR_BARSIZE, std::int32_t{60}}});
  RoundTrip();
  auto& bar = Loaded<TKestSlider>("bar");
  EXPECT_EQ(bar.GetCompoType(), LT_SCROLLBAR);
  EXPECT_EQ(bar.StoredValue(), 70);
  for (auto [id, want] : std::initializer_list<std::pair<std::uint8_t, PropValue>>{
           {PR_SOURCE, std::string("track.zel")}, {PR_THUMBSOURCE, std::string("thumb.zel")},
           {PR_BUTTONSOURCE, std::string("buttons.zel")}, {PR_MIN, std::int32_t{-5}}, {PR_MAX, std::int32_t{50}},
           {PR_VALUE, std::int32_t{50}}, {PR_SMALLCHANGE, std::int32_t{3}}, {PR_LARGECHANGE, std::int32_t{9}},
           {PR_ALPHA, std::int32_t{200}}, {PR_PAUSED, true}, {PR_ORIENTATION, std::int32_t{1}},
           {PR_ONNOTIFY, std::string("p:n")}, {PR_ONHOLD, std::string("p:h")}, {PR_ONRELEASE, std::string("p:r")},
           {PR_ONIDLE, std::string("p:i")}})
    EXPECT_EQ(GetProp(bar, id), want) << int{id};
  // PR_CAPTUREMASK came with 119 and PR_BARSIZE with 128; older saves keep the defaults.
  EXPECT_EQ(GetProp(bar, PR_CAPTUREMASK), PropValue(version >= 119));
  EXPECT_EQ(GetProp(bar, PR_BARSIZE), PropValue(std::int32_t{version >= 128 ? 60 : 0}));
  // The sizes are recomputed from the pictures: a vertical scroll bar, track + two buttons.
  EXPECT_EQ(bar.Height(), (version >= 128 ? 60 : 10) + 20);
}

TEST_P(ValueControlStreams, GaugesKeepTheirFieldsAndDoNotAnimate) {
  const std::int32_t version = GetParam();
  auto& gauge = from_.Create<TKestGauge>(
      LT_GAUGE, {{PR_NAME, std::string("g")}, {PR_PARENT, std::string()}, {PR_SOURCE, std::string("bar.zel")},
                 {PR_MIN, std::int32_t{0}}, {PR_MAX, std::int32_t{100}}, {PR_VALUE, std::int32_t{90}},
                 {PR_ALPHA, std::int32_t{128}}, {PR_ORIENTATION, std::int32_t{0}}, {PR_DURATION, std::int32_t{700}},
                 {PR_DELAY, std::int32_t{300}}, {PR_REVERSE, true}, {PR_ONIDLE, std::string("p:i")},
                 {PR_BARSIZE, std::int32_t{40}}});
  SetProp(gauge, PR_VALUE, std::int32_t{30});  // losing while saved
  RoundTrip();
  auto& loaded = Loaded<TKestGauge>("g");
  for (auto [id, want] : std::initializer_list<std::pair<std::uint8_t, PropValue>>{
           {PR_SOURCE, std::string("bar.zel")}, {PR_VALUE, std::int32_t{30}}, {PR_ALPHA, std::int32_t{128}},
           {PR_DURATION, std::int32_t{700}}, {PR_DELAY, std::int32_t{300}}, {PR_REVERSE, true}})
    EXPECT_EQ(GetProp(loaded, id), want) << int{id};
  EXPECT_EQ(GetProp(loaded, PR_ONIDLE), PropValue(std::string(version >= 125 ? "p:i" : "")));
  EXPECT_EQ(loaded.Width(), version >= 128 ? 40 : 8);
  EXPECT_EQ(loaded.ShownValue(), 30);
  EXPECT_EQ(loaded.LostAmount(), 0);
  EXPECT_EQ(GetProp(loaded, PR_PLAYING), PropValue(false));
}

INSTANTIATE_TEST_SUITE_P(Versions, ValueControlStreams, ::testing::Values(118, 119, 124, 125, 127, 128, 134));

}  // namespace
}  // namespace kest
