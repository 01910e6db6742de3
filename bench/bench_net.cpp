// An 8 MiB download from a server on 127.0.0.1 through the HTTP component (the object in a
// scene, its fetch in a worker thread, the frame waiting for the end as headless runs do),
// beside a bare libcurl transfer of the same file from the same server into memory.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "net/http_fetch.h"
#include "objects/http.h"
#include "objects/properties.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "support/http_server.h"

namespace kest {
namespace {

constexpr std::size_t kBodyBytes = std::size_t{8} << 20;

testing::HttpTestServer& Server() {
  static testing::HttpTestServer server({{"/big", {.content_type = "application/octet-stream",
                                                   .body = std::string(kBodyBytes, 'k')}}},
                                        1 << 20, std::chrono::hours(1));
  return server;
}

void Http_Component8MiB(benchmark::State& state) {
  net::NetPolicy policy;
  policy.wait_for_fetches = true;
  net::SetNetPolicy(policy);
  TKestBaseList scene(16, 16);
  auto& http = static_cast<TKestHttp&>(*scene.CreateByKind(LT_HTTP));
  const std::string url = Server().Url("/big");
  for (auto _ : state) {
    SetProp(http, PR_SOURCE, url);
    scene.Update(16);
    if (http.Data().size() != kBodyBytes) state.SkipWithError("the fetch failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodyBytes));
  net::SetNetPolicy({});
}

std::size_t Append(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

void Reference_BareLibcurl8MiB(benchmark::State& state) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const std::string url = Server().Url("/big");
  for (auto _ : state) {
    std::string body;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    if (body.size() != kBodyBytes) state.SkipWithError("the transfer failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodyBytes));
}

BENCHMARK(Http_Component8MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Reference_BareLibcurl8MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kest
