#pragma once
// The sound of a run, from "MediaInit" to "MediaFinal": the media library with the player's
// mixer, the media managers the scene's sound and movie objects use, and the output that pulls
// the mixer. In a window that is the SDL device; when no device opens, the mixer is pulled by
// the real clock after each frame, so positions and ends still happen. Headless, the platform's
// null output pulls it by virtual time, and --audio-out keeps every sample it pulled.

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "media/managers.h"
#include "media/media_library.h"

namespace kest::platform {
class Platform;
}

namespace kest::shell {

class PlayerSession;

struct MediaRunOptions {
  bool direct_sound = true;  // game.ini's "DirectSound": library voices, else the own wave output
  std::int32_t delay_time = 500;  // game.ini's "DelayTime": the own wave output's block length
  std::string audio_out;     // a headless run's WAV file of the mixed output, or empty
  // Headless: kWait, so the pulls repeat exactly; in a window: kWindow.
  media::DecodeMode decode_mode = media::DecodeMode::kWait;
};

class MediaRun {
 public:
  // "MediaInit". Throws std::runtime_error when the --audio-out file cannot be made.
  MediaRun(PlayerSession& session, platform::Platform& platform, MediaRunOptions options);
  // "MediaFinal": the scene lets go of the managers, every item is freed, the output closes.
  ~MediaRun();
  MediaRun(const MediaRun&) = delete;
  MediaRun& operator=(const MediaRun&) = delete;

  // The window went to the background (false) or came back (true).
  void SetActive(bool active);
  // After each frame: without a sound device, pulls what the real clock says has played.
  void AfterFrame();
  // Ends the --audio-out file (its header gets the sizes); the error text (UTF-8), or "".
  std::string FinishAudioOut();
  // The line --underruns prints: the pulls that played silence for want of decoded sound.
  std::string UnderrunReport();

  media::TMediaManagers& Managers() { return *managers_; }
  media::TKestMediaLibrary& Library() { return library_; }

 private:
  void Pull(std::span<std::int16_t> samples);

  PlayerSession& session_;
  platform::Platform& platform_;
  media::TKestMediaLibrary library_;
  std::unique_ptr<media::TMediaManagers> managers_;
  bool output_open_ = false;
  std::optional<std::uint32_t> clock_pull_from_;  // without a device: the tick pulled up to
  std::uint64_t clock_frames_ = 0;
  std::uint64_t clock_ms_ = 0;
  std::string audio_out_path_;
  std::ofstream audio_out_;
  std::uint64_t audio_out_bytes_ = 0;
  bool audio_out_failed_ = false;
};

}  // namespace kest::shell
