/*
 * Writes one JSON line each time a message box starts a page. Attach installs a page_started hook
 * on the message services; the hook reads the current frame through a reference and, for a page
 * from a command, asks command_line for its source line. Write then formats the record, with null
 * for what a page not from a command lacks.
 */
#include "shell/text_out.h"

#include <iostream>
#include <stdexcept>

#include "core/json_text.h"

namespace kest::shell {

namespace {

std::string_view SourceName(PageStartReport::Source source) {
  switch (source) {
    case PageStartReport::Source::Command: return "command";
    case PageStartReport::Source::History: return "history";
    // Text breaks out to the return below, which also answers for any value the switch does not
    // name.
    case PageStartReport::Source::Text: break;
  }
  return "text";
}

}  // namespace

TextOutFile::TextOutFile(const std::string& path) : out_(&std::cout) {
  if (path == "-") return;
  file_.open(path, std::ios::binary | std::ios::trunc);
  if (!file_) throw std::runtime_error(path + ": cannot write the text log");
  out_ = &file_;
}

void TextOutFile::Attach(MessageServices& messages, const std::uint32_t& frame) {
  // The hook holds this, frame and messages by reference, so all three must live until Detach
  // clears it.
  messages.page_started = [this, &frame, &messages](const PageStartReport& report) {
    std::optional<std::int32_t> line;
    // line stays empty for history or text pages, or when no command_line lookup is set, and Write
    // then prints null.
    if (report.source == PageStartReport::Source::Command && messages.command_line)
      line = messages.command_line(report.page_file, report.command);
    Write(frame, report, line);
  };
}

void TextOutFile::Write(std::uint32_t frame, const PageStartReport& report, std::optional<std::int32_t> line) {
  const bool from_command = report.source == PageStartReport::Source::Command;
  std::ostream& out = *out_;
  out << "{\"frame\": " << frame << ", \"box\": " << JsonString(report.box) << ", \"page\": ";
  if (from_command)
    out << JsonString(report.page_file);
  else
    out << "null";
  out << ", \"line\": ";
  if (from_command && line)
    out << *line;
  else
    out << "null";
  out << ", \"command\": ";
  if (from_command)
    out << report.command;
  else
    out << "null";
  out << ", \"index\": " << report.page_index << ", \"count\": " << report.page_count << ", \"source\": \""
      << SourceName(report.source) << "\", \"text\": " << JsonString(report.text)
      << ", \"read\": " << (report.read ? "true" : "false") << "}\n";
}

void TextOutFile::Flush() { out_->flush(); }

}  // namespace kest::shell
