/*
 * Draws one progress line that overwrites itself with carriage returns, redrawn at most once per
 * 200 ms. The constructor keeps the stream only when it is a terminal, so every drawing call
 * otherwise returns at once. AddBytes and AddItem grow the counters, Format builds the text and
 * Finish blanks it.
 */
#include "core/progress_line.h"

#include <unistd.h>

#include <cinttypes>

namespace kest {

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

std::string Bytes(std::uint64_t bytes) {
  char text[32];
  if (bytes >= (1ull << 30)) {
    std::snprintf(text, sizeof text, "%.2f GiB", static_cast<double>(bytes) / (1ull << 30));
  } else if (bytes >= (1ull << 20)) {
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1ull << 20));
  } else {
    std::snprintf(text, sizeof text, "%.0f KiB", static_cast<double>(bytes) / 1024.0);
  }
  return text;
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* terminal, std::string what, std::uint64_t total_bytes)
    : out_(terminal && isatty(fileno(terminal)) ? terminal : nullptr), what_(std::move(what)), total_(total_bytes) {}

std::string ProgressLine::Format(const std::string& what, std::uint64_t items, std::uint64_t bytes,
                                 std::uint64_t total, double seconds) {
  std::string line = what + ": " + std::to_string(items) + " done, " + Bytes(bytes);
  if (total) line += " of " + Bytes(total);
  // Below 50 ms no rate is shown, because dividing by so short an elapsed time would give a
  // meaningless spike.
  if (seconds > 0.05) {
    const double rate = static_cast<double>(bytes) / seconds;
    line += ", " + Bytes(static_cast<std::uint64_t>(rate)) + "/s";
    // The total > bytes test keeps the unsigned subtraction from wrapping; for example, 40 MiB of
    // 100 MiB after 10 s is 4 MiB/s, which leaves 15 s, shown as "0:15 left".
    if (total > bytes && rate > 0) {
      const auto left = static_cast<std::uint64_t>(static_cast<double>(total - bytes) / rate + 0.5);
      char text[32];
      std::snprintf(text, sizeof text, ", %" PRIu64 ":%02" PRIu64 " left", left / 60, left % 60);
      line += text;
    }
  }
  return line;
}

void ProgressLine::AddBytes(std::uint64_t bytes) {
  bytes_ += bytes;
  Draw(false);
}

void ProgressLine::Draw(bool force) {
  if (!out_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - last_draw_ < kRedrawEvery) return;
  last_draw_ = now;
  const std::string line =
      Format(what_, items_, bytes_, total_, std::chrono::duration<double>(now - start_).count());
  // Pad over what a longer line before left behind.
  std::fprintf(out_, "\r%s%*s", line.c_str(), static_cast<int>(last_width_ > line.size() ? last_width_ - line.size() : 0),
               "");
  std::fflush(out_);
  last_width_ = line.size();
}

void ProgressLine::Finish() {
  // A last_width_ of 0 means nothing is on screen, so the destructor's call after an explicit
  // Finish writes nothing.
  if (!out_ || last_width_ == 0) return;
  std::fprintf(out_, "\r%*s\r", static_cast<int>(last_width_), "");
  std::fflush(out_);
  last_width_ = 0;
}

}  // namespace kest
