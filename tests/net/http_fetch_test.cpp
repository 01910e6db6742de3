/*
 * Drives THttpFetch against a local test server under a tightened, process-wide NetPolicy: plain
 * fetches and redirects, a table of failures, the network switch, and dropping a fetch
 * mid-transfer. The fixture installs small limits in its constructor and puts back a default
 * policy in its destructor, so every test starts from the same limits and leaves none behind.
 * Tests that need other limits copy CurrentNetPolicy and change single fields, which keeps the
 * rest. Fetch pairs Start with a bounded Wait. The last test calls the URL encoder and the charset
 * parser directly.
 */
#include <gtest/gtest.h>

#include "net/http_fetch.h"
#include "support/http_server.h"

namespace kest::net {
namespace {

using kest::testing::HttpRoute;
using kest::testing::HttpTestServer;
using kest::testing::RefusedPort;
using namespace std::chrono_literals;

// Short limits, so that the cases that run into them end quickly.
class HttpFetchTest : public ::testing::Test {
 protected:
  // The policy is set before any fetch starts. The total limit of 1.5 s is below both the connect
  // limit and the /slow route's 3 s delay, so that case can only end by the total limit.
  HttpFetchTest() {
    NetPolicy policy;
    policy.limits.max_body = 4096;
    policy.limits.connect_timeout = 2000ms;
    policy.limits.total_timeout = 1500ms;
    policy.limits.max_header_bytes = 16 << 10;
    SetNetPolicy(policy);
  }
  // A default-constructed policy replaces these limits, so later suites are not bound by them.
  ~HttpFetchTest() override { SetNetPolicy({}); }

  // Fetches and waits for the end (the limits above bound it).
  static FetchState Fetch(THttpFetch& fetch, const std::string& url) {
    // The 10 s wait is only a backstop; the 1.5 s total limit should end every case well before
    // it.
    fetch.Start(url);
    return fetch.Wait(10s);
  }
};

TEST_F(HttpFetchTest, FetchesABodyAndItsType) {
  // One route serves a body with a content type; the other only redirects by Location to the
  // first.
  HttpTestServer server({{"/a.txt", {.content_type = "text/plain; charset=EUC-JP", .body = "\xC6\xFC\xCB\xDC"}},
                         {"/moved", {.location = "/a.txt"}}});
  THttpFetch fetch;
  ASSERT_EQ(Fetch(fetch, server.Url("/a.txt")), FetchState::Done) << fetch.Error();
  EXPECT_EQ(std::string(fetch.Body().begin(), fetch.Body().end()), "\xC6\xFC\xCB\xDC");
  // The charset parameter comes back lowercased.
  EXPECT_EQ(CharsetOf(fetch.ContentType()), "euc-jp");
  // The same fetch object is started again after it finished; the redirect is followed to /a.txt,
  // so the body is the same four bytes.
  ASSERT_EQ(Fetch(fetch, server.Url("/moved")), FetchState::Done) << fetch.Error();  // a redirect on http
  EXPECT_EQ(fetch.Body().size(), 4u);
  fetch.Start("");
  EXPECT_EQ(fetch.State(), FetchState::Idle);  // an empty address only cancels
}

TEST_F(HttpFetchTest, EachFailureEndsCleanly) {
  // Each route trips one limit: /big is longer than the 4096-byte body cap, /endless never ends
  // its chunked body, /slow answers after the total limit, /trickle sends its body slowly, /ftp
  // and /loop redirect where they should not, and /headers pads the headers past the 16 KiB header
  // cap.
  HttpTestServer server({
      {"/big", {.body = std::string(5000, 'b')}},
      {"/endless", {.endless = true}},
      {"/slow", {.body = "late", .delay = 3000ms}},
      {"/trickle", {.body = std::string(100, 't'), .trickle = 100ms}},
      {"/ftp", {.location = "ftp://127.0.0.1/file"}},
      {"/loop", {.location = "/loop"}},
      {"/headers", {.body = "x", .header_padding = 64 << 10}},
  });
  // `why` is a substring that the error must contain; the empty one for https to a plain port
  // accepts any error text, since find("") is 0.
  const struct {
    const char* name;
    std::string url;
    const char* why;  // a part of the error
  } cases[] = {
      {"a 404", server.Url("/missing"), "404"},
      {"a body over the cap", server.Url("/big"), "size"},
      {"an endless chunked body", server.Url("/endless"), "larger than 4096 bytes"},
      {"a reply slower than the time limit", server.Url("/slow"), "Timeout"},
      {"a body that trickles", server.Url("/trickle"), "Timeout"},
      {"a redirect to ftp", server.Url("/ftp"), "ftp"},
      {"a redirect loop", server.Url("/loop"), "redirects"},
      {"headers too large", server.Url("/headers"), "headers are larger"},
      {"a refused port", "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/", "connect"},
      {"https to a plain port", "https://127.0.0.1:" + std::to_string(server.Port()) + "/big", ""},
      {"ftp itself", "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/", "ftp"},
      {"a control character", server.Url("/a\nb"), "control character"},
  };
  // A new fetch for each case, so no state carries over from one failure to the next.
  for (const auto& c : cases) {
    THttpFetch fetch;
    EXPECT_EQ(Fetch(fetch, c.url), FetchState::Failed) << c.name;
    EXPECT_NE(fetch.Error().find(c.why), std::string::npos) << c.name << ": " << fetch.Error();
    // A failed fetch keeps no partial body.
    EXPECT_TRUE(fetch.Body().empty()) << c.name;
  }
}

TEST_F(HttpFetchTest, WithTheNetworkOffNothingConnects) {
  HttpTestServer server({{"/a.txt", {.body = "x"}}});
  NetPolicy off = CurrentNetPolicy();
  off.network = false;
  // The copy keeps the fixture's limits and changes only the network switch.
  SetNetPolicy(off);
  THttpFetch fetch;
  fetch.Start(server.Url("/a.txt"));
  EXPECT_EQ(fetch.State(), FetchState::Failed);  // at once
  std::this_thread::sleep_for(100ms);
  // The pause gives a stray connection time to reach the server; zero requests shows that Start
  // refused before connecting.
  EXPECT_EQ(server.Requests(), 0);
}

// Dropping a fetch in the middle returns without waiting for the transfer, which ends by itself.
TEST_F(HttpFetchTest, ACancelledFetchDoesNotWaitForTheNetwork) {
  // Raised limits, so the 600-byte trickle cannot end early by a limit and is still running when
  // the fetch is dropped.
  NetPolicy patient = CurrentNetPolicy();
  patient.limits.total_timeout = 60s;
  patient.limits.max_body = 1 << 20;
  SetNetPolicy(patient);
  HttpTestServer server({{"/trickle", {.body = std::string(600, 't'), .trickle = 100ms}}});
  auto fetch = std::make_unique<THttpFetch>();
  fetch->Start(server.Url("/trickle"));
  while (server.Requests() == 0) std::this_thread::sleep_for(5ms);
  const auto before = std::chrono::steady_clock::now();
  // Destroying the fetch mid-transfer must return without waiting for the body.
  fetch.reset();
  // The whole body would take a minute; the fetch is gone long before.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  // A new fetch meanwhile works as usual.
  HttpTestServer other({{"/a", {.body = "ok"}}});
  // A fresh fetch after the abandoned transfer must still reach Done.
  THttpFetch next;
  EXPECT_EQ(Fetch(next, other.Url("/a")), FetchState::Done);
}

TEST(HttpUrls, BlanksAndCp932BytesArePercentEncoded) {
  // The blank becomes %20 and the byte above 0x7F is percent-encoded, while the byte after it
  // stays as it stands.
  EXPECT_EQ(EncodeUrl("http://a/b c\x95\x5C.txt"), "http://a/b%20c%95\\.txt");
  // A 0x7F byte makes EncodeUrl refuse the whole address.
  EXPECT_EQ(EncodeUrl("http://a/\x7F"), std::nullopt);
  // The parameter name is matched without regard to case, the quotes are dropped, the value is
  // lowercased and later parameters are ignored.
  EXPECT_EQ(CharsetOf("text/html; Charset=\"Shift_JIS\"; x=y"), "shift_jis");
  // Without a charset parameter the result is the empty string.
  EXPECT_EQ(CharsetOf("text/html"), "");
}

}  // namespace
}  // namespace kest::net
