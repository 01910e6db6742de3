// kest text TITLE [--json | --plain]: the message text of every TextIns command of a title,
// page by page (pages by name, ASCII case ignored), commands in page order. Each line is
// PAGE(LINE) #INDEX: TEXT with the stored markup, or with --plain the words without markup; with
// --json one object a line that carries both and the target box. A stored glyph stream has no
// markup: its text is "(glyph stream) [WORDS]", its plain text the words. A page that cannot be
// read, markup that does not parse and a glyph stream cut short are reported on standard error
// and make the exit status 1; everything else is still listed.

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "command.h"
#include "core/byte_reader.h"
#include "core/cp932.h"
#include "core/errors.h"
#include "json_text.h"
#include "scenario/page.h"
#include "source/expression_text.h"
#include "source/title_source.h"
#include "text/glyph_stream.h"
#include "text/plain_text.h"
#include "text/text_block.h"
#include "text/vx_word.h"

namespace kest::tool {
namespace {

constexpr std::string_view kUsage = "kest text TITLE [--json | --plain]";
// A stored glyph stream has no markup to show: its text is this, then its words in brackets.
constexpr std::string_view kGlyphStreamText = "(glyph stream)";

enum class Form { Markup, Plain, Json };

int Usage(const std::string& why) {
  std::cerr << "kest text: " << why << "\nusage: " << kUsage << "\n";
  return 2;
}

// CP932 text as one line of UTF-8: CR, LF, tab and backslash become \r, \n, \t and \\, other
// control bytes \xNN, so that each command stays one line and the bytes can be told apart.
// Scanned by characters: the trail byte 0x5C of a double-byte character is no backslash.
std::string OneLine(std::string_view cp932_text) {
  std::string escaped;
  for (std::size_t i = 0; i < cp932_text.size();) {
    const std::size_t length = cp932::CharLength(cp932_text, i);
    const auto byte = static_cast<unsigned char>(cp932_text[i]);
    if (length == 2 || (byte >= 0x20 && byte != 0x7F && byte != '\\')) {
      escaped.append(cp932_text.substr(i, length));
    } else if (byte == '\r') {
      escaped += "\\r";
    } else if (byte == '\n') {
      escaped += "\\n";
    } else if (byte == '\t') {
      escaped += "\\t";
    } else if (byte == '\\') {
      escaped += "\\\\";
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      escaped += hex;
    }
    i += length;
  }
  return cp932::ToUtf8Lenient(escaped);
}

// One TextIns command as listed.
struct MessageEntry {
  std::string page;  // CP932
  std::int32_t line = 0;
  std::size_t index = 0;
  std::string box;    // the box expression's source text, CP932
  std::string text;   // the stored markup, or kGlyphStreamText and the words in brackets
  std::string plain;  // the words without markup, a VAR as {expression}
};

void Print(const MessageEntry& entry, Form form) {
  if (form == Form::Json) {
    std::cout << "{\"page\": " << JsonString(entry.page) << ", \"line\": " << entry.line
              << ", \"command\": " << entry.index << ", \"box\": " << JsonString(entry.box)
              << ", \"text\": " << JsonString(entry.text) << ", \"plain\": " << JsonString(entry.plain) << "}\n";
    return;
  }
  std::cout << cp932::ToUtf8Message(entry.page) << "(" << entry.line << ") #" << entry.index << ": "
            << OneLine(form == Form::Plain ? entry.plain : entry.text) << "\n";
}

const CommandField* FieldNamed(const TCommand& command, std::string_view key) {
  const std::span<const FieldSpec> fields = command.Spec().fields;
  for (std::size_t f = 0; f < fields.size() && f < command.Fields.size(); ++f)
    if (fields[f].key == key && command.Fields[f].present) return &command.Fields[f];
  return nullptr;
}

class TextLister {
 public:
  explicit TextLister(Form form) : form_(form) {}

  void ListPage(const source::TitleFile& file) {
    if (!file.error.empty()) return Fail(cp932::ToUtf8Message(file.name) + ": " + file.error);
    TPage page;
    try {
      page.Parse(file.content, file.name);
    } catch (const std::exception& error) {
      // The page reader's errors name the page already.
      return Fail(ErrorText(error));
    }
    if (page.Version > kNewestPageVersion)
      return Fail(cp932::ToUtf8Message(file.name) + ": page version " + std::to_string(page.Version) +
                  " is newer than this tool reads (at most " + std::to_string(kNewestPageVersion) + ")");
    for (std::size_t index = 0; index < page.Commands.size(); ++index) {
      const TCommand& command = *page.Commands[index];
      if (command.CommandType() == text_ins_) Print(Entry(page, command, index), form_);
    }
  }

  int Status() const { return failed_ ? 1 : 0; }

 private:
  void Fail(const std::string& utf8_line) {
    std::cerr << "kest text: " << utf8_line << "\n";
    failed_ = true;
  }

  static std::string Where(const TPage& page, const TCommand& command, std::size_t index) {
    return cp932::ToUtf8Message(page.Name) + "(" + std::to_string(command.LineNumber) + ") #" + std::to_string(index);
  }

  MessageEntry Entry(const TPage& page, const TCommand& command, std::size_t index) {
    MessageEntry entry{page.Name, command.LineNumber, index, {}, {}, {}};
    if (const CommandField* box = FieldNamed(command, "box"); box && box->expression && box->expression->Count() > 0)
      entry.box = source::DecompileExpression(*box->expression);
    const CommandField* text = FieldNamed(command, "text");
    entry.text = text ? text->text : std::string();
    TVxWord word;
    if (IsGlyphStream(entry.text)) {
      ByteReader in(ByteSpan(reinterpret_cast<const std::uint8_t*>(entry.text.data()), entry.text.size()));
      try {
        LoadGlyphStream(word, in, "");
      } catch (const FormatError& error) {
        // The elements read before the fault stay in the word and are listed.
        Fail(Where(page, command, index) + ": " + ErrorText(error));
      }
      entry.plain = PlainText(word.Elements(), VarText::Expression);
      entry.text = std::string(kGlyphStreamText) + " [" + entry.plain + "]";
      return entry;
    }
    const MarkupLines lines = SplitMarkup(entry.text);
    try {
      word.ParseMarkup(lines.lines, 0);
    } catch (const MarkupError& error) {
      // What was read before the faulty tag stays in the word and is listed.
      Fail(Where(page, command, index) + ": offset " + std::to_string(lines.BlockOffset(error.Offset())) + ": " +
           ErrorText(error));
    }
    entry.plain = PlainText(word.Elements(), VarText::Expression);
    return entry;
  }

  Form form_;
  std::uint8_t text_ins_ = FindCommandSpec("TextIns")->id;
  bool failed_ = false;
};

int RunText(std::span<const std::string> arguments) {
  std::vector<std::string> titles;
  bool json = false, plain = false;
  for (const std::string& argument : arguments) {
    if (argument == "--json") json = true;
    else if (argument == "--plain") plain = true;
    else if (argument.starts_with("-")) return Usage("unknown option " + argument);
    else titles.push_back(argument);
  }
  if (titles.size() != 1) return Usage("give one title");
  if (json && plain) return Usage("--json already carries the plain text; give one of --json and --plain");

  std::vector<source::TitleFile> pages = source::ReadTitleFiles(titles[0], source::IsPageName);
  std::stable_sort(pages.begin(), pages.end(), [](const source::TitleFile& a, const source::TitleFile& b) {
    const int order = cp932::CompareText(a.name, b.name);
    return order != 0 ? order < 0 : a.name < b.name;
  });
  TextLister lister(json ? Form::Json : plain ? Form::Plain : Form::Markup);
  for (const source::TitleFile& page : pages) lister.ListPage(page);
  return lister.Status();
}

}  // namespace

extern const Command kTextCommand{
    "text",
    "lists every TextIns message of a title: the stored markup, with --plain the words without markup (a VAR as "
    "{expression}), with --json both and the box; a stored glyph stream shows its words",
    kUsage,
    RunText,
};

}  // namespace kest::tool
