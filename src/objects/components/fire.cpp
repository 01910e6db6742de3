#include "objects/components/fire.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "objects/property_table.h"
#include "objects/rect64.h"
#include "objects/scene_list.h"
#include "render/pixel_format.h"

namespace kest {

namespace {

// The flame steps every 40 ms of frame time, at most once a frame.
constexpr std::int32_t kStepMs = 40;
// The value below which nothing shows: the flame surface's transparent colour and its floor.
constexpr std::uint8_t kCold = 16;
// The cooling factor of a new fire (a power write rebuilds the table from the power).
constexpr double kCreationFactor = 4.5;

// The palette's anchors: index, red, green, blue.
struct Anchor {
  std::int32_t index, r, g, b;
};
constexpr Anchor kAnchors[] = {{0, 0, 0, 0},        {16, 51, 19, 1},     {64, 146, 62, 4},
                               {128, 223, 117, 9},  {192, 255, 192, 55}, {255, 255, 230, 175}};

// a + (b - a) * t / span, rounded half to even, in integers.
std::int32_t Interpolate(std::int32_t a, std::int32_t b, std::int32_t t, std::int32_t span) {
  const std::int32_t numerator = a * span + (b - a) * t;  // never negative: every ramp climbs
  std::int32_t q = numerator / span;
  const std::int32_t twice_rest = 2 * (numerator % span);
  if (twice_rest > span || (twice_rest == span && (q & 1) != 0)) ++q;
  return q;
}

}  // namespace

std::array<std::uint8_t, 1024> FireHeatTable(double k) {
  std::array<std::uint8_t, 1024> heat{};
  for (int i = 0; i < 1024; ++i) {
    const double d = std::pow((1023.0 - i) / 1023.0, 3.0);
    const double v = std::nearbyint(i / (k - 0.05 * d));
    heat[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 254.0));
  }
  return heat;
}

double FireHeatFactor(std::int32_t power) { return (128.0 - power) / 128.0 * 1.2825 + 4.2175; }

const std::array<std::int32_t, 256>& FirePaletteColours() {
  static const std::array<std::int32_t, 256> colours = [] {
    std::array<std::int32_t, 256> c{};
    for (std::size_t a = 0; a + 1 < std::size(kAnchors); ++a) {
      const Anchor& lo = kAnchors[a];
      const Anchor& hi = kAnchors[a + 1];
      const std::int32_t span = hi.index - lo.index;
      for (std::int32_t i = lo.index; i <= hi.index; ++i) {
        const std::int32_t t = i - lo.index;
        c[static_cast<std::size_t>(i)] = Interpolate(lo.r, hi.r, t, span) | Interpolate(lo.g, hi.g, t, span) << 8 |
                                         Interpolate(lo.b, hi.b, t, span) << 16;
      }
    }
    return c;
  }();
  return colours;
}

std::array<std::uint32_t, 256> FirePalette(int bit_count) {
  std::array<std::uint32_t, 256> palette{};
  const std::array<std::int32_t, 256>& colours = FirePaletteColours();
  for (std::size_t i = 0; i < 256; ++i) palette[i] = static_cast<std::uint32_t>(ColorToNative(bit_count, colours[i]));
  return palette;
}

TKestFire::TKestFire(TKestBaseList& owner) : TKestControl(owner, LT_FIRE) {
  BuildTable(kCreationFactor);
  flame_.SetSize(8, 8, 8);
  flame_.transparent_color = kCold;
}

TKestFire::~TKestFire() = default;

void TKestFire::BuildTable(double k) {
  for (std::size_t i = 0; i < 256; ++i) table_[i] = static_cast<std::uint8_t>(i < kCold ? kCold : i);
  const std::array<std::uint8_t, 1024> heat = FireHeatTable(k);
  std::copy(heat.begin(), heat.end(), table_.begin() + 256);
}

void TKestFire::SetPower(std::int32_t power) {
  const std::int32_t limited = std::clamp(power, 0, 255);
  // Only a change rebuilds: a fire created with PR_POWER 1 keeps the table it was made with.
  if (limited == power_) return;
  power_ = limited;
  BuildTable(FireHeatFactor(limited));
}

void TKestFire::Resize() {
  SetBounds(left_, top_, Clamp32(std::int64_t{fire_size_[0]} * zoom_[0] / 256),
            Clamp32(std::int64_t{fire_size_[1]} * zoom_[1] / 256));
}

void TKestFire::SetFireSize(int axis, std::int32_t value) {
  fire_size_[static_cast<std::size_t>(axis)] = std::clamp(value, 0, kMaxFireSide);
  initialised_ = false;
  Resize();
}

void TKestFire::SetZoom(int axis, std::int32_t value) {
  zoom_[static_cast<std::size_t>(axis)] = std::max(1, value);
  Resize();
}

void TKestFire::Initialise() {
  const std::int32_t w = fire_size_[0], h = fire_size_[1];
  if (flame_.Width() != w || flame_.Height() != h) flame_.SetSize(w, h, 8);
  const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  noise_.resize(pixels);
  for (std::uint8_t& n : noise_) n = static_cast<std::uint8_t>(Owner().RandomBelow(9));
  // Twice the extent, so that cursor + position needs no remainder.
  row_index_.resize(static_cast<std::size_t>(h) * 2);
  for (std::size_t i = 0; i < row_index_.size(); ++i) row_index_[i] = static_cast<std::int32_t>(i % static_cast<std::size_t>(h));
  col_index_.resize(static_cast<std::size_t>(w) * 2);
  for (std::size_t i = 0; i < col_index_.size(); ++i) col_index_[i] = static_cast<std::int32_t>(i % static_cast<std::size_t>(w));
  row_cursor_ = col_cursor_ = 0;
  flame_.Fill(kCold);
  initialised_ = true;
  Invalidate();
}

void TKestFire::Step() {
  const std::int32_t w = flame_.Width(), h = flame_.Height();
  // A flame under 3 rows or columns has no pixel with the three neighbours the step reads (the
  // noise index would divide by a zero extent): it does not step.
  if (w < 3 || h < 3 || noise_.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return;
  row_cursor_ = (row_cursor_ + 1) % h;
  if (row_cursor_ % 8 == 0) col_cursor_ = (col_cursor_ + 1) % w;
  for (std::int32_t y = h - 4; y < h; ++y)
    if (y >= 0) std::memset(flame_.PixelAddress(0, y), 254, static_cast<std::size_t>(w));
  const std::uint8_t* heat = table_.data() + 256;
  const std::int32_t* cols = col_index_.data() + col_cursor_;
  // In place, top to bottom: a pixel reads itself and rows below it, none of which this step
  // has written yet. The four fed rows keep their 254: the flame rises from them.
  for (std::int32_t y = 0; y <= h - 5; ++y) {
    std::uint8_t* row0 = flame_.PixelAddress(0, y);
    const std::uint8_t* row1 = flame_.PixelAddress(0, y + 1);
    const std::uint8_t* row2 = flame_.PixelAddress(0, y + 2);
    const std::uint8_t* noise =
        noise_.data() + static_cast<std::size_t>(row_index_[static_cast<std::size_t>(row_cursor_ + y + 1)]) *
                            static_cast<std::size_t>(w);
    for (std::int32_t x = 1; x <= w - 2; ++x) {
      const std::int32_t s = row0[x] + row1[x - 1] + row1[x + 1] + row2[x];
      const std::int32_t v = heat[s] - noise[cols[x]];
      row0[x] = static_cast<std::uint8_t>(v >= kCold ? v : kCold);
    }
  }
}

bool TKestFire::Update(std::int32_t frame_time) {
  if (TKestControl::Update(frame_time)) return true;
  if (!initialised_) {
    Initialise();
    return false;
  }
  if (paused_ || ani_paused_) return false;
  step_time_ += std::max(frame_time, 0);
  if (step_time_ > kStepMs - 1) {
    step_time_ %= kStepMs;
    Step();
    Invalidate();
  }
  return false;
}

void TKestFire::PaintSelf(TCustomDIBX& target) {
  const int bits = target.BitCount();
  if ((bits != 15 && bits != 16 && bits != 32) || flame_.IsEmpty() || !initialised_) return;
  if (palette_bits_ != bits) {
    palette_ = FirePalette(bits);
    palette_bits_ = bits;
  }
  const Rect whole = flame_.Bounds();
  if (zoom_[0] == 256 && zoom_[1] == 256) {
    target.DrawPalette8(Clamp32(GetScreenLeft()), Clamp32(GetScreenTop()), palette_, 255, flame_, whole);
    return;
  }
  target.StretchPalette8(GetScreenRect(), flame_, whole, palette_, 255);
}

std::optional<PropValue> TKestFire::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_POWER: return power_;
    case PR_ORIGWIDTH: return fire_size_[0];
    case PR_ORIGHEIGHT: return fire_size_[1];
    case PR_ZOOMX: return zoom_[0];
    case PR_ZOOMY: return zoom_[1];
    case PR_PAUSED: return paused_;
    case PR_PLAYING: return !paused_ && !ani_paused_;
    default: return TKestControl::ReadProperty(id);
  }
}

void TKestFire::WriteProperty(std::uint8_t id, const PropValue& value) {
  switch (id) {
    case PR_POWER: SetPower(AsInt(value)); return;
    case PR_ORIGWIDTH: SetFireSize(0, AsInt(value)); return;
    case PR_ORIGHEIGHT: SetFireSize(1, AsInt(value)); return;
    case PR_ZOOMX: SetZoom(0, AsInt(value)); return;
    case PR_ZOOMY: SetZoom(1, AsInt(value)); return;
    case PR_PAUSED: paused_ = AsBool(value); return;
    default: TKestControl::WriteProperty(id, value); return;
  }
}

void TKestFire::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestControl::SaveToStream(out, version);
  out.I32(power_);
  out.I32(fire_size_[0]);
  out.I32(fire_size_[1]);
  out.I32(zoom_[0]);
  if (version >= 104) {
    out.LString(AsStr(ReadProperty(PR_ONIDLE).value_or(std::string())));
    out.Bool(paused_);
    out.I32(zoom_[1]);
  }
}

void TKestFire::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestControl::LoadFromStream(in, version, depth);
  const std::int32_t power = in.I32();
  fire_size_[0] = std::clamp(in.I32(), 0, kMaxFireSide);
  fire_size_[1] = std::clamp(in.I32(), 0, kMaxFireSide);
  const std::int32_t zoom_x = in.I32();
  std::int32_t zoom_y = zoom_x;  // older saves have one zoom for both axes, as pictures do
  if (version >= 104) {
    stored_[PR_ONIDLE] = in.LString();
    paused_ = in.Bool();
    zoom_y = in.I32();
  }
  SetPower(power);
  SetZoom(0, zoom_x);
  SetZoom(1, zoom_y);
  initialised_ = false;
}

}  // namespace kest
