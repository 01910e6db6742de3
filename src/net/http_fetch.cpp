/*
 * Runs each download on its own thread with libcurl's multi interface. Start checks the run's
 * policy, percent-encodes the URL and creates a FetchJob that the worker thread, the process-wide
 * Workers registry and the THttpFetch share. RunTransfer fills the job's result, and Work then
 * sets finished under the job's mutex; Poll or Wait sees that flag, and TakeResult moves the
 * result over. Cancelling sets an atomic flag, which the transfer loop and the progress callback
 * check, and wakes the multi handle's poll. The worker then ends by itself, and Workers joins its
 * thread later.
 */
#include "net/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kest::net {

// One fetch as the worker and the frame share it. The worker writes the result and sets
// `finished` under the lock; the frame reads the result only after it saw `finished`.
struct FetchJob {
  std::string url;  // already encoded
  FetchLimits limits;
  // The worker reads this without the lock; the frame sets it, and so does Workers at exit.
  std::atomic<bool> cancelled{false};

  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;
  CURLM* multi = nullptr;  // while the transfer runs, so that a cancel can wake it

  bool ok = false;
  Bytes body;
  std::string content_type;
  std::string error;
  std::size_t header_bytes = 0;
  bool body_too_large = false;
  bool headers_too_large = false;

  void Cancel() {
    // The flag is set before the wakeup, so the woken loop sees it. The handle is used only under
    // the mutex, which RunTransfer also holds while clearing it before the handle is destroyed.
    cancelled = true;
    std::lock_guard lock(mutex);
    if (multi) curl_multi_wakeup(multi);
  }
  bool Finished() {
    std::lock_guard lock(mutex);
    return finished;
  }
};

namespace {

std::mutex policy_mutex;
// Copied whole under policy_mutex. Start takes a snapshot, so a change affects only later fetches.
NetPolicy policy;

void InitialiseCurl() {
  static std::once_flag once;
  // libcurl's global setup runs once, on the first Start, before any worker calls into the
  // library.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The threads of every fetch, cancelled or not. Each is joined once it has finished: when another
// fetch starts, or when the program ends, after cancelling what still runs (a cancelled transfer
// is woken at once and ends within moments).
class Workers {
 public:
  // Runs at static destruction. The entries are moved out under the lock, then each job is
  // cancelled and its thread joined without holding the lock.
  ~Workers() {
    std::vector<Entry> entries;
    {
      std::lock_guard lock(mutex_);
      entries = std::move(entries_);
    }
    for (Entry& entry : entries) {
      entry.job->Cancel();
      entry.thread.join();
    }
  }

  void Add(std::shared_ptr<FetchJob> job, std::thread thread) {
    std::vector<Entry> done;
    {
      std::lock_guard lock(mutex_);
      // Unfinished entries keep their order at the front; finished ones are split off to be
      // joined.
      const auto split = std::stable_partition(entries_.begin(), entries_.end(),
                                               [](const Entry& entry) { return !entry.job->Finished(); });
      std::move(split, entries_.end(), std::back_inserter(done));
      entries_.erase(split, entries_.end());
      entries_.push_back({std::move(job), std::move(thread)});
    }
    for (Entry& entry : done) entry.thread.join();  // finished: returns at once
  }

 private:
  struct Entry {
    // Each entry owns a share of the job, so a fetch that dropped its pointer does not free what
    // its worker still uses.
    std::shared_ptr<FetchJob> job;
    std::thread thread;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

Workers& TheWorkers() {
  static Workers workers;
  return workers;
}

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& job = *static_cast<FetchJob*>(user);
  const std::size_t bytes = size * count;
  // Returning a count other than the one given makes libcurl abort with a write error. With the
  // default 16 MiB cap, 16,777,000 bytes held plus a 1,000-byte piece exceed it.
  if (job.body.size() + bytes > job.limits.max_body) {
    job.body_too_large = true;
    return 0;  // aborts the transfer
  }
  job.body.insert(job.body.end(), data, data + bytes);
  return bytes;
}

std::size_t CountHeader(char*, std::size_t size, std::size_t count, void* user) {
  auto& job = *static_cast<FetchJob*>(user);
  const std::size_t bytes = size * count;
  // Every header line libcurl delivers counts against the one limit.
  job.header_bytes += bytes;
  if (job.header_bytes > job.limits.max_header_bytes) {
    job.headers_too_large = true;
    return 0;
  }
  return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero return aborts the transfer, so a cancel also takes effect inside perform, at the
  // next progress call.
  return static_cast<FetchJob*>(user)->cancelled ? 1 : 0;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

std::string ErrorText(FetchJob& job, CURLcode code, const char* detail) {
  // The flags come first because an abort from a callback reports only a generic code. Otherwise,
  // libcurl's text is joined with the error buffer's detail.
  if (job.cancelled) return "cancelled";
  if (job.body_too_large) return "the reply is larger than " + std::to_string(job.limits.max_body) + " bytes";
  if (job.headers_too_large) return "the reply's headers are larger than " + std::to_string(job.limits.max_header_bytes) + " bytes";
  std::string text = curl_easy_strerror(code);
  if (detail && *detail) text += std::string(": ") + detail;
  return text;
}

void RunTransfer(FetchJob& job) {
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  // Without a handle the job fails with ok still false; Work still marks it finished.
  if (!easy || !multi) {
    job.error = "the transfer library could not start";
    return;
  }
  char detail[CURL_ERROR_SIZE] = {};
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, job.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, job.limits.max_redirects);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(job.limits.connect_timeout.count()));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(job.limits.total_timeout.count()));
  // Rejects an announced body above the cap before it arrives. WriteBody enforces the same cap on
  // bodies whose size is not announced.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.limits.max_body));
  curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // HTTP statuses of 400 and above count as failures, so no error page is returned as a body.
  curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  // Keeps libcurl from using signals, which matters because it runs outside the main thread.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "KestPlayer");
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &job);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, CountHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &job);
  // Progress callbacks are off by default; this turns on Progress so that cancelling works.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &job);
  curl_multi_add_handle(multi.get(), e);
  {
    std::lock_guard lock(job.mutex);
    // Published under the mutex so that a concurrent Cancel can wake this handle's poll.
    job.multi = multi.get();
  }
  int running = 1;
  while (running && !job.cancelled) {
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
    // Waits up to a second for activity. Cancel's wakeup ends the wait early, so the loop sees the
    // flag at once.
    if (running) curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
  }
  {
    std::lock_guard lock(job.mutex);
    // Cleared before the handle is cleaned up at return, so no later Cancel touches a freed
    // handle.
    job.multi = nullptr;
  }
  // This code stands when the loop left before a completion message, because of a cancel or a
  // multi error.
  CURLcode code = CURLE_ABORTED_BY_CALLBACK;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.get(), &left))
    if (message->msg == CURLMSG_DONE) code = message->data.result;
  curl_multi_remove_handle(multi.get(), e);
  if (code == CURLE_OK && !job.cancelled) {
    job.ok = true;
    const char* type = nullptr;
    // The type string belongs to the easy handle, so it is copied before the handle is cleaned up.
    if (curl_easy_getinfo(e, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) job.content_type = type;
  } else {
    job.error = ErrorText(job, code, detail);
    // A failure leaves no partial body.
    job.body.clear();
  }
}

void Work(std::shared_ptr<FetchJob> job) {
  RunTransfer(*job);
  std::lock_guard lock(job->mutex);
  // Every result field is written before this lock is taken, so a reader that sees finished under
  // the same mutex also sees them.
  job->finished = true;
  job->ended.notify_all();
}

}  // namespace

void SetNetPolicy(const NetPolicy& new_policy) {
  std::lock_guard lock(policy_mutex);
  policy = new_policy;
}

NetPolicy CurrentNetPolicy() {
  std::lock_guard lock(policy_mutex);
  return policy;
}

std::optional<std::string> EncodeUrl(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // A control byte makes the whole URL fail; an empty URL gives an empty string.
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
    // Bytes above 0x7F and blanks become %XX in upper-case hex, so 0x82 becomes %82 and a space
    // becomes %20. Other characters, '%' included, pass through unchanged.
    if (byte > 0x7F || byte == ' ') {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    } else {
      encoded += c;
    }
  }
  return encoded;
}

std::string CharsetOf(std::string_view content_type) {
  std::string lower(content_type);
  // Only ASCII letters are lowered; bytes above 0x7F stay as they are.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  // Takes the first match and reads up to the next ';'. For example, text/html;
  // Charset="Shift_JIS" gives shift_jis once quotes and blanks are removed.
  const std::size_t at = lower.find("charset=");
  if (at == std::string::npos) return {};
  std::string charset = lower.substr(at + 8);
  charset = charset.substr(0, charset.find(';'));
  std::erase_if(charset, [](char c) { return c == '"' || c == '\'' || c == ' ' || c == '\t'; });
  return charset;
}

// ---------------------------------------------------------------- THttpFetch

THttpFetch::THttpFetch() = default;

// Does not join: the worker keeps its job through its own shared pointer, and Workers joins it
// later.
THttpFetch::~THttpFetch() { Cancel(); }

void THttpFetch::Start(const std::string& url) {
  // Clears the previous result and error, so an empty URL leaves the state Idle.
  Cancel();
  if (url.empty()) return;
  // Set before the checks, so each early return leaves the state Failed with error_ saying why.
  state_ = FetchState::Failed;
  const NetPolicy current = CurrentNetPolicy();
  if (!current.network) {
    error_ = "network access is switched off (--no-network)";
    return;
  }
  std::optional<std::string> encoded = EncodeUrl(url);
  if (!encoded) {
    error_ = "the address holds a control character";
    return;
  }
  InitialiseCurl();
  auto job = std::make_shared<FetchJob>();
  job->url = std::move(*encoded);
  job->limits = current.limits;
  try {
    // The thread gets its own copy of the job pointer.
    std::thread thread(Work, job);
    TheWorkers().Add(job, std::move(thread));
  } catch (const std::system_error& error) {
    error_ = std::string("no thread for the transfer: ") + error.what();
    return;
  }
  job_ = std::move(job);
  state_ = FetchState::Fetching;
}

void THttpFetch::Cancel() {
  if (job_) job_->Cancel();
  // Dropping this pointer does not stop the worker; the registry and the worker still own the job.
  job_.reset();
  state_ = FetchState::Idle;
  body_.clear();
  content_type_.clear();
  // A finished result that was not yet read is discarded too.
  error_.clear();
}

// Poll and Wait call this only once the job is finished. It empties job_, so it runs once per
// fetch.
void THttpFetch::TakeResult() {
  // The worker is finished: nothing of the job changes any more.
  if (job_->ok) {
    state_ = FetchState::Done;
    body_ = std::move(job_->body);
    content_type_ = std::move(job_->content_type);
  } else {
    state_ = FetchState::Failed;
    error_ = job_->error;
  }
  job_.reset();
}

FetchState THttpFetch::Poll() {
  if (job_ && job_->Finished()) TakeResult();
  return state_;
}

FetchState THttpFetch::Wait(std::chrono::milliseconds limit) {
  if (!job_) return state_;
  {
    std::unique_lock lock(job_->mutex);
    // The predicate reads finished under the job's mutex, which covers both spurious wakeups and a
    // finish that happened before the wait.
    job_->ended.wait_for(lock, limit, [this] { return job_->finished; });
    // On a timeout the state stays Fetching and the job is kept.
    if (!job_->finished) return state_;
  }
  // Runs after the lock is released, because TakeResult resets job_ and may destroy the job
  // together with its mutex.
  TakeResult();
  return state_;
}

}  // namespace kest::net
