/*
 * Drives a FluidSynth synthesizer and turns MIDI songs into mixer decoders. FindSoundFont picks a
 * font file from fixed paths, and TMidiSynth loads it into a synthesizer rendering at kOutputRate.
 * Send maps channel messages onto synthesizer calls, and Render rounds float output to 16-bit.
 * Each song decoder walks its time-ordered events, sending those due and rendering audio up to the
 * next one. The shared owner field tells a decoder whether it must reset the synthesizer and
 * replay earlier state before reading.
 */
#include "media/midi_synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "core/errors.h"
#include "media/fp_guard.h"

namespace kest::media {

std::optional<std::string> FindSoundFont() {
  // Checked in order and the first regular file wins; the error_code overload keeps a filesystem
  // fault from throwing.
  static constexpr const char* kPlaces[] = {
      "/usr/share/sounds/sf2/FluidR3_GM.sf2",
      "/usr/share/sounds/sf2/default-GM.sf2",
      "/usr/share/soundfonts/FluidR3_GM.sf2",
      "/usr/share/soundfonts/default.sf2",
  };
  for (const char* place : kPlaces) {
    std::error_code error;
    if (std::filesystem::is_regular_file(place, error)) return std::string(place);
  }
  return std::nullopt;
}

struct TMidiSynth::Impl {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  // Room for 1024 interleaved stereo frames; Render splits longer requests into chunks of this
  // size.
  std::vector<float> buffer = std::vector<float>(2 * 1024);
  ~Impl() {
    TFpGuard fp_guard;
    // The synthesizer goes before the settings it was made from.
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

TMidiSynth::TMidiSynth(const std::string& sound_font) : impl_(std::make_unique<Impl>()) {
  TFpGuard fp_guard;
  // FluidSynth's own log would write to the terminal; faults reach us as return values.
  for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
    fluid_set_log_function(level, nullptr, nullptr);
  impl_->settings = new_fluid_settings();
  if (!impl_->settings) throw KestError("FluidSynth: no settings");
  fluid_settings_setnum(impl_->settings, "synth.sample-rate", kOutputRate);
  fluid_settings_setnum(impl_->settings, "synth.gain", 0.5);
  // Without FluidSynth's own locking, one synthesizer must not be driven from two threads at once.
  fluid_settings_setint(impl_->settings, "synth.cpu-cores", 1);
  fluid_settings_setint(impl_->settings, "synth.threadsafe-api", 0);
  impl_->synth = new_fluid_synth(impl_->settings);
  if (!impl_->synth) throw KestError("FluidSynth: the synthesizer could not be made");
  // The final 1 reassigns the channels' presets to the newly loaded font.
  if (fluid_synth_sfload(impl_->synth, sound_font.c_str(), 1) == FLUID_FAILED)
    throw KestError(sound_font + ": the sound font does not load");
}

TMidiSynth::~TMidiSynth() = default;

void TMidiSynth::Reset() {
  TFpGuard fp_guard;
  fluid_synth_system_reset(impl_->synth);
}

void TMidiSynth::Send(const MidiEvent& event) {
  TFpGuard fp_guard;
  fluid_synth_t* synth = impl_->synth;
  // The low nibble is the channel and the high nibble the message kind; status 0x93 is a note-on
  // on channel 3.
  const int channel = event.status & 0x0F;
  switch (event.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, channel, event.data1); break;
    case 0x90:
      // By MIDI convention a note-on with velocity 0 is a note-off.
      if (event.data2) fluid_synth_noteon(synth, channel, event.data1, event.data2);
      else fluid_synth_noteoff(synth, channel, event.data1);
      break;
    case 0xA0: fluid_synth_key_pressure(synth, channel, event.data1, event.data2); break;
    case 0xB0: fluid_synth_cc(synth, channel, event.data1, event.data2); break;
    case 0xC0: fluid_synth_program_change(synth, channel, event.data1); break;
    case 0xD0: fluid_synth_channel_pressure(synth, channel, event.data1); break;
    // A 14-bit value from two 7-bit bytes, data1 low: data1 0 and data2 0x40 give 8192, the
    // centre.
    case 0xE0: fluid_synth_pitch_bend(synth, channel, event.data1 | (event.data2 << 7)); break;
    // System messages (0xF0 and above) are ignored.
    default: break;
  }
}

// Rendered as floats and rounded here: FluidSynth's own 16-bit output adds dither, which would
// put noise into silence and make two renders of the same song differ.
void TMidiSynth::Render(std::int16_t* stereo, std::size_t frames) {
  TFpGuard fp_guard;
  while (frames) {
    // 2500 frames render as chunks of 1024, 1024 and 452.
    const std::size_t count = std::min<std::size_t>(frames, impl_->buffer.size() / 2);
    float* out = impl_->buffer.data();
    // Left samples land at even indices and right samples at odd ones, interleaved in the same
    // buffer.
    fluid_synth_write_float(impl_->synth, static_cast<int>(count), out, 0, 2, out, 1, 2);
    for (std::size_t i = 0; i < count * 2; ++i)
      stereo[i] = static_cast<std::int16_t>(std::lrint(std::clamp(out[i] * 32768.0f, -32768.0f, 32767.0f)));
    stereo += count * 2;
    frames -= count;
  }
}

int TMidiSynth::Program(int channel) {
  TFpGuard fp_guard;
  int font = 0, bank = 0, program = 0;
  fluid_synth_get_program(impl_->synth, channel, &font, &bank, &program);
  return program;
}

int TMidiSynth::Controller(int channel, int number) {
  TFpGuard fp_guard;
  int value = 0;
  fluid_synth_get_cc(impl_->synth, channel, number, &value);
  return value;
}

namespace {

// Frames are 44,100 Hz; an event sounds at the frame its time falls in.
std::int64_t FrameOfUs(std::int64_t us) { return us * kOutputRate / 1000000; }

class TMidiDecoder final : public TDecoder {
 public:
  TMidiDecoder(std::shared_ptr<TMidiSynth> synth, SmfSong song)
      : synth_(std::move(synth)), song_(std::move(song)), length_(FrameOfUs(song_.length_us)) {}
  ~TMidiDecoder() override {
    // An owner pointer left behind could equal the address of a later decoder, which would then
    // skip its priming.
    if (synth_->owner == this) synth_->owner = nullptr;
  }

  PcmFormat Format() const override { return {2, kOutputRate, 16}; }
  std::int64_t LengthFrames() const override { return length_; }

  std::size_t Read(std::int16_t* stereo, std::size_t frames) override {
    if (synth_->owner != this) Prime();
    std::size_t done = 0;
    // Stops at the song's length, so the last read returns fewer frames than asked.
    while (done < frames && frame_ < length_) {
      // Every event due at this frame, then the frames up to the next event.
      while (next_ < song_.events.size() && FrameOfUs(song_.events[next_].time_us) <= frame_)
        synth_->Send(song_.events[next_++]);
      // With frame_ 1000, 512 frames wanted and the next event at frame 1200, it renders 200
      // frames, sends that event, then renders 312 more.
      std::int64_t until = std::min<std::int64_t>(length_, frame_ + static_cast<std::int64_t>(frames - done));
      if (next_ < song_.events.size()) until = std::min(until, FrameOfUs(song_.events[next_].time_us));
      const std::size_t count = static_cast<std::size_t>(until - frame_);
      synth_->Render(stereo + done * 2, count);
      done += count;
      frame_ = until;
    }
    return done;
  }

  // The synthesizer is primed at the next read: a song seeking while another plays leaves that
  // one's notes alone.
  bool Seek(std::int64_t frame) override {
    frame_ = std::clamp<std::int64_t>(frame, 0, length_);
    // Giving up ownership makes the next Read prime from the new frame.
    if (synth_->owner == this) synth_->owner = nullptr;
    return true;
  }

 private:
  // Silences the synthesizer and replays every program, controller and pitch bend set before the
  // current frame; notes before it are not played again.
  void Prime() {
    synth_->owner = this;
    synth_->Reset();
    next_ = 0;
    // Only events strictly before frame_ are replayed here; events at frame_ itself are sent by
    // Read's loop, which uses <=.
    while (next_ < song_.events.size() && FrameOfUs(song_.events[next_].time_us) < frame_) {
      const MidiEvent& event = song_.events[next_++];
      const std::uint8_t kind = event.status & 0xF0;
      // Notes and key or channel pressure are skipped.
      if (kind == 0xB0 || kind == 0xC0 || kind == 0xE0) synth_->Send(event);
    }
  }

  std::shared_ptr<TMidiSynth> synth_;
  SmfSong song_;
  std::int64_t length_;
  std::int64_t frame_ = 0;
  std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<TDecoder> MakeMidiDecoder(std::shared_ptr<TMidiSynth> synth, SmfSong song) {
  return std::make_unique<TMidiDecoder>(std::move(synth), std::move(song));
}

}  // namespace kest::media
