// Movies in a scene run by the interpreter: the Movie command in both modes, the overlay's
// placement, the picture of each time in surface mode, PR_OVERLAY toggled, cabinets, MovieStop,
// and the save stream at its version gates.

#include <gmock/gmock.h>

#include <cstring>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "media/managers.h"
#include "objects/components.h"
#include "objects/properties.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "scenario/interpreter_fixture.h"
#include "support/ffmpeg_fixtures.h"
#include "support/temp_folder.h"
#include "vfs/file_manager.h"

namespace kest::testing {
namespace {

using ::testing::IsEmpty;
using VideoRect = media::TKestMediaLibrary::VideoRect;

// Position in milliseconds divided by this gives a frame number, as 1000 ms / 40 = frame 25, and
// it is also the one-frame tolerance on the movie's length.
constexpr std::int32_t kFrameMs = 40;  // the fixtures' 25 frames a second

const Bytes& MpegFixture() {
  // Encoded once and kept for every test of the run; each fixture writes these same bytes into its
  // own game folder.
  static const Bytes bytes = test::EncodeMovie(test::MpegMovie());
  return bytes;
}

// Each test gets a 160 by 120 scene whose media managers read from a fresh game folder holding an
// MPEG and an ASF movie. Media time follows the fixture's now_ instead of the wall clock. Notes
// from the managers are collected in notes_.
class MovieObjects : public InterpreterOn<TKestBaseList> {
 protected:
  MovieObjects() : InterpreterOn(160, 120) {
    scene_.SetFrameClock(&clock_.FrameClock);
    game_.Write("movie.mpg", MpegFixture());
    game_.Write("movie.wmv", test::EncodeMovie(test::AsfMovie()));
    files_ = std::make_unique<TVrFileManager>(FileManagerOptions{.scan_optical_mounts = false});
    // Scripts name "movie.mpg" and "movie.wmv" relative to this folder, so the two files written
    // above are what they open.
    files_->SetBaseFolder(game_.Path().string());
    // The library's time is the fixture's now_, so playback advances only as the test's frames
    // advance it.
    library_.SetTick([this] { return now_; });
    // Each note the managers report lands in notes_, which the refused-file test checks.
    managers_ = std::make_unique<media::TMediaManagers>(*files_, library_, [this](const std::string& note) { notes_.push_back(note); });
    scene_.SetMedia(managers_.get());
  }
  // scene_ lives in the base class and outlives managers_, so it is detached here before managers_
  // is destroyed.
  ~MovieObjects() override { scene_.SetMedia(nullptr); }

  // Frames with the output pulled for each frame's time, as the null output does.
  void Play(int frames) {
    for (int i = 0; i < frames; ++i) {
      // Two channels of 16 ms at 44100 Hz: 2 × 16 × 44.1 = 1411.2, truncated to 1411 samples.
      std::vector<std::int16_t> out(2 * 16 * 441 / 10);
      // Pulling the mix is what moves the movies on, so each frame here is preceded by 16 ms of
      // output.
      library_.Mixer().Mix(out);
      Frame();
    }
  }
  // Gives nullptr both for no component of that name and for one that is not a TKestVideo; the
  // stop tests use this to see that a movie is deleted.
  TKestVideo* Movie(const std::string& name) { return dynamic_cast<TKestVideo*>(scene_.FindComponent(name)); }
  // The frame number the scene shows at a point, -1 for none.
  int FrameAt(std::int32_t x, std::int32_t y) {
    const std::uint8_t* p = scene_.Surface().PixelAddress(x, y);
    // The colour bytes are passed from the highest address down, and a pixel that encodes no
    // fixture frame gives -1.
    return test::MovieFrameNumber(p[2], p[1], p[0]);
  }
  std::uint32_t PixelAt(std::int32_t x, std::int32_t y) {
    std::uint32_t pixel;
    // Copied rather than cast so an unaligned surface address is read safely. The mask keeps the
    // three colour bytes, so the fourth byte never makes two equal colours differ.
    std::memcpy(&pixel, scene_.Surface().PixelAddress(x, y), 4);
    return pixel & 0xFFFFFF;
  }

  TempFolder game_;
  std::unique_ptr<TVrFileManager> files_;
  media::TKestMediaLibrary library_;
  std::unique_ptr<media::TMediaManagers> managers_;
  std::vector<std::string> notes_;
};

// ---------------------------------------------------------------- the overlay's place

TEST(OverlayPlacement, SourceAndDestinationForEachClipAndZoom) {
  // Rects are left, top, right, bottom. In "parent cuts the left and top" the clip moves the
  // destination's corner from 10,20 to 30,30, so the source starts 20 and 10 pixels in. Zoom 256
  // is one to one: at 512 a cut of 96 by 48 screen pixels is 48 by 24 of the source.
  const struct Case {
    const char* what;
    OverlayInput in;
    bool visible;
    VideoRect source, dest;
  } kCases[] = {
      {"whole", {.screen = {10, 20, 74, 68}, .source_width = 64, .source_height = 48}, true, {0, 0, 64, 48}, {10, 20, 74, 68}},
      {"parent cuts the left and top",
       {.screen = {10, 20, 74, 68}, .parent_clip = Rect{30, 30, 200, 200}, .source_width = 64, .source_height = 48},
       true, {20, 10, 64, 48}, {30, 30, 74, 68}},
      {"own clip cuts the right and bottom",
       {.screen = {10, 20, 74, 68}, .own_clip = Rect{0, 0, 50, 40}, .source_width = 64, .source_height = 48},
       true, {0, 0, 40, 20}, {10, 20, 50, 40}},
      {"zoom 512 halves the source of a cut",
       {.screen = {0, 0, 128, 96}, .parent_clip = Rect{32, 0, 128, 48}, .zoom_x = 512, .zoom_y = 512,
        .source_width = 64, .source_height = 48},
       true, {16, 0, 64, 24}, {32, 0, 128, 48}},
      {"zoom 128", {.screen = {0, 0, 32, 24}, .zoom_x = 128, .zoom_y = 128, .source_width = 64, .source_height = 48},
       true, {0, 0, 64, 48}, {0, 0, 32, 24}},
      {"scene zoom 200 doubles the destination",
       {.screen = {10, 20, 74, 68}, .source_width = 64, .source_height = 48, .scene_zoom = 200},
       true, {0, 0, 64, 48}, {20, 40, 148, 136}},
      {"not on the active screen", {.screen = {10, 20, 74, 68}, .source_width = 64, .source_height = 48, .shown = false},
       false, {}, {}},
      {"clipped away", {.screen = {10, 20, 74, 68}, .parent_clip = Rect{100, 100, 120, 120}, .source_width = 64, .source_height = 48},
       false, {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const OverlayPlacement placement = PlaceOverlay(c.in);
    EXPECT_EQ(placement.visible, c.visible);
    // A hidden placement's rects carry no meaning, so only its flag is compared.
    if (!c.visible) continue;
    EXPECT_EQ(placement.source, c.source);
    EXPECT_EQ(placement.dest, c.dest);
  }
}

// ---------------------------------------------------------------- both modes

TEST_F(MovieObjects, AnOverlayIsHandedToTheShellAndNeverDrawnIntoTheScene) {
  Load({{"start.ksb", "Movie PR_NAME: \"mv\", PR_SOURCE: \"movie.mpg\", PR_LEFT: 8, PR_TOP: 4\n"}});
  Play(2);
  TKestVideo* movie = Movie("mv");
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->Width(), 64);
  EXPECT_EQ(movie->Height(), 48);
  // The fixture movie lasts about two seconds, and one frame of slack is allowed.
  EXPECT_NEAR(AsInt(GetProp(*movie, PR_COUNT)), 2000, kFrameMs);
  EXPECT_TRUE(AsBool(GetProp(*movie, PR_PLAYING)));
  Play(30);
  const std::vector<media::TKestMediaLibrary::OverlayView> overlays = library_.VisibleOverlays();
  ASSERT_EQ(overlays.size(), 1u);
  EXPECT_EQ(overlays[0].source, (VideoRect{0, 0, 64, 48}));
  // The destination is the movie's left and top plus its 64 by 48 size: 8 + 64 = 72 and 4 + 48 =
  // 52.
  EXPECT_EQ(overlays[0].dest, (VideoRect{8, 4, 72, 52}));
  // The scene under it is the screen's own colour, as away from the movie.
  EXPECT_EQ(PixelAt(40, 28), PixelAt(150, 110));
  EXPECT_EQ(FrameAt(40, 28), -1);
  // Moving it moves the overlay; hiding it hides the overlay.
  SetProp(*movie, PR_LEFT, 20);
  EXPECT_EQ(library_.VisibleOverlays().at(0).dest, (VideoRect{20, 4, 84, 52}));
  SetProp(*movie, PR_VISIBLE, false);
  EXPECT_THAT(library_.VisibleOverlays(), IsEmpty());
  EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(MovieObjects, InSurfaceModeTheSceneShowsTheFrameOfTheMoviesTime) {
  // With PR_ZOOMX 512 the picture is 128 wide, so x = 100 lies only in the stretched part.
  Load({{"start.ksb", "Movie PR_NAME: \"mv\", PR_SOURCE: \"movie.mpg\", PR_OVERLAY: FALSE, PR_ZOOMX: 512\n"}});
  for (int step = 0; step < 6; ++step) {
    Play(9);
    TKestVideo* movie = Movie("mv");
    ASSERT_NE(movie, nullptr);
    const std::int32_t position = AsInt(GetProp(*movie, PR_INDEX));
    // The picture is looked for every 32 ms at most: the frame shown is that of the time now or
    // of the check before.
    const int shown = FrameAt(100, 24);
    // For example, a position of 500 ms lets the shown frame be 11 ((500 - 48) / 40) or 12 (500 /
    // 40).
    EXPECT_GE(shown, (position - 48) / kFrameMs) << position;
    EXPECT_LE(shown, position / kFrameMs) << position;
  }
  EXPECT_EQ(Movie("mv")->Width(), 128);  // zoomed across
  EXPECT_THAT(library_.VisibleOverlays(), IsEmpty());
}

TEST_F(MovieObjects, TogglingTheOverlayReopensAtTheSamePosition) {
  Load({{"start.ksb", "Movie PR_NAME: \"mv\", PR_SOURCE: \"movie.wmv\"\n"}});
  // 32 frames of 16 ms is 512 ms, which leaves the position past 400.
  Play(32);
  TKestVideo* movie = Movie("mv");
  const media::TVideoItem* before = movie->Item();
  const std::int32_t position = AsInt(GetProp(*movie, PR_INDEX));
  EXPECT_GT(position, 400);
  SetProp(*movie, PR_OVERLAY, false);
  // Leaving overlay mode opens a new item, and the old one is released: the count below stays at
  // one.
  EXPECT_NE(movie->Item(), before);
  EXPECT_NEAR(AsInt(GetProp(*movie, PR_INDEX)), position, 1);
  EXPECT_EQ(movie->GetPlayMode(), LP_PLAY);
  Play(1);
  // One frame later the surface shows the frame of the carried-over position.
  EXPECT_EQ(FrameAt(32, 24), AsInt(GetProp(*movie, PR_INDEX)) / kFrameMs);
  EXPECT_EQ(managers_->VideoMan().Count(), 1u);
}

TEST_F(MovieObjects, ACabinetPausesAndReleasesTheMovie) {
  Load({{"start.ksb", "Movie PR_NAME: \"mv\", PR_SOURCE: \"movie.mpg\"\n"}});
  Play(10);
  TKestVideo* movie = Movie("mv");
  TKestControl* cabinet = scene_.CreateByKind(LT_CABINET)->AsControl();
  TKestControl* screen = movie->Parent();
  // Under a cabinet the item is paused, and it holds its position over the next 10 frames.
  movie->SetParent(cabinet);
  EXPECT_TRUE(movie->Item()->IsPaused());
  const std::int32_t held = movie->Item()->GetPosition();
  Play(10);
  EXPECT_EQ(movie->Item()->GetPosition(), held);
  movie->SetParent(screen);
  EXPECT_TRUE(movie->Item()->IsPlaying());
  // One the script paused stays paused across the cabinet.
  SetProp(*movie, PR_PAUSED, true);
  movie->SetParent(cabinet);
  movie->SetParent(screen);
  EXPECT_TRUE(movie->Item()->IsPaused());
  EXPECT_FALSE(AsBool(GetProp(*movie, PR_PLAYING)));
}

// ---------------------------------------------------------------- stopping

TEST_F(MovieObjects, MovieStopWithoutAFadeDeletesAtOnce) {
  Load({{"start.ksb",
         "Movie PR_NAME: \"mv\", PR_SOURCE: \"movie.mpg\"\n"
         "MovieStop \"mv\", 0\n"}});
  Play(2);
  // Within two frames the component, its item and its overlay are all gone.
  EXPECT_EQ(Movie("mv"), nullptr);
  EXPECT_EQ(managers_->VideoMan().Count(), 0u);
  EXPECT_THAT(library_.VisibleOverlays(), IsEmpty());
}

TEST_F(MovieObjects, MovieStopWithAFadeWaitsUntilTheMovieIsGone) {
  Load({{"start.ksb",
         "Movie PR_NAME: \"mv\", PR_SOURCE: \"movie.mpg\"\n"
         "Wait 100\n"
         "MovieStop \"mv\", 500, TRUE\n"
         "VarNew after, type: int, value: 1\n"}});
  // 192 ms: the 100 ms wait is over and the fade has begun.
  Play(12);
  TKestVideo* movie = Movie("mv");
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->Item(), nullptr);  // the fade has the movie now
  EXPECT_EQ(AsInt(GetProp(*movie, PR_INDEX)), 0);
  EXPECT_FALSE(AsBool(GetProp(*movie, PR_PLAYING)));
  EXPECT_EQ(library_.VisibleOverlays().size(), 1u);  // still shown while it fades
  // MovieStop with TRUE holds the script, so the line after it has not run.
  EXPECT_FALSE(Exists("after"));
  // 32 frames in all is 512 ms, so a 500 ms fade begun after the 100 ms wait cannot have ended; 47
  // frames, 752 ms, is enough for it.
  Play(20);
  EXPECT_NE(Movie("mv"), nullptr);
  EXPECT_FALSE(Exists("after"));
  Play(15);
  EXPECT_EQ(Movie("mv"), nullptr);
  EXPECT_EQ(managers_->VideoMan().Count(), 0u);
  Play(1);
  // The script runs on only in the frame after the movie goes.
  EXPECT_TRUE(Exists("after"));
  EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(MovieObjects, AMissingOrRefusedFileLeavesAnEmptyImage) {
  // The file exists but holds no movie the library accepts.
  game_.Write("broken.mpg", Bytes(100, 0x47));
  Load({{"start.ksb",
         "Movie PR_NAME: \"a\", PR_SOURCE: \"nothing.mpg\"\n"
         "Movie PR_NAME: \"b\", PR_SOURCE: \"broken.mpg\"\n"}});
  Play(2);
  for (const char* name : {"a", "b"}) {
    TKestVideo* movie = Movie(name);
    ASSERT_NE(movie, nullptr) << name;
    EXPECT_EQ(movie->Item(), nullptr);
    EXPECT_EQ(AsInt(GetProp(*movie, PR_COUNT)), 0);
    EXPECT_FALSE(AsBool(GetProp(*movie, PR_PLAYING)));
  }
  ASSERT_FALSE(notes_.empty());
  // Movie "a" runs first, so the first note naming "broken.mpg" shows that the missing file added
  // no note before it. Neither case is a script error.
  EXPECT_NE(notes_[0].find("broken.mpg"), std::string::npos);
  EXPECT_THAT(errors_, IsEmpty());
}

// ---------------------------------------------------------------- saves

TEST_F(MovieObjects, SaveStreamAtItsVersionGates) {
  auto& movie = static_cast<TKestVideo&>(*scene_.CreateByKind(LT_VIDEO));
  SetProp(movie, PR_SOURCE, std::string("movie.mpg"));
  SetProp(movie, PR_OVERLAY, false);
  SetProp(movie, PR_REWINDONLOAD, true);
  SetProp(movie, PR_MUTEONLOAD, true);
  SetProp(movie, PR_ONIDLE, std::string("idle.ksb"));
  // Called after the properties are set, so the movie opens with overlay off and both load flags
  // set.
  movie.Created();
  // Two channels for one second at 44100 Hz.
  std::vector<std::int16_t> out(2 * 44100);
  library_.Mixer().Mix(out);  // one second played
  struct Case {
    std::int32_t version;
    bool overlay;  // before 112 there is no byte: a loaded movie is an overlay
    bool rewound;
    std::int32_t volume;
  };
  // The expected results change between 107 and 111 for the rewind, between 111 and 112 for the
  // overlay byte, and between 112 and 129 for the mute.
  for (const Case c : {Case{107, true, false, 1000}, Case{111, true, true, 1000}, Case{112, false, true, 1000},
                       Case{129, false, true, 0}}) {
    SCOPED_TRACE(c.version);
    ByteWriter saved;
    movie.SaveToStream(saved, c.version);
    TKestBaseList other(8, 8);
    // It shares the same managers, so the loaded movie reopens movie.mpg from this fixture's game
    // folder.
    other.SetMedia(managers_.get());
    auto& loaded = static_cast<TKestVideo&>(*other.CreateByKind(LT_VIDEO));
    ByteReader in(saved.Data());
    loaded.LoadFromStream(in, c.version, 0);
    // The load must read exactly the bytes the save wrote at that same version.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(loaded.Overlay(), c.overlay);
    EXPECT_EQ(AsStr(GetProp(loaded, PR_ONIDLE)), "idle.ksb");
    EXPECT_EQ(AsInt(GetProp(loaded, PR_VOLUME)), c.volume);
    ASSERT_NE(loaded.Item(), nullptr);
    EXPECT_TRUE(loaded.Item()->IsPlaying());
    if (c.rewound) EXPECT_EQ(loaded.Item()->GetPosition(), 0);
    else EXPECT_NEAR(loaded.Item()->GetPosition(), 1000, 1);
  }
  // A stopped movie is saved stopped and loads as an empty image, whatever the version.
  movie.SetPlayMode(LP_STOP);
  for (const std::int32_t version : {111, 112, 129}) {
    ByteWriter saved;
    movie.SaveToStream(saved, version);
    TKestBaseList other(8, 8);
    other.SetMedia(managers_.get());
    auto& loaded = static_cast<TKestVideo&>(*other.CreateByKind(LT_VIDEO));
    ByteReader in(saved.Data());
    loaded.LoadFromStream(in, version, 0);
    EXPECT_EQ(loaded.GetPlayMode(), LP_STOP) << version;
    EXPECT_EQ(loaded.Item(), nullptr) << version;
  }
}

}  // namespace
}  // namespace kest::testing
