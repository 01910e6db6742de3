#pragma once
// One updating line on a terminal for long work: the count done, the bytes, the rate and the
// time left, redrawn at most a few times a second. Nothing is written when the stream is not a
// terminal, so logs and pipes stay clean.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kest {

class ProgressLine {
 public:
  // `what` names the work ("audit", "pack"); `total_bytes` 0: unknown, no time left shown.
  ProgressLine(std::FILE* terminal, std::string what, std::uint64_t total_bytes);
  ~ProgressLine() { Finish(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void AddBytes(std::uint64_t bytes);
  void AddItem() { ++items_; Draw(false); }
  // Clears the line; called by the destructor.
  void Finish();

  bool Shown() const { return out_ != nullptr; }

  // The line as drawn, for a given state (tests).
  static std::string Format(const std::string& what, std::uint64_t items, std::uint64_t bytes, std::uint64_t total,
                            double seconds);

 private:
  void Draw(bool force);

  std::FILE* out_;
  std::string what_;
  std::uint64_t total_;
  std::uint64_t bytes_ = 0;
  std::uint64_t items_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_draw_{};
  std::size_t last_width_ = 0;
};

}  // namespace kest
