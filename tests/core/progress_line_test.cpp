// The progress line of long work: what it says, nothing at all off a terminal, and a line that
// a terminal shows and clears.

#include "core/progress_line.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kest {
namespace {

TEST(ProgressLine, SaysTheCountTheBytesTheRateAndTheTimeLeft) {
  struct Case {
    std::uint64_t items, bytes, total;
    double seconds;
    const char* line;
  } cases[] = {
      {0, 0, 0, 0.0, "audit: 0 done, 0 KiB"},
      {3, 3u << 20, 0, 1.0, "audit: 3 done, 3.0 MiB, 3.0 MiB/s"},                        // no total: no time left
      {5, 1u << 30, 4ull << 30, 2.0, "audit: 5 done, 1.00 GiB of 4.00 GiB, 512.0 MiB/s, 0:06 left"},
      {9, 100u << 20, 100u << 20, 4.0, "audit: 9 done, 100.0 MiB of 100.0 MiB, 25.0 MiB/s"},  // done: nothing left
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressLine::Format("audit", c.items, c.bytes, c.total, c.seconds), c.line);
}

TEST(ProgressLine, WritesNothingWhenTheStreamIsNoTerminal) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    ProgressLine progress(file, "pack", 100);
    EXPECT_FALSE(progress.Shown());
    progress.AddBytes(50);
    progress.AddItem();
  }
  EXPECT_EQ(std::ftell(file), 0);
  std::fclose(file);
}

TEST(ProgressLine, ATerminalSeesTheLineAndThenItsClearing) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal here";
  std::FILE* terminal = std::fopen(ptsname(master), "w");
  ASSERT_NE(terminal, nullptr);
  {
    ProgressLine progress(terminal, "verify", 0);
    EXPECT_TRUE(progress.Shown());
    progress.AddItem();  // the first update draws at once
  }
  std::fclose(terminal);
  // A pseudo-terminal hands over what was written in pieces, one write at a time on some
  // kernels: read until it has nothing more for a while.
  std::string seen;
  char chunk[256];
  pollfd ready{master, POLLIN, 0};
  while (poll(&ready, 1, 500) > 0 && (ready.revents & POLLIN)) {
    const ssize_t got = read(master, chunk, sizeof chunk);
    if (got <= 0) break;
    seen.append(chunk, static_cast<std::size_t>(got));
  }
  close(master);
  ASSERT_FALSE(seen.empty());
  EXPECT_NE(seen.find("\rverify: 1 done, 0 KiB"), std::string::npos) << seen;
  EXPECT_EQ(seen.back(), '\r');  // cleared: the cursor back at the start of an empty line
}

}  // namespace
}  // namespace kest
