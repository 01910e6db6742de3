// The player's comforts in the frame loop: screenshots that never overwrite, fast-forward that
// changes nothing but the pace, the page text on the clipboard and read aloud, and the volume
// and mute kept per title in the player's own settings file.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/cp932.h"
#include "media/mixer.h"
#include "platform/png_writer.h"
#include "play_loop_harness.h"
#include "shell/comforts/screenshot_file.h"

namespace kest::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One pass per frame, for ever (the 1 ms wait ends in the next frame).
constexpr char kCountingPage[] =
    "Calc ticks = ticks + 1\n"
    "Calc clock = @TickCount\n"
    "Wait time: 1\n"
    "Jump \"start.ksb\"\n";

// A script that ends: ten waits of 100 ms, then the sum and the clock.
constexpr char kEndingPage[] =
    "VarNew sum, type: int, value: 0\n"
    "VarNew i, type: int, value: 0\n"
    "WhileInit i = 1\n"
    "While i <= 10\n"
    "  Calc sum = sum + i * i\n"
    "  Wait time: 100\n"
    "  WhileLoop i = i + 1\n"
    "Calc clock = @TickCount\n";

std::string Sjis(std::string_view utf8) { return cp932::FromUtf8(utf8); }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ScreenshotName, TitleAndLocalTimeMakeASafeFileName) {
  const CivilTime time{.year = 2026, .month = 3, .day = 7, .hour = 9, .minute = 5, .second = 1};
  const std::string long_title = std::string(178, 'a') + "あい";  // a cut inside "あ" moves before it
  struct Case {
    std::string title, base;
  } cases[] = {
      {"KestPlayer デモ", "KestPlayer デモ-20260307-090501"},
      {"a/b\\c\td", "a_b_c_d-20260307-090501"},
      {".hidden", "_.hidden-20260307-090501"},
      {"", "_-20260307-090501"},
      {long_title, std::string(178, 'a') + "-20260307-090501"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenshotBaseName(c.title, time), c.base) << c.title;
}

TEST_F(PlayLoopTest, FastForwardRunsEightFramesAPassWhileTabIsHeldOrLocked) {
  struct Case {
    const char* input;
    std::int32_t ticks;  // after 20 passes
  } cases[] = {
      {"", 20},
      {"0 keydown 9\n10 keyup 9\n", 10 * 8 + 10},        // held for the first ten passes
      {"0 keydown 17\n0 key 9\n0 keyup 17\n", 20 * 8},   // Ctrl+Tab locks it on
      {"0 keydown 17\n0 key 9\n5 key 9\n5 keyup 17\n", 5 * 8 + 15},  // and off again
      {"0 keydown 9\n3 deactivate\n4 activate\n", 3 * 8 + 16},  // losing the focus lets Tab go
  };
  for (const Case& c : cases) {
    EndSession();
    std::filesystem::remove(game_.File("save.dat"));  // every case counts from 0
    WriteTitle(kCountingPage);
    Start(c.input);
    EnableComforts({});
    EXPECT_EQ(Run(20), LoopEnd::FrameLimit);
    EXPECT_EQ(Int("ticks"), c.ticks) << c.input;
    EXPECT_EQ(Int("clock"), c.ticks * 16) << c.input;  // every frame counted one frame time
  }
}

TEST_F(PlayLoopTest, AFastForwardedRunEndsInTheSameVariablesAsANormalOne) {
  std::int32_t sums[2], clocks[2];
  for (const bool fast : {false, true}) {
    EndSession();
    std::filesystem::remove(game_.File("save.dat"));
    WriteTitle(kEndingPage);
    Start(fast ? "0 keydown 9\n" : "");
    EnableComforts({});
    EXPECT_EQ(Run(1000), LoopEnd::ScriptEnded);
    sums[fast] = Int("sum");
    clocks[fast] = Int("clock");
  }
  EXPECT_EQ(sums[0], 385);
  EXPECT_EQ(sums[1], sums[0]);
  EXPECT_EQ(clocks[1], clocks[0]);
}

TEST_F(PlayLoopTest, TheScreenshotKeysWriteTheSceneAsNewFilesAndShowANotice) {
  testing::TempFolder shots;
  scene_ = {320, 240};  // room for the notice's path
  WriteTitle(kCountingPage);
  // F12 twice and Alt+S in the same second: three files, none overwritten.
  Start("2 key 123\n2 key 123\n3 keydown 18\n3 key 83\n3 keyup 18\n");
  std::filesystem::create_directories(shots.Path());
  const std::filesystem::path taken = shots.Path() / "Loop-20001231-235900.png";
  std::ofstream(taken) << "an older file";
  session_->Clock().Dates = TDateClock(*ParseDateTime("2000-12-31T23:59:00"));
  EnableComforts({.screenshot_dir = shots.Path()});
  EXPECT_EQ(Run(4), LoopEnd::FrameLimit);
  EXPECT_EQ(ReadFile(taken), "an older file");
  const std::string expected_png = [&] {
    const Bytes png = platform::EncodePng(ViewOf(session_->Scene().Surface()));
    return std::string(png.begin(), png.end());
  }();
  for (const char* name : {"Loop-20001231-235900-2.png", "Loop-20001231-235900-3.png", "Loop-20001231-235900-4.png"})
    EXPECT_EQ(ReadFile(shots.Path() / name), expected_png) << name;
  ASSERT_TRUE(comforts_->Notice().Shown());
  EXPECT_THAT(comforts_->Notice().Lines(),
              ElementsAre(Sjis("スクリーンショットを保存しました"), HasSubstr("Loop-20001231-235900-4.png")));
  // The notice lies over the window's picture, never in the scene the title draws.
  EXPECT_NE(window_->Capture().bgrx, ImageOf(session_->Scene().Surface()).bgrx);
}

TEST_F(PlayLoopTest, TheNoticeGoesAfterTwoSeconds) {
  testing::TempFolder shots;
  WriteTitle(kCountingPage);
  Start("0 key 123\n");
  EnableComforts({.screenshot_dir = shots.Path()});
  Run(120);  // the key at the clock's 0, the last pass at 120 x 16 = 1,920 ms
  EXPECT_TRUE(comforts_->Notice().Shown());
  Run(130);  // 2,000 ms have passed at frame 124
  EXPECT_FALSE(comforts_->Notice().Shown());
  EXPECT_EQ(window_->Capture().bgrx, ImageOf(session_->Scene().Surface()).bgrx);
}

// A speech sink that records what it would say.
struct RecordedSpeech {
  std::vector<std::string> said;
  int opened = 0;
  bool available = true;
  std::function<platform::SpeechOpen()> Opener() {
    return [this] {
      ++opened;
      if (!available) return platform::SpeechOpen{nullptr, "no speech service here"};
      struct Sink : platform::SpeechSink {
        explicit Sink(std::vector<std::string>& said) : said_(said) {}
        void Say(std::string_view text) override { said_.emplace_back(text); }
        std::vector<std::string>& said_;
      };
      return platform::SpeechOpen{std::make_unique<Sink>(said), {}};
    };
  }
};

constexpr char kPagesPage[] =
    "MesNew PR_NAME: \"mes\", PR_WIDTH: 60, PR_HEIGHT: 40, PR_TEXTDELAY: 0\n"
    "TextIns \"一頁\", box: \"mes\", source: TRUE, wait: FALSE\n"
    "Wait time: 100\n"
    "TextIns \"二頁\", box: \"mes\", source: TRUE, wait: FALSE\n"
    "Wait time: 100\n"
    "Calc ticks = 1\n";

TEST_F(PlayLoopTest, CtrlCCopiesThePageShownAndF9ReadsNewPagesAloud) {
  WriteTitle(kPagesPage);
  RecordedSpeech speech;
  // Ctrl+C at frame 2 (first page); F9 at frame 3 says the page shown, then each new page.
  Start("2 keydown 17\n2 key 67\n2 keyup 17\n3 key 120\n");
  EnableComforts({.open_speech = speech.Opener()});
  Run(5);
  EXPECT_EQ(platform_->Clipboard(), Sjis("一頁"));
  Run(20);
  EXPECT_THAT(speech.said, ElementsAre("一頁", "二頁"));  // UTF-8 for the speech service
  EXPECT_EQ(speech.opened, 1);
}

TEST_F(PlayLoopTest, WithoutASpeechServiceF9SaysSoOnceAndThePlayerGoesOn) {
  scene_ = {320, 240};
  WriteTitle(kCountingPage);
  RecordedSpeech speech;
  speech.available = false;
  Start("1 key 120\n2 key 120\n");
  EnableComforts({.open_speech = speech.Opener()});
  EXPECT_EQ(Run(5), LoopEnd::FrameLimit);
  EXPECT_EQ(Int("ticks"), 5);
  const std::string log = log_.str();
  EXPECT_NE(log.find("no speech service here"), std::string::npos) << log;
  EXPECT_EQ(log.find("no speech service here"), log.rfind("no speech service here")) << log;
  EXPECT_THAT(comforts_->Notice().Lines(), ElementsAre(Sjis("読み上げを使えません")));
}

TEST_F(PlayLoopTest, VolumeAndMuteSetTheMasterGainAndAreKeptPerTitle) {
  testing::TempFolder config;
  scene_ = {320, 240};
  std::filesystem::create_directories(config.Path());
  const std::filesystem::path settings = config.Path() / "settings.ini";
  std::ofstream(settings) << "; the user's own comment\r\n[Other]\r\nVolume=30\r\n";
  WriteTitle(kCountingPage);
  media::TMixer mixer;
  // Ctrl+Down three times (70 %), then Ctrl+M.
  Start("1 keydown 17\n1 key 40\n2 key 40\n3 key 40\n4 keydown 17\n4 key 77\n4 keyup 17\n");
  EnableComforts({.settings_file = settings}, &mixer);
  Run(4);
  EXPECT_EQ(mixer.MasterGain(), media::kUnityGain * 70 / 100);
  EXPECT_THAT(comforts_->Notice().Lines(), ElementsAre(Sjis("音量 70％")));
  Run(6);  // a second run goes on from the frame after the last
  EXPECT_EQ(mixer.MasterGain(), 0);
  EXPECT_THAT(comforts_->Notice().Lines(), ElementsAre(Sjis("消音中")));
  EXPECT_EQ(ReadFile(settings),
            "; the user's own comment\r\n[Other]\r\nVolume=30\r\n[Loop]\r\nVolume=70\r\nMute=1\r\n");

  // The next run of the same title starts as it was left; Ctrl+Up unmutes at 80 %.
  media::TMixer next;
  Start("1 keydown 17\n1 key 38\n");
  EnableComforts({.settings_file = settings}, &next);
  EXPECT_EQ(next.MasterGain(), 0);
  Run(3);
  EXPECT_EQ(next.MasterGain(), media::kUnityGain * 80 / 100);
  EXPECT_THAT(comforts_->Notice().Lines(), ElementsAre(Sjis("音量 80％")));
}

TEST_F(PlayLoopTest, ABadOrUnwritableSettingsFileIsReportedAndThePlayerGoesOn) {
  testing::TempFolder config;
  std::filesystem::create_directories(config.Path());
  const std::filesystem::path bad = config.Path() / "settings.ini";
  std::ofstream(bad) << "[Loop]\nVolume=loud\nMute=1\n";
  WriteTitle(kCountingPage);
  media::TMixer mixer;
  Start("");
  EnableComforts({.settings_file = bad}, &mixer);
  EXPECT_EQ(comforts_->Settings().volume_percent, 100);  // the bad value: the default
  EXPECT_TRUE(comforts_->Settings().muted);              // the good one is kept
  EXPECT_THAT(log_.str(), HasSubstr("Volume is not a number from 0 to 100"));

  // A settings file where a folder cannot be made: the change still applies for the run.
  std::ofstream(config.File("plain")) << "";
  Start("1 keydown 17\n1 key 77\n");
  EnableComforts({.settings_file = config.Path() / "plain" / "settings.ini"}, &mixer);
  EXPECT_EQ(Run(3), LoopEnd::FrameLimit);
  EXPECT_EQ(mixer.MasterGain(), 0);
  EXPECT_THAT(log_.str(), HasSubstr("kept for this run only"));
}

}  // namespace
}  // namespace kest::shell
