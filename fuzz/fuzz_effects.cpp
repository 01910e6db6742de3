// Turns bytes into property writes on a fire, a wave with a child and a particle emitter
// (sizes, powers, zooms, amplitudes, wave lengths, delays, modes, parameters including NaN and
// huge values, head starts, durations) and into frames of any length, then updates and draws.
// Nothing may crash, and the caps must hold: flame sides 0..2048, zooms at least 1, amplitudes
// within +-4096, wave lengths and delays at least 1, at most 8192 proxy rows, at most 4096
// live particles per emitter, head starts within 0..60,000 ms.

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/byte_writer.h"
#include "core/errors.h"
#include "fuzz_target.h"
#include "objects/components.h"
#include "objects/properties.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "render/wave_surface.h"

namespace {

using namespace kest;

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool More() const { return at < size; }
  std::uint8_t U8() { return at < size ? data[at++] : 0; }
  std::int32_t I32() {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(U8()) << (8 * k);
    return static_cast<std::int32_t>(v);
  }
};

// An integer that is often a boundary value.
std::int32_t Value(Reader& r) {
  static constexpr std::int32_t kEdges[] = {0, 1, 2, 3, -1, -5, 255, 256, 300, 2048, 2049, 4096, 4097,
                                            8192, 8193, 60000, 60001, INT32_MAX, INT32_MIN, 1000};
  const std::uint8_t pick = r.U8();
  if (pick < 40) return kEdges[pick % std::size(kEdges)];
  if (pick < 200) return static_cast<std::int8_t>(r.U8()) * 4;
  return r.I32();
}

long double Real(Reader& r) {
  switch (r.U8() % 8) {
    case 0: return std::numeric_limits<long double>::quiet_NaN();
    case 1: return std::numeric_limits<long double>::infinity();
    case 2: return -std::numeric_limits<long double>::infinity();
    case 3: return 1e4000L;
    case 4: return static_cast<long double>(r.I32()) / 1000.0L;
    default: return static_cast<std::int8_t>(r.U8()) / 16.0L;
  }
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

std::vector<kest::Bytes> KestFuzzSeeds() {
  std::vector<Bytes> seeds;
  // Each seed: (target, property, value) writes and frames; see LLVMFuzzerTestOneInput.
  const auto seed = [&](std::initializer_list<std::uint8_t> bytes) { seeds.emplace_back(bytes); };
  seed({0, 0, 250, 64, 0, 0, 0, 3, 16, 3, 16, 3, 40});            // fire size, frames
  seed({0, 1, 250, 0, 0, 0, 0, 0, 2, 0, 3, 16, 3, 16});            // fire zooms 0
  seed({1, 0, 7, 1, 1, 0, 3, 16, 1, 3, 250, 0, 16, 0, 0, 3, 33});  // wave amplitude, wave length, size
  seed({2, 2, 2, 2, 3, 1, 2, 4, 9, 3, 200, 3, 200, 3, 200});      // stars that never grow
  seed({2, 2, 4, 2, 3, 0, 2, 5, 0, 3, 16, 3, 16});                 // NaN parameters
  seed({2, 6, 250, 255, 255, 255, 127, 3, 100});                   // a huge head start
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader r{data, size};
  TKestBaseList list(96, 64);
  list.SetOwnRandomSeed(1);
  // Emission positions and intervals come from kept expressions; here a runner answers them
  // from the input (none: no value).
  std::vector<std::int32_t> answers;
  std::size_t next = 0;
  list.SetExpressionRunner([&](TKestParser&) -> std::optional<std::int32_t> {
    if (answers.empty()) return std::nullopt;
    return answers[next++ % answers.size()];
  });
  auto& fire = dynamic_cast<TKestFire&>(*list.CreateByKind(LT_FIRE));
  auto& wave = dynamic_cast<TKestWave&>(*list.CreateByKind(LT_WAVE));
  auto& emitter = dynamic_cast<TKestParticle&>(*list.CreateByKind(LT_PARTICLE));
  for (TKestControl* c : {static_cast<TKestControl*>(&fire), static_cast<TKestControl*>(&wave),
                          static_cast<TKestControl*>(&emitter)})
    c->SetParent(&list.ActiveScreen());
  auto& child = *list.CreateByKind(LT_BOX)->AsControl();
  child.SetParent(&wave);
  child.SetBounds(2, 2, 20, 20);
  child.SetColor(0x00FF00);
  SetProp(wave, PR_WIDTH, std::int32_t{60});
  SetProp(wave, PR_HEIGHT, std::int32_t{40});
  SetProp(emitter, PR_WIDTH, std::int32_t{90});
  SetProp(emitter, PR_HEIGHT, std::int32_t{60});
  static constexpr std::uint8_t kFire[] = {PR_ORIGWIDTH, PR_ORIGHEIGHT, PR_POWER, PR_ZOOMX, PR_ZOOMY, PR_PAUSED, PR_LEFT};
  static constexpr std::uint8_t kWave[] = {PR_AMP, PR_WAVELEN, PR_DELAY, PR_WIDTH, PR_HEIGHT, PR_LEFT, PR_TOP};
  static constexpr std::uint8_t kEmitter[] = {PR_PARTMOTION, PR_PARAM1, PR_PARAM2, PR_PARAM3,
                                              PR_DURATION,   PR_ALPHA,  PR_INDEX};
  int frames = 0;
  while (r.More() && frames < 400) {
    const std::uint8_t op = r.U8() % 4;
    if (op == 3) {
      // A frame of 0 to 255 ms (or a long one now and then).
      const std::uint8_t ms = r.U8();
      list.Update(ms == 255 ? 5000 : ms);
      list.Draw();
      ++frames;
      continue;
    }
    const std::uint8_t which = r.U8();
    if (op == 0) {
      SetProp(fire, kFire[which % std::size(kFire)], Value(r));
    } else if (op == 1) {
      SetProp(wave, kWave[which % std::size(kWave)], Value(r));
    } else {
      const std::uint8_t id = kEmitter[which % std::size(kEmitter)];
      if (id == PR_PARAM1 || id == PR_PARAM2 || id == PR_PARAM3) SetProp(emitter, id, Real(r));
      else if (id == PR_PARTMOTION) SetProp(emitter, id, std::int32_t{r.U8() % 6});
      else SetProp(emitter, id, Value(r));
      if (which >= 200) answers.push_back(Value(r) % 200);
    }
    const auto side = [](const PropValue& v) { return AsInt(v); };
    Check(side(GetProp(fire, PR_ORIGWIDTH)) >= 0 && side(GetProp(fire, PR_ORIGWIDTH)) <= kMaxFireSide);
    Check(side(GetProp(fire, PR_ORIGHEIGHT)) >= 0 && side(GetProp(fire, PR_ORIGHEIGHT)) <= kMaxFireSide);
    Check(side(GetProp(fire, PR_ZOOMX)) >= 1 && side(GetProp(fire, PR_ZOOMY)) >= 1);
    Check(side(GetProp(fire, PR_POWER)) >= 0 && side(GetProp(fire, PR_POWER)) <= 255);
    Check(std::abs(side(GetProp(wave, PR_AMP))) <= kMaxWaveAmp);
    Check(side(GetProp(wave, PR_WAVELEN)) >= 1 && side(GetProp(wave, PR_DELAY)) >= 1);
    Check(wave.Proxy().Height() <= kMaxWaveRows);
    Check(side(GetProp(emitter, PR_INDEX)) >= 0 && side(GetProp(emitter, PR_INDEX)) <= kMaxParticleHeadStart);
    Check(emitter.Particles().size() <= kMaxParticles);
  }
  return 0;
}
