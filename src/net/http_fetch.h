#pragma once
// One HTTP or HTTPS download in a worker thread, for the HTTP component. The frame asks how it
// is going (Poll) and never waits for the network, except where a run asks every fetch to end
// before the next frame (headless runs, so that they repeat exactly): then Wait blocks, at most
// for the fetch's own time limit.
//
//   THttpFetch fetch;
//   fetch.Start("http://example.org/news.txt");
//   ...                                  // each frame:
//   if (fetch.Poll() == FetchState::Done) Show(fetch.Body());
//
// The worker follows redirects to http and https only, keeps no cookies, goes through no proxy
// for the loopback addresses, checks the peer's certificate and host name, and stops at a size
// cap and two time limits. Cancelling (a new Start, Cancel or the destructor) returns at once:
// a worker still busy is left to notice and end by itself.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_reader.h"

namespace kest::net {

struct FetchLimits {
  std::size_t max_body = std::size_t{16} << 20;
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds total_timeout{30'000};
  long max_redirects = 5;
  std::size_t max_header_bytes = 64 << 10;
};

// How the run uses the network: switched off (--no-network: every fetch fails at once, without
// a connection), the limits, and whether a frame waits for running fetches to end.
struct NetPolicy {
  bool network = true;
  bool wait_for_fetches = false;
  FetchLimits limits;
};
void SetNetPolicy(const NetPolicy& policy);
NetPolicy CurrentNetPolicy();

enum class FetchState : std::uint8_t { Idle = 0, Fetching = 1, Done = 2, Failed = 3 };

// The URL as libcurl takes it: bytes above 0x7F (CP932 text) and blanks percent-encoded. None for
// a URL with a control character, which no address holds.
std::optional<std::string> EncodeUrl(std::string_view url);

// The charset a Content-Type names, in lower case ("" when it names none).
std::string CharsetOf(std::string_view content_type);

struct FetchJob;

class THttpFetch {
 public:
  THttpFetch();
  ~THttpFetch();
  THttpFetch(const THttpFetch&) = delete;
  THttpFetch& operator=(const THttpFetch&) = delete;

  // Cancels a running fetch and starts one of `url` (CP932); an empty URL only cancels (Idle).
  // With the network off, or a URL that cannot be fetched, the state is Failed at once.
  void Start(const std::string& url);
  void Cancel();
  // The state now; a finished worker's result is taken over here.
  FetchState Poll();
  // Blocks until the running fetch ends, at most `limit`; the state afterwards.
  FetchState Wait(std::chrono::milliseconds limit);

  FetchState State() const { return state_; }
  const Bytes& Body() const { return body_; }
  const std::string& ContentType() const { return content_type_; }
  // Why a fetch failed, in English (for the log).
  const std::string& Error() const { return error_; }

 private:
  // Takes over the finished job's result.
  void TakeResult();

  std::shared_ptr<FetchJob> job_;
  FetchState state_ = FetchState::Idle;
  Bytes body_;
  std::string content_type_;
  std::string error_;
};

}  // namespace kest::net
