// The effect kinds against their yardsticks, side by side:
//   Effects/FireStep/kest (one flame step at 640 x 480) and /memcpy (five times the flame's bytes);
//   Effects/FireDraw/kest (the flame added through its palette onto a 640 x 480 screen) and
//   /pixman (ADD of a 640 x 480 picture);
//   Effects/Wave/kest (an 800 x 600 picture through a wave whose every row has another offset) and
//   /pixman (the plain composite of the picture);
//   Effects/Particles/kest (2,000 masked 16 x 16 particles updated and painted, one frame) and
//   /pixman (OVER of the same 2,000 sprites through an a8 mask).
// KEST_SIMD picks the kernel level.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "objects/components.h"
#include "objects/properties.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "params/expression_compile.h"
#include "params/kest_parser.h"
#include "render/wave_surface.h"

namespace kest {
namespace {

// Fills n words with draws from a Mersenne Twister seeded with seed, each ORed with or_bits.
// Passing 0xFF000000 sets every alpha byte so the picture is opaque; passing 0 leaves random
// alpha. The same seed always yields the same words, so paired benchmarks that share a seed start
// from the same pixels.
void Noise(std::uint32_t* bits, std::size_t n, std::uint32_t seed, std::uint32_t or_bits) {
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < n; ++i) bits[i] = random() | or_bits;
}

// ---------------------------------------------------------------- fire

struct FireScene {
  TKestBaseList list{640, 480};
  TKestFire* fire = nullptr;
  FireScene() {
    // A fixed seed, so every run builds its flame from the same random sequence.
    list.SetOwnRandomSeed(5);
    fire = &dynamic_cast<TKestFire&>(*list.CreateByKind(LT_FIRE));
    fire->SetParent(&list.ActiveScreen());
    SetProp(*fire, PR_ORIGWIDTH, std::int32_t{640});
    SetProp(*fire, PR_ORIGHEIGHT, std::int32_t{480});
    SetProp(*fire, PR_POWER, std::int32_t{200});
    // One 16 ms frame places the fire on the screen before any Step runs.
    list.Update(16);
    for (int i = 0; i < 200; ++i) fire->Step();  // a flame that reaches up the picture
  }
};

void BM_FireStep_kest(benchmark::State& state) {
  FireScene scene;
  for (auto _ : state) {
    scene.fire->Step();
    benchmark::ClobberMemory();
  }
  // Counts one byte per pixel of the 640 x 480 flame for each step, the same count the memcpy
  // yardstick reports, so their bytes per second compare directly.
  state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_FireStep_kest)->Name("Effects/FireStep/kest")->Unit(benchmark::kMicrosecond);

void BM_FireStep_memcpy(benchmark::State& state) {
  // The buffers are five times the flame's size (1,536,000 bytes), but the benchmark reports only
  // 640 x 480 bytes per copy. Its rate is therefore a five-fold copy measured in flame-sized
  // units.
  std::vector<std::uint8_t> a(640 * 480 * 5, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_FireStep_memcpy)->Name("Effects/FireStep/memcpy")->Unit(benchmark::kMicrosecond);

void BM_FireDraw_kest(benchmark::State& state) {
  FireScene scene;
  TDIBX screen(640, 480, 32);
  // The screen starts from 0x101010, the same value the pixman destination starts with.
  screen.Fill(0x101010);
  const auto palette = FirePalette(32);
  for (auto _ : state) {
    // Draws the whole flame at the screen's origin in every iteration.
    screen.DrawPalette8(0, 0, palette, 255, scene.fire->Flame(), scene.fire->Flame().Bounds());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_FireDraw_kest)->Name("Effects/FireDraw/kest")->Unit(benchmark::kMicrosecond);

void BM_FireDraw_pixman(benchmark::State& state) {
  // The source is noise with random alpha (or_bits is 0). ADD saturates each channel, so after a
  // few iterations most destination channels stay at their maximum.
  std::vector<std::uint32_t> dst_bits(640 * 480, 0x101010), src_bits(640 * 480);
  Noise(src_bits.data(), src_bits.size(), 3, 0);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, 640, 480, dst_bits.data(), 640 * 4);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 640, 480, src_bits.data(), 640 * 4);
  for (auto _ : state) pixman_image_composite32(PIXMAN_OP_ADD, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 640, 480);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_FireDraw_pixman)->Name("Effects/FireDraw/pixman")->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- wave

void BM_Wave_kest(benchmark::State& state) {
  TDIBX screen(800, 600, 32), picture(800, 600, 32);
  // Starts from row 599's address and fills 800 * 600 words. This stays inside the picture only
  // because the rows are stored bottom-up, with the last row lowest in memory.
  Noise(reinterpret_cast<std::uint32_t*>(picture.PixelAddress(0, 599)), 800 * 600, 1, 0);
  TDIBXWave wave(screen, 0, 0);
  wave.SetSize(800, 600, 32);
  // Even rows take i % 9 (0 to 8) and odd rows take -(i % 7) - 1 (-1 to -7), so no two
  // neighbouring rows share an offset. For example, rows 0 to 3 get 0, -2, 2, -4, and row 9 gets
  // -3.
  for (std::size_t i = 0; i < wave.row_offsets.size(); ++i)
    wave.row_offsets[i] = static_cast<std::int32_t>(i % 2 == 0 ? i % 9 : -static_cast<std::int32_t>(i % 7) - 1);
  for (auto _ : state) {
    // No flip and no colour key, so the only extra work over a plain copy is each row's offset.
    wave.Draw(0, 0, picture, picture.Bounds(), Flip::None, Keyed::No);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(BM_Wave_kest)->Name("Effects/Wave/kest")->Unit(benchmark::kMicrosecond);

void BM_Wave_pixman(benchmark::State& state) {
  std::vector<std::uint32_t> dst_bits(800 * 600), src_bits(800 * 600);
  Noise(src_bits.data(), src_bits.size(), 1, 0xFF000000u);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, 800, 600, dst_bits.data(), 800 * 4);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, 800, 600, src_bits.data(), 800 * 4);
  // SRC with no mask and no offsets is a straight copy of the picture: the floor for the wave.
  for (auto _ : state) pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 800, 600);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(BM_Wave_pixman)->Name("Effects/Wave/pixman")->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- particles

constexpr int kParticles = 2000;

// 2,000 stars that circle their birth points (PR_PARAM2 1: they never leave), each showing a
// 16 x 16 picture through a soft mask.
struct ParticleScene {
  TKestBaseList list{640, 480};
  TDIBX sprite{16, 16, 32}, mask{16, 16, 8};
  // Receives 4,000 values in [0, 600), drawn after the 256 sprite draws, read as x and y pairs by
  // the expression runner.
  std::vector<std::int32_t> positions;
  ParticleScene() {
    std::mt19937 random(9);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        sprite.SetPixel(x, y, random() & 0xFFFFFF);
        // Mask value is 255 - 4 * d² clamped at 0, where d is the distance from (8, 8). The centre
        // gets 255, (4, 8) gets 191, and (0, 8) or any point with d² of 64 or more gets 0.
        mask.SetPixel(x, y, static_cast<std::uint32_t>(std::max(0, 255 - ((x - 8) * (x - 8) + (y - 8) * (y - 8)) * 4)));
      }
    for (int i = 0; i < kParticles * 2; ++i) positions.push_back(static_cast<std::int32_t>(random() % 600));
    // The emitter asks for the interval, then x and y, for every particle: one every 16 ms at
    // the positions above.
    std::size_t next = 0, calls = 0;
    // next and calls are captured by value into a mutable lambda, so the counters live inside the
    // stored runner. Every third call returns the 16 ms interval; the other two return
    // positions[next] % 460. That keeps each 16 x 16 particle inside the 640 x 480 screen, since
    // 460 + 16 < 480.
    list.SetExpressionRunner([this, next, calls](TKestParser&) mutable -> std::optional<std::int32_t> {
      if (calls++ % 3 == 0) return 16;
      return positions[next++ % positions.size()] % 460;
    });
    auto& emitter = dynamic_cast<TKestParticle&>(*list.CreateByKind(LT_PARTICLE));
    // The three kept expressions are a compiled "0"; the values they yield come from the runner
    // above.
    const auto kept = CompileExpressionToRun("0");
    for (const std::uint8_t id : {std::uint8_t{PR_APPEARX}, std::uint8_t{PR_APPEARY}, std::uint8_t{PR_DELAY}})
      emitter.KeepExpression(id, *kept);
    emitter.SetParent(&list.ActiveScreen());
    SetProp(emitter, PR_WIDTH, std::int32_t{640});
    SetProp(emitter, PR_HEIGHT, std::int32_t{480});
    SetProp(emitter, PR_PARTMOTION, std::int32_t{PM_STAR});
    SetProp(emitter, PR_PARAM1, 6.0L);
    SetProp(emitter, PR_PARAM2, 1.0L);
    SetProp(emitter, PR_PARAM3, 0.05L);
    SetProp(emitter, PR_INDEX, std::int32_t{(kParticles - 1) * 16});  // all of them at the first update
    SetProp(emitter, PR_DURATION, std::int32_t{1});
    list.Update(16);
    // The particles exist only after the first Update, so the shared sprite and mask can be lent
    // to them only at this point.
    for (TKestParticleImages* p : emitter.Particles()) p->SetBorrowed(&sprite, &mask);
    // Stops the run unless exactly kParticles were made, so the items per second counts real
    // particles.
    if (emitter.Particles().size() != kParticles) std::abort();
    // A second frame, updated and drawn, so the timed loop starts with every particle already
    // painted once.
    list.Update(16);
    list.Draw();
  }
};

void BM_Particles_kest(benchmark::State& state) {
  ParticleScene scene;
  for (auto _ : state) {
    // Each iteration is one 16 ms frame: every particle moved, then the whole list drawn.
    scene.list.Update(16);
    scene.list.Draw();
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_Particles_kest)->Name("Effects/Particles/kest")->Unit(benchmark::kMicrosecond);

void BM_Particles_pixman(benchmark::State& state) {
  std::vector<std::uint32_t> dst_bits(640 * 480), sprite_bits(16 * 16);
  std::vector<std::uint8_t> mask_bits(16 * 16);
  Noise(sprite_bits.data(), sprite_bits.size(), 9, 0xFF000000u);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      mask_bits[static_cast<std::size_t>(y * 16 + x)] =
          static_cast<std::uint8_t>(std::max(0, 255 - ((x - 8) * (x - 8) + (y - 8) * (y - 8)) * 4));
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, 640, 480, dst_bits.data(), 640 * 4);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 16, 16, sprite_bits.data(), 16 * 4);
  pixman_image_t* mask =
      pixman_image_create_bits(PIXMAN_a8, 16, 16, reinterpret_cast<std::uint32_t*>(mask_bits.data()), 16);
  std::mt19937 random(9);
  std::vector<std::int32_t> xy;
  // Positions fall in the same [0, 460) range as the kest scene's, but they are a separate draw
  // and not the same values.
  for (int i = 0; i < kParticles * 2; ++i) xy.push_back(static_cast<std::int32_t>(random() % 460));
  // Each iteration makes 2,000 OVER composites through the mask, each at a fixed place.
  for (auto _ : state)
    for (int i = 0; i < kParticles; ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, xy[static_cast<std::size_t>(2 * i)],
                               xy[static_cast<std::size_t>(2 * i + 1)], 16, 16);
  pixman_image_unref(mask);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_Particles_pixman)->Name("Effects/Particles/pixman")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kest
