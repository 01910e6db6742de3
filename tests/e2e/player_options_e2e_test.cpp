// kestplayer's command line: what it accepts, what it refuses, and its exit statuses.

#include <gmock/gmock.h>

#include <cstring>

#include "e2e_support.h"
#include "support/sound_fixtures.h"

namespace kest::testing {
namespace {

using ::testing::HasSubstr;

// Each case runs kestplayer on the folder "g", which is never created in work, so the expected
// status 2 (not the status 1 of a missing folder) also shows that options are refused before the
// title folder is looked up.
TEST(PlayerOptions, BadOptionsExitWithStatusTwo) {
  TempFolder work;
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The values sit just past their bounds: 3001 for a frame time of 1 to 3000 ms and 9 for a scale
  // of 1 to 8. The date 2001-02-30 has the right shape but no such day, so the date is checked as
  // a calendar day; a space instead of T is refused too.
  const std::vector<Case> cases = {
      {{"--headless", "g", "--bogus"}, "unknown option --bogus"},
      {{"--headless", "g", "--frames"}, "--frames needs a value"},
      {{"--headless", "g", "--frames", "ten"}, "whole number"},
      {{"--headless", "g", "--frame-ms", "3001"}, "from 1 to 3000"},
      {{"--headless", "g", "--screenshot", "a.png"}, "--screenshot needs FRAME:FILE.png"},
      {{"--headless", "g", "--screenshot", "3:"}, "--screenshot needs FRAME:FILE.png"},
      {{"--headless", "g", "--scale", "9"}, "from 1 to 8"},
      {{"--headless", "g", "--date", "2001-02-30T04:05:06"}, "--date needs YYYY-MM-DDTHH:MM:SS"},
      {{"--headless", "g", "--date", "2001-02-03 04:05:06"}, "--date needs YYYY-MM-DDTHH:MM:SS"},
      {{"--headless", "g", "--screenshot-window", "a.png"}, "--screenshot-window needs FRAME:FILE.png"},
      {{"--headless", "g", "--glyphs", "pretty"}, "--glyphs needs fake or real"},
      {{"--headless", "g", "--ini"}, "--ini needs a value"},
      {{"--headless", "g", "--dialog-shots"}, "--dialog-shots needs a value"},
      {{"--headless", "g", "--font-dir"}, "--font-dir needs a value"},
  };
  // Each case is a fresh process; the expected message is streamed with a failed status so the
  // report names the case.
  for (const Case& c : cases) {
    std::vector<std::string> argv = {KESTPLAYER_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = RunProgram(argv, work.Path());
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_THAT(run.err, HasSubstr(c.message));
  }
}

// Both answers go to standard output with status 0, unlike option errors, which go to standard
// error with status 2.
TEST(PlayerOptions, HelpAndVersionAnswerOnStandardOutput) {
  TempFolder work;
  const ProgramRun help = RunProgram({KESTPLAYER_BINARY, "--help"}, work.Path());
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("--dump-vars FILE"));
  EXPECT_THAT(help.out, HasSubstr("--screenshot N:FILE.png"));
  const ProgramRun version = RunProgram({KESTPLAYER_BINARY, "--version"}, work.Path());
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.out, HasSubstr("kestplayer "));
}

// WriteFile after WriteTitle sets the project file to the screen line under test. Compiling is not
// checked; the player refuses the screen when it starts, with status 1.
TEST_F(TitleRun, AScreenTooLargeOrMissingIsRefusedWithStatusOne) {
  for (const auto& [screen, message] : std::vector<std::pair<std::string, std::string>>{
           {"screen 5000 5000", "larger than the player can show"}, {"screen 0 0", "sets no screen size"}}) {
    WriteTitle({{"start.kss", "Calc 1\n"}});
    WriteFile("src/project.kest", "title \"E2E\"\n" + screen + "\nstart-page \"start.ksb\"\n");
    Compile();
    const ProgramRun run = Play({"--frames", "1"});
    EXPECT_EQ(run.status, 1) << screen;
    EXPECT_THAT(run.err, HasSubstr(message)) << screen;
  }
}

// The folder "nothing" is never made, so the player fails before any title is read.
TEST_F(TitleRun, AFolderWithoutATitleFailsToStartWithStatusOne) {
  const ProgramRun run = RunProgram({KESTPLAYER_BINARY, "--headless", folder_.File("nothing"), "--frames", "1"},
                                    folder_.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr(": no such folder"));
}

// Only other.kss exists, so the compiled title has no start page and the player quits with status
// 1, passing on the warning text.
TEST_F(TitleRun, AMissingStartPageFailsWithTheWarningsText) {
  WriteTitle({{"other.kss", "Calc 1\n"}});
  Compile();
  const ProgramRun run = Play({"--frames", "1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("警告: スタートページがありません"));
}

// The trace names a page in UTF-8 even though the page name is Japanese.
TEST_F(TitleRun, TheTraceGoesToStandardOutputForADashAndPageNamesBecomeUtf8) {
  WriteTitle({{"start.kss", "Call \"ページ.ksb\"\n"}, {"ページ.kss", "Calc 1\n"}});
  Compile();
  // With 20 ms frames, frame 0 runs at clock 20, which the trace prints as 00000014; Call does not
  // wait, so both pages' first commands land in that frame.
  const ProgramRun run = RunProgram({KESTPLAYER_BINARY, "--headless", folder_.File("game"), "--trace", "-",
                                     "--frame-ms", "20", "--frames", "5"},
                                    folder_.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "00000014 : start.ksb(1)\n00000014 : ページ.ksb(1)\n");
}

// --underruns prints one line at exit. Headless, every pull waits for the worker decoding the
// Ogg loop ahead, so a loop shorter than a pull's worth of frames plays on every pull and none
// is an underrun.
TEST_F(TitleRun, UnderrunsArePrintedAtExitAndAHeadlessRunHasNone) {
  // Wait 2000 outlasts the 50 frames of 16 ms (800 ms), so the sound plays for the whole run.
  WriteTitle({{"start.kss", "Sound PR_NAME: \"bgm\", PR_SOURCE: \"loop.ogg\", PR_REPEAT: TRUE\nWait 2000\n"}});
  Compile();
  folder_.Write("game/loop.ogg", test::EncodeVorbis(2, 44100, test::Sine(44100, 2, 441, 8000, 441)));
  const ProgramRun run = Play({"--frames", "50", "--underruns", "--audio-out", folder_.File("out.wav")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("kestplayer: sound underruns: 0 of 50 pulls, 0 frames of silence\n"));
  const Bytes wav = folder_.Read("out.wav");
  // 44 header bytes plus the sample data. 50 × 16 × 441 / 10 = 35280 stereo frames, and at 4 bytes
  // each (two 16-bit channels) that is 141120 bytes.
  ASSERT_EQ(wav.size(), 44u + 50 * 16 * 441 / 10 * 4);
  // Samples are interleaved, so there are two per stereo frame.
  std::vector<std::int16_t> samples((wav.size() - 44) / 2);
  std::memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
  // From the second frame on the loop sounds without a gap: every 10 ms holds its peak.
  for (std::size_t at = 706; at + 441 <= samples.size() / 2; at += 441) {
    // A window of 441 stereo frames is 882 interleaved samples, hence the factor of 2.
    const std::vector<std::int16_t> part(samples.begin() + static_cast<std::ptrdiff_t>(at) * 2,
                                         samples.begin() + static_cast<std::ptrdiff_t>(at + 441) * 2);
    EXPECT_NEAR(test::Peak(part, 2, 0), 8000, 300) << at;
  }
}

// Value reads the variables of the latest run, so the first result is copied before the second run
// overwrites them.
TEST_F(TitleRun, TheSeedMakesRandomNumbersRepeatable) {
  WriteTitle({{"start.kss", "VarNew r, type: int, value: 0\nCalc r = Random(1000000)\n"}});
  Compile();
  ASSERT_EQ(Play({"--seed", "7", "--frames", "2"}).status, 0);
  const std::string first = Value("r");
  ASSERT_EQ(Play({"--seed", "7", "--frames", "2"}).status, 0);
  EXPECT_EQ(Value("r"), first);
}

}  // namespace
}  // namespace kest::testing

namespace kest::testing {
namespace {

// The player's own keys, played from scripted input by the real program: none of them changes
// what the title sees, and each leaves what it promised.
TEST_F(TitleRun, ThePlayersKeysLeaveScreenshotsSettingsAndTheSameVariables) {
  // The loop waits 30 × 50 ms and then stores @TickCount in done, so the dumped variables also
  // record the title's clock.
  WriteTitle({{"start.kss",
               "BoxNew PR_NAME: \"b\", PR_LEFT: 10, PR_TOP: 20, PR_WIDTH: 100, PR_HEIGHT: 50, PR_COLOR: 255\n"
               "VarNew n, type: int, value: 0\n"
               "WhileInit n = 0\n"
               "While n < 30\n"
               "  Wait time: 50\n"
               "  WhileLoop n = n + 1\n"
               "Calc done = @TickCount\n"}});
  // The project file declares done and a 160 × 120 screen; the screenshot name uses the title
  // "Keys".
  WriteFile("src/project.kest", "title \"Keys\"\nscreen 160 120\nstart-page \"start.ksb\"\nvar int done = 0\n");
  Compile();
  // The run without keys, on the same seed, is the baseline for the variables.
  const ProgramRun plain = Play({"--seed", "1"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const auto plain_vars = Variables();

  // F12 at frame 3; Tab held from 4 on; Ctrl+M at 5 (muted, kept in the settings file).
  const ProgramRun keyed =
      Play({"--seed", "1", "--screenshot-dir", folder_.File("shots"), "--settings", folder_.File("settings.ini"),
            "--date", "2026-01-02T03:04:05", "--screenshot", "2:" + folder_.File("frame2.png")},
           "3 key 123\n4 keydown 9\n5 keydown 17\n5 key 77\n5 keyup 17\n");
  ASSERT_EQ(keyed.status, 0) << keyed.err;
  // This covers done as well, so the keys held during the loop leave the title's tick count
  // exactly as in the plain run.
  EXPECT_EQ(Variables(), plain_vars);
  // The scene as it stood; the notice the key showed is not in it.
  EXPECT_EQ(ReadText(folder_.File("shots/Keys-20260102-030405.png")), ReadText(folder_.File("frame2.png")));
  // The settings section is named after the title and uses CRLF line ends; Mute=1 comes from
  // Ctrl+M, and Volume stays at 100.
  EXPECT_EQ(ReadText(folder_.File("settings.ini")), "[Keys]\r\nVolume=100\r\nMute=1\r\n");
}

}  // namespace
}  // namespace kest::testing
