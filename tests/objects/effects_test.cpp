// The effect kinds: the fire (heat tables, flame steps, palette, drawing), the wave (phase,
// row offsets, drawing through the proxy) and the particle emitter (each motion against its
// formulas from the same random draws, emission timing, caps), and their save streams.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "images/motion.h"
#include "objects/components/fire.h"
#include "objects/components/motion.h"
#include "objects/components/particle.h"
#include "objects/components/wave.h"
#include "params/expression_compile.h"
#include "params/kest_parser.h"
#include "params/param_collection.h"
#include "params/sys_func_man.h"
#include "picture_fixture.h"
#include "render/palette_reference.h"
#include "render/wave_surface.h"

namespace kest {
namespace {

using testing::PictureScene;
using testing::SceneHarness;
using testing::SceneStreams;
using testing::TestFrame;

// The generator's step, as the test's own copy: seed * 134775813 + 1.
struct Draws {
  std::uint32_t seed;
  std::uint32_t Next() { return seed = seed * 134775813u + 1u; }
  long double Unit() { return static_cast<long double>(Next()) / 4294967296.0L; }
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>((std::uint64_t{n} * Next()) >> 32); }
};

std::uint32_t Crc(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

TKestFire& NewFire(TKestBaseList& list, std::int32_t w, std::int32_t h) {
  auto& fire = dynamic_cast<TKestFire&>(*list.CreateByKind(LT_FIRE));
  fire.SetParent(&list.ActiveScreen());
  SetProp(fire, PR_ORIGWIDTH, w);
  SetProp(fire, PR_ORIGHEIGHT, h);
  return fire;
}

std::vector<std::uint8_t> FlameBytes(TKestFire& fire) {
  std::vector<std::uint8_t> bytes;
  for (std::int32_t y = 0; y < fire.Flame().Height(); ++y)
    for (std::int32_t x = 0; x < fire.Flame().Width(); ++x)
      bytes.push_back(static_cast<std::uint8_t>(fire.Flame().GetPixel(x, y)));
  return bytes;
}

// ---------------------------------------------------------------- fire

TEST(Fire, HeatTablesMatchTheGoldenValues) {
  struct Case {
    const char* name;
    std::optional<std::int32_t> power;  // none: the table of a new fire
    std::array<std::uint8_t, 4> at;    // entries 16, 64, 512, 1023
    std::uint32_t crc;
  };
  const Case cases[] = {
      {"creation", std::nullopt, {4, 14, 114, 227}, 0x88AD3A5D},
      {"power 0", 0, {3, 12, 93, 186}, 0x176DB5F5},
      {"power 128", 128, {4, 15, 122, 243}, 0x7AF062F7},
      {"power 255", 255, {6, 22, 174, 254}, 0xF493B600},
      {"power 300 is 255", 300, {6, 22, 174, 254}, 0xF493B600},
      {"power -5 is 0", -5, {3, 12, 93, 186}, 0x176DB5F5},
      // The creation carries power 1, the value a new fire has: the write changes nothing.
      {"power 1 keeps the creation table", 1, {4, 14, 114, 227}, 0x88AD3A5D},
  };
  TKestBaseList list(64, 48);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKestFire& fire = NewFire(list, 8, 8);
    if (c.power) SetProp(fire, PR_POWER, *c.power);
    const auto heat = fire.Heat();
    EXPECT_EQ((std::array<std::uint8_t, 4>{heat[16], heat[64], heat[512], heat[1023]}), c.at);
    EXPECT_EQ(Crc(heat), c.crc);
    EXPECT_EQ(GetProp(fire, PR_POWER), PropValue(std::clamp(c.power.value_or(1), 0, 255)));
  }
  TKestFire& hottest = NewFire(list, 8, 8);
  SetProp(hottest, PR_POWER, 255);
  const auto heat = hottest.Heat();
  EXPECT_EQ(std::find(heat.begin(), heat.end(), 254) - heat.begin(), 747);
}

// The flame step written out with two buffers: the new value of each pixel from the old ones.
std::vector<std::uint8_t> DoubleBufferedStep(const std::vector<std::uint8_t>& old, std::int32_t w, std::int32_t h,
                                             std::span<const std::uint8_t, 1024> heat,
                                             const std::vector<std::uint8_t>& noise, std::int32_t row_cursor,
                                             std::int32_t col_cursor) {
  std::vector<std::uint8_t> in = old;
  // The bottom four rows are fed 254 (filled as one range: GCC 12 at -O3 misreads the nested
  // loop as an overflow).
  const std::size_t fed_from = static_cast<std::size_t>(std::max(h - 4, 0)) * static_cast<std::size_t>(w);
  if (fed_from < in.size()) std::fill(in.begin() + static_cast<std::ptrdiff_t>(fed_from), in.end(), std::uint8_t{254});
  std::vector<std::uint8_t> out = in;
  const auto at = [&](std::int32_t x, std::int32_t y) { return in[static_cast<std::size_t>(y * w + x)]; };
  for (std::int32_t y = 0; y <= h - 5; ++y)
    for (std::int32_t x = 1; x <= w - 2; ++x) {
      const int s = at(x, y) + at(x - 1, y + 1) + at(x + 1, y + 1) + at(x, y + 2);
      const int v = heat[static_cast<std::size_t>(s)] -
                    noise[static_cast<std::size_t>((col_cursor + x) % w + ((row_cursor + y + 1) % h) * w)];
      out[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(v >= 16 ? v : 16);
    }
  return out;
}

TEST(Fire, StepsInPlaceAsTwoBuffersWouldNeverCoolerThan16AndFedFromBelow) {
  TKestBaseList list(64, 48);
  list.SetOwnRandomSeed(1234);
  TKestFire& fire = NewFire(list, 23, 17);
  SetProp(fire, PR_POWER, 40);
  list.Update(16);  // the initialising update
  ASSERT_TRUE(fire.Initialised());
  // The noise is Random(9) per pixel from the scene's generator.
  Draws draws{1234};
  std::vector<std::uint8_t> noise(23 * 17);
  for (auto& n : noise) n = static_cast<std::uint8_t>(draws.Below(9));
  EXPECT_EQ(fire.Noise(), noise);
  for (int step = 0; step < 60; ++step) {
    const std::vector<std::uint8_t> before = FlameBytes(fire);
    std::int32_t row = (fire.RowCursor() + 1) % 17;
    std::int32_t col = row % 8 == 0 ? (fire.ColCursor() + 1) % 23 : fire.ColCursor();
    fire.Step();
    ASSERT_EQ(fire.RowCursor(), row);
    ASSERT_EQ(fire.ColCursor(), col);
    const std::vector<std::uint8_t> after = FlameBytes(fire);
    ASSERT_EQ(after, DoubleBufferedStep(before, 23, 17, fire.Heat(), noise, row, col)) << "step " << step;
    ASSERT_GE(*std::min_element(after.begin(), after.end()), 16);
    for (std::size_t i = 23 * 13; i < after.size(); ++i) ASSERT_EQ(after[i], 254);  // the fed rows
  }
}

TEST(Fire, StepsEvery40MsAtMostOnceAFrameAndNotWhenTooSmall) {
  TKestBaseList list(64, 48);
  TKestFire& fire = NewFire(list, 10, 10);
  list.Update(16);  // initialises
  std::vector<int> steps;
  std::int32_t cursor = fire.RowCursor();
  for (int update = 1; update <= 10; ++update) {
    list.Update(16);
    if (fire.RowCursor() != cursor) steps.push_back(update);
    cursor = fire.RowCursor();
  }
  EXPECT_EQ(steps, (std::vector<int>{3, 5, 8, 10}));
  // A long frame still steps once.
  list.Update(1000);
  EXPECT_EQ(fire.RowCursor(), (cursor + 1) % 10);

  // Under three rows or columns there is no step (it would read past the flame).
  for (const auto& [w, h] : {std::pair{2, 10}, std::pair{10, 2}, std::pair{0, 5}, std::pair{3, 0}}) {
    TKestFire& small = NewFire(list, w, h);
    list.Update(16);
    const std::vector<std::uint8_t> before = FlameBytes(small);
    small.Step();
    list.Update(100);
    EXPECT_EQ(FlameBytes(small), before) << w << " x " << h;
    EXPECT_EQ(small.RowCursor(), 0);
  }
}

TEST(Fire, PaletteRampsLinearlyBetweenItsAnchorsRoundingHalfToEven) {
  const auto rgb = [](std::size_t i) {
    const std::int32_t c = FirePaletteColours()[i];
    return std::array<std::int32_t, 3>{c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF};
  };
  const std::pair<std::size_t, std::array<std::int32_t, 3>> expected[] = {
      {0, {0, 0, 0}},       {8, {26, 10, 0}},       {16, {51, 19, 1}},      {40, {98, 40, 2}},
      {64, {146, 62, 4}},   {128, {223, 117, 9}},   {160, {239, 154, 32}},  {192, {255, 192, 55}},
      {255, {255, 230, 175}}};
  for (const auto& [index, colour] : expected) EXPECT_EQ(rgb(index), colour) << index;
  // The 32-bit entries are B, G, R pixels; the 16-bit ones the same ramp in 5-6-5.
  EXPECT_EQ(FirePalette(32)[160], 0xEF9A20u);
  EXPECT_EQ(FirePalette(16)[160], (239u >> 3) << 11 | (154u >> 2) << 5 | (32u >> 3));
}

TEST(Fire, DrawsItsFlameAddedUnzoomedAndAsTheReferenceScaledDrawWhenZoomed) {
  for (const int bits : {32, 16}) {
    SCOPED_TRACE(bits);
    SceneHarness scene(64, 48);
    scene.list.ActiveScreen().SetColor(0x102030);
    TKestFire& fire = NewFire(scene.list, 20, 12);
    fire.SetLeft(5);
    fire.SetTop(7);
    scene.RunFrame();  // initialised: every pixel is 16, which draws nothing
    TDIBX plain(64, 48, bits);
    plain.Fill(static_cast<std::uint32_t>(plain.ColorToPixel(0x102030)));
    TDIBX drawn(64, 48, bits);
    drawn.Fill(static_cast<std::uint32_t>(drawn.ColorToPixel(0x102030)));
    fire.Paint(drawn);
    for (std::int32_t y = 0; y < 48; ++y)
      for (std::int32_t x = 0; x < 64; ++x) ASSERT_EQ(drawn.GetPixel(x, y), plain.GetPixel(x, y));
    for (int i = 0; i < 12; ++i) fire.Step();

    // Unzoomed: each value above 16 adds its palette colour at level 255, as the reference's
    // one-to-one draw does; on 32 bits that is min(255, d + (s x 255 >> 8)) per channel.
    const auto palette = FirePalette(bits);
    fire.Paint(drawn);
    TDIBX same(64, 48, bits);
    same.Fill(static_cast<std::uint32_t>(same.ColorToPixel(0x102030)));
    StretchPalette8Reference(same, {5, 7, 25, 19}, fire.Flame(), fire.Flame().Bounds(), palette, 255);
    int lit = 0;
    for (std::int32_t y = 0; y < 48; ++y)
      for (std::int32_t x = 0; x < 64; ++x) ASSERT_EQ(drawn.GetPixel(x, y), same.GetPixel(x, y)) << x << "," << y;
    for (std::int32_t y = 0; y < 12 && bits == 32; ++y)
      for (std::int32_t x = 0; x < 20; ++x) {
        const std::uint32_t v = fire.Flame().GetPixel(x, y);
        const std::uint32_t bg = plain.GetPixel(x + 5, y + 7);
        std::uint32_t want = bg;
        if (v > 16) {
          ++lit;
          want = 0;
          for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t d = bg >> shift & 0xFF, c = palette[v] >> shift & 0xFF;
            want |= std::min(255u, d + ((c * 255) >> 8)) << shift;
          }
        }
        ASSERT_EQ(drawn.GetPixel(x + 5, y + 7) & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
      }
    if (bits == 32) {
      EXPECT_GT(lit, 20);
    }

    // Zoomed: the scaled palette draw into the shown rectangle.
    SetProp(fire, PR_ZOOMX, 384);
    SetProp(fire, PR_ZOOMY, 200);
    EXPECT_EQ(fire.Width(), 30);
    EXPECT_EQ(fire.Height(), 9);
    TDIBX zoomed(64, 48, bits), reference(64, 48, bits);
    zoomed.Fill(7);
    reference.Fill(7);
    fire.Paint(zoomed);
    StretchPalette8Reference(reference, fire.GetScreenRect(), fire.Flame(), fire.Flame().Bounds(), palette, 255);
    for (std::int32_t y = 0; y < 48; ++y)
      for (std::int32_t x = 0; x < 64; ++x) ASSERT_EQ(zoomed.GetPixel(x, y), reference.GetPixel(x, y)) << x << "," << y;
  }
  // Nothing of its own on an 8-bit or 24-bit screen.
  TKestBaseList list(32, 32);
  TKestFire& fire = NewFire(list, 8, 8);
  list.Update(16);
  for (int i = 0; i < 5; ++i) fire.Step();
  for (const int bits : {8, 24}) {
    TDIBX target(32, 32, bits);
    target.Fill(3);
    fire.Paint(target);
    EXPECT_EQ(target.GetPixel(4, 7), 3u) << bits;
  }
}

TEST(Fire, SizesZoomsAndPausesWithinTheirCaps) {
  TKestBaseList list(64, 48);
  TKestFire& fire = NewFire(list, 5000, -3);
  EXPECT_EQ(GetProp(fire, PR_ORIGWIDTH), PropValue(std::int32_t{kMaxFireSide}));
  EXPECT_EQ(GetProp(fire, PR_ORIGHEIGHT), PropValue(std::int32_t{0}));
  SetProp(fire, PR_ORIGWIDTH, 40);
  SetProp(fire, PR_ORIGHEIGHT, 30);
  SetProp(fire, PR_ZOOMX, 512);
  SetProp(fire, PR_ZOOMY, -9);  // 0 or less is stored as 1
  EXPECT_EQ(GetProp(fire, PR_ZOOMY), PropValue(std::int32_t{1}));
  EXPECT_EQ(fire.Width(), 80);
  EXPECT_EQ(fire.Height(), 0);
  SetProp(fire, PR_ZOOMY, 256);
  EXPECT_EQ(fire.Height(), 30);
  // A new flame size starts the flame again at its next update.
  list.Update(16);
  EXPECT_EQ(fire.Flame().Width(), 40);
  SetProp(fire, PR_ORIGWIDTH, 12);
  EXPECT_FALSE(fire.Initialised());
  EXPECT_EQ(fire.Width(), 24);
  EXPECT_EQ(GetProp(fire, PR_PLAYING), PropValue(true));
  SetProp(fire, PR_ANIPAUSED, true);
  EXPECT_EQ(GetProp(fire, PR_PLAYING), PropValue(false));
  list.Update(16);
  const std::int32_t cursor = fire.RowCursor();
  for (int i = 0; i < 5; ++i) list.Update(16);
  EXPECT_EQ(fire.RowCursor(), cursor);
}

// ---------------------------------------------------------------- wave

TKestWave& NewWave(TKestBaseList& list, Rect r, TKestControl* parent = nullptr) {
  auto& wave = dynamic_cast<TKestWave&>(*list.CreateByKind(LT_WAVE));
  wave.SetParent(parent ? parent : &list.ActiveScreen());
  SetProp(wave, PR_LEFT, r.left);
  SetProp(wave, PR_TOP, r.top);
  SetProp(wave, PR_WIDTH, r.Width());
  SetProp(wave, PR_HEIGHT, r.Height());
  return wave;
}

TEST(Wave, PhaseCountsDownByTheDelayAndWrapsFrom0To254) {
  TKestBaseList list(64, 48);
  TKestWave& wave = NewWave(list, {0, 0, 40, 40});
  list.Update(16);  // 16 x 256 / 2000: 2 units, 96 left over
  EXPECT_EQ(wave.Phase(), 253);
  for (int i = 1; i < 125; ++i) list.Update(16);
  EXPECT_EQ(wave.Phase(), 254);  // 256 units in two seconds, wrapping by 255
  // The delay is at least 1; a 0 would divide.
  SetProp(wave, PR_DELAY, 0);
  EXPECT_EQ(GetProp(wave, PR_DELAY), PropValue(std::int32_t{1}));
  list.Update(16);
  EXPECT_EQ(wave.Phase(), ((254 - 16 * 256) % 255 + 255) % 255);
}

TEST(Wave, RowOffsetsFollowTheSine) {
  const std::pair<std::int32_t, std::int32_t> rows[] = {{25, 7}, {50, 10}, {100, 0}, {150, -10}, {0, 0}};
  for (const auto& [row, offset] : rows) EXPECT_EQ(WaveRowOffset(10, 200, 0, row), offset) << row;
  // The proxy carries one offset per row of the wave, at the current phase.
  TKestBaseList list(64, 48);
  TKestWave& wave = NewWave(list, {3, 4, 33, 24});
  SetProp(wave, PR_AMP, 6);
  SetProp(wave, PR_WAVELEN, 17);
  list.Update(16);
  ASSERT_EQ(wave.Proxy().row_offsets.size(), 20u);
  for (std::int32_t i = 0; i < 20; ++i) EXPECT_EQ(wave.Proxy().row_offsets[static_cast<std::size_t>(i)], WaveRowOffset(6, 17, wave.Phase(), i));
  EXPECT_EQ(wave.Proxy().Bounds(), (Rect{3, 4, 33, 24}));
  // Caps: amplitude within +-4096, wave length at least 1, at most 8192 proxy rows.
  SetProp(wave, PR_AMP, -100000);
  EXPECT_EQ(GetProp(wave, PR_AMP), PropValue(std::int32_t{-kMaxWaveAmp}));
  SetProp(wave, PR_WAVELEN, -4);
  EXPECT_EQ(GetProp(wave, PR_WAVELEN), PropValue(std::int32_t{1}));
  SetProp(wave, PR_HEIGHT, 100000);
  list.Update(16);
  EXPECT_EQ(wave.Proxy().Height(), kMaxWaveRows);
}

TEST(Wave, ChildrenDrawShiftedRowByRow) {
  SceneHarness scene(80, 40);
  TKestWave& wave = NewWave(scene.list, {10, 0, 50, 40});
  SetProp(wave, PR_AMP, 5);
  SetProp(wave, PR_WAVELEN, 40);
  scene.Box("bar", {10, 0, 20, 40}, 0x0000FF, &wave);  // at x 20 on the screen
  scene.RunFrame();
  std::set<std::int32_t> shifts;
  for (std::int32_t y = 0; y < 40; ++y) {
    const std::int32_t shift = wave.Proxy().row_offsets[static_cast<std::size_t>(y)];
    shifts.insert(shift);
    EXPECT_EQ(scene.WindowPixel(20 + shift, y), 0xFF0000u) << y;
    EXPECT_EQ(scene.WindowPixel(29 + shift, y), 0xFF0000u) << y;
    EXPECT_NE(scene.WindowPixel(19 + shift, y), 0xFF0000u) << y;
    EXPECT_NE(scene.WindowPixel(30 + shift, y), 0xFF0000u) << y;
  }
  EXPECT_EQ(shifts.size(), 11u);  // -5 to 5
  // Without amplitude the children draw where they are.
  SetProp(wave, PR_AMP, 0);
  scene.RunFrame();
  for (std::int32_t y = 0; y < 40; ++y) {
    EXPECT_EQ(scene.WindowPixel(20, y), 0xFF0000u) << y;
    EXPECT_NE(scene.WindowPixel(19, y), 0xFF0000u) << y;
  }
  EXPECT_TRUE(scene.WindowEqualsFullRepaint());
}

// ---------------------------------------------------------------- particles

// A scene with a particle picture and expressions that run in a store of the test's own.
class Particles : public ::testing::Test {
 protected:
  Particles() {
    pics_.Write("dot.zel", {TestFrame{.width = 4, .height = 6}});
    pics_.scene.list.SetOwnRandomSeed(777);
    pics_.scene.list.SetExpressionRunner([this](TKestParser& expression) -> std::optional<std::int32_t> {
      expression.Execute(params_, functions_);
      const TCustomParam* result = expression.Result();
      if (!result) return std::nullopt;
      return result->AsInt();
    });
  }

  // An emitter of `mode` over 200 x 150 made as ParticleNew makes it, with x, y and interval
  // expressions (an empty text: none).
  TKestParticle& Emitter(std::uint8_t mode, std::array<long double, 3> params, const std::string& x,
                         const std::string& y, const std::string& interval,
                         std::map<std::uint8_t, PropValue> more = {}) {
    std::map<std::uint8_t, std::unique_ptr<TKestParser>> kept;
    if (!x.empty()) kept[PR_APPEARX] = CompileExpressionToRun(x);
    if (!y.empty()) kept[PR_APPEARY] = CompileExpressionToRun(y);
    if (!interval.empty()) kept[PR_DELAY] = CompileExpressionToRun(interval);
    std::map<std::uint8_t, PropValue> values{{PR_SOURCE, std::string("dot.zel")},
                                             {PR_WIDTH, std::int32_t{200}},
                                             {PR_HEIGHT, std::int32_t{150}},
                                             {PR_PARTMOTION, std::int32_t{mode}},
                                             {PR_PARAM1, params[0]},
                                             {PR_PARAM2, params[1]},
                                             {PR_PARAM3, params[2]}};
    for (auto& [id, v] : more) values[id] = v;
    TKestObject* made = CreateObject(pics_.scene.list, LT_PARTICLE, [&](std::uint8_t id) {
      CarriedProperty p;
      if (const auto it = values.find(id); it != values.end()) p = {CarriedProperty::State::Value, it->second};
      if (const auto it = kept.find(id); it != kept.end()) {
        p.state = CarriedProperty::State::NoResult;
        p.expression = it->second.get();
      }
      return p;
    });
    return dynamic_cast<TKestParticle&>(*made);
  }

  void Frames(int n, std::int32_t ms = 16) {
    for (int i = 0; i < n; ++i) pics_.scene.list.Update(ms);
  }

  PictureScene pics_{200, 150};
  TParamCollection params_;
  TSysFuncMan functions_;
};

TEST_F(Particles, EachModeMovesByItsFormulasFromTheSameDraws) {
  using L = long double;
  struct Case {
    const char* name;
    std::uint8_t mode;
    std::array<L, 3> params;
    // The expected (left, top) after `steps` steps, from the draws of the initialisation.
    std::function<std::pair<std::int32_t, std::int32_t>(Draws&, int steps)> expect;
  };
  constexpr L kTwoPi = 2 * std::numbers::pi_v<L>;
  const Case cases[] = {
      {"snow", PM_SNOW, {0.7L, 12, 20},
       [](Draws& d, int steps) {
         const L spin = d.Unit() * 0.02L + 0.02L;
         const L sway = d.Unit() * (20 - 12);
         L angle = 0, acc = 0;
         std::int32_t top = 30, left = 50;
         for (int i = 0; i < steps; ++i) {
           angle += spin;
           left = static_cast<std::int32_t>(std::nearbyint(std::sin(angle) * (12 + sway))) + 50;
           acc += 0.7L;
           if (acc >= 1) {
             top += static_cast<std::int32_t>(std::trunc(acc));
             acc -= std::trunc(acc);
           }
         }
         return std::pair{left, top};
       }},
      {"star", PM_STAR, {3, 1.05L, 0.01L},
       [kTwoPi](Draws& d, int steps) {
         L angle = d.Unit() * kTwoPi;
         L radius = 3 + 0.1L;
         const L turn = d.Unit() * (0.01L * 0.3L) + 0.01L * 0.7L;
         std::int32_t left = 0, top = 0;
         for (int i = 0; i < steps; ++i) {
           left = static_cast<std::int32_t>(std::nearbyint(std::cos(angle) * radius)) + 50;
           top = static_cast<std::int32_t>(std::nearbyint(std::sin(angle) * radius)) + 30;
           radius *= 1.05L;
           angle += turn;
         }
         return std::pair{left, top};
       }},
      {"fluff", PM_FLUFF, {0.01L, -0.5L, 1.5L},
       [](Draws& d, int steps) {
         const L p2 = (1.5L - -0.5L) * d.Unit() + -0.5L;
         L acc_x = 50, acc_y = 0;
         for (int i = 0; i < steps; ++i) {
           acc_x += p2;
           acc_y += 1;
         }
         return std::pair{static_cast<std::int32_t>(std::trunc(acc_x)),
                          30 - static_cast<std::int32_t>(std::trunc(0.01L * acc_y * acc_y))};
       }},
      {"twister", PM_TWISTER, {0.5L, 40, 0.3L},
       [kTwoPi](Draws& d, int steps) {
         const L sway = d.Unit() * (40 * 0.5L * 0.05L) + 40 * 0.5L * 0.95L;
         const L speed = d.Unit() * (0.3L * 0.5L) + 0.3L * 0.5L;
         L angle = 0, acc_y = 30;
         std::int32_t left = 0, top = 0;
         for (int i = 0; i < steps; ++i) {
           angle += speed;
           if (angle > kTwoPi) angle = std::fmod(angle, kTwoPi);
           const L g = std::fabs(std::cos(angle * 0.5L)) * 0.5L + 0.5L;
           left = static_cast<std::int32_t>(std::trunc(g * std::sin(angle) * sway)) + 50;
           acc_y -= 0.5L;
           top = static_cast<std::int32_t>(std::trunc(acc_y));
         }
         return std::pair{left, top};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKestParticle& emitter = Emitter(c.mode, c.params, "50", "30", "100000");
    pics_.scene.list.SetOwnRandomSeed(4242);
    Frames(1);  // the first update emits one particle at (50, 30) and does not step it
    const std::vector<TKestParticleImages*> born = emitter.Particles();
    ASSERT_EQ(born.size(), 1u);
    TKestParticleImages& p = *born[0];
    EXPECT_EQ(p.Name().substr(0, 1), "\x01");
    EXPECT_EQ(GetProp(p, PR_OFFSETX), PropValue(std::int32_t{2}));  // turns about its centre
    EXPECT_EQ(GetProp(p, PR_OFFSETY), PropValue(std::int32_t{3}));
    for (int steps = 1; steps <= 40; ++steps) {
      Frames(1);
      ASSERT_FALSE(p.Done()) << steps;
      Draws draws{4242};
      EXPECT_EQ((std::pair{p.Left(), p.Top()}), c.expect(draws, steps)) << "step " << steps;
      EXPECT_EQ(p.Age(), steps * 16);
    }
    pics_.scene.list.MarkPendingDelete(emitter);
    Frames(1);
  }
}

TEST_F(Particles, EmissionTimingIntervalsHeadStartAndBirthsWithinAFrame) {
  // Intervals of 2 or less count as 2: a 16 ms frame emits eight, each born r div 16 steps on.
  TKestParticle& fast = Emitter(PM_FLUFF, {0, 0, 0}, "10", "140", "-5");
  Frames(1);
  EXPECT_EQ(fast.Particles().size(), 1u);  // the first update runs no steps: one particle, r = -2
  Frames(1);
  EXPECT_EQ(fast.Particles().size(), 9u);
  pics_.scene.list.MarkPendingDelete(fast);
  Frames(1);

  // Without an interval expression, one particle per FrameTime.
  TKestParticle& plain = Emitter(PM_FLUFF, {0, 0, 0}, "10", "140", "");
  Frames(5);
  EXPECT_EQ(plain.Particles().size(), 5u);
  pics_.scene.list.MarkPendingDelete(plain);
  Frames(1);

  // A head start of 1000 ms: 62 steps at once, 8 ms carried. The particle born first has
  // taken the steps after its birth, one FrameTime each.
  TKestParticle& ahead = Emitter(PM_FLUFF, {0, 1, 1}, "10", "140", "160", {{PR_INDEX, std::int32_t{1000}}});
  Frames(1);
  EXPECT_EQ(ahead.StepRest(), 8);
  const std::vector<TKestParticleImages*> born = ahead.Particles();
  ASSERT_EQ(born.size(), 7u);  // at 0, 160, ... 960 ms of the 992 run
  EXPECT_EQ(born[0]->Age(), (992 - 160) / 16 * 16);  // r after the first interval: 992 - 160
  EXPECT_EQ(born[1]->Age(), (992 - 320) / 16 * 16);
  EXPECT_EQ(born[6]->Age(), 0);
  // The head start is capped.
  SetProp(ahead, PR_INDEX, 10'000'000);
  EXPECT_EQ(GetProp(ahead, PR_INDEX), PropValue(kMaxParticleHeadStart));
}

TEST_F(Particles, DurationEndsEmissionAndTheEmitterGoesWithItsLastParticle) {
  // Falling snow that lands after 150 / 2 = 75 steps.
  TKestParticle& snow = Emitter(PM_SNOW, {2, 0, 0}, "50", "0", "100", {{PR_DURATION, std::int32_t{3000}}});
  const ObjectId id = snow.Id();
  int frames = 0;
  std::size_t most = 0;
  while (pics_.scene.list.Contains(id) && frames < 1000) {
    Frames(1);
    ++frames;
    if (pics_.scene.list.Contains(id)) most = std::max(most, snow.Particles().size());
    if (frames == 188) {
      EXPECT_EQ(snow.State(), 1);
    }
    if (frames == 189) {
      EXPECT_EQ(snow.State(), 2);  // 189 x 16 ms reach 3000
    }
  }
  EXPECT_FALSE(pics_.scene.list.Contains(id));
  EXPECT_GT(most, 8u);  // about 75 steps of life at one birth per 100 ms
  // The last particle was born before 3 s and landed 75 steps later.
  EXPECT_GT(frames, 189);
  EXPECT_LT(frames, 189 + 80);
}

TEST_F(Particles, StarsThatNeverGrowStayAndTheLiveCountIsCapped) {
  // P2 = 1: the radius never changes, so the star never reaches the emitter's corner.
  // The longest head start asks for 30,000 of them at once: the emission stops at the cap.
  TKestParticle& stars = Emitter(PM_STAR, {5, 1, 0.1L}, "100", "75", "2", {{PR_INDEX, std::int32_t{60000}}});
  Frames(3);
  const std::vector<TKestParticleImages*> live = stars.Particles();
  EXPECT_EQ(live.size(), kMaxParticles);
  for (TKestParticleImages* p : {live.front(), live.back()}) {
    EXPECT_FALSE(p->Done());
    EXPECT_LE(std::hypot(p->Left() - 100.0, p->Top() - 75.0), 5.1 + 1);
  }
  EXPECT_EQ(stars.NextEmit(), 16);
  // The emitter's going takes them all.
  pics_.scene.list.MarkPendingDelete(stars);
  Frames(1);
  std::size_t left = 0;
  for (std::size_t i = 0; i < pics_.scene.list.ObjectCount(); ++i)
    left += pics_.scene.list.ObjectAt(i).GetCompoType() == LT_NONE ? 1 : 0;
  EXPECT_EQ(left, 0u);
}

TEST_F(Particles, TornadoParticlesNearerDrawInFront) {
  TKestParticle& tornado = Emitter(PM_TWISTER, {0.1L, 60, 0.2L}, "100", "140", "40");
  Frames(30);
  // Those that have stepped (one just born has not turned yet).
  std::vector<TKestControl*> drawn;
  for (TKestControl* child : tornado.Children())
    if (dynamic_cast<TKestParticleImages&>(*child).Age() > 0) drawn.push_back(child);
  ASSERT_GT(drawn.size(), 5u);
  for (std::size_t i = 1; i < drawn.size(); ++i) {
    // Children draw first to last: the larger (nearer) particle comes later.
    EXPECT_LE(drawn[i - 1]->Priority() + drawn[i - 1]->PriorityOffset(), drawn[i]->Priority() + drawn[i]->PriorityOffset());
    EXPECT_LE(drawn[i - 1]->ZoomXValue(), drawn[i]->ZoomXValue() + 1);
  }
}

TEST_F(Particles, HugeAndNonFiniteParametersEndParticlesWithoutHarm) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const std::pair<std::uint8_t, std::array<long double, 3>> cases[] = {
      {PM_SNOW, {inf, nan, 1e300L}}, {PM_STAR, {1e30L, 1e30L, nan}}, {PM_FLUFF, {-1e4000L, inf, -inf}},
      {PM_TWISTER, {nan, inf, 1e4000L}}, {PM_STAR, {0, 0.5L, 0}}, {7, {1, 1, 1}}};
  for (const auto& [mode, params] : cases) {
    TKestParticle& emitter = Emitter(mode, params, "100", "75", "16");
    Frames(20);
    for (TKestParticleImages* p : emitter.Particles()) EXPECT_LE(p->Age(), 20 * 16);
    pics_.scene.list.MarkPendingDelete(emitter);
    Frames(1);
  }
  // An unknown mode ends its particles at their first step.
  TKestParticle& odd = Emitter(9, {1, 1, 1}, "1", "1", "16");
  Frames(3);
  EXPECT_LE(odd.Particles().size(), 1u);
}

// A motion-file source: every particle plays the file from its birth with track objects of its
// own, shows frame rnd(age / 16.67), and goes with them when the file ends.
TEST_F(Particles, MotionParticlesPlayTheFilmFromTheirBirthAndGoAtItsEnd) {
  MotionFile file;
  file.header.version = 108;
  file.header.flag = 1;
  MotionTrackRecord track;
  track.kind = TrackKind::Image;
  track.length = 30;
  track.start_position = {0, 0};
  track.end_position = {29, 0};
  track.name = "dot.zel";
  file.tracks = {track};
  pics_.WriteBytes("spark.kmt", WriteMotionFile(file));
  // Swaying rise with no sway and no rise: a particle stays where it was born, one every 200 ms.
  TKestParticle& emitter = Emitter(PM_FLUFF, {0, 0, 0}, "50", "30", "200", {{PR_SOURCE, std::string("spark.kmt")}});
  ASSERT_NE(emitter.Motion(), nullptr);
  Frames(2);
  const ObjectId first = emitter.Particles().at(0)->Id();
  for (int frame = 0; frame < 25; ++frame) {
    for (TKestParticleImages* particle : emitter.Particles()) {
      ASSERT_EQ(particle->Children().size(), 1u);
      auto* image = dynamic_cast<TKestImage*>(particle->Children()[0]);
      ASSERT_NE(image, nullptr);
      ASSERT_NE(image->GetSurface(), nullptr);
      EXPECT_EQ(image->GetScreenLeft(), 50 + std::llrint(particle->Age() / kMotionFrameMs)) << "age " << particle->Age();
      EXPECT_EQ(image->GetScreenTop(), 30);
    }
    Frames(1);
  }
  EXPECT_GT(emitter.Particles().size(), 1u);  // each at its own point of the film
  // 27 steps of 16 ms are 432 ms, 26 frames of the film's 30: the first particle still shows.
  EXPECT_TRUE(pics_.scene.list.Contains(first));
  Frames(6);  // 33 steps, 528 ms: past the end
  EXPECT_FALSE(pics_.scene.list.Contains(first));
  for (TKestParticleImages* particle : emitter.Particles()) EXPECT_LT(particle->Age(), 31 * kMotionFrameMs);
  EXPECT_TRUE(pics_.scene.WindowEqualsFullRepaint());
}

TEST_F(Particles, AMotionSourceThatCannotPlaySaysWhyAndShowsNothing) {
  std::vector<std::string> notes;
  pics_.scene.list.SetNotice([&notes](const std::string& n) { notes.push_back(n); });
  pics_.WriteBytes("junk.kmt", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'f', 'i', 'l', 'm'});
  for (const char* source : {"gone.kmt", "junk.kmt"}) {
    notes.clear();
    TKestParticle& emitter = Emitter(PM_FLUFF, {0, 0, 0}, "50", "30", "16", {{PR_SOURCE, std::string(source)}});
    EXPECT_EQ(emitter.Motion(), nullptr) << source;
    ASSERT_FALSE(notes.empty()) << source;
    EXPECT_NE(notes[0].find(source), std::string::npos) << notes[0];
    Frames(5);
    for (TKestParticleImages* p : emitter.Particles()) EXPECT_TRUE(p->Children().empty());
    pics_.scene.list.MarkPendingDelete(emitter);
    Frames(1);
  }
}

// ---------------------------------------------------------------- saves

class EffectStreams : public SceneStreams<> {
 protected:
};

TEST_P(EffectStreams, FireWaveAndEmitterKeepTheirSettings) {
  const bool v104 = GetParam() >= 104;
  auto& fire = from_.Create<TKestFire>(LT_FIRE, {{PR_NAME, std::string("fire")}, {PR_ORIGWIDTH, std::int32_t{30}},
                                                  {PR_ORIGHEIGHT, std::int32_t{20}}, {PR_ZOOMX, std::int32_t{512}},
                                                  {PR_ZOOMY, std::int32_t{128}}, {PR_POWER, std::int32_t{300}},
                                                  {PR_ONIDLE, std::string("p:idle")}});
  SetProp(fire, PR_PAUSED, true);
  from_.Create<TKestWave>(LT_WAVE, {{PR_NAME, std::string("wave")}, {PR_WIDTH, std::int32_t{30}},
                                    {PR_HEIGHT, std::int32_t{25}}, {PR_AMP, std::int32_t{-7}},
                                    {PR_WAVELEN, std::int32_t{33}}, {PR_DELAY, std::int32_t{900}},
                                    {PR_PAUSED, true}, {PR_ONIDLE, std::string("w:idle")}});
  const long double third = 1.0L / 3.0L;
  const auto x = CompileExpressionToRun("5 + 2");
  TKestObject* made = CreateObject(from_.scene.list, LT_PARTICLE, [&](std::uint8_t id) {
    CarriedProperty p;
    if (id == PR_NAME) p = {CarriedProperty::State::Value, std::string("snow")};
    if (id == PR_PARTMOTION) p = {CarriedProperty::State::Value, std::int32_t{PM_STAR}};
    if (id == PR_PARAM1) p = {CarriedProperty::State::Value, third};
    if (id == PR_PARAM3) p = {CarriedProperty::State::Value, -1e-300L};
    if (id == PR_ALPHA) p = {CarriedProperty::State::Value, std::int32_t{300}};
    if (id == PR_INDEX) p = {CarriedProperty::State::Value, std::int32_t{480}};
    if (id == PR_DURATION) p = {CarriedProperty::State::Value, std::int32_t{2500}};
    if (id == PR_APPEARX) p = {CarriedProperty::State::NoResult, {}, x.get()};
    return p;
  });
  from_.scene.list.Update(16);  // the emitter runs, and particles are not saved
  RoundTrip();

  auto& f = Loaded<TKestFire>("fire");
  EXPECT_EQ(f.Power(), 255);
  EXPECT_EQ(Crc(f.Heat()), 0xF493B600u);
  EXPECT_EQ(GetProp(f, PR_ORIGWIDTH), PropValue(std::int32_t{30}));
  EXPECT_EQ(GetProp(f, PR_ZOOMX), PropValue(std::int32_t{512}));
  EXPECT_EQ(GetProp(f, PR_ZOOMY), PropValue(std::int32_t{v104 ? 128 : 512}));
  EXPECT_EQ(GetProp(f, PR_PAUSED), PropValue(v104));
  EXPECT_EQ(GetProp(f, PR_ONIDLE), PropValue(std::string(v104 ? "p:idle" : "")));
  EXPECT_FALSE(f.Initialised());

  auto& w = Loaded<TKestWave>("wave");
  EXPECT_EQ(GetProp(w, PR_AMP), PropValue(std::int32_t{-7}));
  EXPECT_EQ(GetProp(w, PR_WAVELEN), PropValue(std::int32_t{33}));
  EXPECT_EQ(GetProp(w, PR_DELAY), PropValue(std::int32_t{900}));
  EXPECT_EQ(GetProp(w, PR_PAUSED), PropValue(v104));
  EXPECT_EQ(GetProp(w, PR_ONIDLE), PropValue(std::string(v104 ? "w:idle" : "")));
  EXPECT_EQ(w.Proxy().Width(), 30);
  EXPECT_EQ(w.Proxy().Height(), 25);

  auto& e = Loaded<TKestParticle>("snow");
  EXPECT_EQ(e.State(), 0);
  EXPECT_TRUE(e.Particles().empty());
  EXPECT_EQ(to_.scene.list.ObjectCount(), 3u);
  ASSERT_NE(e.Expression(0), nullptr);
  ByteWriter original, loaded;
  dynamic_cast<TKestParticle&>(*made).Expression(0)->SaveToStream(original);
  e.Expression(0)->SaveToStream(loaded);
  EXPECT_EQ(original.Take(), loaded.Take());
  EXPECT_EQ(e.Expression(1), nullptr);
  EXPECT_EQ(GetProp(e, PR_PARTMOTION), PropValue(std::int32_t{PM_STAR}));
  EXPECT_EQ(GetProp(e, PR_PARAM1), PropValue(third));  // all ten bytes
  EXPECT_EQ(GetProp(e, PR_PARAM3), PropValue(-1e-300L));
  EXPECT_EQ(GetProp(e, PR_ALPHA), PropValue(std::int32_t{300}));
  EXPECT_EQ(GetProp(e, PR_INDEX), PropValue(std::int32_t{v104 ? 480 : 0}));
  EXPECT_EQ(GetProp(e, PR_DURATION), PropValue(std::int32_t{v104 ? 2500 : 0}));
}

INSTANTIATE_TEST_SUITE_P(Versions, EffectStreams, ::testing::Values(103, 104, 134));

}  // namespace
}  // namespace kest
