#include "text/word_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "markup_support.h"

namespace kest {
namespace {

// The record written by hand, field by field in the stored order, with every value distinct.
Bytes HandRecord(std::int32_t version) {
  ByteWriter out;
  for (const std::int32_t value : {11, 12, 24}) out.I32(value);  // OriginX, OriginY, DefaultSize
  out.LString(Sjis("ＭＳ 明朝"));
  for (const std::int32_t value : {0x0A0B0C, 300, 400, 2, 5}) out.I32(value);  // colour .. LineSpacing
  out.U8(0);  // Paging
  for (const std::int32_t value : {0x010203, 0x040506, 250, 0x070809, 300}) out.I32(value);  // LinkColor .. Alpha
  out.U8(1);  // Hold
  for (const std::int32_t value : {33, 44, 128}) out.I32(value);  // CursorX, CursorY, Speed
  out.U8(1);  // EventsEnabled
  if (version >= 110) out.I32(0x0D0E0F);  // ShadowColor
  if (version > 110) {
    out.I32(2);  // DefaultBorder
    out.I32(3);  // DefaultShadow
  }
  return out.Take();
}

// The fields of the record, one per line.
std::string Settings(const TVxWord& w) {
  std::string text;
  const std::pair<const char*, std::int64_t> fields[] = {
      {"OriginX", w.OriginX},         {"OriginY", w.OriginY},         {"DefaultSize", w.DefaultSize},
      {"DefaultColor", w.DefaultColor}, {"PageHeight", w.PageHeight},   {"LayoutWidth", w.LayoutWidth},
      {"SmoothLevel", w.SmoothLevel}, {"LineSpacing", w.LineSpacing}, {"Paging", w.Paging},
      {"LinkColor", w.LinkColor},     {"HoverColor", w.HoverColor},   {"FadeTime", w.FadeTime},
      {"BorderColor", w.BorderColor}, {"Alpha", w.Alpha},             {"Hold", w.Hold},
      {"CursorX", w.CursorX},         {"CursorY", w.CursorY},         {"Speed", w.Speed},
      {"EventsEnabled", w.EventsEnabled}, {"ShadowColor", w.ShadowColor}, {"DefaultBorder", w.DefaultBorder},
      {"DefaultShadow", w.DefaultShadow},
  };
  for (const auto& [name, value] : fields) text += std::string(name) + "=" + std::to_string(value) + "\n";
  return text + "DefaultFont=" + cp932::ToUtf8Lenient(w.DefaultFont) + "\n";
}

TEST(WordSettings, VersionsReadTheirFieldsAndLeaveTheRest) {
  // What a word holds after reading the whole record of the newest version.
  TVxWord newest;
  const Bytes newest_record = HandRecord(111);
  ByteReader whole(newest_record);
  LoadWordSettings(newest, whole, 111);
  EXPECT_TRUE(whole.AtEnd());
  EXPECT_EQ(newest.DefaultFont, Sjis("ＭＳ 明朝"));
  EXPECT_EQ(newest.CursorX, 33);
  EXPECT_EQ(newest.CursorY, 44);
  EXPECT_FALSE(newest.Paging);
  EXPECT_TRUE(newest.Hold);
  EXPECT_EQ(newest.ShadowColor, 0x0D0E0F);
  EXPECT_EQ(newest.DefaultBorder, 2);
  EXPECT_EQ(newest.DefaultShadow, 3);

  struct Case {
    std::int32_t version;
    bool shadow_color;
    bool outline;
  } cases[] = {{109, false, false}, {110, true, false}, {111, true, true}, {130, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // A record followed by a marker: the reader stops exactly at the record's end.
    Bytes record = HandRecord(c.version);
    record.push_back(0xEE);
    TVxWord word;
    word.ShadowColor = 0x777777;
    word.DefaultBorder = 9;
    word.DefaultShadow = 8;
    ByteReader in(record);
    LoadWordSettings(word, in, c.version);
    EXPECT_EQ(in.Remaining(), 1u);

    TVxWord expected;
    ByteReader again(newest_record);
    LoadWordSettings(expected, again, 111);
    if (!c.shadow_color) expected.ShadowColor = 0x777777;
    if (!c.outline) {
      expected.DefaultBorder = 9;
      expected.DefaultShadow = 8;
    }
    EXPECT_EQ(Settings(word), Settings(expected));
  }
}

TEST(WordSettings, WritesTheNewestRecord) {
  TVxWord word;
  const Bytes newest = HandRecord(111);
  ByteReader in(newest);
  LoadWordSettings(word, in, 111);
  ByteWriter out;
  SaveWordSettings(word, out);
  EXPECT_EQ(out.Data(), HandRecord(111));

  // Flags read as true from any non-zero byte and are written back as 1.
  Bytes record = HandRecord(111);
  const std::size_t hold_at = 4 * 3 + 4 + 9 + 4 * 5 + 1 + 4 * 5;
  ASSERT_EQ(record[hold_at], 1);
  record[hold_at] = 0x80;
  TVxWord flagged;
  ByteReader flag_in(record);
  LoadWordSettings(flagged, flag_in, 111);
  EXPECT_TRUE(flagged.Hold);
}

TEST(WordSettings, ShortOrOversizedRecordsRaiseFormatError) {
  const Bytes whole = HandRecord(111);
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    TVxWord word;
    ByteReader in(ByteSpan(whole.data(), length), "save.dat");
    try {
      LoadWordSettings(word, in, 111);
      ADD_FAILURE() << "a record cut at " << length << " read";
    } catch (const FormatError& error) {
      EXPECT_EQ(error.Source(), "save.dat");
      EXPECT_LE(error.Offset(), length);
    }
  }

  // A face name longer than what is left, at the offset of its length.
  Bytes record = whole;
  record[12] = 0xFF;
  record[13] = 0xFF;
  record[14] = 0xFF;
  record[15] = 0x0F;
  TVxWord word;
  ByteReader in(record, "save.dat");
  try {
    LoadWordSettings(word, in, 111);
    ADD_FAILURE() << "an oversized face name read";
  } catch (const FormatError& error) {
    EXPECT_TRUE(std::string(error.what()).starts_with("save.dat: offset 12: string of 268435455 bytes")) << error.what();
  }
}

}  // namespace
}  // namespace kest
