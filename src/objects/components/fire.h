#pragma once
// TKestFire: an animated flame. An 8-bit flame surface (FireWidth x FireHeight, the kind's
// PR_ORIGWIDTH/PR_ORIGHEIGHT) is fed with 254 at its bottom four rows and, every 40 ms, each
// pixel above takes the heat-table value of the sum of itself and three neighbours below it,
// less a fixed noise value. The flame is drawn by adding the fire palette's colour of every
// value above 16 to the screen, scaled when zoomed.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "objects/object.h"
#include "render/dibx.h"

namespace kest {

// The largest FireWidth and FireHeight a script may set.
inline constexpr std::int32_t kMaxFireSide = 2048;

// The heat table for a cooling factor k: entry i = rnd(i / (k - 0.05 d)), d = ((1023 - i) / 1023)^3,
// at most 254.
std::array<std::uint8_t, 1024> FireHeatTable(double k);
// The cooling factor of a power 0..255: (128 - power) / 128 * 1.2825 + 4.2175.
double FireHeatFactor(std::int32_t power);
// The flame palette as 0x00BBGGRR colours: linear between its anchors, rounded half to even.
const std::array<std::int32_t, 256>& FirePaletteColours();
// The same as pixel values of a surface depth (32 bits, or 15/16 bits built from the 32-bit ramp).
std::array<std::uint32_t, 256> FirePalette(int bit_count);

class TKestFire : public TKestControl {
 public:
  explicit TKestFire(TKestBaseList& owner);
  ~TKestFire() override;

  bool Update(std::int32_t frame_time) override;
  std::int32_t ZoomXValue() const override { return zoom_[0]; }
  std::int32_t ZoomYValue() const override { return zoom_[1]; }

  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

  // ---- the flame's state, as tests and benchmarks look at it
  std::int32_t Power() const { return power_; }
  std::span<const std::uint8_t, 1024> Heat() const { return std::span<const std::uint8_t, 1024>(table_.data() + 256, 1024); }
  TDIBX& Flame() { return flame_; }
  const std::vector<std::uint8_t>& Noise() const { return noise_; }
  std::int32_t RowCursor() const { return row_cursor_; }
  std::int32_t ColCursor() const { return col_cursor_; }
  bool Initialised() const { return initialised_; }
  // One flame step now, as the 40 ms clock does it.
  void Step();

 protected:
  void PaintSelf(TCustomDIBX& target) override;

 private:
  void BuildTable(double k);
  void SetPower(std::int32_t power);
  void SetFireSize(int axis, std::int32_t value);
  void SetZoom(int axis, std::int32_t value);
  void Resize();
  void Initialise();

  // The cooling table (256 bytes: i, but 16 below 16) and the heat table (1024 bytes).
  std::array<std::uint8_t, 1280> table_{};
  std::int32_t power_ = 1;
  std::array<std::int32_t, 2> fire_size_{8, 8};
  std::array<std::int32_t, 2> zoom_{256, 256};
  TDIBX flame_;
  std::vector<std::uint8_t> noise_;
  std::vector<std::int32_t> row_index_, col_index_;
  std::int32_t row_cursor_ = 0, col_cursor_ = 0;
  bool paused_ = false;
  bool initialised_ = false;
  std::int32_t step_time_ = 0;
  // The palette for the depth last drawn at.
  int palette_bits_ = 0;
  std::array<std::uint32_t, 256> palette_{};
};

}  // namespace kest
