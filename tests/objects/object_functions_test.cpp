// The built-in functions that reach display objects, run by scripts over a real scene list:
// Exists, ListCompo, the coordinate functions, IndexOfMenu, InPrimary and the item functions
// with the preview menu's rule for naming an item.

#include <gmock/gmock.h>

#include "objects/components.h"
#include "objects/properties.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "scenario/interpreter_fixture.h"

namespace kest::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A preview menu with three buttons, "Start", "OK" and "OK", whose enabled flags the item
// functions reach (the real kind overrides the same operations).
class FakePrevMenu final : public TKestControl {
 public:
  explicit FakePrevMenu(TKestBaseList& owner) : TKestControl(owner, LT_PREVMENU) {}
  std::optional<bool> GetItemFlag(ItemFlag flag, std::int32_t item) const override {
    if (flag != ItemFlag::Enabled || item < 0 || item >= 3) return std::nullopt;
    return enabled[static_cast<std::size_t>(item)];
  }
  bool SetItemFlag(ItemFlag flag, std::int32_t item, bool value) override {
    if (flag != ItemFlag::Enabled || item < 0 || item >= 3) return false;
    enabled[static_cast<std::size_t>(item)] = value;
    return true;
  }
  std::int32_t IndexOfItemName(const std::string& name) const override {
    const char* names[] = {"Start", "OK", "OK"};
    for (std::int32_t i = 0; i < 3; ++i)
      if (name == names[i]) return i;
    return -1;
  }
  std::array<bool, 3> enabled{true, true, true};
};

class ObjectFunctions : public InterpreterOn<TKestBaseList> {
 protected:
  ObjectFunctions() : InterpreterOn(160, 120) {
    TKestObject& list = *scene_.CreateByKind(LT_LABEL);
    SetProp(list, PR_NAME, std::string("list"));
    SetProp(list, PR_PARENT, std::string("BASE0"));
    SetProp(list, PR_TEXT, std::string(" Alpha\r\nbeta\r\nGamma \r\n"));
    TKestObject& cabinet = *scene_.CreateByKind(LT_CABINET);
    SetProp(cabinet, PR_NAME, std::string("cab"));
    SetProp(cabinet, PR_PARENT, std::string("BASE0"));
    SetProp(*scene_.CreateByKind(LT_HTTP), PR_NAME, std::string("net"));  // a kind without a parent
    menu_ = &scene_.Create<FakePrevMenu>();
    menu_->SetName("menu");
    menu_->SetParent(&scene_.ActiveScreen());
  }
  FakePrevMenu* menu_;
};

TEST_F(ObjectFunctions, AnswerForTheObjectsOfTheScene) {
  Load({{"start.ksb",
         "BoxNew PR_NAME: \"panel\", PR_LEFT: 10, PR_TOP: 20, PR_WIDTH: 50, PR_HEIGHT: 50\n"
         "BoxNew PR_NAME: \"inner\", PR_PARENT: \"panel\", PR_LEFT: 5, PR_TOP: 6, PR_WIDTH: 5, PR_HEIGHT: 5\n"
         "BoxNew PR_NAME: \"hidden\", PR_PARENT: \"cab\"\n"
         "BoxNew PR_NAME: \"away\", PR_PARENT: \"BASE1\"\n"
         "VarNew boxes, type: str, value: \"\"\n"
         "VarNew children, type: str, value: \"\"\n"
         "VarNew orphans, type: str, value: \"\"\n"
         "VarNew none, type: str, value: \"x\"\n"
         "VarNew all, type: str, value: \"\"\n"
         "VarNew r, type: str, value: \"\"\n"
         "Calc r = IntToStr(ListCompo(boxes, 2)) ++ \",\" ++ IntToStr(ListCompo(children, 0, \"panel\"))\n"
         "Calc r = r ++ \",\" ++ IntToStr(ListCompo(orphans, 0, \"nothing\")) ++ \",\" ++ IntToStr(ListCompo(none, 21))\n"
         "Calc r = r ++ \",\" ++ IntToStr(ListCompo(all, 300))\n"
         "Calc r = r ++ \",\" ++ IntToStr(ToClientX(\"inner\", 20)) ++ \",\" ++ IntToStr(ToScreenY(\"inner\", 0))\n"
         "Calc r = r ++ \",\" ++ IntToStr(ToClientX(\"missing\", 7)) ++ \",\" ++ IntToStr(ToScreenX(\"net\", 3))\n"
         "Calc r = r ++ \",\" ++ IntToStr(IndexOfMenu(\"list\", \"BETA\")) ++ \",\" ++ IntToStr(IndexOfMenu(\"list\", \"gamma\"))\n"
         "Calc r = r ++ \",\" ++ IntToStr(IndexOfMenu(\"list\", \"delta\")) ++ \",\" ++ IntToStr(IndexOfMenu(\"nothing\", \"x\"))\n"
         "Calc r = r ++ \",\" ++ InPrimary(\"panel\") ++ InPrimary(\"away\") ++ InPrimary(\"hidden\") ++ InPrimary(\"\")\n"
         "Calc r = r ++ \",\" ++ Exists(\"panel\") ++ Exists(\"BASE1\") ++ Exists(\"\") ++ Exists(\"nothing\")\n"}});
  Frame();
  EXPECT_THAT(errors_, IsEmpty());
  EXPECT_EQ(Str("r"), "4,1,1,0,8,5,26,7,3,1,2,-1,-1,TRUEFALSEFALSEFALSE,TRUETRUEFALSEFALSE");
  const auto elements = [this](const std::string& name) {
    std::vector<std::string> out;
    const TCustomParam& value = params_.Find(name)->Value();
    for (std::int32_t i = 0; i < value.Count(); ++i) out.push_back(value.GetStrAt(i));
    return out;
  };
  EXPECT_THAT(elements("boxes"), ElementsAre("panel", "inner", "hidden", "away"));
  EXPECT_THAT(elements("children"), ElementsAre("inner"));
  EXPECT_THAT(elements("orphans"), ElementsAre("net"));
  EXPECT_EQ(params_.Find("none")->Value().Count(), 1);  // no object of the kind: "" as a scalar
  EXPECT_EQ(Str("none"), "");
}

// A preview menu takes an item given as text by the number in it, or else by a button's name;
// outside the items, or on other kinds, the functions answer false and change nothing.
TEST_F(ObjectFunctions, ItemFunctionsNameAPreviewMenusItemsByNumberOrName) {
  Load({{"start.ksb",
         "BoxNew PR_NAME: \"panel\"\n"
         "VarNew r, type: str, value: \"\"\n"
         "Calc SetEnabled(\"menu\", \"OK\", FALSE)\n"
         "Calc SetEnabled(\"menu\", \"2\", FALSE)\n"
         "Calc SetEnabled(\"menu\", \"Quit\", FALSE)\n"
         "Calc SetEnabled(\"menu\", 7, FALSE)\n"
         "Calc SetEnabled(\"panel\", 0, FALSE)\n"
         "Calc r = GetEnabled(\"menu\", 0) ++ GetEnabled(\"menu\", \"OK\") ++ GetEnabled(\"menu\", 2)\n"
         "Calc r = r ++ GetEnabled(\"menu\", 9) ++ GetEnabled(\"panel\", 0) ++ GetCheck(\"menu\", 0) ++ GetVisible(\"menu\", 0)\n"}});
  Frame();
  EXPECT_THAT(errors_, IsEmpty());
  EXPECT_THAT(menu_->enabled, ElementsAre(true, false, false));
  EXPECT_EQ(Str("r"), "TRUEFALSEFALSEFALSEFALSEFALSEFALSE");
}

}  // namespace
}  // namespace kest::testing
