/*
 * Translates between a line-based UTF-8 source text and two binary forms: a file of named regions
 * (rectangles, ellipses, polygons) and a menu file of buttons. Each compile function splits the
 * source into lines, cuts each line into tokens, and runs each line inside errors.Catch, so a bad
 * line is reported and the lines after it are still read. Both then write the binary form. The
 * dump functions write the same source form back out. Menu compiling keeps state across lines: the
 * version comes before any button, and each setting applies to the last button started.
 */
#include "source/choice_source.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace kest::source {
namespace {

// One word or quoted string of a line.
struct Token {
  std::string text;
  bool quoted = false;
  std::size_t offset = 0;  // within the line's text
};

// Only spaces separate tokens, and a '#' outside quotes ends the line. A quoted token is read by
// ParseQuoted, which also gives how many characters it used. A bare token runs to the next space.
// For example, `rectangle "a b" 1 2` gives rectangle, a b (quoted), 1 and 2.
std::vector<Token> Tokens(const SourceLine& line, const Place& place) {
  std::vector<Token> tokens;
  const std::string& text = line.text;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    if (text[i] == '#') break;  // a comment runs to the end of the line
    Token token;
    token.offset = i;
    if (text[i] == '"') {
      std::size_t consumed = 0;
      token.text = ParseQuoted(std::string_view(text).substr(i), consumed, place.At(i));
      token.quoted = true;
      i += consumed;
    } else {
      const std::size_t end = std::min(text.find(' ', i), text.size());
      token.text = text.substr(i, end - i);
      i = end;
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// Base-10 whole tokens only, within low to high inclusive. "12x" fails because parsing stops at
// the x, and a quoted "12" fails because it is quoted.
std::int32_t Number(const Token& token, const Place& place, std::int64_t low = INT32_MIN, std::int64_t high = INT32_MAX) {
  char* end = nullptr;
  const long long value = std::strtoll(token.text.c_str(), &end, 10);
  if (token.quoted || token.text.empty() || *end != '\0' || value < low || value > high)
    place.Fail(token.offset, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  return static_cast<std::int32_t>(value);
}

std::string Text(const Token& token, const Place& place) {
  if (!token.quoted) place.Fail(token.offset, "expected a quoted string");
  return token.text;
}

// "x,y".
RegionPoint PointOf(const Token& token, const Place& place) {
  // Splits at the first comma and gives the y part its own offset, so an error points into the
  // right half. "3,-4" gives (3, -4), while "1,2,3" fails on "2,3".
  const std::size_t comma = token.text.find(',');
  if (token.quoted || comma == std::string::npos) place.Fail(token.offset, "expected a point x,y");
  return {Number({token.text.substr(0, comma), false, token.offset}, place),
          Number({token.text.substr(comma + 1), false, token.offset + comma + 1}, place)};
}

void ExpectCount(const std::vector<Token>& tokens, std::size_t count, const Place& place, const char* form) {
  // Needs an exact count; the error points at the line's first token, or at column 0 for an empty
  // list.
  if (tokens.size() != count) place.Fail(tokens.empty() ? 0 : tokens.front().offset, std::string("expected ") + form);
}

}  // namespace

// Regions keep the order of their lines; a line that fails adds no region.
Bytes CompileRegionSource(std::string_view utf8, const std::string& file, SourceErrors& errors) {
  std::vector<NamedRegion> regions;
  for (const SourceLine& line : SplitSource(utf8, file, errors)) {
    const Place place{&file, &line, 0};
    errors.Catch([&] {
      const std::vector<Token> tokens = Tokens(line, place);
      if (tokens.empty()) return;
      const std::string& kind = tokens[0].text;
      // The kind word must be bare, so a quoted "rectangle" falls through to the error below.
      if (!tokens[0].quoted && (kind == "rectangle" || kind == "ellipse")) {
        ExpectCount(tokens, 6, place, (kind + " \"NAME\" LEFT TOP RIGHT BOTTOM").c_str());
        const std::string name = Text(tokens[1], place);
        const std::int32_t l = Number(tokens[2], place), t = Number(tokens[3], place), r = Number(tokens[4], place),
                           b = Number(tokens[5], place);
        regions.push_back(kind == "rectangle" ? NamedRegion::Rectangle(name, l, t, r, b)
                                              : NamedRegion::Ellipse(name, l, t, r, b));
        return;
      }
      if (tokens[0].quoted || kind != "polygon") place.Fail(0, "expected rectangle, ellipse or polygon");
      // polygon [KIND] "NAME" X,Y ...: KIND is the stored kind byte, 2 when left out.
      std::size_t next = 1;
      std::int32_t kind_byte = 2;
      // A bare token after "polygon" is the kind byte, from 2 to 255, so `polygon 5 "p" 0,0 9,9`
      // stores kind 5. The name must be quoted, and zero points are accepted.
      if (next < tokens.size() && !tokens[next].quoted) kind_byte = Number(tokens[next++], place, 2, 255);
      // The error is placed at the end of the line, where the name was expected.
      if (next >= tokens.size()) place.Fail(line.text.size(), "expected polygon \"NAME\" X,Y X,Y ...");
      std::string name = Text(tokens[next++], place);
      std::vector<RegionPoint> points;
      for (; next < tokens.size(); ++next) points.push_back(PointOf(tokens[next], place));
      regions.push_back(NamedRegion::Polygon(std::move(name), std::move(points), static_cast<std::uint8_t>(kind_byte)));
    });
  }
  return WriteRegionFile(regions);
}

// The quoted form of CP932 text, as UTF-8 source.
std::string QuoteOut(std::string_view cp932_text) { return ToOutput(Quote(cp932_text)); }

// Kind 0 is written as rectangle, kind 1 as ellipse, and anything else as a polygon. Kind 2 is
// left out, since the compiler takes a missing kind byte as 2. The leading '#' line is skipped by
// the tokenizer when read back.
std::string DumpRegionSource(const std::vector<NamedRegion>& regions) {
  std::string out = "# rectangle and ellipse: \"NAME\" LEFT TOP RIGHT BOTTOM (inclusive); polygon: \"NAME\" X,Y ...\n";
  for (const NamedRegion& r : regions) {
    if (r.kind <= 1) {
      const Rect& c = r.region.Corners();
      out += (r.kind == 0 ? "rectangle " : "ellipse ") + QuoteOut(r.name) + " " + std::to_string(c.left) + " " +
             std::to_string(c.top) + " " + std::to_string(c.right) + " " + std::to_string(c.bottom) + "\n";
      continue;
    }
    out += "polygon ";
    if (r.kind != 2) out += std::to_string(r.kind) + " ";
    out += QuoteOut(r.name);
    for (const RegionPoint& p : r.region.Points()) out += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    out += "\n";
  }
  return out;
}

namespace {

// The path fields of a button, in the order the dump writes them, with the version that stores them.
struct PathField {
  const char* key;
  // A pointer to the button's string member, so one table drives both the reading and the writing
  // of every path setting.
  std::string PrevMenuButton::*member;
  std::int32_t since;
};
// The order sets the order of the dump. since is the lowest menu version that stores the field:
// compiling rejects the key below it, and dumping leaves it out.
constexpr PathField kPathFields[] = {
    {"normal", &PrevMenuButton::normal, 100},
    {"hover", &PrevMenuButton::hover, 100},
    {"leave", &PrevMenuButton::leave, 100},
    {"clicked", &PrevMenuButton::clicked, 100},
    {"disabled", &PrevMenuButton::disabled, 101},
    {"disabled-hover", &PrevMenuButton::disabled_hover, 103},
    {"disabled-leave", &PrevMenuButton::disabled_leave, 103},
    {"enter-preview", &PrevMenuButton::enter_preview, 100},
    {"leave-preview", &PrevMenuButton::leave_preview, 100},
    {"click-preview", &PrevMenuButton::click_preview, 100},
    {"disabled-enter-preview", &PrevMenuButton::disabled_enter_preview, 102},
    {"disabled-leave-preview", &PrevMenuButton::disabled_leave_preview, 102},
    {"cursor", &PrevMenuButton::cursor, 100},
};

}  // namespace

Bytes CompilePrevMenuSource(std::string_view utf8, const std::string& file, SourceErrors& errors) {
  PrevMenuFile menu;
  for (const SourceLine& line : SplitSource(utf8, file, errors)) {
    const Place place{&file, &line, 0};
    errors.Catch([&] {
      const std::vector<Token> tokens = Tokens(line, place);
      if (tokens.empty()) return;
      const std::string& key = tokens[0].text;
      // Settings other than version, size and button go to the last button started; before any
      // button, in_button fails with a hint.
      PrevMenuButton* button = menu.buttons.empty() ? nullptr : &menu.buttons.back();
      const auto in_button = [&] {
        if (button == nullptr) place.Fail(0, "'" + key + "' belongs to a button: start one with button \"NAME\"");
      };
      if (key == "version") {
        ExpectCount(tokens, 2, place, "version NUMBER");
        // Buttons are checked against the version when they start, so the version may not change
        // once one exists.
        if (!menu.buttons.empty()) place.Fail(0, "the version comes before the buttons");
        menu.version = Number(tokens[1], place, 0, kPrevMenuNewestVersion);
      } else if (key == "size") {
        ExpectCount(tokens, 3, place, "size WIDTH HEIGHT");
        menu.width = Number(tokens[1], place), menu.height = Number(tokens[2], place);
      } else if (key == "button") {
        ExpectCount(tokens, 2, place, "button \"NAME\" (\"\" for the default name ButtonNN)");
        // Menu files below version 100 hold no buttons at all.
        if (menu.version < 100) place.Fail(0, "a menu file below version 100 stores no buttons");
        menu.buttons.emplace_back().name = Text(tokens[1], place);
      } else if (key == "at" || key == "preview-at") {
        in_button();
        ExpectCount(tokens, 3, place, (key + " X Y").c_str());
        (key == "at" ? button->x : button->preview_x) = Number(tokens[1], place);
        (key == "at" ? button->y : button->preview_y) = Number(tokens[2], place);
      } else if (key == "capture-mask") {
        in_button();
        ExpectCount(tokens, 2, place, "capture-mask BYTE");
        button->capture_mask = static_cast<std::uint8_t>(Number(tokens[1], place, 0, 255));
      } else {
        // Any other key is looked up as a path field. The unknown-key error comes before the
        // button check, so a misspelled key is named as unknown rather than as needing a button.
        const auto field = std::find_if(std::begin(kPathFields), std::end(kPathFields),
                                        [&](const PathField& f) { return key == f.key; });
        if (field == std::end(kPathFields)) place.Fail(0, "unknown setting '" + key + "'");
        in_button();
        ExpectCount(tokens, 2, place, (key + " \"PATH\"").c_str());
        if (menu.version < field->since)
          place.Fail(0, "'" + key + "' is stored from version " + std::to_string(field->since) + ", the menu is version " +
                            std::to_string(menu.version));
        // Stores the quoted path into the member the table names.
        button->*field->member = Text(tokens[1], place);
      }
    });
  }
  return WritePrevMenuFile(menu);
}

std::string DumpPrevMenuSource(const PrevMenuFile& menu) {
  std::string out = "version " + std::to_string(menu.version) + "\n";
  // Below version 100 the dump is just the version line, which matches what the compiler accepts.
  if (menu.version < 100) return out;
  out += "size " + std::to_string(menu.width) + " " + std::to_string(menu.height) + "\n";
  for (const PrevMenuButton& b : menu.buttons) {
    out += "\nbutton " + QuoteOut(b.name) + "\n";
    out += "  at " + std::to_string(b.x) + " " + std::to_string(b.y) + "\n";
    // A zero capture mask and a preview position of 0,0 are left out, as are empty paths and
    // fields newer than the menu version, so the output compiles again under the same version.
    if (b.capture_mask != 0) out += "  capture-mask " + std::to_string(b.capture_mask) + "\n";
    for (const PathField& field : kPathFields) {
      const std::string& value = b.*field.member;
      if (!value.empty() && menu.version >= field.since) out += std::string("  ") + field.key + " " + QuoteOut(value) + "\n";
    }
    if (b.preview_x != 0 || b.preview_y != 0)
      out += "  preview-at " + std::to_string(b.preview_x) + " " + std::to_string(b.preview_y) + "\n";
  }
  return out;
}

}  // namespace kest::source
