/*
 * Owns the media library and managers for one run and feeds the mixer's output either to the
 * platform's sound callback or, when no device opens, to pulls timed by AfterFrame. Every pull
 * goes through Pull, which mixes and, with --audio-out, appends the samples to a ".part" WAV file.
 * FinishAudioOut writes the final sizes into its header and renames it; the destructor removes a
 * ".part" left behind.
 */
#include "shell/media_run.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "core/cp932.h"
#include "media/wav_writer.h"
#include "objects/scene_list.h"
#include "platform/platform.h"
#include "shell/player_session.h"

namespace kest::shell {

MediaRun::MediaRun(PlayerSession& session, platform::Platform& platform, MediaRunOptions options)
    : session_(session), platform_(platform) {
  TKestBaseList& scene = session_.Scene();
  // Movies without sound run on the platform's tick (virtual in a headless run).
  library_.SetTick([this] { return platform_.Tick(); });
  library_.SetDecodeMode(options.decode_mode);
  managers_ = std::make_unique<media::TMediaManagers>(
      session_.Files(), library_, [&scene](const std::string& note) { scene.Note(note); },
      media::SoundOptions{.direct_sound = options.direct_sound, .delay_time = options.delay_time});
  if (!options.audio_out.empty()) {
    audio_out_path_ = options.audio_out;
    audio_out_.open(audio_out_path_ + ".part", std::ios::binary | std::ios::trunc);
    // The header's data size is 0 for now; FinishAudioOut rewrites it once the byte count is
    // known.
    const Bytes header = media::WavHeader({2, media::kOutputRate, 16}, 0);
    audio_out_.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    if (!audio_out_) throw std::runtime_error(audio_out_path_ + ": cannot write the sound file");
  }
  try {
    platform_.OpenSound([this](std::span<std::int16_t> samples) { Pull(samples); });
    output_open_ = true;
  } catch (const platform::PlatformError& error) {
    scene.Note(cp932::FromUtf8("no sound device (") + error.what() +
               cp932::FromUtf8("): sounds keep their time silently"));
    // Setting this switches on clock-driven pulling; AfterFrame does nothing while it is empty.
    clock_pull_from_ = platform_.Tick();
  }
  scene.SetMedia(managers_.get());
}

MediaRun::~MediaRun() {
  // The scene drops its pointer before the managers it points to are freed.
  session_.Scene().SetMedia(nullptr);
  managers_.reset();
  if (output_open_) platform_.CloseSound();
  if (audio_out_.is_open()) {
    audio_out_.close();
    std::error_code ignored;
    std::filesystem::remove(audio_out_path_ + ".part", ignored);
  }
}

void MediaRun::Pull(std::span<std::int16_t> samples) {
  library_.Mixer().Mix(samples);
  if (!audio_out_.is_open() || audio_out_failed_) return;
  std::vector<char> bytes(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto s = static_cast<std::uint16_t>(samples[i]);
    bytes[2 * i] = static_cast<char>(s & 0xFF);
    // Each 16-bit sample is written low byte first: -2 (0xFFFE) becomes FE FF.
    bytes[2 * i + 1] = static_cast<char>(s >> 8);
  }
  audio_out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  audio_out_bytes_ += bytes.size();
  // A failure is latched, so later pulls stop writing and FinishAudioOut reports it.
  if (!audio_out_) audio_out_failed_ = true;
}

void MediaRun::SetActive(bool active) {
  if (active) {
    managers_->Activate();
  } else {
    managers_->Deactivate();
  }
}

void MediaRun::AfterFrame() {
  if (!clock_pull_from_) return;
  const std::uint32_t now = platform_.Tick();
  // Unsigned 32-bit subtraction survives the tick wrapping: going from 0xFFFFFFF0 to 0x10 counts
  // 32 ms.
  clock_ms_ += static_cast<std::uint32_t>(now - *clock_pull_from_);
  clock_pull_from_ = now;
  // Frames due come from the total milliseconds rather than each frame's share, so truncation
  // never adds up across frames.
  const std::uint64_t due = clock_ms_ * media::kOutputRate / 1000;
  std::vector<std::int16_t> block;
  while (clock_frames_ < due) {
    const std::size_t frames = static_cast<std::size_t>(std::min<std::uint64_t>(due - clock_frames_, 4096));
    // Two samples per frame for the two channels, zeroed before each pull.
    block.assign(frames * 2, 0);
    Pull(block);
    clock_frames_ += frames;
  }
}

std::string MediaRun::UnderrunReport() {
  const media::TMixer::Underruns count = library_.Mixer().UnderrunCount();
  return "sound underruns: " + std::to_string(count.pulls) + " of " + std::to_string(library_.Mixer().PullCount()) +
         " pulls, " + std::to_string(count.frames) + " frames of silence";
}

std::string MediaRun::FinishAudioOut() {
  if (!audio_out_.is_open()) return {};
  const Bytes header = media::WavHeader({2, media::kOutputRate, 16}, audio_out_bytes_);
  audio_out_.seekp(0);
  audio_out_.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  audio_out_.close();
  if (audio_out_failed_ || audio_out_.fail()) return audio_out_path_ + ": cannot write the sound file";
  std::error_code error;
  // After a successful rename the destructor finds no ".part" to remove, and that removal's error
  // is ignored.
  std::filesystem::rename(audio_out_path_ + ".part", audio_out_path_, error);
  if (error) return audio_out_path_ + ": cannot write the sound file (" + error.message() + ")";
  return {};
}

}  // namespace kest::shell
