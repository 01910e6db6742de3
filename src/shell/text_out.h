#pragma once
// The text log of --text-out: one JSON object per line (UTF-8) each time a message box starts
// showing a page, for tests, readers and translators.
//
//   {"frame": 12, "box": "mes", "page": "main", "line": 7, "command": 3, "index": 0, "count": 2,
//    "source": "command", "text": "...", "read": false}
//
// "page", "line" and "command" are null for text that came from PR_TEXT.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "objects/message/message_services.h"

namespace kest::shell {

class TextOutFile {
 public:
  // "-" is standard output. Raises std::runtime_error (UTF-8) when the file cannot be written.
  explicit TextOutFile(const std::string& path);
  // Logs every page the scene's message boxes start from now on, stamped with the frame number
  // `frame` holds at that moment. Both must outlive the hook (it goes with Detach).
  void Attach(MessageServices& messages, const std::uint32_t& frame);
  static void Detach(MessageServices& messages) { messages.page_started = nullptr; }
  void Write(std::uint32_t frame, const PageStartReport& report, std::optional<std::int32_t> line);
  void Flush();

 private:
  std::ofstream file_;
  std::ostream* out_;
};

}  // namespace kest::shell
