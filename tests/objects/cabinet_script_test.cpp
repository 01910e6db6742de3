// Cabinets and Reset run by the interpreter over a real scene list: which children SaveCabinet
// takes from the back screen and LoadCabinet brings back, what a cabinet keeps still, that
// cabinets survive the game blocks of a save, and what Reset clears.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "objects/scene_list.h"
#include "scenario/interpreter_fixture.h"

namespace kest::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// Three boxes on the back screen ("BASE1", where scripts build the next picture); "a" counts its
// idle events.
constexpr char kBoxes[] =
    "VarNew idles, type: int, value: 0\n"
    "BoxNew PR_NAME: \"a\", PR_PARENT: \"BASE1\", PR_WIDTH: 4, PR_HEIGHT: 4, PR_ONIDLE: \"idle.ksb\"\n"
    "BoxNew PR_NAME: \"b\", PR_PARENT: \"BASE1\", PR_WIDTH: 4, PR_HEIGHT: 4\n"
    "BoxNew PR_NAME: \"c\", PR_PARENT: \"BASE1\", PR_WIDTH: 4, PR_HEIGHT: 4\n";

class CabinetScript : public InterpreterOn<TKestBaseList> {
 protected:
  CabinetScript() : InterpreterOn(64, 48) {}

  // A start page of that name (pages once compiled stay cached): the boxes, then `script`, then
  // a wait.
  void Play(const std::string& script, const std::map<std::string, std::string>& more = {},
            const std::string& start = "start.ksb") {
    std::map<std::string, std::string> pages = more;
    pages[start] = std::string(kBoxes) + script + "Wait 100000\n";
    pages["idle.ksb"] = "Calc idles = idles + 1\n";
    Load(pages, start);
    Frame();
  }
  // The names of a control's children, in their order.
  std::vector<std::string> ChildrenOf(const TKestControl& control) const {
    std::vector<std::string> names;
    for (const TKestControl* child : control.Children()) names.push_back(child->Name());
    return names;
  }
  std::vector<std::string> Cabinet(const std::string& name) const {
    const TKestControl* cabinet = scene_.FindControl(name);
    if (cabinet == nullptr || !cabinet->IsCabinet()) return {"(no cabinet)"};
    return ChildrenOf(*cabinet);
  }
  std::vector<std::string> BackScreen() { return ChildrenOf(scene_.InactiveScreen()); }
};

TEST_F(CabinetScript, SaveCabinetTakesTheNamedChildrenOrAllButThemFromTheBackScreen) {
  struct Case {
    const char* command;
    std::vector<std::string> in_cabinet, left;
  };
  const Case cases[] = {
      {"SaveCabinet PR_NAME: \"cab\", mode: FALSE, names: (\"a\", \"c\")\n", {"c", "a"}, {"b"}},
      {"SaveCabinet PR_NAME: \"cab\", mode: TRUE, names: (\"b\")\n", {"c", "a"}, {"b"}},
      {"SaveCabinet PR_NAME: \"cab\", mode: TRUE, names: ()\n", {"c", "b", "a"}, {}},
  };
  int page = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    scene_.Reset();
    Play(c.command, {}, "case" + std::to_string(page++) + ".ksb");
    EXPECT_THAT(errors_, IsEmpty());
    EXPECT_THAT(Cabinet("cab"), UnorderedElementsAreArray(c.in_cabinet));
    EXPECT_THAT(BackScreen(), UnorderedElementsAreArray(c.left));
    // The cabinet itself sits on the first screen, whichever screen is the back one.
    EXPECT_EQ(scene_.FindControl("cab")->Parent(), &scene_.Screen(0));
  }
}

TEST_F(CabinetScript, ACabinetLeftEmptyIsDeletedAndLoadCabinetBringsItsChildrenBack) {
  Play("SaveCabinet PR_NAME: \"none\", mode: FALSE, names: (\"nobody\")\n"
       "SaveCabinet PR_NAME: \"cab\", mode: FALSE, names: (\"a\", \"b\")\n"
       "LoadCabinet PR_NAME: \"cab\", mode: FALSE, names: (\"b\")\n");
  EXPECT_EQ(scene_.FindControl("none"), nullptr) << "a cabinet that took nothing is deleted";
  EXPECT_THAT(Cabinet("cab"), ElementsAre("a"));
  EXPECT_THAT(BackScreen(), UnorderedElementsAre("b", "c"));

  Queue("back.ksb");
  host_.SetPages({{"back.ksb", "LoadCabinet PR_NAME: \"cab\", mode: TRUE, names: ()\n"}});
  Frame();
  Frame();
  EXPECT_EQ(scene_.FindControl("cab"), nullptr) << "emptied by LoadCabinet, the cabinet goes";
  EXPECT_THAT(BackScreen(), UnorderedElementsAre("a", "b", "c"));
  EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(CabinetScript, ObjectsInACabinetRaiseNoIdleEvents) {
  Play("");
  Frames(3);
  const std::int32_t before = Int("idles");
  EXPECT_GT(before, 0);
  host_.SetPages({{"put.ksb", "SaveCabinet PR_NAME: \"cab\", mode: FALSE, names: (\"a\")\n"}});
  Queue("put.ksb");
  Frame();
  const std::int32_t at_cabinet = Int("idles");
  Frames(5);
  EXPECT_EQ(Int("idles"), at_cabinet);
  EXPECT_LE(at_cabinet, before + 2);
}

TEST_F(CabinetScript, CabinetsAndTheirChildrenSurviveTheGameBlocksOfASave) {
  Play("SaveCabinet PR_NAME: \"cab\", mode: FALSE, names: (\"a\", \"b\")\n");
  ByteWriter saved;
  scene_.SaveGameBlocks(saved, 134);
  scene_.Reset();
  ASSERT_EQ(scene_.FindControl("cab"), nullptr);
  ByteReader in(saved.Data());
  scene_.LoadGameBlocks(in, 134);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_THAT(Cabinet("cab"), UnorderedElementsAre("a", "b"));
  EXPECT_TRUE(scene_.FindControl("a")->IsInCabinet());
  EXPECT_THAT(BackScreen(), ElementsAre("c"));
}

TEST_F(CabinetScript, ResetClearsTheSceneTheGameVariablesAndTheBacklogLimitAndStartsThePage) {
  Play("VarNew kept, type: int, value: 7, scope: status\n"
       "SaveCabinet PR_NAME: \"cab\", mode: FALSE, names: (\"a\")\n",
       {{"reset.ksb", "Reset fresh.ksb\n"}, {"fresh.ksb", "VarNew fresh, type: int, value: 1\n"}});
  scene_.TextHistory().HistoryMax = 5;  // what "@HistoryMaxCount" sets
  Queue("reset.ksb");
  Frame();
  EXPECT_THAT(errors_, IsEmpty());
  EXPECT_EQ(scene_.FindComponent("a"), nullptr);
  EXPECT_EQ(scene_.FindComponent("c"), nullptr);
  EXPECT_EQ(scene_.FindControl("cab"), nullptr);
  EXPECT_FALSE(Exists("idles"));
  EXPECT_EQ(Int("kept"), 7);
  EXPECT_EQ(Int("fresh"), 1);
  EXPECT_EQ(scene_.TextHistory().HistoryMax, 0);
}

}  // namespace
}  // namespace kest::testing
