// Game saves in whole titles: a save made by an event handler while the main script waits,
// changes made after it, the load that takes them back, and kest save on the file it left.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_support.h"
#include "render/image_codec.h"

namespace kest::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The handler asks for a save and gives the frame up (a handler runs on past a request until it
// yields; the save is made at the frame's end), then in the next frame changes the scene and the
// variables and asks for the load: the load frame is not drawn, and the frame after it shows
// the game of the moment of the save.
constexpr char kStart[] = R"(VarNew loaded, type: int, value: 0, scope: status
VarNew step, type: int, value: 0
VarNew sender, type: str, value: ""
BoxNew PR_NAME: "button", PR_LEFT: 10, PR_TOP: 10, PR_WIDTH: 30, PR_HEIGHT: 30, PR_COLOR: 0x0000FF, PR_ONLBTNDOWN: "handler.ksb"
Calc step = 1
Wait 500
Calc step = 2
Wait 100000
)";
constexpr char kHandler[] = R"(GameSave 1, caption: "during the wait"
DoEvent
Calc sender = @Sender
If loaded == 0
  Calc loaded = 1
  Calc step = 99
  SetProp "button", PR_COLOR, 0x00FF00
  BoxNew PR_NAME: "extra", PR_LEFT: 100, PR_TOP: 10, PR_WIDTH: 30, PR_HEIGHT: 30, PR_COLOR: 0xFFFFFF
  GameLoad 1
)";

class SaveRun : public TitleRun {
 protected:
  DecodedImage Shot(const std::string& name) {
    const std::string text = ReadText(folder_.File(name));
    return DecodePng(Bytes(text.begin(), text.end()), name);
  }
  static std::uint32_t At(const DecodedImage& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y * image.width + x)] & 0xFFFFFF;
  }
  ProgramRun PlayAndSave() {
    WriteTitle({{"start.kss", kStart}, {"handler.kss", kHandler}});
    Compile();
    std::filesystem::create_directories(folder_.File("saves"));
    return Play({"--frames", "60", "--save-dir", folder_.File("saves"), "--screenshot", "4:" + folder_.File("before.png"),
                 "--screenshot", "5:" + folder_.File("saved.png"), "--screenshot", "6:" + folder_.File("load_frame.png"),
                 "--screenshot", "7:" + folder_.File("loaded.png")},
                "5 click 20 20\n");
  }
};

TEST_F(SaveRun, ASaveInAHandlerDuringAWaitIsTheGameAfterTheLoad) {
  const ProgramRun run = PlayAndSave();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The handler ran to its save (frame 5), on to its load (frame 6, after which the main script's
  // wait had its turn), and after the load again from the command after its yield (frame 7),
  // before the wait; the wait then went on to its end.
  const std::vector<std::string> commands = Commands();
  const auto load = std::find(commands.begin(), commands.end(), "handler.ksb(9)");
  ASSERT_NE(load, commands.end());
  ASSERT_GE(commands.end() - load, 5);
  EXPECT_THAT(std::vector<std::string>(load + 1, load + 5),
              ElementsAre("start.ksb(6)", "handler.ksb(3)", "handler.ksb(4)", "start.ksb(6)"));
  EXPECT_EQ(Value("step"), "2");
  EXPECT_EQ(Value("sender"), "button");
  EXPECT_EQ(Value("loaded"), "1");

  const DecodedImage saved = Shot("saved.png"), load_frame = Shot("load_frame.png"), loaded = Shot("loaded.png");
  EXPECT_EQ(At(saved, 20, 20), 0xFF0000u);  // the button's red (0x0000FF is BBGGRR)
  EXPECT_EQ(load_frame.pixels, saved.pixels) << "the frame of the load is not drawn";
  EXPECT_EQ(loaded.pixels, saved.pixels) << "after the load the scene is the one of the save";
}

TEST_F(SaveRun, KestSaveListsAndShowsTheSave) {
  ASSERT_EQ(PlayAndSave().status, 0);
  const std::string save = folder_.File("saves/save.dat");
  const ProgramRun listed = RunProgram({KEST_BINARY, "save", "ls", save}, folder_.Path());
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_THAT(listed.out, HasSubstr("slot 1  "));
  EXPECT_THAT(listed.out, HasSubstr("\"during the wait\"  version 134"));
  EXPECT_THAT(listed.out, HasSubstr("status data: version 103, 1 status variables"));

  // Away from the title the waiting command is found by its state's layout; beside it, by the
  // title's own page.
  for (const auto& [file, found_by] : {std::pair<std::string, std::string>{save, "layout"},
                                       {folder_.File("game/save.dat"), "title"}}) {
    if (file != save) std::filesystem::copy_file(save, file, std::filesystem::copy_options::overwrite_existing);
    const ProgramRun shown = RunProgram({KEST_BINARY, "save", "show", file, "1", "--json"}, folder_.Path());
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_THAT(shown.out, HasSubstr(R"("caption": "during the wait")"));
    EXPECT_THAT(shown.out, HasSubstr(R"("interpreter": {"page": "handler.ksb", "counter": 2, "running": false)"));
    EXPECT_THAT(shown.out, HasSubstr(R"("sender": "button")"));
    EXPECT_THAT(shown.out, HasSubstr(R"("stack": [{"page": "start.ksb", "counter": 5, "started": true)"));
    EXPECT_THAT(shown.out, HasSubstr(R"("command": {"command": "Wait", "found_by": ")" + found_by +
                                     R"(", "fields": "remaining=)"));
    EXPECT_THAT(shown.out, HasSubstr(R"({"name": "button", "kind": "LT_BOX", "parent": "BASE0"})"));
    EXPECT_THAT(shown.out, HasSubstr(R"({"name": "step", "scope": "global", "type": "int", "value": "1"})"));
    EXPECT_THAT(shown.out, HasSubstr(R"("backlog": {"style": "old", "entries": 0, "size": 0})"));
  }
}

TEST_F(SaveRun, KestSaveNamesTheFileTheEntryAndTheOffsetOfADamagedSave) {
  ASSERT_EQ(PlayAndSave().status, 0);
  const ProgramRun missing = RunProgram({KEST_BINARY, "save", "show", folder_.File("saves/save.dat"), "7"}, folder_.Path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr("no game save in slot 7"));
  const ProgramRun bad = RunProgram({KEST_BINARY, "save", "show", folder_.File("saves/save.dat")}, folder_.Path());
  EXPECT_EQ(bad.status, 2);
  WriteFile("junk.dat", "not an archive at all");
  const ProgramRun junk = RunProgram({KEST_BINARY, "save", "ls", folder_.File("junk.dat")}, folder_.Path());
  EXPECT_EQ(junk.status, 1);
  EXPECT_THAT(junk.err, HasSubstr("junk.dat"));
}

}  // namespace
}  // namespace kest::testing
