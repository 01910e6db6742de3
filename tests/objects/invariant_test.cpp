// The dirty-rectangle invariant: after any sequence of changes, the window buffer, which only
// ever receives the rectangles each frame presents, equals a full repaint of the active screen.

#include <gtest/gtest.h>

#include <random>

#include "images/motion.h"
#include "objects/components/box.h"
#include "objects/components/wave.h"
#include "picture_fixture.h"
#include "scene_harness.h"

namespace kest {
namespace {

using testing::SceneHarness;

// Builds random scenes of boxes, each seeded so a failing run repeats, and checks that
// frame-by-frame dirty-rectangle presentation leaves the window identical to a full repaint.
// RandomScene owns a scene harness with two screens and a cabinet, and Step applies one random
// change, creating, moving, resizing, reparenting, clipping, deleting, fading or bordering a box,
// or flipping screens; every draw goes through Pick, so the order of calls fixes the sequence for
// a seed. It keeps the ids of boxes it made and drops those the list no longer contains before
// picking one. RandomPictureScene does the same for self-animating pictures, and the wave test
// does it inline with two nested waves and their boxes. The tests interleave changes with RunFrame
// and compare against a full repaint every fifth frame, reporting where they differ.
class RandomScene {
 public:
  explicit RandomScene(std::uint32_t seed) : random_(seed) {
    scene_.list.Screen(1).SetColor(0x203040);
    cabinet_ = scene_.list.CreateByKind(LT_CABINET)->Id();
    // Parenting the cabinet to screen 0 gives AnyParent a third, nested container to move boxes
    // into.
    static_cast<TKestControl*>(scene_.list.Resolve(cabinet_)->AsControl())->SetParent(&scene_.list.Screen(0));
  }

  void Step() {
    // Pick(12) yields 0..11: 0 creates, 1..10 select the cases below and 11 falls to default.
    const int op = Pick(12);
    // AnyBox is called before the op is checked, so it draws from the generator even on a creating
    // step; moving it would change every seeded sequence.
    TKestBox* box = AnyBox();
    if (op == 0 || box == nullptr) {
      Create();
      return;
    }
    switch (op) {
      case 1: box->SetLeft(Coord()); break;
      case 2: box->SetTop(Coord()); break;
      case 3: box->SetWidth(Pick(80)); box->SetHeight(Pick(60)); break;
      case 4: box->SetVisible(Pick(2) == 0); break;
      case 5: box->SetPriority(Pick(5) - 2); break;
      case 6: box->SetParent(AnyParent()); break;
      case 7:
        // The left and top land in -5..24, and one draw in three gives a zero-width clip.
        box->SetClip(Pick(30) - 5, Pick(30) - 5, Pick(3) == 0 ? 0 : Pick(50), Pick(40));
        break;
      case 8: scene_.list.MarkPendingDelete(*box); break;
      // XOR with 1 swaps the active index between 0 and 1.
      case 9: scene_.list.FlipScreens(scene_.list.ActiveIndex() ^ 1, 0, false, ForceFlip::Yes, 0, 0); break;
      // One draw in three gives 300, above the 60..255 range of the other draws.
      case 10: SetProp(*box, PR_ALPHA, std::int32_t{Pick(3) == 0 ? 300 : 60 + Pick(196)}); break;
      default:
        box->SetOffsetX(Pick(20) - 10);
        SetProp(*box, PR_BORDERWIDTH, std::int32_t{Pick(4)});
        // -1 is one of the two border colours drawn here, alongside 0x00FFFF.
        SetProp(*box, PR_BORDERCOLOR, std::int32_t{Pick(2) ? 0x00FFFF : -1});
        box->SetPlusY(Pick(10) - 5);
        break;
    }
  }

  SceneHarness& Scene() { return scene_; }

 private:
  // Plain modulo of the 32-bit draw; n must be positive.
  int Pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
  // Pick(200) - 40 gives -40..159, so on a 160x120 scene a box may start off the left or top edge
  // or past the bottom.
  std::int32_t Coord() { return Pick(200) - 40; }

  void Create() {
    // -1 is one of the five colours Create can choose, alongside the four RGB values.
    static constexpr std::int32_t kColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x808080, -1};
    TKestBox& box = scene_.Box("", {Coord(), Coord(), 0, 0}, kColours[Pick(5)], AnyParent());
    box.SetWidth(1 + Pick(80));
    box.SetHeight(1 + Pick(60));
    boxes_.push_back(box.Id());
  }

  TKestBox* AnyBox() {
    // Boxes freed by case 8 or as a result of other changes vanish from the list, so stale ids are
    // pruned before picking.
    std::erase_if(boxes_, [&](ObjectId id) { return !scene_.list.Contains(id); });
    if (boxes_.empty()) return nullptr;
    return static_cast<TKestBox*>(scene_.list.Resolve(boxes_[static_cast<std::size_t>(Pick(static_cast<int>(boxes_.size())))]));
  }

  TKestControl* AnyParent() {
    // Choices 0, 1 and 2 give screen 1, the cabinet and a live box; 3..5, and 2 when no box is
    // left, fall through to screen 0.
    const int choice = Pick(6);
    if (choice == 0) return &scene_.list.Screen(1);
    if (choice == 1) return scene_.list.Resolve(cabinet_)->AsControl();
    if (choice == 2) {
      if (TKestBox* box = AnyBox()) return box;
    }
    return &scene_.list.Screen(0);
  }

  SceneHarness scene_{160, 120};
  std::mt19937 random_;
  ObjectId cabinet_ = kNoObject;
  std::vector<ObjectId> boxes_;
};

TEST(DirtyInvariant, IncrementalFramesEqualAFullRepaint) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomScene random(seed);
    for (int frame = 0; frame < 150; ++frame) {
      // 1 + frame % 4 cycles through 1, 2, 3, 4 changes per frame, so some frames pile several
      // changes onto one presentation.
      const int changes = 1 + frame % 4;
      for (int i = 0; i < changes; ++i) random.Step();
      random.Scene().RunFrame();
      // Frames 4, 9, 14, ... are compared; the frames between still accumulate dirty rectangles.
      if (frame % 5 == 4) {
        std::string where;
        ASSERT_TRUE(random.Scene().WindowEqualsFullRepaint(&where)) << "frame " << frame << " at " << where;
      }
    }
  }
}

// The same invariant with pictures that change by themselves: animations, zoom, rotation,
// motion files, scrolling tiles and hovered buttons.
class RandomPictureScene {
 public:
  explicit RandomPictureScene(std::uint32_t seed) : random_(seed) {
    using testing::TestFrame;
    const auto solid = [](std::uint32_t c) { return [c](std::int32_t, std::int32_t) { return c; }; };
    // The three frames differ in size as well as colour and delay, so each step changes the
    // picture's extent.
    pics_.Write("anim.zel", {TestFrame{.width = 9, .height = 7, .colour = solid(0xFF0000), .delay = 30},
                             TestFrame{.width = 13, .height = 5, .colour = solid(0x00FF00), .delay = 50},
                             TestFrame{.width = 5, .height = 11, .colour = solid(0x0000FF), .delay = 20}});
    pics_.Write("soft.zel", {TestFrame{.width = 12, .height = 8, .mask = [](std::int32_t x, std::int32_t y) {
                                         // Mask values vary with position as (x * 20 + y * 9) &
                                         // 0xFF; at (1, 1) that is 29.
                                         return static_cast<std::uint32_t>((x * 20 + y * 9) & 0xFF);
                                       }}});
    pics_.Write("keyed.zel", {TestFrame{.width = 8, .height = 8,
                                        .colour = [](std::int32_t x, std::int32_t y) { return (x + y) % 3 ? 0xFFFF00u : 0x00FF00u; },
                                        .key = 0x00FF00}});
    MotionFile file;
    file.header.version = 108;
    MotionTrackRecord track;
    track.length = 40;
    // The single track carries anim.zel to (60, 30) while turning to 90 over a length of 40.
    track.end_position = {60, 30};
    track.end_angle = 90;
    track.name = "anim.zel";
    file.tracks = {track};
    pics_.WriteBytes("move.kmt", WriteMotionFile(file));
    pics_.scene.list.ActiveScreen().SetColor(0x303030);
  }

  void Step() {
    static const char* kSources[] = {"anim.zel", "soft.zel", "keyed.zel", "move.kmt"};
    const int op = Pick(10);
    TKestCustomImage* image = Any();
    if (op == 0 || image == nullptr) {
      // Tiles come one draw in four, buttons a quarter of the time (3/4 × 1/3) and plain images
      // the remaining half.
      const std::uint8_t kind = Pick(4) == 0 ? LT_TILE : Pick(3) == 0 ? LT_BUTTON : LT_IMAGES;
      std::map<std::uint8_t, PropValue> values{{PR_PARENT, std::string()},
                                               {PR_SOURCE, std::string(kSources[Pick(kind == LT_TILE ? 3 : 4)])},
                                               {PR_LEFT, Coord()}, {PR_TOP, Coord()}, {PR_REPEAT, true}};
      if (kind == LT_TILE) {
        values[PR_WIDTH] = std::int32_t{10 + Pick(60)};
        values[PR_HEIGHT] = std::int32_t{10 + Pick(40)};
      }
      if (kind == LT_BUTTON) values[PR_HOVERSOURCE] = std::string(kSources[Pick(3)]);
      // PR_REPEAT true keeps the animations looping, so pictures keep changing between steps.
      images_.push_back(pics_.Create<TKestCustomImage>(kind, values).Id());
      return;
    }
    switch (op) {
      case 1: SetProp(*image, PR_ZOOMX, std::int32_t{64 + Pick(600)}); break;
      case 2: SetProp(*image, PR_ANGLE, std::int32_t{Pick(4) == 0 ? 0 : Pick(256)}); break;
      case 3: SetProp(*image, PR_LEFT, Coord()); break;
      case 4: SetProp(*image, PR_FLIPH, Pick(2) == 0); break;
      // One draw in three gives 400, above the 55..255 range of the other draws.
      case 5: SetProp(*image, PR_ALPHA, std::int32_t{Pick(3) == 0 ? 400 : 255 - Pick(200)}); break;
      case 6:
        if (image->GetCompoType() == LT_TILE) SetProp(*image, PR_SCROLLX, std::int32_t{Pick(50) - 25});
        else SetProp(*image, PR_OFFSETY, std::int32_t{Pick(6)});
        break;
      // Moving the mouse over the scene lets buttons switch to and from their hover pictures.
      case 7: pics_.scene.list.MouseMoved(Pick(160), Pick(120)); break;
      case 8: SetProp(*image, PR_BRIGHTNESS, std::int32_t{Pick(200) - 100}); break;
      default: SetProp(*image, PR_ZOOMY, std::int32_t{128 + Pick(300)}); break;
    }
  }

  SceneHarness& Scene() { return pics_.scene; }

 private:
  int Pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
  // Pick(180) - 20 gives -20..159.
  std::int32_t Coord() { return Pick(180) - 20; }
  TKestCustomImage* Any() {
    std::erase_if(images_, [&](ObjectId id) { return !pics_.scene.list.Contains(id); });
    if (images_.empty()) return nullptr;
    // dynamic_cast because tiles, buttons and plain images are all stored as TKestCustomImage ids.
    return dynamic_cast<TKestCustomImage*>(pics_.scene.list.Resolve(images_[static_cast<std::size_t>(Pick(static_cast<int>(images_.size())))]));
  }

  testing::PictureScene pics_{160, 120};
  std::mt19937 random_;
  std::vector<ObjectId> images_;
};

TEST(DirtyInvariant, PicturesThatAnimateTurnZoomMoveAndScrollStillEqualAFullRepaint) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomPictureScene random(seed);
    for (int frame = 0; frame < 120; ++frame) {
      // Changes come every third frame so most frames test only the pictures' own animation and
      // motion.
      if (frame % 3 == 0) random.Step();
      random.Scene().RunFrame();
      if (frame % 5 == 4) {
        std::string where;
        ASSERT_TRUE(random.Scene().WindowEqualsFullRepaint(&where)) << "frame " << frame << " at " << where;
      }
    }
    // The pictures did show.
    int shown = 0;
    // Without this count a scene that never drew anything would match its full repaint trivially.
    for (std::int32_t y = 0; y < 120; ++y)
      for (std::int32_t x = 0; x < 160; ++x) shown += random.Scene().WindowPixel(x, y) != 0x303030u ? 1 : 0;
    EXPECT_GT(shown, 0);
  }
}

// The same invariant with waves: the children's rows sway by themselves every frame, the
// children move, and the waves move, change amplitude and wave length.
TEST(DirtyInvariant, WavesSwayingMovingChildrenStillEqualAFullRepaint) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
    SceneHarness scene(160, 120);
    scene.list.ActiveScreen().SetColor(0x203040);
    std::vector<TKestWave*> waves;
    std::vector<TKestBox*> boxes;
    for (int i = 0; i < 2; ++i) {
      auto& wave = dynamic_cast<TKestWave&>(*scene.list.CreateByKind(LT_WAVE));
      // The second wave is a child of the first, so the first wave's sway and moves reach the
      // second's boxes as well.
      wave.SetParent(i == 1 ? static_cast<TKestControl*>(waves[0]) : &scene.list.ActiveScreen());
      SetProp(wave, PR_LEFT, 10 + pick(40));
      SetProp(wave, PR_TOP, pick(30));
      SetProp(wave, PR_WIDTH, 40 + pick(80));
      SetProp(wave, PR_HEIGHT, 30 + pick(80));
      SetProp(wave, PR_DELAY, 200 + pick(2000));
      waves.push_back(&wave);
    }
    static constexpr std::int32_t kColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x808080};
    for (int i = 0; i < 6; ++i)
      boxes.push_back(&scene.Box("", {pick(120), pick(100), 5 + pick(30), 5 + pick(30)}, kColours[i % 4],
                                 waves[static_cast<std::size_t>(pick(2))]));
    for (int frame = 0; frame < 120; ++frame) {
      TKestBox& box = *boxes[static_cast<std::size_t>(pick(6))];
      TKestWave& wave = *waves[static_cast<std::size_t>(pick(2))];
      // pick(7) yields 0..6, and 6 changes nothing, so some frames test only the waves' own
      // swaying.
      switch (pick(7)) {
        case 0: box.SetLeft(box.Left() + pick(9) - 4); break;
        case 1: box.SetTop(pick(110)); break;
        // One draw in four gives zero amplitude; the others range -20..20.
        case 2: SetProp(wave, PR_AMP, std::int32_t{pick(4) == 0 ? 0 : pick(41) - 20}); break;
        case 3: SetProp(wave, PR_WAVELEN, std::int32_t{1 + pick(120)}); break;
        case 4: SetProp(wave, PR_LEFT, std::int32_t{pick(60)}); break;
        case 5: SetProp(wave, PR_HEIGHT, std::int32_t{20 + pick(100)}); break;
        default: break;
      }
      scene.RunFrame();
      if (frame % 5 == 4) {
        std::string where;
        ASSERT_TRUE(scene.WindowEqualsFullRepaint(&where)) << "frame " << frame << " at " << where;
      }
    }
  }
}

}  // namespace
}  // namespace kest
