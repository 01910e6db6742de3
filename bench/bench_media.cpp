// The mixer and the Vorbis decoder beside their yardsticks, in one run:
//   - 16 and 64 voices of 16-bit stereo mixed with gain and pan by TMixer, against
//     SDL_MixAudioFormat adding the same voices at the same volume (it has no pan);
//   - Ogg Vorbis decoded through our stream callbacks (a range stream over an archive-like file),
//     against libvorbisfile reading a memory buffer through its own plain callbacks;
//   - 60 s of a dense 16-channel MIDI file through our reader, sequencer and FluidSynth, against
//     FluidSynth's own player on a synthesizer with the same settings, both rendering floats
//     rounded to 16 bits in blocks of the output's pull;
//   - a generated 640 x 480 movie (MPEG-1, 25 frames a second, a moving pattern), each frame
//     decoded and converted to BGRX through our movie (stream I/O, demuxer queues, the frame of
//     each time), against a bare libavformat + libavcodec + libswscale loop over the same bytes.
//     Frames per second over 25 is how many times real time;
//   - the output's pull with 8 looping Vorbis voices, paced at real time (one 1,024-frame pull
//     every 23.2 ms): the wall time the pull takes when it decodes (inline) against when workers
//     decode ahead and it only copies (window), with the underruns the window mode met.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fluidsynth.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "media/media_library.h"
#include "media/midi_synth.h"
#include "media/movie.h"
#include "support/ffmpeg_fixtures.h"
#include "media/mixer.h"
#include "media/smf.h"
#include "support/smf_writer.h"
#include "media/vorbis_decoder.h"
#include "support/sound_fixtures.h"
#include "vfs/stream.h"

namespace {

using namespace kest;

constexpr std::size_t kBlockFrames = 1024;  // one pull of the output, about 23 ms

// A looping voice over samples kept in memory.
class TLoopSource final : public media::TRateConverter {
 public:
  explicit TLoopSource(const std::vector<std::int16_t>& samples) : samples_(samples) {}
  std::size_t Read(std::int16_t* stereo, std::size_t frames) override {
    const std::size_t total = samples_.size() / 2;
    for (std::size_t i = 0; i < frames; ++i, position_ = (position_ + 1) % total) {
      stereo[2 * i] = samples_[2 * position_];
      stereo[2 * i + 1] = samples_[2 * position_ + 1];
    }
    return frames;
  }
  bool Seek(std::int64_t frame) override {
    position_ = static_cast<std::size_t>(frame) % (samples_.size() / 2);
    return true;
  }
  std::int64_t LengthFrames() const override { return static_cast<std::int64_t>(samples_.size() / 2); }

 private:
  const std::vector<std::int16_t>& samples_;
  std::size_t position_ = 0;
};

const std::vector<std::int16_t>& Tone() {
  static const std::vector<std::int16_t> tone = test::Sine(44100, 2, 441, 6000, 44100);
  return tone;
}

void BM_MixerVoices(benchmark::State& state) {
  media::TMixer mixer;
  for (int i = 0; i < state.range(0); ++i) {
    const media::VoiceId voice = mixer.Add(std::make_unique<TLoopSource>(Tone()));
    mixer.Seek(voice, i * 97);
    mixer.SetLevel(voice, -600);
    mixer.SetPan(voice, (i % 3 - 1) * 1000);
    mixer.SetRepeat(voice, true);
    mixer.Play(voice);
  }
  std::vector<std::int16_t> out(kBlockFrames * 2);
  for (auto _ : state) {
    mixer.Mix(out);
    benchmark::DoNotOptimize(out.data());
  }
  // One block is 1,024 / 44,100 s of sound: CPU time per block ÷ 23.2 ms is the share of a core.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBlockFrames));
}
BENCHMARK(BM_MixerVoices)->Arg(16)->Arg(64);

// The yardstick: each voice's block copied out of the same loop, then added by SDL at the
// volume that matches -6 dB (64 of 128).
void BM_SdlMixAudioFormat(benchmark::State& state) {
  std::vector<TLoopSource> sources;
  for (int i = 0; i < state.range(0); ++i) {
    sources.emplace_back(Tone());
    sources.back().Seek(i * 97);
  }
  std::vector<std::int16_t> out(kBlockFrames * 2), block(kBlockFrames * 2);
  const Uint32 bytes = static_cast<Uint32>(out.size() * 2);
  for (auto _ : state) {
    std::memset(out.data(), 0, bytes);
    for (TLoopSource& source : sources) {
      source.Read(block.data(), kBlockFrames);
      SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), reinterpret_cast<const Uint8*>(block.data()),
                         AUDIO_S16SYS, bytes, 64);
    }
    benchmark::DoNotOptimize(out.data());
  }
  // One block is 1,024 / 44,100 s of sound: CPU time per block ÷ 23.2 ms is the share of a core.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBlockFrames));
}
BENCHMARK(BM_SdlMixAudioFormat)->Arg(16)->Arg(64);

const Bytes& TenSecondsOfVorbis() {
  static const Bytes file = test::EncodeVorbis(2, 44100, test::Sine(44100, 2, 441, 8000, 10 * 44100));
  return file;
}

void BM_VorbisOurStreams(benchmark::State& state) {
  std::vector<std::int16_t> out(4096 * 2);
  std::int64_t frames = 0;
  for (auto _ : state) {
    auto decoder = media::OpenVorbis(std::make_unique<TMemoryStream>(TenSecondsOfVorbis(), "bench.ogg"));
    while (const std::size_t got = decoder->Read(out.data(), 4096)) frames += static_cast<std::int64_t>(got);
  }
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_VorbisOurStreams)->Unit(benchmark::kMillisecond);

// Arg 0: each pull decodes (kInline); arg 1: workers decode ahead, the pull copies (kWindow).
void BM_PullEightVorbisVoices(benchmark::State& state) {
  media::TKestMediaLibrary library;
  library.SetDecodeMode(state.range(0) == 0 ? media::DecodeMode::kInline : media::DecodeMode::kWindow);
  for (int i = 0; i < 8; ++i) {
    const media::MediaHandle voice = library.OggmanAdd(std::make_unique<TMemoryStream>(TenSecondsOfVorbis(), "bench.ogg"), true);
    library.OggSetAutoRepeat(voice, true);
    library.OggSetPosition(voice, i * 1000);
    library.OggPlay(voice);
  }
  std::vector<std::int16_t> out(kBlockFrames * 2);
  const auto period = std::chrono::microseconds(kBlockFrames * 1000000 / 44100);
  auto next = std::chrono::steady_clock::now();
  for (auto _ : state) {
    state.PauseTiming();
    next += period;
    std::this_thread::sleep_until(next);
    state.ResumeTiming();
    library.Mixer().Mix(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["underrun_pulls"] = static_cast<double>(library.Mixer().UnderrunCount().pulls);
}
BENCHMARK(BM_PullEightVorbisVoices)->Arg(0)->Arg(1)->Iterations(200)->UseRealTime()->Unit(benchmark::kMicrosecond);

struct Memory {
  const Bytes* bytes;
  std::size_t position = 0;
};

void BM_VorbisMemoryBuffer(benchmark::State& state) {
  const ov_callbacks callbacks{
      [](void* out, std::size_t size, std::size_t count, void* source) -> std::size_t {
        auto& m = *static_cast<Memory*>(source);
        const std::size_t n = std::min(size * count, m.bytes->size() - m.position);
        std::memcpy(out, m.bytes->data() + m.position, n);
        m.position += n;
        return n / size;
      },
      [](void* source, ogg_int64_t offset, int whence) -> int {
        auto& m = *static_cast<Memory*>(source);
        const std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<std::int64_t>(m.position)
                                                                               : static_cast<std::int64_t>(m.bytes->size());
        m.position = static_cast<std::size_t>(std::clamp<std::int64_t>(base + offset, 0, static_cast<std::int64_t>(m.bytes->size())));
        return 0;
      },
      nullptr,
      [](void* source) -> long { return static_cast<long>(static_cast<Memory*>(source)->position); }};
  std::vector<char> out(4096 * 4);
  std::int64_t frames = 0;
  for (auto _ : state) {
    Memory memory{&TenSecondsOfVorbis()};
    OggVorbis_File file;
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) {
      state.SkipWithError("ov_open_callbacks");
      return;
    }
    int section = 0;
    long got = 0;
    while ((got = ov_read(&file, out.data(), static_cast<int>(out.size()), 0, 2, 1, &section)) > 0) frames += got / 4;
    ov_clear(&file);
  }
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_VorbisMemoryBuffer)->Unit(benchmark::kMillisecond);

// 60 s at 120 bpm: on each of 16 channels (the drums on channel 10) a note every sixteenth, a
// modulation change every eighth and a pitch bend every quarter.
const Bytes& DenseSong() {
  static const Bytes song = [] {
    constexpr int kQuarter = 480;
    test::SmfWriter writer(1, kQuarter);
    writer.Track().Tempo(0, 500000).End(120 * kQuarter);
    for (int channel = 0; channel < 16; ++channel) {
      test::SmfTrack& track = writer.Track();
      track.Program(0, channel, (channel * 7) % 128).Controller(0, channel, 7, 90);
      for (int step = 0; step < 120 * 4; ++step) {
        const int key = channel == 9 ? 35 + step % 12 : 48 + (channel * 5 + step * 3) % 36;
        track.NoteOn(0, channel, key, 70 + step % 40);
        if (step % 2 == 0) track.Controller(0, channel, 1, step % 128);
        if (step % 4 == 0) track.Event(0, {static_cast<std::uint8_t>(0xE0 | channel), 0, static_cast<std::uint8_t>(48 + step % 32)});
        track.NoteOff(kQuarter / 4, channel, key);
      }
      track.End();
    }
    return writer.Build();
  }();
  return song;
}

constexpr std::int64_t kSongFrames = 60 * 44100;

void BM_SmfOurSequencer(benchmark::State& state) {
  const std::optional<std::string> font = media::FindSoundFont();
  if (!font) {
    state.SkipWithError("no General MIDI sound font");
    return;
  }
  const auto synth = std::make_shared<media::TMidiSynth>(*font);
  std::vector<std::int16_t> block(kBlockFrames * 2);
  for (auto _ : state) {
    auto decoder = media::MakeMidiDecoder(synth, media::ReadSmf(DenseSong(), "dense.mid"));
    std::int64_t frames = 0;
    while (frames < kSongFrames) {
      const std::size_t got = decoder->Read(block.data(), kBlockFrames);
      if (got == 0) break;
      frames += static_cast<std::int64_t>(got);
    }
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["realtime_x"] = benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SmfOurSequencer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmfFluidPlayer(benchmark::State& state) {
  const std::optional<std::string> font = media::FindSoundFont();
  if (!font) {
    state.SkipWithError("no General MIDI sound font");
    return;
  }
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", 44100);
  fluid_settings_setnum(settings, "synth.gain", 0.5);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  fluid_settings_setint(settings, "synth.threadsafe-api", 0);
  fluid_settings_setstr(settings, "player.timing-source", "sample");  // driven by the rendering
  fluid_synth_t* synth = new_fluid_synth(settings);
  fluid_synth_sfload(synth, font->c_str(), 1);
  std::vector<float> floats(kBlockFrames * 2);
  std::vector<std::int16_t> block(kBlockFrames * 2);
  for (auto _ : state) {
    fluid_synth_system_reset(synth);
    fluid_player_t* player = new_fluid_player(synth);
    fluid_player_add_mem(player, DenseSong().data(), DenseSong().size());
    fluid_player_play(player);
    for (std::int64_t frames = 0; frames < kSongFrames; frames += kBlockFrames) {
      fluid_synth_write_float(synth, static_cast<int>(kBlockFrames), floats.data(), 0, 2, floats.data(), 1, 2);
      for (std::size_t i = 0; i < floats.size(); ++i)
        block[i] = static_cast<std::int16_t>(std::lrint(std::clamp(floats[i] * 32768.0f, -32768.0f, 32767.0f)));
    }
    benchmark::DoNotOptimize(block.data());
    fluid_player_stop(player);
    delete_fluid_player(player);
  }
  state.counters["realtime_x"] = benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
}
BENCHMARK(BM_SmfFluidPlayer)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kMovieFrames = 125;  // 5 s

const Bytes& BenchMovie() {
  static const Bytes file = [] {
    test::MovieSpec spec = test::MpegMovie();
    spec.audio_codec.clear();
    spec.width = 640;
    spec.height = 480;
    spec.frames = kMovieFrames;
    spec.textured = true;
    return test::EncodeMovie(spec);
  }();
  return file;
}

void BM_MovieOurDecoder(benchmark::State& state) {
  std::int64_t frames = 0;
  for (auto _ : state) {
    const std::shared_ptr<media::TMovie> movie = media::TMovie::Open(std::make_unique<TMemoryStream>(BenchMovie(), "bench.mpg"));
    for (int n = 0; n < kMovieFrames; ++n) {
      if (!movie->ShowFrameAt(n * 40) && n > 0) continue;  // counted only when a new frame showed
      benchmark::DoNotOptimize(movie->Picture().data());
      ++frames;
    }
  }
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_MovieOurDecoder)->Unit(benchmark::kMillisecond);

int ReadMemory(void* opaque, std::uint8_t* buffer, int size) {
  auto& memory = *static_cast<Memory*>(opaque);
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size), memory.bytes->size() - memory.position);
  if (count == 0) return AVERROR_EOF;
  std::memcpy(buffer, memory.bytes->data() + memory.position, count);
  memory.position += count;
  return static_cast<int>(count);
}

std::int64_t SeekMemory(void* opaque, std::int64_t offset, int whence) {
  auto& memory = *static_cast<Memory*>(opaque);
  if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return static_cast<std::int64_t>(memory.bytes->size());
  const std::int64_t base = (whence & ~AVSEEK_FORCE) == SEEK_CUR ? static_cast<std::int64_t>(memory.position)
                            : (whence & ~AVSEEK_FORCE) == SEEK_END ? static_cast<std::int64_t>(memory.bytes->size())
                                                                   : 0;
  memory.position = static_cast<std::size_t>(std::clamp<std::int64_t>(base + offset, 0, static_cast<std::int64_t>(memory.bytes->size())));
  return static_cast<std::int64_t>(memory.position);
}

void BM_MovieBareFfmpegLoop(benchmark::State& state) {
  std::int64_t frames = 0;
  std::vector<std::uint8_t> picture(640 * 480 * 4);
  for (auto _ : state) {
    Memory memory{&BenchMovie()};
    AVIOContext* io = avio_alloc_context(static_cast<std::uint8_t*>(av_malloc(32768)), 32768, 0, &memory, ReadMemory, nullptr, SeekMemory);
    AVFormatContext* format = avformat_alloc_context();
    format->pb = io;
    avformat_open_input(&format, nullptr, nullptr, nullptr);
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[index]->codecpar);
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    const auto drain = [&] {
      while (avcodec_receive_frame(context, frame) == 0) {
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                      frame->width, frame->height, AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
        std::uint8_t* planes[] = {picture.data()};
        const int pitches[] = {frame->width * 4};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
        benchmark::DoNotOptimize(picture.data());
        ++frames;
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == index) avcodec_send_packet(context, packet);
      av_packet_unref(packet);
      drain();
    }
    avcodec_send_packet(context, nullptr);
    drain();
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_MovieBareFfmpegLoop)->Unit(benchmark::kMillisecond);

}  // namespace
