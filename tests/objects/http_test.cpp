// The HTTP component in a scene: a fetch started by writing PR_SOURCE ends in PR_ONPLAYEND,
// once, whether it worked or not; PR_TEXT is the body in Shift-JIS; the object survives a save
// and a load, and may be deleted in the middle of a fetch.

#include <gmock/gmock.h>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "objects/components.h"
#include "objects/properties.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "scenario/interpreter_fixture.h"
#include "support/http_server.h"

namespace kest::testing {
namespace {

using ::testing::IsEmpty;
using namespace std::chrono_literals;

// Runs fetches through an HTTP object placed in a live scene and checks the script-visible
// results. The fixture fixes a global network policy, creates one object named "net" whose end
// event runs done.ksb, and restores the default policy on teardown. LoadFetch loads a start script
// that writes the URL into PR_SOURCE; the done script counts endings in `ends` and copies PR_TEXT
// into `text`. Each test serves pages from a local test server, then either steps frames and reads
// script variables, calls the body-to-text converter directly, or saves and reloads the scene.
class HttpObject : public InterpreterOn<TKestBaseList> {
 protected:
  HttpObject() : InterpreterOn(32, 32) {
    net::NetPolicy policy;
    policy.wait_for_fetches = true;  // as headless runs do: a fetch ends before the next frame
    // 1 << 16 caps a body at 65536 bytes; every body these tests serve is far smaller.
    policy.limits.max_body = 1 << 16;
    policy.limits.total_timeout = 2000ms;
    net::SetNetPolicy(policy);
    http_ = static_cast<TKestHttp*>(scene_.CreateByKind(LT_HTTP));
    http_->SetName("net");
    SetProp(*http_, PR_ONPLAYEND, std::string("done.ksb"));
  }
  // The policy is process-wide state, so resetting it keeps these limits and the no-wait variants
  // out of later tests.
  ~HttpObject() override { net::SetNetPolicy({}); }

  void LoadFetch(const std::string& url) {
    // Each load declares `ends` at 0, so a test that calls this again per URL sees that URL's
    // endings alone.
    Load({{"start.ksb",
           "VarNew ends, type: int, value: 0\n"
           "VarNew text, type: str, value: \"\"\n"
           "SetProp \"net\", PR_SOURCE, \"" + url + "\"\n"},
          {"done.ksb", "Calc ends = ends + 1\nGetProp \"net\", PR_TEXT, text\n"}});
  }

  TKestHttp* http_;
};

TEST_F(HttpObject, AnEucJpBodyArrivesAsShiftJisAndTheEndIsQueuedOnce) {
  // 日本語 in EUC-JP, served without a charset: taken for EUC-JP.
  HttpTestServer server({{"/news", {.content_type = "text/plain", .body = "\xC6\xFC\xCB\xDC\xB8\xEC"}}});
  LoadFetch(server.Url("/news"));
  // Several frames after the end make sure PR_ONPLAYEND is not queued a second time.
  Frames(4);
  EXPECT_THAT(errors_, IsEmpty());
  EXPECT_EQ(Int("ends"), 1);
  EXPECT_EQ(Str("text"), "\x93\xFA\x96\x7B\x8C\xEA");
  EXPECT_EQ(http_->State(), net::FetchState::Done);
  // Data() holds the six raw body bytes while PR_TEXT holds the converted text, so the two sizes
  // differ.
  EXPECT_EQ(http_->Data().size(), 6u);
}

TEST_F(HttpObject, AFailedFetchEndsTooAndAnEmptySourceOnlyCancels) {
  HttpTestServer server({{"/ftp", {.location = "ftp://127.0.0.1/"}}});
  // The three URLs fail differently: a path the server does not know, a redirect to a non-HTTP
  // scheme, and a port that refuses the connection.
  for (const std::string& url : {server.Url("/missing"), server.Url("/ftp"),
                                 "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/"}) {
    LoadFetch(url);
    Frames(3);
    EXPECT_EQ(Int("ends"), 1) << url;
    EXPECT_EQ(Str("text"), "") << url;
    EXPECT_EQ(http_->State(), net::FetchState::Failed) << url;
  }
  // Written after a finished fetch, the empty source moves the object back to Idle without a new
  // end, so `ends` stays at the last round's 1.
  SetProp(*http_, PR_SOURCE, std::string());
  Frames(2);
  EXPECT_EQ(Int("ends"), 1);
  EXPECT_EQ(http_->State(), net::FetchState::Idle);
}

TEST_F(HttpObject, TheBodysCharsetDecidesTheText) {
  const struct {
    const char* content_type;
    std::string body;
    std::string text;
  } cases[] = {
      {"text/plain; charset=UTF-8", "\xE6\x97\xA5", "\x93\xFA"},
      {"text/plain; charset=Shift_JIS", "\x93\xFA", "\x93\xFA"},
      {"text/html; charset=\"windows-31j\"", "\x93\xFA", "\x93\xFA"},
      {"text/plain", "\xC6\xFC", "\x93\xFA"},
      {"text/plain; charset=euc-jp", std::string("a\0\xC6", 3), std::string("a\0", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpBodyText(ByteSpan(reinterpret_cast<const std::uint8_t*>(c.body.data()), c.body.size()), c.content_type), c.text) << c.content_type;
}

TEST_F(HttpObject, SurvivesASaveAndALoad) {
  HttpTestServer server({{"/a", {.content_type = "text/plain; charset=utf-8", .body = "\xE6\x97\xA5"}},
                         {"/slow", {.body = "late", .delay = 300ms}}});
  LoadFetch(server.Url("/a"));
  Frames(3);
  ByteWriter out;
  scene_.SaveToStream(out);
  const Bytes saved = out.Take();

  TKestBaseList other(32, 32);
  ByteReader in(saved, "save");
  // The reload is a separate list, so the checks below see only what went through the stream.
  other.LoadFromStream(in, 134);
  auto* loaded = static_cast<TKestHttp*>(other.FindComponent("net"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->State(), net::FetchState::Done);
  EXPECT_EQ(AsStr(GetProp(*loaded, PR_TEXT)), "\x93\xFA");
  EXPECT_EQ(AsStr(GetProp(*loaded, PR_ONPLAYEND)), "done.ksb");
  EXPECT_EQ(AsStr(GetProp(*loaded, PR_SOURCE)), server.Url("/a"));

  // A fetch that runs when the game is saved starts again after the load.
  net::NetPolicy no_wait = net::CurrentNetPolicy();
  // Without waiting, the 300 ms /slow fetch is still running when the scene is saved on the next
  // line.
  no_wait.wait_for_fetches = false;
  net::SetNetPolicy(no_wait);
  SetProp(*http_, PR_SOURCE, server.Url("/slow"));
  ByteWriter running;
  scene_.SaveToStream(running);
  const Bytes saved_running = running.Take();
  ByteReader running_in(saved_running, "save");
  other.LoadFromStream(running_in, 134);
  // Looked up again after the second load instead of reusing the pointer from the first one.
  loaded = static_cast<TKestHttp*>(other.FindComponent("net"));
  ASSERT_EQ(loaded->State(), net::FetchState::Fetching);
  // Waiting is turned back on so this single 16 ms update blocks until the restarted fetch
  // finishes; 4 bytes is the size of "late".
  no_wait.wait_for_fetches = true;
  net::SetNetPolicy(no_wait);
  other.Update(16);
  EXPECT_EQ(loaded->State(), net::FetchState::Done);
  EXPECT_EQ(loaded->Data().size(), 4u);
}

// Deleting the object while it fetches returns at once, and nothing runs afterwards.
TEST_F(HttpObject, DeletingItInTheMiddleOfAFetchIsSafe) {
  net::NetPolicy no_wait = net::CurrentNetPolicy();
  no_wait.wait_for_fetches = false;
  // A 30 s timeout means neither fetch can end by timing out while the test runs, so Free always
  // meets a fetch in progress.
  no_wait.limits.total_timeout = 30s;
  net::SetNetPolicy(no_wait);
  HttpTestServer server({{"/endless", {.endless = true}}, {"/trickle", {.body = std::string(200, 't'), .trickle = 50ms}}});
  for (const char* path : {"/endless", "/trickle"}) {
    TKestObject& object = *scene_.CreateByKind(LT_HTTP);
    SetProp(object, PR_SOURCE, server.Url(path));
    const ObjectId id = object.Id();
    // Gives the fetch time to connect and, for /trickle, receive some bytes before the object
    // goes.
    std::this_thread::sleep_for(50ms);
    scene_.Free(id);
    EXPECT_FALSE(scene_.Contains(id)) << path;
  }
  // An update after both frees would run any end or callback still pending for the freed objects.
  scene_.Update(16);
}

}  // namespace
}  // namespace kest::testing
