/*
 * Tests the Standard MIDI File reader, the MIDI decoder and the MIDI manager. SmfWriter builds
 * songs in memory, and ReadSmf turns them into time-stamped events; the tests check tempo-map
 * times, running status, SMPTE timing, track merging and the error text for each refused input.
 * The rendering tests share one TMidiSynth found through FindSoundFont and are skipped when no
 * font is installed. MidiManagersTest builds TMediaManagers with or without a font to check port
 * selection, one song at a time, the sound switch and silent items.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/cp932.h"
#include "core/errors.h"
#include "media/managers.h"
#include "media/midi_synth.h"
#include "media/smf.h"
#include "support/smf_writer.h"
#include "support/temp_folder.h"
#include "vfs/file_manager.h"

namespace kest::media {
namespace {

using test::SmfTrack;
using test::SmfWriter;

constexpr int kDivision = 96;

// Four beats at 120 bpm, then four at 60 bpm: 2,000 + 4,000 ms. A note on every beat of track 1.
Bytes TwoTempoSong(int format) {
  SmfWriter writer(format, kDivision);
  SmfTrack& conductor = writer.Track();
  SmfTrack& notes = format == 0 ? conductor : writer.Track();
  // 500,000 µs per quarter note is 120 bpm; the tempo set at beat 4 doubles that to one second a
  // beat.
  conductor.Tempo(0, 500000);
  for (int beat = 0; beat < 8; ++beat) {
    // In format 0 the conductor is the note track, and its four one-beat note-offs have already
    // moved it to beat 4, so the delta is 0. In format 1 the conductor holds only the first tempo,
    // so the delta is four beats.
    if (beat == 4) conductor.Tempo(format == 0 ? 0 : 4 * kDivision, 1000000);
    notes.NoteOn(0, 0, 60 + beat).NoteOff(kDivision, 0, 60 + beat);
  }
  notes.End();
  if (format != 0) conductor.End();
  return writer.Build();
}

TEST(SmfReader, TempoMapGivesExactTimesAndLength) {
  const Bytes format1 = TwoTempoSong(1);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {{"format 0", TwoTempoSong(0)}, {"format 1", format1}, {"RMID", SmfWriter::Rmid(format1)}};
  for (const Case& c : cases) {
    const SmfSong song = ReadSmf(c.bytes, "song.mid");
    EXPECT_EQ(SmfLengthMs(song), 6000) << c.what;
    // 16 events are 8 note-ons and 8 note-offs taking turns, so index 2k is the note-on of beat k:
    // beat 5 starts at 2 s + 1 s and beat 7 at 2 s + 3 s, with key 60 + 7 = 67.
    ASSERT_EQ(song.events.size(), 16u) << c.what;
    // Note-ons of beats 0, 4, 5 and 7.
    EXPECT_EQ(song.events[0].time_us, 0) << c.what;
    EXPECT_EQ(song.events[8].time_us, 2000000) << c.what;
    EXPECT_EQ(song.events[10].time_us, 3000000) << c.what;
    EXPECT_EQ(song.events[14].time_us, 5000000) << c.what;
    EXPECT_EQ(song.events[14].data1, 67) << c.what;
  }
}

TEST(SmfReader, RunningStatusSmpteAndManyTracks) {
  SmfWriter writer(0, kDivision);
  // Running status: the second and third note-ons omit their status byte.
  writer.Track().Event(0, {0x91, 60, 100}).Event(10, {62, 90}).Event(10, {64, 0}).End();
  const SmfSong running = ReadSmf(writer.Build(), "r.mid");
  ASSERT_EQ(running.events.size(), 3u);
  EXPECT_EQ(running.events[1].status, 0x91);
  EXPECT_EQ(running.events[1].data1, 62);
  EXPECT_EQ(running.events[2].data2, 0);

  // SMPTE timing, 25 frames of 40 ticks a second: a tick is a millisecond, whatever the tempo.
  SmfWriter smpte(0, (static_cast<std::uint8_t>(-25) << 8) | 40);
  smpte.Track().Tempo(0, 100000).NoteOn(0, 0, 60).NoteOff(1500, 0, 60).End();
  EXPECT_EQ(SmfLengthMs(ReadSmf(smpte.Build(), "s.mid")), 1500);

  // Thousands of tracks, each one note later than the one before: merged in time order.
  SmfWriter many(1, kDivision);
  // Track i holds a single note-on at tick i on channel i % 16 and no note-off, so the merged list
  // must hold 5,000 events with strictly rising times.
  for (int i = 0; i < 5000; ++i) many.Track().NoteOn(static_cast<std::uint32_t>(i), i % 16, 60).End();
  const SmfSong merged = ReadSmf(many.Build(), "m.mid");
  ASSERT_EQ(merged.events.size(), 5000u);
  for (std::size_t i = 1; i < merged.events.size(); ++i)
    ASSERT_GT(merged.events[i].time_us, merged.events[i - 1].time_us) << i;
}

TEST(SmfReader, BadInputIsRefusedWithWhereAndWhat) {
  // A track of these bytes after a delta of 0 (or as they are, `raw`).
  const auto body = [](std::initializer_list<std::uint8_t> bytes, int format = 0, int tracks = 1, bool raw = false) {
    SmfWriter writer(format, kDivision);
    if (raw) writer.Track().Raw(bytes);
    else writer.Track().Event(0, bytes);
    return writer.Build(tracks);
  };
  Bytes short_header = TwoTempoSong(0);
  // In an SMF, bytes 4 to 7 are the MThd length and bytes 12 and 13 the division. Byte 20 is the
  // third byte of the first MTrk length, so 0x7F there claims at least 0x7F00 bytes.
  short_header[7] = 4;  // header length 4
  Bytes division_zero = TwoTempoSong(0);
  division_zero[12] = division_zero[13] = 0;
  Bytes long_track = TwoTempoSong(0);
  long_track[20] = 0x7F;  // the track's length claims far more than the file holds
  // In an RMID file the "data" chunk id follows the RIFF header at byte 12; changing its first
  // letter leaves no data chunk.
  Bytes rmid_without_data = SmfWriter::Rmid(TwoTempoSong(0));
  rmid_without_data[12] = 'x';
  struct Case {
    const char* what;
    Bytes bytes;
    const char* says;
  };
  // In the byte cases, all four length bytes carry the continuation bit, and 0x40 comes first with
  // no earlier status. FF 51 03 is a tempo of three zero bytes, 0x80 sits where a data byte
  // belongs, and the last note-on lacks its velocity.
  const Case cases[] = {
      {"empty", Bytes{}, "no \"MThd\""},
      {"not MIDI", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "no \"MThd\""},
      {"header under 6 bytes", short_header, "header under 6 bytes"},
      {"format 2", body({0xFF, 0x2F, 0}, 2), "format 2"},
      {"format 0 with two tracks", body({0xFF, 0x2F, 0}, 0, 2), "format 0 with 2 tracks"},
      {"division 0", division_zero, "division of 0"},
      {"track past the file", long_track, "runs past the end of the file"},
      {"tracks missing", body({0xFF, 0x2F, 0}, 1, 3), "track 2 of 3 is missing"},
      {"number over four bytes", body({0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 1}, 0, 1, true), "over four bytes"},
      {"running status with no status", body({0x40, 0x40}), "no running status"},
      {"tempo 0", body({0xFF, 0x51, 0x03, 0, 0, 0}), "tempo of 0"},
      {"data byte over 127", body({0x90, 0x80, 0x40}), "above 127"},
      {"event cut off", body({0x90, 60}), "runs past the end"},
      {"RMID without data", rmid_without_data, "without a \"data\" chunk"},
  };
  // Each input must throw FormatError, and its text, read as cp932, must name both the problem and
  // the file.
  for (const Case& c : cases) {
    try {
      ReadSmf(c.bytes, "bad.mid");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const FormatError& error) {
      const std::string text = cp932::ToUtf8Lenient(error.what());
      EXPECT_NE(text.find(c.says), std::string::npos) << c.what << ": " << text;
      EXPECT_NE(text.find("bad.mid"), std::string::npos) << c.what << ": " << text;
    }
  }
}

// The tests below need the General MIDI sound font (fluid-soundfont-gm, in scripts/install-deps).
std::shared_ptr<TMidiSynth> Synth() {
  // Built on the first call and then shared by every test, or nullptr when no font is found.
  // Because every decoder plays through this one synth, Program and Controller report what the
  // last render left.
  static std::shared_ptr<TMidiSynth> synth = [] {
    const std::optional<std::string> font = FindSoundFont();
    return font ? std::make_shared<TMidiSynth>(*font) : nullptr;
  }();
  return synth;
}

#define NEED_SOUND_FONT() \
  if (!Synth()) GTEST_SKIP() << "no General MIDI sound font installed (scripts/install-deps installs one)"

std::vector<std::int16_t> Render(TDecoder& decoder, std::size_t frames) {
  std::vector<std::int16_t> out(frames * 2);
  // Shrinks to what Read returned, so a render that asks for more than the song holds shows the
  // song's real length.
  out.resize(decoder.Read(out.data(), frames) * 2);
  return out;
}

int PeakOf(const std::vector<std::int16_t>& samples, std::size_t from_frame, std::size_t to_frame) {
  int peak = 0;
  // Covers frames from_frame up to to_frame, two samples each, with the bound clamped to the data.
  for (std::size_t i = from_frame * 2; i < std::min(samples.size(), to_frame * 2); ++i) peak = std::max(peak, std::abs(samples[i]));
  return peak;
}

TEST(MidiSequencer, SilentBeforeTheFirstNoteOnAndSoundingAfter) {
  NEED_SOUND_FONT();
  SmfWriter writer(0, kDivision);  // 120 bpm: a beat is 500 ms
  // The note-on comes after two beats (1,000 ms = 44,100 frames), the note-off one beat later and
  // the track end one beat after that. That gives 2,000 ms or 88,200 frames, which caps the
  // 100,000-frame render.
  writer.Track().Program(0, 0, 0).Controller(0, 0, 7, 127).NoteOn(2 * kDivision, 0, 69, 110).NoteOff(kDivision, 0, 69).End(kDivision);
  std::unique_ptr<TDecoder> decoder = MakeMidiDecoder(Synth(), ReadSmf(writer.Build(), "a.mid"));
  EXPECT_EQ(decoder->LengthFrames(), 88200);
  const std::vector<std::int16_t> out = Render(*decoder, 100000);
  ASSERT_EQ(out.size(), 88200u * 2);
  EXPECT_EQ(PeakOf(out, 0, 44100), 0);
  EXPECT_GT(PeakOf(out, 44100, 44100 + 2205), 500);  // within 50 ms of the note-on
  EXPECT_GT(PeakOf(out, 44100, 66150), 3000);
}

TEST(MidiSequencer, SeekReplaysProgramsAndControllersSetBeforeIt) {
  NEED_SOUND_FONT();
  SmfWriter writer(0, kDivision);
  // Events fall at 0 ms (program 40), 500 ms (volume 90, pan 20), 1,000 ms (program 73 on channel
  // 1), 3,000 ms (volume 50), 3,500 to 4,000 ms (the note) and 4,500 ms (the end).
  writer.Track()
      .Program(0, 0, 40)
      .Controller(kDivision, 0, 7, 90)
      .Controller(0, 0, 10, 20)
      .Program(kDivision, 1, 73)
      .Controller(kDivision * 4, 0, 7, 50)  // at 3,000 ms: after the seek point, not replayed
      .NoteOn(kDivision, 0, 64)
      .NoteOff(kDivision, 0, 64)
      .End(kDivision);
  const SmfSong song = ReadSmf(writer.Build(), "s.mid");
  std::unique_ptr<TDecoder> continuous = MakeMidiDecoder(Synth(), song);
  const std::vector<std::int16_t> whole = Render(*continuous, FramesOfMs(4500));

  std::unique_ptr<TDecoder> seeking = MakeMidiDecoder(Synth(), song);
  ASSERT_TRUE(seeking->Seek(FramesOfMs(2999)));
  std::vector<std::int16_t> after_seek = Render(*seeking, 1);  // the first frame after the seek
  EXPECT_EQ(Synth()->Program(0), 40);
  EXPECT_EQ(Synth()->Program(1), 73);
  EXPECT_EQ(Synth()->Controller(0, 7), 90);
  EXPECT_EQ(Synth()->Controller(0, 10), 20);
  // With the one frame already rendered, after_seek covers the same span as whole from offset
  // onward.
  const std::vector<std::int16_t> rest = Render(*seeking, FramesOfMs(4500) - FramesOfMs(2999) - 1);
  after_seek.insert(after_seek.end(), rest.begin(), rest.end());
  // The note at 3,500 ms sounds as loud as when the song played from its start (sample for
  // sample they differ: the chorus keeps running through a reset). Without the replayed program
  // (a violin, not the power-on piano) its level would be far off.
  const std::size_t offset = FramesOfMs(2999);
  const auto rms = [](const std::vector<std::int16_t>& samples, std::size_t from) {
    double sum = 0;
    for (std::size_t i = from * 2; i < samples.size(); ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(samples.size() - from * 2));
  };
  const double played = rms(whole, offset), sought = rms(after_seek, 0);
  ASSERT_GT(played, 100);
  EXPECT_NEAR(sought / played, 1.0, 0.05);
  // Back at the start, what the song sets later is undone: power-on values until then.
  seeking->Seek(0);
  Render(*seeking, 1);
  EXPECT_EQ(Synth()->Program(0), 40);  // set at 0 ms
  EXPECT_EQ(Synth()->Program(1), 0);
  // 100 is the power-on channel volume, seen once the 90 set at 500 ms is undone by seeking to 0.
  EXPECT_EQ(Synth()->Controller(0, 7), 100);
}

class MidiManagersTest : public ::testing::Test {
 protected:
  MidiManagersTest() {
    game_.Write("song.mid", TwoTempoSong(1));
    game_.Write("other.MID", TwoTempoSong(0));
    game_.Write("bad.mid", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 5});
    game_.Write("seg.sgt", Bytes{1, 2, 3});
    files_ = std::make_unique<TVrFileManager>(FileManagerOptions{.scan_optical_mounts = false});
    files_->SetBaseFolder(game_.Path().string());
  }
  void Make(std::optional<std::string> font) {
    managers_ = std::make_unique<TMediaManagers>(*files_, library_, [this](const std::string& note) { notes_.push_back(note); },
                                                 SoundOptions{.sound_font = std::move(font)});
  }
  TDMediaItem& Open(const std::string& name) {
    TMediaManager* manager = managers_->ManagerFor(name);
    return *manager->Find(manager->Open(name));
  }
  void Pull(std::size_t frames) {
    std::vector<std::int16_t> out(frames * 2);
    library_.Mixer().Mix(out);
  }

  testing::TempFolder game_;
  std::unique_ptr<TVrFileManager> files_;
  TKestMediaLibrary library_;
  std::unique_ptr<TMediaManagers> managers_;
  std::vector<std::string> notes_;
};

TEST_F(MidiManagersTest, WithoutASoundFontThereIsNoMidiManager) {
  Make("");
  EXPECT_EQ(managers_->MidiMan(), nullptr);
  EXPECT_TRUE(managers_->MidiPorts().empty());
  EXPECT_EQ(managers_->MidiPort(), "");
  EXPECT_EQ(managers_->ManagerFor("song.mid"), nullptr);
  EXPECT_EQ(managers_->ManagerFor("other.MID"), nullptr);
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_NE(cp932::ToUtf8Lenient(notes_[0]).find("no General MIDI sound font"), std::string::npos);
}

TEST_F(MidiManagersTest, OnePortSelectedByClampedIndexOrName) {
  NEED_SOUND_FONT();
  Make(FindSoundFont());
  TMidiManager& midi = *managers_->MidiMan();
  const std::string mapper = cp932::FromUtf8("MIDIマッパー");
  // The only port is the mapper, named in cp932 as the managers report it. Every index clamps to
  // 0, and an unknown name leaves the selection unchanged.
  EXPECT_EQ(managers_->MidiPorts(), std::vector<std::string>{mapper});
  for (const std::int32_t index : {-3, 0, 1, 99}) {
    midi.SelectPort(index);
    EXPECT_EQ(midi.PortIndex(), 0) << index;
  }
  managers_->SelectMidiPort("no such port");
  EXPECT_EQ(managers_->MidiPort(), mapper);
  managers_->SelectMidiPort(mapper);
  EXPECT_EQ(midi.PortIndex(), 0);
}

TEST_F(MidiManagersTest, SongsPlayOneAtATimeAndFollowTheSoundSwitch) {
  NEED_SOUND_FONT();
  Make(FindSoundFont());
  TDMediaItem& first = Open("song.mid");
  TDMediaItem& second = Open("other.MID");
  // TwoTempoSong lasts 6,000 ms, and 44,100 frames are 1,000 ms. Playing the second song stops the
  // first, whose position stays at 1,000 while the second moves 100 ms.
  EXPECT_EQ(first.GetLen(), 6000);
  first.Play();
  Pull(44100);
  EXPECT_TRUE(first.IsPlaying());
  EXPECT_EQ(first.GetPosition(), 1000);
  second.Play();
  EXPECT_FALSE(first.IsPlaying());
  EXPECT_TRUE(second.IsPlaying());
  Pull(4410);
  EXPECT_EQ(first.GetPosition(), 1000);
  EXPECT_EQ(second.GetPosition(), 100);

  // Switched off: a song started then is only marked, and starts when sound comes back.
  second.Pause();
  managers_->SetSoundOn(false);
  first.Play();
  Pull(4410);
  EXPECT_FALSE(first.IsPlaying());
  managers_->SetSoundOn(true);
  EXPECT_TRUE(first.IsPlaying());
  EXPECT_TRUE(second.IsPaused());

  // Played to its end.
  first.SetPosition(5900);
  // From 5,900 ms, 8,820 frames (200 ms) run past the 6,000 ms end.
  Pull(8820);
  EXPECT_TRUE(first.IsEnd());
  EXPECT_TRUE(notes_.empty());
}

TEST_F(MidiManagersTest, SegmentsAndRefusedFilesAreSilentItems) {
  NEED_SOUND_FONT();
  Make(FindSoundFont());
  TDMediaItem& segment = Open("seg.sgt");
  EXPECT_EQ(segment.GetLen(), 0);
  // A segment file is a silent item of length 0 that counts as ended only once played, and unlike
  // bad.mid it adds no note.
  EXPECT_FALSE(segment.IsEnd());
  segment.Play();
  EXPECT_TRUE(segment.IsEnd());
  EXPECT_FALSE(segment.IsPlaying());

  TDMediaItem& bad = Open("bad.mid");
  bad.Play();
  EXPECT_EQ(bad.GetLen(), 0);
  EXPECT_FALSE(bad.IsPlaying());
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_NE(cp932::ToUtf8Lenient(notes_[0]).find("bad.mid"), std::string::npos);
}

}  // namespace
}  // namespace kest::media
