/*
 * Builds a container whose children are drawn through a proxy surface that shifts each row
 * sideways by a sine offset. SyncProxy keeps the proxy's size and screen origin in step with the
 * wave. ComputeOffsets refills the row offsets from amplitude, wavelength and phase. Update
 * advances the phase from the elapsed time and marks the area dirty when rows move. Dirty and clip
 * rectangles are widened by the absolute amplitude on both sides, because shifted rows reach that
 * far. Writes that move rows dirty both the old and the new widened areas.
 */
#include "objects/components/wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "objects/property_table.h"
#include "objects/rect64.h"
#include "objects/scene_list.h"
#include "render/wave_surface.h"

namespace kest {

namespace {

// A rectangle widened by `by` pixels to the left and to the right, in 64 bits.
Rect Widened(const Rect& r, std::int64_t by) {
  // Clamp32 keeps the widened edges within 32 bits when the edge plus the amplitude would
  // overflow.
  return {Clamp32(std::int64_t{r.left} - by), r.top, Clamp32(std::int64_t{r.right} + by), r.bottom};
}

}  // namespace

std::int32_t WaveRowOffset(std::int32_t amp, std::int32_t wavelen, std::int32_t phase, std::int32_t row) {
  constexpr double kTurn = 2.0 * std::numbers::pi;
  // Example: wavelength 200, phase 0, row 50 gives an angle of pi/2, so with amplitude 10 the row
  // shifts by 10. A wavelength below 1 is treated as 1.
  const double angle = kTurn * phase / 256.0 + row * kTurn / std::max(wavelen, 1);
  return static_cast<std::int32_t>(std::nearbyint(amp * std::sin(angle)));
}

TKestWave::TKestWave(TKestBaseList& owner)
    : TKestControl(owner, LT_WAVE), proxy_(std::make_unique<TDIBXWave>(owner.Surface(), 0, 0)) {}

TKestWave::~TKestWave() = default;

void TKestWave::SyncProxy() {
  // Negative sizes become 0. A size change marks the offsets stale, since the row count may
  // differ.
  const std::int32_t w = std::clamp(width_, 0, kMaxSurfaceSide), h = std::clamp(height_, 0, kMaxWaveRows);
  if (proxy_->Width() != w || proxy_->Height() != h) {
    proxy_->SetSize(w, h, 32);
    offsets_stale_ = true;
  }
  proxy_->SetOrigin(Clamp32(GetScreenLeft()), Clamp32(GetScreenTop()));
}

bool TKestWave::ComputeOffsets() {
  bool changed = false;
  // Each proxy row gets one offset; only the rows whose value differs count as a change.
  for (std::size_t i = 0; i < proxy_->row_offsets.size(); ++i) {
    const std::int32_t offset = WaveRowOffset(amp_, wavelen_, phase_, static_cast<std::int32_t>(i));
    if (proxy_->row_offsets[i] != offset) {
      proxy_->row_offsets[i] = offset;
      changed = true;
    }
  }
  offsets_stale_ = false;
  return changed;
}

void TKestWave::ChildInvalidated(const Rect& r) {
  // A child's rows may show up to |PR_AMP| pixels beside where the child is.
  const Rect wide = Widened(r, std::abs(std::int64_t{amp_}));
  if (TKestBase* base = GetBase()) base->AddDirtyRect(wide);
  TKestControl::ChildInvalidated(wide);
}

TCustomDIBX* TKestWave::GetDrawTarget() {
  // With no amplitude the children draw straight into the parent's target.
  if (amp_ == 0) return TKestControl::GetDrawTarget();
  SyncProxy();
  return proxy_.get();
}

bool TKestWave::Update(std::int32_t frame_time) {
  if (TKestControl::Update(frame_time)) return true;
  TCustomDIBX* parent_target = TKestControl::GetDrawTarget();
  // The proxy draws into the parent's target, or into the scene surface when there is none.
  proxy_->SetTarget(parent_target ? *parent_target : Owner().Surface());
  SyncProxy();
  bool changed = false;
  if (!paused_ && !ani_paused_) {
    // Time is counted in 1/256 ms and divided into phase steps, with the remainder carried to the
    // next frame. Example: delay 2000 and a 20 ms frame give t 5120, two steps and a rest of 1120.
    // A negative frame time counts as 0.
    const std::int64_t t = std::int64_t{std::max(frame_time, 0)} * 256 + phase_rest_;
    phase_rest_ = static_cast<std::int32_t>(t % delay_);
    const std::int64_t n = t / delay_;
    if (n != 0) {
      // Counting down from 254 to 0, then 254 again: a wrap adds 255.
      std::int64_t phase = phase_ - n;
      // Example: phase 1 moved down by 3 gives -2, and (-2 % 255 + 255) % 255 is 253.
      if (phase < 0) phase = (phase % 255 + 255) % 255;
      phase_ = static_cast<std::int32_t>(phase);
      changed = ComputeOffsets();
    }
  }
  // Stale offsets are recomputed even while paused or when the phase did not move.
  if (offsets_stale_) changed = ComputeOffsets() || changed;
  if (changed && GetVisible()) {
    // The shifted rows reach |PR_AMP| pixels beyond the wave.
    if (TKestBase* base = GetBase()) {
      Rect r = Widened(GetScreenRect(), std::abs(std::int64_t{amp_}));
      base->AddDirtyRect(r);
      if (parent_) parent_->ChildInvalidated(r);
    }
  }
  return false;
}

void TKestWave::Paint(TCustomDIBX& target) {
  if (amp_ == 0) {
    PaintChildren(target);
    return;
  }
  SyncProxy();
  // The proxy is resized and its offsets are brought up to date before it is pointed at this
  // frame's target.
  if (offsets_stale_) ComputeOffsets();
  proxy_->SetTarget(target);
  // The proxy clips the children before their rows are shifted: a pixel of the target's clip
  // may come from up to |PR_AMP| columns beside it. The target's own clip bounds what is drawn.
  const ClipState clip = target.Clip();
  const Rect limit = clip.active ? clip.rect : target.Bounds();
  proxy_->SetClip({Widened(limit, std::abs(std::int64_t{amp_})), true});
  PaintChildren(*proxy_);
}

std::optional<PropValue> TKestWave::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_AMP: return amp_;
    case PR_WAVELEN: return wavelen_;
    case PR_DELAY: return delay_;
    case PR_PAUSED: return paused_;
    default: return TKestControl::ReadProperty(id);
  }
}

void TKestWave::WriteProperty(std::uint8_t id, const PropValue& value) {
  // The area the rows may cover before and after a change that moves them.
  const auto reshape = [this](auto change) {
    const Rect before = Widened(GetScreenRect(), std::abs(std::int64_t{amp_}));
    change();
    offsets_stale_ = true;
    if (TKestBase* base = GetBase(); base && GetVisible()) {
      base->AddDirtyRect(before);
      base->AddDirtyRect(Widened(GetScreenRect(), std::abs(std::int64_t{amp_})));
    }
  };
  switch (id) {
    case PR_AMP: reshape([&] { amp_ = std::clamp(AsInt(value), -kMaxWaveAmp, kMaxWaveAmp); }); return;
    case PR_WAVELEN: reshape([&] { wavelen_ = std::max(1, AsInt(value)); }); return;
    // Delay and pause move no rows now, so they dirty nothing. The delay is at least 1 because
    // Update divides by it.
    case PR_DELAY: delay_ = std::max(1, AsInt(value)); return;
    case PR_PAUSED: paused_ = AsBool(value); return;
    case PR_LEFT: case PR_TOP: case PR_WIDTH: case PR_HEIGHT:
      reshape([&] { TKestControl::WriteProperty(id, value); });
      // The proxy follows the new geometry at once.
      SyncProxy();
      return;
    default: TKestControl::WriteProperty(id, value); return;
  }
}

void TKestWave::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestControl::SaveToStream(out, version);
  out.I32(amp_);
  out.I32(wavelen_);
  out.I32(delay_);
  if (version >= 104) {
    // The idle handler is read through the base properties and written as an empty string when
    // absent. Loading puts it back into stored_.
    out.LString(AsStr(ReadProperty(PR_ONIDLE).value_or(std::string())));
    out.Bool(paused_);
  }
}

void TKestWave::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestControl::LoadFromStream(in, version, depth);
  // Loaded values get the same limits as script writes.
  amp_ = std::clamp(in.I32(), -kMaxWaveAmp, kMaxWaveAmp);
  wavelen_ = std::max(1, in.I32());
  delay_ = std::max(1, in.I32());
  if (version >= 104) {
    stored_[PR_ONIDLE] = in.LString();
    paused_ = in.Bool();
  }
  offsets_stale_ = true;
  SyncProxy();
}

}  // namespace kest
