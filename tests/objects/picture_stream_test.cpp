// Save streams of the picture kinds at the versions that changed them: 103 (before the zoom y,
// the box's motion fields, the button's clicked picture and the idle handlers), 104, and now.

#include <gtest/gtest.h>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "picture_fixture.h"

namespace kest {
namespace {

using testing::PictureScene;
using testing::SceneStreams;
using testing::TestFrame;

// The newest stream version the suite runs; every check gated on version >= 104 expects the newer
// fields to survive here as well.
constexpr std::int32_t kCurrent = 134;

// Each test builds its objects in from_, calls RoundTrip, and reads the results back from the
// loading side through Loaded.
class PictureStreams : public SceneStreams<> {
 protected:
  PictureStreams() {
    // Both scenes get the same picture files, so a source name stored in the stream also resolves
    // on the loading side.
    for (PictureScene* p : {&from_, &to_}) {
      // Three frames with different delays, and a narrower third frame, so a restored frame index
      // and frame time can be told apart.
      p->Write("three.zel", {TestFrame{.delay = 50}, TestFrame{.delay = 70}, TestFrame{.width = 8, .delay = 90}});
      p->Write("red.zel", {TestFrame{}});
    }
  }

};

TEST_P(PictureStreams, ImagesKeepTheirPictureFrameAndPlacement) {
  const std::int32_t version = GetParam();
  auto& image = from_.Create<TKestImages>(LT_IMAGES, {{PR_NAME, std::string("img")}, {PR_SOURCE, std::string("three.zel")},
                                                       {PR_LEFT, std::int32_t{3}}, {PR_ALPHA, std::int32_t{300}},
                                                       {PR_ZOOMX, std::int32_t{512}}, {PR_ZOOMY, std::int32_t{128}},
                                                       {PR_ANGLE, std::int32_t{20}}, {PR_FLIPV, true},
                                                       {PR_CAPTUREMASK, true}, {PR_REPEAT, true},
                                                       {PR_BRIGHTNESS, std::int32_t{-30}}, {PR_PAUSED, true},
                                                       {PR_ONPLAYEND, std::string("p:end")},
                                                       {PR_ONIDLE, std::string("p:idle")}});
  // Index 2 selects the third, 8-wide frame of three.zel.
  SetProp(image, PR_INDEX, std::int32_t{2});
  image.SizeIfDirty();
  // Written after SizeIfDirty, so this height is not replaced by the size computed from the
  // picture.
  SetProp(image, PR_HEIGHT, std::int32_t{9});  // a written size survives the round trip
  RoundTrip();
  auto& loaded = Loaded<TKestImages>("img");
  EXPECT_EQ(GetProp(loaded, PR_SOURCE), PropValue(std::string("three.zel")));
  EXPECT_EQ(loaded.Index(), 2);
  // Compared with the source image rather than a constant: the time left in the current frame must
  // be restored exactly as it was when saved.
  EXPECT_EQ(loaded.FrameTimeLeft(), image.FrameTimeLeft());
  EXPECT_EQ(GetProp(loaded, PR_ALPHA), PropValue(std::int32_t{300}));
  EXPECT_EQ(GetProp(loaded, PR_ZOOMX), PropValue(std::int32_t{512}));
  // Before 104 the zoom y was not saved: it is the zoom x.
  EXPECT_EQ(GetProp(loaded, PR_ZOOMY), PropValue(std::int32_t{version >= 104 ? 128 : 512}));
  EXPECT_EQ(GetProp(loaded, PR_ANGLE), PropValue(std::int32_t{20}));
  EXPECT_EQ(GetProp(loaded, PR_FLIPV), PropValue(true));
  EXPECT_EQ(GetProp(loaded, PR_CAPTUREMASK), PropValue(true));
  EXPECT_EQ(GetProp(loaded, PR_REPEAT), PropValue(true));
  EXPECT_EQ(GetProp(loaded, PR_BRIGHTNESS), PropValue(std::int32_t{-30}));
  EXPECT_EQ(GetProp(loaded, PR_PAUSED), PropValue(true));
  EXPECT_EQ(GetProp(loaded, PR_ONPLAYEND), PropValue(std::string("p:end")));
  // Before 104 the idle handler is not stored, so it reads back empty rather than as the written
  // text.
  EXPECT_EQ(GetProp(loaded, PR_ONIDLE), PropValue(std::string(version >= 104 ? "p:idle" : "")));
  EXPECT_EQ(loaded.Width(), 16);
  EXPECT_EQ(loaded.Height(), 9);
  // Only the height was written, so only one of the two explicit-size flags is set after loading.
  EXPECT_TRUE(loaded.HasExplicitSize(1));
  EXPECT_FALSE(loaded.HasExplicitSize(0));
}

// Two buttons share group 2 but only b is selected, so the loaded selection must be per button,
// not derived from the group.
TEST_P(PictureStreams, ButtonsKeepTheirSourcesAndGroup) {
  const std::int32_t version = GetParam();
  for (const char* name : {"a", "b"})
    from_.Create<TKestButton>(LT_BUTTON, {{PR_NAME, std::string(name)}, {PR_SOURCE, std::string("red.zel")},
                                          {PR_HOVERSOURCE, std::string("three.zel")},
                                          {PR_PRESSEDSOURCE, std::string("red.zel")},
                                          {PR_CLICKEDSOURCE, std::string("three.zel")}, {PR_GROUPINDEX, std::int32_t{2}},
                                          {PR_ONNOTIFY, std::string("p:click")}});
  // The creating loop discards its references, so b is found again by name.
  SetProp(*from_.scene.list.FindControl("b"), PR_SELECTED, true);
  RoundTrip();
  auto& a = Loaded<TKestButton>("a");
  auto& b = Loaded<TKestButton>("b");
  EXPECT_EQ(GetProp(b, PR_HOVERSOURCE), PropValue(std::string("three.zel")));
  EXPECT_EQ(GetProp(b, PR_PRESSEDSOURCE), PropValue(std::string("red.zel")));
  // The clicked picture is not stored before 104 and reads back empty there.
  EXPECT_EQ(GetProp(b, PR_CLICKEDSOURCE), PropValue(std::string(version >= 104 ? "three.zel" : "")));
  EXPECT_EQ(GetProp(b, PR_ONNOTIFY), PropValue(std::string("p:click")));
  EXPECT_EQ(b.GroupIndex(), 2);
  EXPECT_TRUE(b.Selected());
  EXPECT_FALSE(a.Selected());
  EXPECT_EQ(b.GetState(), TKestButton::kPressed);
  EXPECT_EQ(b.PressState(), 0);
}

// Tiles load every field at each version; only the box's motion fields depend on the version gate.
TEST_P(PictureStreams, TilesAndBoxesKeepTheirFields) {
  const std::int32_t version = GetParam();
  from_.Create<TKestTile>(LT_TILE, {{PR_NAME, std::string("sky")}, {PR_SOURCE, std::string("three.zel")},
                                    {PR_WIDTH, std::int32_t{30}}, {PR_HEIGHT, std::int32_t{20}},
                                    {PR_SCROLLX, std::int32_t{-4}}, {PR_SCROLLY, std::int32_t{7}},
                                    {PR_DISTANCEX, std::int32_t{9}}, {PR_DISTANCEY, std::int32_t{11}},
                                    {PR_ONIDLE, std::string("p:idle")}});
  auto& box = from_.scene.Box("box", {1, 2, 3, 4}, 0x102030);
  // The source need not name a real picture; the test checks that the text itself comes back.
  SetProp(box, PR_SOURCE, std::string("not-a-motion.txt"));
  SetProp(box, PR_REPEAT, true);
  SetProp(box, PR_ONPLAYEND, std::string("p:box"));
  RoundTrip();
  auto& tile = Loaded<TKestTile>("sky");
  EXPECT_EQ(tile.Width(), 30);
  EXPECT_EQ(tile.Height(), 20);
  EXPECT_EQ(tile.ScrollX(), -4);
  EXPECT_EQ(tile.ScrollY(), 7);
  EXPECT_EQ(GetProp(tile, PR_DISTANCEX), PropValue(std::int32_t{9}));
  EXPECT_EQ(GetProp(tile, PR_DISTANCEY), PropValue(std::int32_t{11}));
  EXPECT_EQ(GetProp(tile, PR_ONIDLE), PropValue(std::string("p:idle")));
  // No index was written, so the tile loads at frame 0.
  EXPECT_EQ(tile.Index(), 0);
  auto& loaded_box = Loaded<TKestBox>("box");
  EXPECT_EQ(GetProp(loaded_box, PR_SOURCE), PropValue(std::string(version >= 104 ? "not-a-motion.txt" : "")));
  // Before 104 the box's repeat flag is not stored and falls back to false.
  EXPECT_EQ(GetProp(loaded_box, PR_REPEAT), PropValue(version >= 104));
  EXPECT_EQ(GetProp(loaded_box, PR_ONPLAYEND), PropValue(std::string(version >= 104 ? "p:box" : "")));
}

// 103 and 104 fall on either side of the gate that added the newer fields, and kCurrent checks
// that the newest stream still keeps them.
INSTANTIATE_TEST_SUITE_P(Versions, PictureStreams, ::testing::Values(103, 104, kCurrent));

}  // namespace
}  // namespace kest
