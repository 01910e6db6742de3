#pragma once
// MIDI through FluidSynth: one synthesizer per run with the General MIDI sound font, and a
// sequencer per MIDI file that renders every event at its own sample (the song is a decoder of
// 44,100 Hz stereo frames, a voice of the mixer like any sound).
//
// Only one song plays at a time, so the songs share the synthesizer: a song that reads while
// another last drove the synthesizer (or after a seek) first resets it and replays the programs,
// controllers and pitch bends set before its position.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "media/pcm.h"
#include "media/smf.h"

namespace kest::media {

// The first General MIDI sound font found in the system's usual places, or none.
std::optional<std::string> FindSoundFont();

class TMidiSynth {
 public:
  // Loads the sound font; throws KestError naming it when it does not load.
  explicit TMidiSynth(const std::string& sound_font);
  ~TMidiSynth();
  TMidiSynth(const TMidiSynth&) = delete;
  TMidiSynth& operator=(const TMidiSynth&) = delete;

  // Silence, every channel's state back to its power-on values.
  void Reset();
  void Send(const MidiEvent& event);
  // Renders stereo frames.
  void Render(std::int16_t* stereo, std::size_t frames);

  // For tests: a channel's program and a controller's value as the synthesizer holds them.
  int Program(int channel);
  int Controller(int channel, int number);

  // The song that drove the synthesizer last (compared, never followed).
  const void* owner = nullptr;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A song as a decoder over the shared synthesizer.
std::unique_ptr<TDecoder> MakeMidiDecoder(std::shared_ptr<TMidiSynth> synth, SmfSong song);

}  // namespace kest::media
