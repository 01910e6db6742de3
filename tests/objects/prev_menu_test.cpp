// Preview menus: buttons and previews from the menu file, hover and leave pictures with their
// events, choosing by click and keys with the click animations counted, autoscrap, disabled and
// hidden buttons, the item accessors and save streams.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "images/prev_menu_file.h"
#include "objects/components/prev_menu.h"
#include "objects/scene_object_access.h"
#include "picture_fixture.h"

namespace kest {
namespace {

using testing::PictureScene;
using testing::TestFrame;

// One colour per picture, so a pixel tells which picture shows.
enum : std::uint32_t {
  kNormal = 0x101080, kHover = 0x20C020, kLeave = 0x802020, kClicked = 0xE0E000, kDisabled = 0x606060,
  kEnter = 0x00A0FF, kLeavePreview = 0xFF00A0, kClickPreview = 0xFFFFFF
};

TestFrame Solid(std::uint32_t colour, std::int32_t delay = 100) {
  return {.width = 20, .height = 10, .colour = [colour](std::int32_t, std::int32_t) { return colour; }, .delay = delay};
}

// Three buttons side by side at y 0 (x 0, 30, 60), previews below them at (0, 20).
PrevMenuFile ThreeButtons() {
  PrevMenuFile menu;
  menu.width = 80;
  menu.height = 40;
  for (std::int32_t i = 0; i < 3; ++i) {
    PrevMenuButton b;
    b.x = 30 * i;
    b.normal = "n.zel";
    b.name = i == 1 ? "" : "B" + std::to_string(i);  // the middle one keeps its default name
    b.hover = "h.zel";
    b.leave = "l.zel";
    b.clicked = "c.zel";
    b.disabled = "d.zel";
    b.enter_preview = "pe.zel";
    b.leave_preview = i == 2 ? "" : "pl.zel";
    b.click_preview = "pc.zel";
    b.preview_y = 20;
    menu.buttons.push_back(b);
  }
  return menu;
}

struct PrevScene : PictureScene {
  std::string sel_str = "unset";
  std::int32_t sel_index = -99;

  PrevScene() : PictureScene(120, 80) {
    Write("n.zel", {Solid(kNormal)});
    Write("h.zel", {Solid(kHover)});
    Write("l.zel", {Solid(kLeave)});
    Write("c.zel", {Solid(kClicked), Solid(kClicked)});  // 200 ms
    Write("d.zel", {Solid(kDisabled)});
    Write("pe.zel", {Solid(kEnter)});
    Write("pl.zel", {Solid(kLeavePreview)});
    Write("pc.zel", {Solid(kClickPreview), Solid(kClickPreview), Solid(kClickPreview)});  // 300 ms
    WriteBytes("menu.pmn", WritePrevMenuFile(ThreeButtons()));
    scene.list.SetSelectionSink([this](const std::string& text, std::int32_t index) {
      sel_str = text;
      sel_index = index;
    });
  }

  TKestPrevMenu& Menu(std::map<std::uint8_t, PropValue> values = {}) {
    values.emplace(PR_NAME, std::string("pm"));
    values.emplace(PR_SOURCE, std::string("menu.pmn"));
    values.emplace(PR_LEFT, 10);
    values.emplace(PR_TOP, 10);
    values.emplace(PR_HANDLEKEY, true);
    for (std::uint8_t event : {PR_ONMAPIN, PR_ONMAPOUT, PR_ONSELECT, PR_ONPLAYEND})
      values.emplace(event, std::string("p.ksb:e") + std::to_string(event));
    return Create<TKestPrevMenu>(LT_PREVMENU, values);
  }

  void MoveTo(std::int32_t x, std::int32_t y) {
    scene.list.MouseMoved(x, y);
    scene.RunFrame();
  }
  void Click(std::int32_t x, std::int32_t y) {
    scene.list.MouseMoved(x, y);
    scene.list.MouseButtons(true, false);
    scene.RunFrame();
    scene.list.MouseReleased();
    scene.RunFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.RunFrame();
  }
  using Entry = std::vector<std::string>;
  // The waiting entries: event id, then the arguments.
  std::vector<Entry> Queue() {
    std::vector<Entry> out;
    for (std::size_t i = 0; i < scene.list.Events().Count(); ++i) {
      const TTimerData& e = scene.list.Events()[i];
      Entry entry{std::to_string(e.EventId)};
      entry.insert(entry.end(), e.Args.begin(), e.Args.end());
      out.push_back(entry);
    }
    return out;
  }
  std::uint32_t Pixel(std::int32_t x, std::int32_t y) { return scene.WindowPixel(10 + x, 10 + y); }
};

std::string Ev(std::uint8_t id) { return std::to_string(id); }

TEST(PrevMenu, BuildsOneInternalChildPerButtonFromItsFile) {
  PrevScene s;
  TKestPrevMenu& menu = s.Menu();
  EXPECT_EQ(menu.Width(), 80);
  EXPECT_EQ(menu.Height(), 40);
  ASSERT_EQ(menu.Count(), 3);
  EXPECT_EQ(AsInt(GetProp(menu, PR_COUNT)), 3);
  EXPECT_EQ(AsStr(GetProp(menu, PR_TEXT)), "B0\r\nButton01\r\nB2");
  for (std::int32_t i = 0; i < 3; ++i) {
    TKestPrevImages* button = menu.Button(i);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Parent(), &menu);
    EXPECT_EQ(button->Name().front(), '\x01');
    EXPECT_EQ(button->Name().substr(0, 4), "\x01pm\x01");
  }
  s.scene.RunFrame();
  EXPECT_EQ(s.Pixel(5, 5), kNormal);
  EXPECT_EQ(s.Pixel(35, 5), kNormal);
  // The buttons are rebuilt from the file, never saved: a round trip gives three, not six.
  ByteWriter out;
  s.scene.list.SaveToStream(out);
  const std::size_t objects = s.scene.list.ObjectCount();
  const Bytes bytes = out.Take();
  ByteReader in(bytes, "save.dat");
  s.scene.list.LoadFromStream(in, INT32_MAX);
  EXPECT_EQ(s.scene.list.ObjectCount(), objects);
  // A missing file leaves no buttons and size 0, silently.
  auto* loaded = dynamic_cast<TKestPrevMenu*>(s.scene.list.FindControl("pm"));
  ASSERT_NE(loaded, nullptr);
  SetProp(*loaded, PR_SOURCE, std::string("missing.pmn"));
  EXPECT_EQ(loaded->Count(), 0);
  EXPECT_EQ(loaded->Width(), 0);
  EXPECT_TRUE(s.errors.empty());
}

TEST(PrevMenu, HoverShowsPicturesAndPreviewsAtTheirOffsets) {
  PrevScene s;
  TKestPrevMenu& menu = s.Menu();
  s.MoveTo(10 + 5, 10 + 5);
  EXPECT_EQ(menu.HoverItem(), 0);
  EXPECT_EQ(s.Pixel(5, 5), kHover);
  TKestPrevImages* preview = menu.Preview(0);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->PriorityOffset(), 1);  // enter preview, looping
  EXPECT_TRUE(AsBool(GetProp(*preview, PR_REPEAT)));
  EXPECT_EQ(s.Pixel(5, 25), kEnter);
  s.MoveTo(10 + 35, 10 + 5);
  EXPECT_EQ(s.Pixel(5, 5), kLeave);           // the leave picture once
  EXPECT_EQ(menu.Preview(0), preview);
  EXPECT_EQ(preview->PriorityOffset(), 0);    // the leave preview once
  EXPECT_FALSE(AsBool(GetProp(*preview, PR_REPEAT)));
  EXPECT_EQ(s.Pixel(35, 5), kHover);
  s.MoveTo(10 + 65, 10 + 5);
  // Button 1 has a leave preview; button 2 none: leaving it deletes its preview child.
  EXPECT_NE(menu.Preview(2), nullptr);
  s.MoveTo(10 + 75, 10 + 35);  // inside the menu, on no button
  EXPECT_EQ(menu.HoverItem(), -1);
  EXPECT_EQ(menu.Preview(2), nullptr);
  const std::string in = Ev(PR_ONMAPIN), out = Ev(PR_ONMAPOUT);
  EXPECT_EQ(s.Queue(), (std::vector<PrevScene::Entry>{{in, "B0", "0"}, {out, "B0", "0"}, {in, "Button01", "1"},
                                                      {out, "Button01", "1"}, {in, "B2", "2"}, {out, "B2", "2"}}));
  std::string where;
  EXPECT_TRUE(s.scene.WindowEqualsFullRepaint(&where)) << where;
}

TEST(PrevMenu, AChoiceWaitsForTheClickAnimationsThenRaisesPlayEnd) {
  PrevScene s;
  TKestPrevMenu& menu = s.Menu();
  s.MoveTo(10 + 35, 10 + 5);
  s.scene.list.Events().Clear();
  s.Click(10 + 35, 10 + 5);
  EXPECT_EQ(menu.PressedItem(), -1);
  EXPECT_EQ(s.sel_str, "Button01");
  EXPECT_EQ(s.sel_index, 1);
  EXPECT_EQ(menu.ClickCounter(), 2);  // the clicked picture and the click preview
  ASSERT_NE(menu.Preview(1), nullptr);
  EXPECT_EQ(menu.Preview(1)->PriorityOffset(), 2);
  EXPECT_TRUE(menu.IsBusy());
  EXPECT_EQ(s.Pixel(35, 5), kClicked);
  EXPECT_EQ(s.Pixel(5, 25), kClickPreview);
  // The pointer moving meanwhile changes nothing.
  s.MoveTo(10 + 5, 10 + 5);
  EXPECT_EQ(menu.HoverItem(), 1);
  // Chosen in the second frame of the click; 13 frames later (240 ms) the clicked picture (two
  // frames of 100 ms, each begun at the first update past its time) has ended, the preview (300
  // ms) still plays.
  s.Frames(13);
  EXPECT_EQ(menu.ClickCounter(), 1);
  EXPECT_EQ(s.Queue(), (std::vector<PrevScene::Entry>{{Ev(PR_ONSELECT), "Button01", "1"}}));
  s.Frames(7);
  EXPECT_EQ(menu.ClickCounter(), 0);
  EXPECT_FALSE(menu.IsBusy());
  EXPECT_EQ(s.Queue(), (std::vector<PrevScene::Entry>{{Ev(PR_ONSELECT), "Button01", "1"}, {Ev(PR_ONPLAYEND), "Button01", "1"}}));
}

TEST(PrevMenu, OnlyAnimationsThatStartedAreCounted) {
  PrevScene s;
  PrevMenuFile file = ThreeButtons();
  file.buttons[0].clicked = "gone.zel";  // missing: it never starts
  file.buttons[0].click_preview = "";    // none: the preview child goes
  s.WriteBytes("menu.pmn", WritePrevMenuFile(file));
  TKestPrevMenu& menu = s.Menu();
  s.MoveTo(10 + 5, 10 + 5);
  s.scene.list.Events().Clear();
  s.Click(10 + 5, 10 + 5);
  EXPECT_EQ(menu.ClickCounter(), 0);
  EXPECT_EQ(menu.Preview(0), nullptr);
  EXPECT_FALSE(menu.IsBusy());  // finished at once
  EXPECT_EQ(s.Queue(), (std::vector<PrevScene::Entry>{{Ev(PR_ONSELECT), "B0", "0"}, {Ev(PR_ONPLAYEND), "B0", "0"}}));
}

TEST(PrevMenu, AutoscrapDeletesItOnceTheAnimationsEndedAndTheChoiceRan) {
  PrevScene s;
  TKestPrevMenu& menu = s.Menu({{PR_AUTOSCRAP, true}});
  const ObjectId id = menu.Id(), button = menu.Button(0)->Id();
  s.Click(10 + 5, 10 + 5);
  s.Frames(25);
  EXPECT_TRUE(s.scene.list.Contains(id));  // PR_ONSELECT still waits
  EXPECT_EQ(s.Queued(PR_ONPLAYEND), 0u);
  s.scene.list.Events().Clear();
  s.scene.RunFrame();
  EXPECT_FALSE(s.scene.list.Contains(id));
  EXPECT_FALSE(s.scene.list.Contains(button));
}

TEST(PrevMenu, ARightClickDeletesItAndClearsTheChoice) {
  PrevScene s;
  TKestPrevMenu& menu = s.Menu({{PR_RCLICKSCRAP, true}});
  const ObjectId id = menu.Id(), button = menu.Button(0)->Id();
  s.sel_index = 2;
  s.scene.list.MouseMoved(10 + 5, 10 + 5);
  s.scene.list.MouseButtons(false, true);
  s.scene.RunFrame();
  s.scene.list.MouseReleased();
  EXPECT_EQ(s.sel_index, -1);
  EXPECT_EQ(s.sel_str, "");
  EXPECT_FALSE(s.scene.list.Contains(id));
  EXPECT_FALSE(s.scene.list.Contains(button));
  EXPECT_EQ(s.scene.WindowPixel(10 + 5, 10 + 5), 0u);
}

TEST(PrevMenu, ADisabledButtonShowsItsDisabledPictureAndCannotBeChosen) {
  PrevScene s;
  TKestPrevMenu& menu = s.Menu();
  TSceneObjectAccess access(s.scene.list);
  access.SetItemFlag("pm", ItemFlag::Enabled, ItemRef{0, std::string("Button01")}, false);
  EXPECT_EQ(access.GetItemFlag("pm", ItemFlag::Enabled, ItemRef{1, std::nullopt}), false);
  EXPECT_EQ(access.GetItemFlag("pm", ItemFlag::Enabled, ItemRef{0, std::nullopt}), true);
  EXPECT_EQ(access.GetItemFlag("pm", ItemFlag::Enabled, ItemRef{3, std::nullopt}), std::nullopt);
  EXPECT_EQ(access.GetItemFlag("pm", ItemFlag::Checked, ItemRef{0, std::nullopt}), std::nullopt);
  s.scene.RunFrame();
  EXPECT_EQ(s.Pixel(35, 5), kDisabled);
  s.Click(10 + 35, 10 + 5);
  EXPECT_EQ(s.sel_index, -99);
  EXPECT_FALSE(menu.IsBusy());
  // Hidden: it shows nothing and the keys pass over it; the disabled one too.
  access.SetItemFlag("pm", ItemFlag::Visible, ItemRef{0, std::string("2")}, false);
  EXPECT_EQ(access.GetItemFlag("pm", ItemFlag::Visible, ItemRef{2, std::nullopt}), false);
  s.MoveTo(10 + 75, 10 + 35);
  EXPECT_EQ(s.Pixel(65, 5), 0u);
  s.scene.list.SetFocus(&menu);
  const auto key = [&](std::uint8_t code) {
    s.scene.list.SetKey(code, true);
    s.scene.list.PostKeyPress(code);
    s.scene.RunFrame();
    s.scene.list.SetKey(code, false);
    return menu.HoverItem();
  };
  EXPECT_EQ(key(39), 0);
  EXPECT_EQ(key(39), 0);  // 1 disabled, 2 hidden: back to 0
  EXPECT_EQ(key(37), 0);
  access.SetItemFlag("pm", ItemFlag::Enabled, ItemRef{1, std::nullopt}, true);
  EXPECT_EQ(key(40), 1);
  key(13);
  EXPECT_EQ(s.sel_str, "Button01");
}

// Saves at both sides of the gates of the enabled and visible flags; the file then gives two or
// four buttons, fewer or more than the three the save stored flags for.
struct StreamCase {
  std::int32_t version;
  std::size_t buttons_at_load;
};

class PrevMenuStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(PrevMenuStreams, RoundTripOnBothSidesOfEachGate) {
  const auto [version, buttons] = GetParam();
  PrevScene from, to;
  TKestPrevMenu& menu = from.Menu({{PR_AUTOSCRAP, true}, {PR_ONIDLE, std::string("p:idle")}});
  menu.SetItemFlag(ItemFlag::Enabled, 1, false);
  menu.SetItemFlag(ItemFlag::Visible, 0, false);
  ByteWriter out;
  from.scene.list.SaveToStream(out, version);
  const Bytes bytes = out.Take();
  PrevMenuFile file = ThreeButtons();
  file.buttons.resize(buttons, file.buttons[0]);
  to.WriteBytes("menu.pmn", WritePrevMenuFile(file));
  ByteReader in(bytes, "save.dat");
  to.scene.list.LoadFromStream(in, version);
  EXPECT_EQ(in.Remaining(), 0u);
  auto* loaded = dynamic_cast<TKestPrevMenu*>(to.scene.list.FindControl("pm"));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->Count(), static_cast<std::int32_t>(buttons));
  EXPECT_TRUE(AsBool(GetProp(*loaded, PR_AUTOSCRAP)));
  EXPECT_EQ(AsStr(GetProp(*loaded, PR_ONIDLE)), "p:idle");
  EXPECT_EQ(AsStr(GetProp(*loaded, PR_ONPLAYEND)), "p.ksb:e43");
  EXPECT_EQ(loaded->GetItemFlag(ItemFlag::Enabled, 1), version <= 126);
  EXPECT_EQ(loaded->GetItemFlag(ItemFlag::Visible, 0), version <= 131);
  EXPECT_EQ(loaded->Button(0)->GetVisible(), version <= 131);
  if (buttons > 3) {
    EXPECT_EQ(loaded->GetItemFlag(ItemFlag::Enabled, 3), true);
    EXPECT_EQ(loaded->GetItemFlag(ItemFlag::Visible, 3), true);
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, PrevMenuStreams,
                         ::testing::Values(StreamCase{126, 2}, StreamCase{127, 4}, StreamCase{131, 2}, StreamCase{132, 2},
                                           StreamCase{132, 4}, StreamCase{134, 3}));

TEST(PrevMenu, AStoredCountBeyondTheBytesLeftIsAFormatError) {
  PrevScene from, to;
  from.Menu();
  ByteWriter out;
  from.scene.list.SaveToStream(out, 134);
  Bytes bytes = out.Take();
  // The enabled and then the visible flags: a count of 3 and three bytes each. Claim a million
  // visible ones.
  const Bytes flags{3, 0, 0, 0, 1, 1, 1};
  const auto at = std::find_end(bytes.begin(), bytes.end(), flags.begin(), flags.end());
  ASSERT_NE(at, bytes.end());
  at[0] = 0x40;
  at[1] = 0x42;
  at[2] = 0x0F;
  ByteReader in(bytes, "save.dat");
  EXPECT_THROW(to.scene.list.LoadFromStream(in, 134), FormatError);
}

}  // namespace
}  // namespace kest
