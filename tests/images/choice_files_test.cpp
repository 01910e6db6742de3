// Region files and preview-menu files: round trips, the version gates, the bounded readers on
// damaged data, and the paths a menu file names.

#include <gtest/gtest.h>

#include "core/byte_writer.h"
#include "images/prev_menu_file.h"
#include "images/region_file.h"

namespace kest {
namespace {

// Four regions, one from each constructor. The last is a two-point polygon with kind byte 200,
// which the round-trip test expects to read back as an empty region that still keeps its kind.
std::vector<NamedRegion> SampleRegions() {
  return {NamedRegion::Rectangle("door", 10, 10, 20, 40), NamedRegion::Ellipse("window", 40, 5, 60, 20),
          NamedRegion::Polygon("lamp", {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}}),
          NamedRegion::Polygon("odd kind", {{0, 0}, {1, 0}}, 200)};
}

TEST(RegionFile, RoundTripKeepsShapesAndKindBytes) {
  const Bytes bytes = WriteRegionFile(SampleRegions());
  const RegionFile file = ReadRegionFile(bytes, "room.map");
  EXPECT_EQ(file.error, "");
  ASSERT_EQ(file.regions.size(), 4u);
  EXPECT_EQ(file.regions[0].name, "door");
  EXPECT_EQ(file.regions[1].region.Kind(), RegionKind::Ellipse);
  // The centre of the five-pointed polygon counts as inside it.
  EXPECT_TRUE(file.regions[2].region.Contains(50, 45));
  EXPECT_EQ(file.regions[3].kind, 200);
  EXPECT_TRUE(file.regions[3].region.IsEmpty());
  // Writing the read regions again gives the same bytes, so no field is dropped or changed, not
  // even the odd kind byte.
  EXPECT_EQ(WriteRegionFile(file.regions), bytes);
}

// A damaged file: what is wrong and where, with the regions before the damage kept.
TEST(RegionFile, DamageIsAnErrorWithTheFileAndOffset) {
  // kept is how many regions must survive ahead of the damage; message need only appear somewhere
  // in the error.
  struct Case {
    const char* what;
    Bytes bytes;
    std::size_t kept;
    const char* message;
  };
  ByteWriter negative;
  negative.I32(-1);
  ByteWriter too_many;
  too_many.I32(1000);
  too_many.I32(0);
  // Count 2, then rectangle "a" (kind byte 0, four ints), then "b" (kind byte 2) with a point
  // count of one million but only two ints after it. The reader must reject the count because the
  // bytes left cannot hold it.
  ByteWriter points;  // one good rectangle, then a polygon claiming a million points
  points.I32(2);
  points.LString("a"), points.U8(0), points.I32(0), points.I32(0), points.I32(1), points.I32(1);
  points.LString("b"), points.U8(2), points.I32(1000000), points.I32(0), points.I32(0);
  // Cutting three bytes off the sample damages only the fourth region, so the first three are
  // kept.
  Bytes truncated = WriteRegionFile(SampleRegions());
  truncated.resize(truncated.size() - 3);
  // The first message shows the full form: file, offset 4 (just past the four-byte count), field,
  // then the problem.
  const Case cases[] = {
      {"negative count", negative.Take(), 0, "room.map: offset 4: region count: negative count -1"},
      {"count beyond the bytes", too_many.Take(), 0, "region count: count 1000 cannot fit"},
      {"point count beyond the bytes", points.Take(), 1, "point count: count 1000000 cannot fit"},
      {"truncated", truncated, 3, "room.map"},
      {"empty file", {}, 0, "room.map"},
  };
  for (const Case& c : cases) {
    const RegionFile file = ReadRegionFile(c.bytes, "room.map");
    EXPECT_EQ(file.regions.size(), c.kept) << c.what;
    EXPECT_NE(file.error.find(c.message), std::string::npos) << c.what << ": " << file.error;
  }
}

// Fills only the fields the given version stores. Button b copies a but adds a name and moves
// down, while a keeps an empty name.
PrevMenuFile SampleMenu(std::int32_t version) {
  PrevMenuFile menu;
  menu.version = version;
  menu.width = 320, menu.height = 200;
  PrevMenuButton a;
  a.x = 10, a.y = 20, a.normal = "a.zel", a.capture_mask = 1, a.hover = "a_h.zel", a.leave = "a_l.zel",
  a.clicked = "a_c.kmt", a.enter_preview = "pv.zel", a.leave_preview = "pv_out.kmt", a.click_preview = "pv_c.kmt",
  a.preview_x = 200, a.preview_y = 30, a.cursor = "hand.cur";
  if (version > 100) a.disabled = "a_d.zel";
  if (version > 101) a.disabled_enter_preview = "pv_d.zel", a.disabled_leave_preview = "pv_dl.zel";
  if (version > 102) a.disabled_hover = "a_dh.zel", a.disabled_leave = "a_dl.zel";
  PrevMenuButton b = a;
  b.name = "Start";
  b.y = 60;
  menu.buttons = {a, b};
  return menu;
}

TEST(PrevMenuFile, EachVersionRoundTripsItsFields) {
  for (std::int32_t version = 100; version <= 103; ++version) {
    const PrevMenuFile menu = SampleMenu(version);
    const Bytes bytes = WritePrevMenuFile(menu);
    const PrevMenuRead read = ReadPrevMenuFile(bytes, "m.pmn");
    EXPECT_EQ(read.error, "") << version;
    EXPECT_TRUE(read.has_signature);
    EXPECT_EQ(read.menu.version, version);
    EXPECT_EQ(read.menu.width, 320);
    ASSERT_EQ(read.menu.buttons.size(), 2u) << version;
    EXPECT_EQ(read.menu.buttons[0], menu.buttons[0]) << version;
    // An unnamed button is shown as "Button" plus its index, here Button00; a named one is shown
    // by its name.
    EXPECT_EQ(ButtonDisplayName(read.menu.buttons[0], 0), "Button00");
    EXPECT_EQ(ButtonDisplayName(read.menu.buttons[1], 1), "Start");
    EXPECT_EQ(WritePrevMenuFile(read.menu), bytes) << version;
  }
  // Each later version adds bytes: 1 path at 101, 2 at 102, 2 at 103 (per button, 2 buttons).
  EXPECT_EQ(WritePrevMenuFile(SampleMenu(101)).size() - WritePrevMenuFile(SampleMenu(100)).size(), 2u * (4 + 7));
  // "pv_d.zel" and "pv_dl.zel" are 8 + 9 = 17 characters plus two lengths.
  EXPECT_EQ(WritePrevMenuFile(SampleMenu(102)).size() - WritePrevMenuFile(SampleMenu(101)).size(), 2u * (8 + 17));
  // "a_dh.zel" and "a_dl.zel" are 8 + 8 = 16 characters plus two lengths.
  EXPECT_EQ(WritePrevMenuFile(SampleMenu(103)).size() - WritePrevMenuFile(SampleMenu(102)).size(), 2u * (8 + 16));
}

TEST(PrevMenuFile, BadHeadsAndDamagedButtons) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool has_signature;
    std::size_t buttons;
    std::int32_t width;
    const char* error;  // "" for none
  };
  auto text = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
  Bytes damaged = WritePrevMenuFile(SampleMenu(103));
  damaged.resize(damaged.size() - 5);
  // A wrong signature or a short file is not an error: it only clears has_signature. A version
  // below 100 reads nothing and also reports no error. A version above 103, or one that is not
  // digits, is reported at offset 12, where the version follows the 12-byte "KestPrevMenu". Losing
  // the last 5 bytes costs only the second button; the width from the header is kept.
  const Case cases[] = {
      {"bad signature", text("KestPrevMenX103"), false, 0, 0, ""},
      {"short file", text("Kest"), false, 0, 0, ""},
      {"version below 100", text("KestPrevMenu099xxxx"), true, 0, 0, ""},
      {"version above 103", text("KestPrevMenu104"), true, 0, 0, "m.pmn: offset 12: menu file version 104 is newer"},
      {"not digits", text("KestPrevMenu1a3"), true, 0, 0, "m.pmn: offset 12: the version is not three digits"},
      {"damaged second button", damaged, true, 1, 320, "m.pmn"},
  };
  for (const Case& c : cases) {
    const PrevMenuRead read = ReadPrevMenuFile(c.bytes, "m.pmn");
    EXPECT_EQ(read.has_signature, c.has_signature) << c.what;
    EXPECT_EQ(read.menu.buttons.size(), c.buttons) << c.what;
    EXPECT_EQ(read.menu.width, c.width) << c.what;
    // An empty expected error means the read must report none.
    if (*c.error == 0) EXPECT_EQ(read.error, "") << c.what;
    else EXPECT_NE(read.error.find(c.error), std::string::npos) << c.what << ": " << read.error;
  }
}

TEST(PrevMenuFile, PathsClimbFromTheFilesFolder) {
  struct Case {
    const char* menu;
    const char* stored;
    const char* resolved;  // nullptr: names no file
  };
  // Paths use backslashes and climb from the menu file's folder. For example, "..\..\a.zel" from
  // menu\sub reaches the root. Climbing above the root, a drive, a leading backslash or an empty
  // path gives no path at all. So does a drive after the climb, or "x" followed by three climbs,
  // which also ends above the root.
  const Case cases[] = {
      {"menu\\sub\\m.pmn", "a.zel", "menu\\sub\\a.zel"},
      {"menu\\sub\\m.pmn", "..\\a.zel", "menu\\a.zel"},
      {"menu\\sub\\m.pmn", "..\\..\\a.zel", "a.zel"},
      {"menu\\sub\\m.pmn", "..\\..\\..\\a.zel", nullptr},
      {"menu\\sub\\m.pmn", "C:\\a.zel", nullptr},
      {"menu\\sub\\m.pmn", "\\a.zel", nullptr},
      {"menu\\sub\\m.pmn", "x\\..\\..\\..\\a.zel", nullptr},
      {"menu\\sub\\m.pmn", "", nullptr},
      {"menu\\sub\\m.pmn", "..\\..\\C:\\a.zel", nullptr},
      {"m.pmn", "pic\\b.zel", "pic\\b.zel"},
      // "表" is 0x95 0x5C: its second byte is no separator.
      {"\x95\x5C\\m.pmn", "..\\a.zel", "a.zel"},
      {"\x95\x5C\\m.pmn", "b.zel", "\x95\x5C\\b.zel"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> path = ResolveMenuPath(c.menu, c.stored);
    if (c.resolved == nullptr) EXPECT_FALSE(path.has_value()) << c.menu << " + " << c.stored << " = " << path.value_or("");
    else EXPECT_EQ(path.value_or("(none)"), c.resolved) << c.menu << " + " << c.stored;
  }
}

}  // namespace
}  // namespace kest
