#pragma once
// TKestWave: a container that sways its children's rows sideways. While PR_AMP is not 0 the
// children draw through a row-shifting proxy (TDIBXWave) over the wave's rectangle; row i is
// shifted by rnd(PR_AMP x sin(2 pi Phase / 256 + 2 pi i / PR_WAVELEN)). The phase counts down
// one unit per PR_DELAY / 256 ms, from 254 to 0 and round again. The wave draws nothing itself.

#include <array>
#include <cstdint>
#include <memory>

#include "objects/object.h"

namespace kest {

class TDIBXWave;

// The caps on what scripts set: amplitudes within +-4096, at most 8192 proxy rows.
inline constexpr std::int32_t kMaxWaveAmp = 4096;
inline constexpr std::int32_t kMaxWaveRows = 8192;

// The shift of proxy row `row`.
std::int32_t WaveRowOffset(std::int32_t amp, std::int32_t wavelen, std::int32_t phase, std::int32_t row);

class TKestWave : public TKestControl {
 public:
  explicit TKestWave(TKestBaseList& owner);
  ~TKestWave() override;

  bool Update(std::int32_t frame_time) override;
  TCustomDIBX* GetDrawTarget() override;
  void Paint(TCustomDIBX& target) override;
  void ChildInvalidated(const Rect& r) override;

  std::int32_t Phase() const { return phase_; }
  const TDIBXWave& Proxy() const { return *proxy_; }

  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

 private:
  // Sizes the proxy to the wave (rows capped) and moves it to the wave's place on the screen.
  void SyncProxy();
  // Recomputes the row offsets; answers whether any changed.
  bool ComputeOffsets();

  std::unique_ptr<TDIBXWave> proxy_;
  std::int32_t amp_ = 10;
  std::int32_t wavelen_ = 200;
  std::int32_t delay_ = 2000;
  std::int32_t phase_ = 0;
  std::int32_t phase_rest_ = 0;
  bool paused_ = false;
  // Amplitude, wave length or size changed since the offsets were computed.
  bool offsets_stale_ = true;
};

}  // namespace kest
