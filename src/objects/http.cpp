/*
 * Fetches a URL for scripts. Writing the source clears the old body and starts a fetch. Update
 * polls the fetch, or waits for it when the net policy asks. When the fetch ends, the body and
 * content type are kept, any error is noted, and OnPlayEnd is raised. The text property decodes
 * the body by the content type's charset. Saves carry the state, body and type, and a save taken
 * mid-fetch starts the fetch again when loaded.
 */
#include "objects/http.h"

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/cp932.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "params/width/width_conversion.h"

namespace kest {

namespace {

// The most a save may hold for one object's body: the fetch's own cap.
constexpr std::size_t kMaxSavedBody = std::size_t{16} << 20;

}  // namespace

std::string HttpBodyText(ByteSpan body, std::string_view content_type) {
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  const std::string charset = net::CharsetOf(content_type);
  // UTF-8 is converted to CP932. The Shift JIS names are taken as they are, and every other
  // charset, including none, is read as EUC.
  if (charset == "utf-8" || charset == "utf8") return cp932::FromUtf8Lenient(text);
  if (charset == "shift_jis" || charset == "shift-jis" || charset == "sjis" || charset == "x-sjis" ||
      charset == "windows-31j" || charset == "cp932" || charset == "ms_kanji")
    return std::string(text);
  return EucToSjis(text);
}

TKestHttp::TKestHttp(TKestBaseList& owner) : TKestComponent(owner, LT_HTTP) {}

std::optional<PropValue> TKestHttp::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_SOURCE: return source_;
    case PR_ONPLAYEND: return on_play_end_;
    case PR_TEXT: return HttpBodyText(data_, content_type_);
    default: return TKestComponent::ReadProperty(id);
  }
}

void TKestHttp::WriteProperty(std::uint8_t id, const PropValue& value) {
  switch (id) {
    case PR_SOURCE:
      source_ = AsStr(value);
      // Every write starts a new fetch, even for the same source, and the previous body is
      // cleared.
      StartFetch();
      return;
    case PR_ONPLAYEND: on_play_end_ = AsStr(value); return;
    default: TKestComponent::WriteProperty(id, value); return;
  }
}

void TKestHttp::StartFetch() {
  data_.clear();
  content_type_.clear();
  fetch_.Start(source_);
  state_ = fetch_.State();
  // A fetch that fails at once (the network off, a bad address) ends in the next update.
}

void TKestHttp::Ended() {
  state_ = fetch_.State();
  // Only a finished fetch keeps its body. A failed fetch leaves the body cleared by StartFetch.
  if (state_ == net::FetchState::Done) {
    data_ = fetch_.Body();
    content_type_ = fetch_.ContentType();
  } else if (!fetch_.Error().empty()) {
    Owner().Note(Name() + ": " + source_ + ": " + cp932::FromUtf8Lenient(fetch_.Error()));
  }
  fetch_.Cancel();  // forgets the finished fetch; the state stays here
  // The end event is raised whether the fetch succeeded or failed.
  RaiseEvent(PR_ONPLAYEND, {}, Duplicates::Queue);
}

bool TKestHttp::Update(std::int32_t /*frame_time*/) {
  if (state_ == net::FetchState::Fetching) {
    const net::NetPolicy policy = net::CurrentNetPolicy();
    // A run that must repeat lets each fetch end before the next frame.
    if (policy.wait_for_fetches)
      fetch_.Wait(policy.limits.total_timeout + policy.limits.connect_timeout + std::chrono::milliseconds(1000));
    if (fetch_.Poll() != net::FetchState::Fetching) Ended();
  } else if (fetch_.State() == net::FetchState::Failed) {
    Ended();
  }
  return false;
}

void TKestHttp::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestComponent::SaveToStream(out, version);
  out.LString(source_);
  out.LString(on_play_end_);
  out.U8(static_cast<std::uint8_t>(state_));
  // The length comes first so the reader knows how many raw bytes follow.
  out.I32(static_cast<std::int32_t>(data_.size()));
  out.Raw(ByteSpan(data_.data(), data_.size()));
  out.LString(content_type_);
}

void TKestHttp::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestComponent::LoadFromStream(in, version, depth);
  source_ = in.LString();
  on_play_end_ = in.LString();
  // The offset is saved so that the error for an unknown state points at the state byte.
  const std::size_t at = in.Position();
  const std::uint8_t state = in.U8();
  // States past Failed are rejected before the body is read.
  if (state > static_cast<std::uint8_t>(net::FetchState::Failed)) {
    in.Seek(at);
    in.Fail("HTTP object: state " + std::to_string(state) + " is unknown");
  }
  const std::size_t size = in.Count(in.I32(), 1, "HTTP object: received bytes");
  // Bodies over 16 MiB are refused, since no fetch could have held more.
  if (size > kMaxSavedBody) in.Fail("HTTP object: more received bytes than a fetch may hold");
  const ByteSpan bytes = in.Take(size);
  // The running fetch is cancelled only after the reads above succeed.
  fetch_.Cancel();
  data_.assign(bytes.begin(), bytes.end());
  content_type_ = in.LString();
  state_ = static_cast<net::FetchState>(state);
  // A save taken mid-fetch starts the fetch again from the source, which clears the loaded body.
  if (state_ == net::FetchState::Fetching) StartFetch();
}

}  // namespace kest
