#pragma once
// TKestHttp (kind 7): downloads a URL in a worker thread. Writing PR_SOURCE starts a fetch,
// cancelling one that runs (an empty URL only cancels); PR_TEXT reads the body as Shift-JIS
// text; Data() is the body's bytes; PR_ONPLAYEND is queued once when a fetch ends, whether it
// succeeded or not. No creation command makes one: it comes from CreateByKind and from saves.
//
// Its part of a save, after the fields every object writes: string PR_SOURCE, string
// PR_ONPLAYEND, a state byte (0 idle, 1 fetching, 2 done, 3 failed), int32 n and the n bytes
// received, and the string of the reply's Content-Type (its charset decides PR_TEXT). A fetch
// that was running when the game was saved starts again after the load.

#include <memory>
#include <string>

#include "net/http_fetch.h"
#include "objects/object.h"

namespace kest {

class TKestHttp : public TKestComponent {
 public:
  explicit TKestHttp(TKestBaseList& owner);

  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  bool Update(std::int32_t frame_time) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

  // The received bytes (GetDataStream): the body of a fetch that ended well, else none.
  const Bytes& Data() const { return data_; }
  net::FetchState State() const { return state_; }

 private:
  void StartFetch();
  // Takes over a fetch that ended and queues PR_ONPLAYEND.
  void Ended();

  std::string source_;
  std::string on_play_end_;
  net::FetchState state_ = net::FetchState::Idle;
  Bytes data_;
  std::string content_type_;
  net::THttpFetch fetch_;
};

// The body as Shift-JIS text: a body declared UTF-8 is converted, one declared Shift_JIS (or
// Windows-31J, CP932) is kept, anything else is taken for EUC-JP.
std::string HttpBodyText(ByteSpan body, std::string_view content_type);

}  // namespace kest
