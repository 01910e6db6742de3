// Selection images: region hover with its events, choosing by click and keys, autoscrap, right
// clicks, the hover picture drawn only inside the hovered region, damaged region files and save
// streams.

#include <gtest/gtest.h>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "images/region_file.h"
#include "objects/components/map_image.h"
#include "picture_fixture.h"

namespace kest {
namespace {

using testing::PictureScene;
using testing::TestFrame;

// Drives a selection image over a two-picture scene, checking region hover events, choice by click
// and by key, closing rules, hover drawing limited to the hovered region, damaged region files and
// saved streams. MapScene writes a base picture, a hover picture and a region file with two
// touching rectangles and one ellipse, and records what the list reports through its selection
// sink and notice callback. Map builds the object at (10, 20) with defaults that caller values
// override, so tests add (10, 20) to region coordinates to reach window pixels. MoveTo and Click
// feed mouse input and run frames; Queue reads the event queue as pairs of event id and first
// argument. kBase and kHover fill the base and hover pictures, so a pixel's colour shows which
// picture is drawn there.
constexpr std::uint32_t kBase = 0x2040A0, kHover = 0xF0E020;

struct MapScene : PictureScene {
  // Sentinels that no selection produces, so an unchanged value shows the sink was never called.
  std::string sel_str = "unset";
  std::int32_t sel_index = -99;
  std::vector<std::string> notes;

  MapScene() : PictureScene(120, 80) {
    Write("room.zel", {TestFrame{.width = 60, .height = 40, .colour = [](std::int32_t, std::int32_t) { return kBase; }}});
    Write("lit.zel", {TestFrame{.width = 60, .height = 40, .colour = [](std::int32_t, std::int32_t) { return kHover; }}});
    // "left" covers columns 0..9 and "right" 10..19, so the two rectangles touch with no gap.
    WriteBytes("room.map", WriteRegionFile({NamedRegion::Rectangle("left", 0, 0, 9, 9), NamedRegion::Rectangle("right", 10, 0, 19, 9),
                                            NamedRegion::Ellipse("window", 30, 10, 49, 29)}));
    scene.list.SetSelectionSink([this](const std::string& text, std::int32_t index) {
      sel_str = text;
      sel_index = index;
    });
    scene.list.SetNotice([this](const std::string& note) { notes.push_back(note); });
  }

  TKestMapImage& Map(std::map<std::uint8_t, PropValue> values = {}) {
    // emplace leaves keys the caller passed untouched, which is how a test overrides a default.
    values.emplace(PR_NAME, std::string("map"));
    values.emplace(PR_SOURCE, std::string("room.zel"));
    values.emplace(PR_HOVERSOURCE, std::string("lit.zel"));
    values.emplace(PR_MAPSOURCE, std::string("room.map"));
    values.emplace(PR_LEFT, 10);
    values.emplace(PR_TOP, 20);
    values.emplace(PR_HANDLEKEY, true);
    // Each event's script string ends in its own property id, so a queued or loaded value tells
    // which event it came from.
    for (std::uint8_t event : {PR_ONMAPIN, PR_ONMAPOUT, PR_ONSELECT}) values.emplace(event, std::string("p.ksb:e") + std::to_string(event));
    return Create<TKestMapImage>(LT_MAPIMG, values);
  }

  void MoveTo(std::int32_t x, std::int32_t y) {
    scene.list.MouseMoved(x, y);
    scene.RunFrame();
  }
  void Click(std::int32_t x, std::int32_t y) {
    scene.list.MouseMoved(x, y);
    // The press and the release each get their own frame so the list sees a full click.
    scene.list.MouseButtons(true, false);
    scene.RunFrame();
    scene.list.MouseReleased();
    scene.RunFrame();
  }
  std::vector<std::pair<std::uint8_t, std::string>> Queue() {
    std::vector<std::pair<std::uint8_t, std::string>> out;
    for (std::size_t i = 0; i < scene.list.Events().Count(); ++i) {
      const TTimerData& e = scene.list.Events()[i];
      // Only the first argument is kept, which carries the region name for these events.
      out.push_back({e.EventId, e.Args.empty() ? "" : e.Args[0]});
    }
    return out;
  }
};

TEST(MapImage, TakesItsSizeAndRegionsFromItsFiles) {
  MapScene s;
  TKestMapImage& map = s.Map();
  EXPECT_EQ(map.Width(), 60);
  EXPECT_EQ(map.Height(), 40);
  ASSERT_EQ(map.Regions().size(), 3u);
  // PR_REPEAT was never set by Map, so true here comes from the object itself.
  EXPECT_TRUE(AsBool(GetProp(map, PR_REPEAT)));
}

TEST(MapImage, TouchingRegionsGiveOutThenIn) {
  MapScene s;
  s.Map();
  s.MoveTo(10 + 5, 20 + 5);
  s.MoveTo(10 + 15, 20 + 5);
  // Leaving "right" for empty space queues only an out event, the last pair of the expected list.
  s.MoveTo(10 + 55, 20 + 35);  // inside the picture, outside every region
  using Entry = std::pair<std::uint8_t, std::string>;
  EXPECT_EQ(s.Queue(), (std::vector<Entry>{{PR_ONMAPIN, "left"}, {PR_ONMAPOUT, "left"}, {PR_ONMAPIN, "right"}, {PR_ONMAPOUT, "right"}}));
}

TEST(MapImage, AClickOutsideEveryRegionChoosesNothing) {
  MapScene s;
  s.Map();
  s.Click(10 + 55, 20 + 35);
  EXPECT_EQ(s.sel_index, -99);
  s.Click(10 + 15, 20 + 5);
  EXPECT_EQ(s.sel_str, "right");
  // Index 1 is the position of "right" in the region file.
  EXPECT_EQ(s.sel_index, 1);
}

TEST(MapImage, AutoscrapDestroysItTwoUpdatesLaterOnceTheChoiceRan) {
  MapScene s;
  TKestMapImage& map = s.Map({{PR_AUTOSCRAP, true}});
  const ObjectId id = map.Id();
  s.scene.list.MouseMoved(10 + 5, 20 + 5);
  s.scene.RunFrame();
  // Clearing drops the hover events queued by the move, so only the choice remains.
  s.scene.list.Events().Clear();
  s.scene.list.MouseButtons(true, false);
  s.scene.RunFrame();  // chosen; the update takes CloseState 100 to 101
  s.scene.list.MouseReleased();
  EXPECT_TRUE(map.IsBusy());
  s.scene.RunFrame();  // 101, but the choice still waits
  EXPECT_TRUE(s.scene.list.Contains(id));
  // Removing the queued choice is what lets the next frame destroy the object.
  s.scene.list.Events().Clear();
  s.scene.RunFrame();
  EXPECT_FALSE(s.scene.list.Contains(id));
}

TEST(MapImage, ARightClickClosesItAndClearsTheChoice) {
  MapScene s;
  TKestMapImage& map = s.Map({{PR_RCLICKSCRAP, true}});
  // Starting from 2 shows that -1 was delivered by the right click, not left from the sentinel.
  s.sel_index = 2;
  s.scene.list.MouseMoved(10 + 5, 20 + 5);
  // Here the second button flag is set, unlike Click, which sets the first.
  s.scene.list.MouseButtons(false, true);
  s.scene.RunFrame();
  s.scene.list.MouseReleased();
  EXPECT_EQ(s.sel_index, -1);
  EXPECT_EQ(s.sel_str, "");
  EXPECT_TRUE(map.IsBusy());
}

TEST(MapImage, TheHoverPictureShowsOnlyInsideTheRegion) {
  MapScene s;
  s.Map();
  s.MoveTo(10 + 40, 20 + 20);  // the ellipse's centre
  // The ellipse (30, 10)-(49, 29): row 20 spans columns 30..49; (30, 12) is outside it.
  EXPECT_EQ(s.scene.WindowPixel(10 + 30, 20 + 20), kHover);
  EXPECT_EQ(s.scene.WindowPixel(10 + 29, 20 + 20), kBase);
  EXPECT_EQ(s.scene.WindowPixel(10 + 49, 20 + 20), kHover);
  EXPECT_EQ(s.scene.WindowPixel(10 + 50, 20 + 20), kBase);
  EXPECT_EQ(s.scene.WindowPixel(10 + 30, 20 + 12), kBase);
  EXPECT_EQ(s.scene.WindowPixel(10 + 5, 20 + 5), kBase);
  // Leaving repaints the region's box.
  s.MoveTo(10 + 55, 20 + 35);
  // The ellipse's centre returning to kBase shows the region's box was repainted on leaving.
  EXPECT_EQ(s.scene.WindowPixel(10 + 40, 20 + 20), kBase);
  std::string where;
  EXPECT_TRUE(s.scene.WindowEqualsFullRepaint(&where)) << where;
}

// Both pictures play every frame, looping; a new hover starts the hover picture over; the hover
// picture's keyed-out pixels show the base even inside the region; PR_BRIGHTNESS lightens both.
TEST(MapImage, PicturesAnimateKeepTheHoverKeyAndTakeTheBrightness) {
  MapScene s;
  constexpr std::uint32_t kBase2 = 0x104020, kHover2 = 0x20F0F0, kKey = 0x00FF00;
  const auto solid = [](std::uint32_t colour) {
    return TestFrame{.width = 60, .height = 40, .colour = [colour](std::int32_t, std::int32_t) { return colour; }};
  };
  s.Write("room2.zel", {solid(kBase), solid(kBase2)});
  // The hover picture's left part (x < 40) is its key colour.
  const auto keyed = [](std::uint32_t colour) {
    return TestFrame{.width = 60, .height = 40,
                     .colour = [colour](std::int32_t x, std::int32_t) { return x < 40 ? kKey : colour; }, .key = 0x00FF00};
  };
  s.Write("lit2.zel", {keyed(kHover), keyed(kHover2)});
  TKestMapImage& map = s.Map({{PR_SOURCE, std::string("room2.zel")}, {PR_HOVERSOURCE, std::string("lit2.zel")}});
  // Column 45 lies right of the hover picture's keyed band (x < 40) while column 35 lies inside
  // it, both within the ellipse.
  s.MoveTo(10 + 45, 20 + 20);  // the window: ellipse (30, 10)-(49, 29)
  EXPECT_EQ(s.scene.WindowPixel(10 + 45, 20 + 20), kHover);
  EXPECT_EQ(s.scene.WindowPixel(10 + 35, 20 + 20), kBase);  // keyed out: the base shows
  for (int i = 0; i < 7; ++i) s.scene.RunFrame();           // past 100 ms: the second frames
  EXPECT_EQ(s.scene.WindowPixel(10 + 45, 20 + 20), kHover2);
  EXPECT_EQ(s.scene.WindowPixel(10 + 35, 20 + 20), kBase2);
  // Outside every region the base picture alone shows, already on its second frame.
  EXPECT_EQ(s.scene.WindowPixel(10 + 55, 20 + 35), kBase2);
  // Leaving and coming back restarts the hover picture.
  s.MoveTo(10 + 55, 20 + 35);
  s.MoveTo(10 + 45, 20 + 20);
  EXPECT_EQ(s.scene.WindowPixel(10 + 45, 20 + 20), kHover);
  std::string where;
  EXPECT_TRUE(s.scene.WindowEqualsFullRepaint(&where)) << where;
  // Paused, nothing steps.
  SetProp(map, PR_ANIPAUSED, true);
  // Fourteen frames is twice the run that moved both pictures to their second frames before.
  for (int i = 0; i < 14; ++i) s.scene.RunFrame();
  EXPECT_EQ(s.scene.WindowPixel(10 + 45, 20 + 20), kHover);
  // Brighter: every channel of both pictures gains.
  SetProp(map, PR_BRIGHTNESS, 16);
  s.scene.RunFrame();
  const std::uint32_t lit = s.scene.WindowPixel(10 + 45, 20 + 20), base = s.scene.WindowPixel(10 + 5, 20 + 5);
  EXPECT_EQ(lit, 0xFFF030u);   // 0xF0E020 + 16 each, clamped
  EXPECT_EQ(base, 0x205030u);  // the base's second frame, 0x104020 + 16 each
}

TEST(MapImage, ArrowKeysWalkTheRegionsAndWrap) {
  MapScene s;
  TKestMapImage& map = s.Map();
  s.scene.list.SetFocus(&map);
  const auto key = [&](std::uint8_t code) {
    s.scene.list.SetKey(code, true);
    s.scene.list.PostKeyPress(code);
    s.scene.RunFrame();
    s.scene.list.SetKey(code, false);
    return map.HoverRegion();
  };
  // From no hover, 39 moves to region 0; 39 and 40 both step forward through 0, 1, 2 and back to
  // 0.
  EXPECT_EQ(key(39), 0);
  EXPECT_EQ(key(40), 1);
  EXPECT_EQ(key(39), 2);
  EXPECT_EQ(key(39), 0);  // wraps
  // 37 and 38 step back, from 0 wrapping to 2 and then to 1.
  EXPECT_EQ(key(37), 2);
  EXPECT_EQ(key(38), 1);
  // 13 chooses the hovered region, index 1, so the sink receives "right".
  key(13);
  EXPECT_EQ(s.sel_str, "right");
}

TEST(MapImage, DamagedRegionFilesKeepWhatCameBefore) {
  MapScene s;
  Bytes damaged = WriteRegionFile({NamedRegion::Rectangle("a", 0, 0, 5, 5), NamedRegion::Polygon("b", {{0, 0}, {9, 0}, {0, 9}})});
  // Cutting the last 4 bytes damages only the second region, so the rectangle before it loads and
  // one notice names the file.
  damaged.resize(damaged.size() - 4);
  s.WriteBytes("bad.map", damaged);
  TKestMapImage& map = s.Map({{PR_MAPSOURCE, std::string("bad.map")}});
  ASSERT_EQ(map.Regions().size(), 1u);
  ASSERT_EQ(s.notes.size(), 1u);
  EXPECT_NE(s.notes[0].find("bad.map"), std::string::npos) << s.notes[0];
  SetProp(map, PR_MAPSOURCE, std::string("missing.map"));
  EXPECT_TRUE(map.Regions().empty());
  EXPECT_EQ(s.notes.size(), 1u);  // a missing file is silent
}

class MapImageStreams : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(MapImageStreams, RoundTripOnBothSidesOfEachGate) {
  const std::int32_t version = GetParam();
  MapScene from, to;
  TKestMapImage& map = from.Map({{PR_AUTOSCRAP, true}, {PR_ALPHA, 200}, {PR_ONIDLE, std::string("p:idle")}});
  // Requesting a close sets the close state that the newest stream versions save and the older
  // ones drop.
  map.RequestClose();
  ByteWriter out;
  from.scene.list.SaveToStream(out, version);
  const Bytes bytes = out.Take();
  ByteReader in(bytes, "save.dat");
  to.scene.list.LoadFromStream(in, version);
  // Nothing left over shows the load read exactly what the save wrote at this version.
  EXPECT_EQ(in.Remaining(), 0u);
  auto* loaded = dynamic_cast<TKestMapImage*>(to.scene.list.FindControl("map"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Regions().size(), 3u);
  EXPECT_EQ(loaded->Width(), 60);
  EXPECT_EQ(AsInt(GetProp(*loaded, PR_ALPHA)), 200);
  EXPECT_TRUE(AsBool(GetProp(*loaded, PR_AUTOSCRAP)));
  EXPECT_EQ(AsStr(GetProp(*loaded, PR_ONMAPIN)), "p.ksb:e104");
  // The version gates: above 103 the select and idle events are saved, above 114 the close state
  // and busy flag; at lower versions those read back empty or idle.
  EXPECT_EQ(AsStr(GetProp(*loaded, PR_ONSELECT)), version > 103 ? "p.ksb:e72" : "");
  EXPECT_EQ(AsStr(GetProp(*loaded, PR_ONIDLE)), version > 103 ? "p:idle" : "");
  EXPECT_EQ(loaded->CloseState(), version > 114 ? 100 : 0);
  EXPECT_EQ(loaded->IsBusy(), version > 114);
}

// Each gate is checked on both sides: 103 and 104, 114 and 115, plus 134.
INSTANTIATE_TEST_SUITE_P(Versions, MapImageStreams, ::testing::Values(103, 104, 114, 115, 134));

}  // namespace
}  // namespace kest
