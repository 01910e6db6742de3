// Game saves played through the frame loop: what a load restores and where the script goes on,
// the continue page, saves in handlers and during waits, the requests' rules, and saves that
// cannot be used.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/byte_reader.h"
#include "core/cp932.h"
#include "objects/components.h"
#include "objects/property_table.h"
#include "objects/properties.h"
#include "play_loop_harness.h"
#include "support/archive_builder.h"
#include "scenario/call_man.h"
#include "scenario/messages.h"
#include "scenario/project.h"
#include "vfs/archive.h"

namespace kest::shell {
namespace {

using ::testing::HasSubstr;

class GameSaveTest : public PlayLoopTest {
 protected:
  TProject& Project() { return session_->Project(); }
  std::string Str(const std::string& name) {
    const TParamCollectionItem* item = session_->Params().Find(name);
    return item ? item->Value().AsStr() : "(none)";
  }
  std::int32_t Prop(const std::string& object, std::uint8_t id) {
    const TKestObject* found = session_->Scene().FindComponent(object);
    return found ? AsInt(GetProp(*found, id)) : -1;
  }
  bool Exists(const std::string& object) { return session_->Scene().FindComponent(object) != nullptr; }
  // The stored entry of a slot, or none.
  std::optional<Bytes> Entry(std::int32_t slot) {
    TVrFileCollection save;
    save.LoadFromFile(game_.File("save.dat"));
    const std::string name = "GAMESAVEDATA" + std::to_string(slot);
    if (save.IndexOf(name) < 0) return std::nullopt;
    return save.ReadEntry(name);
  }
  void PutEntry(std::int32_t slot, const Bytes& entry) {
    game_.Write("save.dat", testing::BuildArchive({{"GAMESAVEDATA" + std::to_string(slot), entry}}));
  }
  std::vector<std::uint32_t> Pixels() {
    TCustomDIBX& surface = session_->Scene().Surface();
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < surface.Height(); ++y)
      for (std::int32_t x = 0; x < surface.Width(); ++x) pixels.push_back(surface.GetPixel(x, y) & 0xFFFFFF);
    return pixels;
  }
};

// The second pass after the load finds `loaded` set (a status variable, which loads never
// touch) and goes on; the box moved and the object made after the save are gone again.
constexpr char kSaveThenLoad[] =
    "VarNew x, type: int, value: 1\n"
    "VarNew trail, type: str, value: \"\"\n"
    "VarNew loaded, type: int, value: 0, scope: status\n"
    "BoxNew PR_NAME: \"b\", PR_LEFT: 4, PR_TOP: 4, PR_WIDTH: 10, PR_HEIGHT: 10, PR_COLOR: 0x0000FF\n"
    "GameSave 1, caption: \"one\"\n"
    "Calc x = x + 1\n"
    "Calc trail = trail ++ \"b\"\n"
    "If loaded == 0\n"
    "  Calc loaded = 1\n"
    "  SetProp \"b\", PR_LEFT, 30\n"
    "  BoxNew PR_NAME: \"c\", PR_LEFT: 0, PR_TOP: 0, PR_WIDTH: 5, PR_HEIGHT: 5, PR_COLOR: 0xFFFFFF\n"
    "  GameLoad 1\n"
    "Calc trail = trail ++ \"c\"\n"
    "Wait 100000\n";

TEST_F(GameSaveTest, ALoadGoesOnAfterTheSaveWithTheVariablesAndObjectsOfThatMoment) {
  WriteTitle(kSaveThenLoad);
  Start("");
  Run(10);
  EXPECT_EQ(Int("x"), 2);
  EXPECT_EQ(Str("trail"), "bc");  // the first "b" went with the load
  EXPECT_EQ(Int("loaded"), 1);
  EXPECT_EQ(Prop("b", PR_LEFT), 4);
  EXPECT_FALSE(Exists("c"));
  EXPECT_EQ(Project().SaveCaption(1), "one");
}

TEST_F(GameSaveTest, SavingAgainAfterALoadGivesTheSameEntry) {
  WriteTitle(kSaveThenLoad);
  Start("");
  Run(1);  // the save, at the end of the first frame
  const std::optional<Bytes> saved = Entry(1);
  ASSERT_TRUE(saved);
  ASSERT_TRUE(Project().LoadGame(1));
  EXPECT_EQ(Project().BuildGameEntry("one", "", 0), *saved);
}

TEST_F(GameSaveTest, AContinuePageRunsFirstAndThenTheGameGoesOnWhereItWasSaved) {
  std::filesystem::create_directories(source_.Path());
  std::ofstream(source_.File("cont.kss")) << "Calc trail = trail ++ \"skipped \"\n"
                                           << "Label go\n"
                                           << "Calc trail = trail ++ \"continue \"\n";
  WriteTitle(
      "VarNew trail, type: str, value: \"\"\n"
      "VarNew loaded, type: int, value: 0, scope: status\n"
      "GameSave 1, cont.ksb:go, caption: \"one\"\n"
      "Calc trail = trail ++ \"after\"\n"
      "If loaded == 0\n"
      "  Calc loaded = 1\n"
      "  GameLoad 1\n"
      "Wait 100000\n");
  Start("");
  Run(10);
  // The first pass wrote "after" before the load took it back; then the continue page from its
  // label, then the command after the save.
  EXPECT_EQ(Str("trail"), "continue after");
}

// A handler saves while the main script waits; after the load the handler's frame goes on with
// its sender, and the wait has its time left.
TEST_F(GameSaveTest, ASaveInAHandlerDuringAWaitComesBackWithTheHandlerItsSenderAndTheWait) {
  WriteTitle(
      "VarNew loaded, type: int, value: 0, scope: status\n"
      "VarNew sender, type: str, value: \"\"\n"
      "VarNew done, type: int, value: 0\n"
      "BoxNew PR_NAME: \"button\", PR_LEFT: 0, PR_TOP: 0, PR_WIDTH: 8, PR_HEIGHT: 8\n"
      "Wait 200\n"
      "Calc done = @TickCount\n"
      "Wait 100000\n");
  std::ofstream(source_.File("handler.kss")) << "GameSave 1, caption: \"in handler\"\n"
                                              << "Calc sender = @Sender\n"
                                              << "If loaded == 0\n"
                                              << "  Calc loaded = 1\n"
                                              << "  GameLoad 1\n";
  source::CompileTitle({.source_folder = source_.Path().string(), .output_folder = game_.Path().string()});
  Start("3 event handler.ksb button\n");
  Run(40);
  EXPECT_EQ(Str("sender"), "button");
  // The wait of 200 ms began at frame 0; the save at frame 3 and the load at frame 4 put it
  // back to where it stood at the save: the load frame's 16 ms are not counted twice.
  EXPECT_GT(Int("done"), 200);
  EXPECT_LT(Int("done"), 200 + 3 * 16);
}

TEST_F(GameSaveTest, ASenderDeletedSinceTheSaveIsNoneAfterTheLoad) {
  WriteTitle(
      "VarNew loaded, type: int, value: 0, scope: status\n"
      "VarNew sender, type: str, value: \"unset\"\n"
      "BoxNew PR_NAME: \"button\", PR_LEFT: 0, PR_TOP: 0, PR_WIDTH: 8, PR_HEIGHT: 8\n"
      "Wait 100000\n");
  std::ofstream(source_.File("handler.kss")) << "ObjDel \"button\"\n"
                                              << "GameSave 1, caption: \"gone\"\n"
                                              << "Calc sender = @Sender\n"
                                              << "If loaded == 0\n"
                                              << "  Calc loaded = 1\n"
                                              << "  GameLoad 1\n";
  source::CompileTitle({.source_folder = source_.Path().string(), .output_folder = game_.Path().string()});
  Start("2 event handler.ksb button\n");
  Run(10);
  EXPECT_EQ(Str("sender"), "");
}

TEST_F(GameSaveTest, OlderSavesReadTheirOwnFieldsAndBefore116TheEventDepthIsTwo) {
  WriteTitle(
      "VarNew x, type: int, value: 7\n"
      "BoxNew PR_NAME: \"b\", PR_LEFT: 4, PR_TOP: 4, PR_WIDTH: 10, PR_HEIGHT: 10\n"
      "Wait 100000\n");
  Start("");
  Run(2);
  for (const std::int32_t version : {107, 115, 116, 122, 123, 134}) {
    Project().CallMan()->EventDepth = 5;
    const Bytes entry = Project().BuildGameEntry("old", "", 0, version);
    PutEntry(2, entry);
    Project().CallMan()->EventDepth = 3;
    ASSERT_TRUE(Project().LoadGame(2)) << version;
    EXPECT_TRUE(Project().LoadRejected().empty()) << version << ": " << Project().LoadRejected();
    EXPECT_EQ(Project().CallMan()->EventDepth, version < 116 ? 2 : 5) << version;
    EXPECT_EQ(Int("x"), 7) << version;
    EXPECT_EQ(Prop("b", PR_LEFT), 4) << version;
  }
}

TEST_F(GameSaveTest, RequestsFollowTheirRules) {
  WriteTitle(
      "VarNew x, type: int, value: 1\n"
      "GameSave 1, caption: \"\"\n"   // no caption: nothing is written
      "GameLoad 4\n"                  // never saved: nothing happens
      "GameSave -1, caption: \"neg\"\n"
      "GameLoad -1\n"
      "Calc x = 2\n"
      "Wait 100000\n");
  Start("");
  Run(10);
  EXPECT_EQ(Int("x"), 2);
  EXPECT_FALSE(Entry(1));
  EXPECT_FALSE(Entry(-1));
  EXPECT_TRUE(Project().LoadRejected().empty());
  EXPECT_FALSE(Project().QuitRequested());
}

TEST_F(GameSaveTest, ALoadAndASaveInOneFrameLoadFirst) {
  WriteTitle(
      "VarNew x, type: int, value: 1\n"
      "GameSave 1, caption: \"first\"\n"
      "Calc x = 2\n"
      "Wait 100000\n");
  Start("");
  Run(2);
  // Both requests of one frame: the load of slot 1 (x = 1) comes first, then the save into
  // slot 2 of what the load gave.
  Project().PendingLoad = 1;
  Project().RequestSave(2, "", 0, "second");
  ASSERT_TRUE(Project().ProcessPending());
  EXPECT_EQ(Int("x"), 1);
  const std::optional<Bytes> second = Entry(2);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, Project().BuildGameEntry("second", "", 0));
}

TEST_F(GameSaveTest, LoadingNeverChangesStatusVariables) {
  WriteTitle(
      "VarNew s, type: int, value: 1, scope: status\n"
      "GameSave 1, caption: \"one\"\n"
      "Calc s = s + 10\n"
      "Wait 100000\n");
  Start("");
  Run(3);
  ASSERT_EQ(Int("s"), 11);
  ASSERT_TRUE(Project().LoadGame(1));
  EXPECT_EQ(Int("s"), 11);
}

// Saves that cannot be used: the game stays as it was, the player says so in CP932 and stops.
TEST_F(GameSaveTest, AnUnusableSaveLeavesTheGameAsItWasAndStopsIt) {
  WriteTitle(
      "VarNew x, type: int, value: 1\n"
      "BoxNew PR_NAME: \"b\", PR_LEFT: 4, PR_TOP: 4, PR_WIDTH: 10, PR_HEIGHT: 10, PR_COLOR: 0x00FF00\n"
      "GameSave 1, caption: \"one\"\n"
      "Calc x = 5\n"
      "SetProp \"b\", PR_LEFT, 20\n"
      "Wait 100000\n");
  Start("");
  Run(5);
  const std::optional<Bytes> good = Entry(1);
  ASSERT_TRUE(good);
  std::vector<std::pair<std::string, Bytes>> bad;
  for (const std::int32_t version : {106, 135}) {
    Bytes entry = *good;
    entry[0] = static_cast<std::uint8_t>(version);
    bad.emplace_back("version " + std::to_string(version), entry);
  }
  for (std::size_t size = 0; size < good->size(); ++size)
    bad.emplace_back("cut at " + std::to_string(size), Bytes(good->begin(), good->begin() + static_cast<std::ptrdiff_t>(size)));
  bad.emplace_back("continue page missing", Project().BuildGameEntry("nowhere", "missing.ksb", 0));

  Run(1);
  const std::vector<std::uint32_t> pixels = Pixels();
  for (const auto& [what, entry] : bad) {
    PutEntry(3, entry);
    log_.str("");
    Project().SetQuitRequested(false);
    ASSERT_TRUE(Project().LoadGame(3)) << what;
    EXPECT_TRUE(Project().QuitRequested()) << what;
    EXPECT_FALSE(Project().LoadRejected().empty()) << what;
    EXPECT_THAT(log_.str(), HasSubstr("このセーブデータは使用できません")) << what;
    EXPECT_EQ(Int("x"), 5) << what;
    EXPECT_EQ(Prop("b", PR_LEFT), 20) << what;
    session_->Scene().Draw();
    EXPECT_EQ(Pixels(), pixels) << what;
  }
}

TEST_F(GameSaveTest, TheRejectionTextIsTheSystemsOwn) {
  EXPECT_EQ(Message(ScenarioMessage::SaveUnusable),
            cp932::FromUtf8("このセーブデータは使用できません\r\n終了してください"));
}

}  // namespace
}  // namespace kest::shell
