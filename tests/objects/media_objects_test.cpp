// Timers, property motions and sounds in a scene run by the interpreter: the timer's beat and
// its one-shot, the motion's values, the sound's levels, fades, the sound switch, MovieStop and
// MediaPlay, and their save streams at every version gate.

#include <gmock/gmock.h>

#include <cmath>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/cp932.h"
#include "media/managers.h"
#include "media/wav_writer.h"
#include "objects/components.h"
#include "objects/properties.h"
#include "objects/property_table.h"
#include "objects/scene_list.h"
#include "scenario/interpreter_fixture.h"
#include "support/sound_fixtures.h"
#include "support/temp_folder.h"
#include "vfs/file_manager.h"

namespace kest::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture: an interpreter-run TKestBaseList scene whose media managers read the WAVs written into
// a temporary game folder, so Sound objects open real files.
class MediaObjects : public InterpreterOn<TKestBaseList> {
 protected:
  MediaObjects() : InterpreterOn(64, 48) {
    // Tests that need exact times swap in their own counter with SetFrameClock, as the first timer
    // test does.
    scene_.SetFrameClock(&clock_.FrameClock);
    // A 2-second and a 4-second tone, and a short click.
    game_.Write("two.wav", media::MakeWav16(1, 22050, test::Sine(22050, 1, 500, 8000, 2 * 22050)));
    // 4 × 22050 samples at 22050 Hz is four seconds, which a sound's PR_COUNT reports as 4000.
    game_.Write("four.wav", media::MakeWav16(1, 22050, test::Sine(22050, 1, 500, 8000, 4 * 22050)));
    // 441 samples at 44100 Hz last 10 ms, so this click ends within the first frames a test plays.
    game_.Write("click.wav", media::MakeWav16(1, 44100, test::Sine(44100, 1, 2000, 8000, 441)));
    // Optical-mount scanning is off; the base folder set next is the temporary folder holding the
    // three WAVs.
    files_ = std::make_unique<TVrFileManager>(FileManagerOptions{.scan_optical_mounts = false});
    files_->SetBaseFolder(game_.Path().string());
    // Each note the managers report is appended to notes_.
    managers_ = std::make_unique<media::TMediaManagers>(*files_, library_, [this](const std::string& note) { notes_.push_back(note); });
    // The scene creates its sounds through these managers; the destructor unhooks them again.
    scene_.SetMedia(managers_.get());
  }
  // scene_ belongs to the base class and is destroyed after this class's members, so its pointer
  // to managers_ is cleared first.
  ~MediaObjects() override { scene_.SetMedia(nullptr); }

  // Frames with the output pulled for each frame's time, as the null output does.
  void Play(int frames) {
    // Each pass runs one frame, then pulls 706 stereo frames from the mixer: 706 ÷ 44100 ≈ 16 ms,
    // one frame's worth of sound.
    for (int i = 0; i < frames; ++i) {
      Frame();
      std::vector<std::int16_t> out(2 * 706);
      library_.Mixer().Mix(out);
    }
  }
  // Yields null when no component has the name or it is not a sound, which lets tests check that a
  // sound has gone.
  TKestSound* Sound(const std::string& name) { return dynamic_cast<TKestSound*>(scene_.FindComponent(name)); }

  TempFolder game_;
  std::unique_ptr<TVrFileManager> files_;
  media::TKestMediaLibrary library_;
  // Declared after files_ and library_, which it takes by reference, so it is destroyed before
  // them.
  std::unique_ptr<media::TMediaManagers> managers_;
  std::vector<std::string> notes_;
};

// ---------------------------------------------------------------- timers

TEST_F(MediaObjects, TimerBeatsFromItsLastFireAndDropsTicksWhileItsEventWaits) {
  // The timer is created while the clock reads 5000, so its first beat falls at 6000.
  std::int32_t clock = 5000;
  scene_.SetFrameClock(&clock);
  auto& timer = static_cast<TKestTimer&>(*scene_.CreateByKind(LT_TIMER));
  SetProp(timer, PR_ONNOTIFY, std::string("tick.ksb"));
  SetProp(timer, PR_DELAY, 1000);
  // Sets the clock, runs one 16-ms update and returns the number of queued events; events are not
  // cleared here, so counts accumulate.
  const auto update_at = [&](std::int32_t at) {
    clock = at;
    scene_.Update(16);
    return scene_.Events().Count();
  };
  EXPECT_EQ(update_at(5990), 0u);
  EXPECT_EQ(update_at(6010), 1u);
  // LastFire moves by whole delays from 5000, so beats stay on the 1000-ms grid, whatever the
  // update's lateness.
  EXPECT_EQ(timer.LastFire(), 6000);  // not 6010
  EXPECT_EQ(update_at(7005), 1u);     // the first still waits: this tick is dropped
  EXPECT_EQ(timer.LastFire(), 7000);
  scene_.Events().Clear();
  EXPECT_EQ(update_at(8000), 1u);
  scene_.Events().Clear();
  SetProp(timer, PR_PAUSED, true);
  // 9500 is past the 9000 beat, but a paused timer queues nothing.
  EXPECT_EQ(update_at(9500), 0u);
  SetProp(timer, PR_PAUSED, false);  // restarts the interval at 9500
  // From 9500, 10400 is only 900 ms on; 10500 is exactly the delay and fires, so a beat is due
  // once the delay has fully run.
  EXPECT_EQ(update_at(10400), 0u);
  EXPECT_EQ(update_at(10500), 1u);
}

TEST_F(MediaObjects, AOneShotTimerGoesAfterItsScriptReturned) {
  Load({{"start.ksb",
         "VarNew n, type: int, value: 0\n"
         "Timer PR_NAME: \"once\", PR_DELAY: 32, PR_ONNOTIFY: \"tick.ksb\", PR_AUTOSCRAP: TRUE\n"},
        {"tick.ksb", "Calc n = n + 1\nWait 100\n"}});
  // Four frames (about 64 ms) pass the 32-ms delay; the tick script adds 1 to n and then waits 100
  // ms.
  Frames(4);
  EXPECT_EQ(Int("n"), 1);
  EXPECT_NE(scene_.FindComponent("once"), nullptr);  // its script still waits
  // Ten more frames (160 ms) outlast the Wait; the timer is then gone and n is still 1, so it
  // fired only once.
  Frames(10);
  EXPECT_EQ(scene_.FindComponent("once"), nullptr);
  EXPECT_EQ(Int("n"), 1);
  EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(MediaObjects, TimerSaveStreamAtItsVersionGate) {
  auto& timer = static_cast<TKestTimer&>(*scene_.CreateByKind(LT_TIMER));
  timer.SetName("t");
  SetProp(timer, PR_ONNOTIFY, std::string("tick.ksb"));
  SetProp(timer, PR_DELAY, 250);
  SetProp(timer, PR_AUTOSCRAP, true);
  SetProp(timer, PR_PAUSED, true);
  // 104 is the first version whose timer stream holds PR_AUTOSCRAP.
  for (const std::int32_t version : {103, 104}) {
    ByteWriter out;
    timer.SaveToStream(out, version);
    TKestBaseList other(8, 8);
    auto& loaded = static_cast<TKestTimer&>(*other.CreateByKind(LT_TIMER));
    ByteReader in(out.Data());
    loaded.LoadFromStream(in, version, 0);
    // The reader ends exactly at the stream's end on both sides of the gate, so save and load
    // agree on the layout.
    EXPECT_TRUE(in.AtEnd()) << version;
    EXPECT_EQ(AsStr(GetProp(loaded, PR_ONNOTIFY)), "tick.ksb");
    EXPECT_EQ(AsInt(GetProp(loaded, PR_DELAY)), 250);
    EXPECT_TRUE(AsBool(GetProp(loaded, PR_PAUSED)));
    // At 103 the flag is not written and loads as false; from 104 it round-trips.
    EXPECT_EQ(AsBool(GetProp(loaded, PR_AUTOSCRAP)), version > 103) << version;
  }
}

// ---------------------------------------------------------------- property motions

TEST_F(MediaObjects, MotionValuesAlongEachCurve) {
  struct Case {
    std::int32_t type, elapsed;
    double expected;
  };
  // MT_DEC is ahead of linear at half time (70.71 > 50) and MT_INC behind it (29.40 < 50); an
  // elapsed time past the duration gives the end value.
  const Case cases[] = {
      {MT_NORMAL, 0, 0},    {MT_NORMAL, 500, 50},  {MT_NORMAL, 998, 99.8}, {MT_NORMAL, 999, 100},
      {MT_DEC, 500, 70.71}, {MT_INC, 500, 29.40},  {MT_DEC, 0, 0},         {MT_INC, 1200, 100},
  };
  for (const Case& c : cases) {
    bool finished = false;
    // ValueAt takes elapsed ms, duration, start value, end value and curve type; it sets finished
    // through the reference.
    const long double v = TKestPropMotion::ValueAt(c.elapsed, 1000, 0, 100, c.type, finished);
    EXPECT_NEAR(static_cast<double>(v), c.expected, 0.01) << c.type << " at " << c.elapsed;
    // With a 1000-ms duration the motion counts as finished from 999 ms, where the value also
    // snaps to 100.
    EXPECT_EQ(finished, c.elapsed >= 999);
  }
}

TEST_F(MediaObjects, AMotionWritesEveryFrameThenEnds) {
  Load({{"start.ksb",
         "BoxNew PR_NAME: \"box\", PR_WIDTH: 4, PR_HEIGHT: 4\n"
         "PropMotion name: \"slide\", object: \"box\", property: PR_LEFT, value: 100, duration: 1000\n"}});
  // Lefts are recorded each frame until "slide" disappears, capped at 70 frames.
  std::vector<std::int32_t> lefts;
  for (int i = 0; i < 70; ++i) {
    Frame();
    lefts.push_back(AsInt(GetProp(*scene_.FindComponent("box"), PR_LEFT)));
    if (!scene_.FindComponent("slide")) break;
  }
  ASSERT_THAT(errors_, IsEmpty());
  // The command runs in the first frame and the motion's first update writes the start value;
  // each later update adds 16 ms; the one at or past 999 ms writes 100 and the motion goes.
  ASSERT_EQ(lefts.size(), 64u);
  for (std::size_t k = 0; k < 63; ++k)
    EXPECT_EQ(lefts[k], AsInt(PropValue(static_cast<long double>(16 * k) / 10))) << k;
  EXPECT_EQ(lefts.back(), 100);
  EXPECT_EQ(scene_.FindComponent("slide"), nullptr);
}

// "lost" names no existing object, "bad" names no property, and "gone" targets a box that is
// deleted later.
TEST_F(MediaObjects, MotionsWithoutATargetOrAPropertyEndWithoutWriting) {
  Load({{"start.ksb",
         "BoxNew PR_NAME: \"box\", PR_LEFT: 7\n"
         "PropMotion name: \"lost\", object: \"nobody\", property: PR_LEFT, value: 100, duration: 100\n"
         "PropMotion name: \"gone\", object: \"box\", property: PR_LEFT, value: 100, duration: 1000\n"
         "PropMotion name: \"bad\", object: \"box\", value: 100, duration: 100\n"}});
  Frame();
  // The absent target raises no error; only the missing property is reported.
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], cp932::FromUtf8("プロパティ指定が不正です"));
  EXPECT_EQ(scene_.FindComponent("lost"), nullptr);
  EXPECT_EQ(scene_.FindComponent("bad"), nullptr);
  EXPECT_NE(scene_.FindComponent("gone"), nullptr);
  scene_.MarkPendingDelete(*scene_.FindComponent("box"));
  // Two frames after the box is marked for deletion, the motion on it has ended as well.
  Frames(2);
  EXPECT_EQ(scene_.FindComponent("gone"), nullptr);
}

TEST_F(MediaObjects, MotionSaveStreamKeepsOnlyGoodPropertyIds) {
  for (const std::int32_t version : {125, 126}) {
    for (const std::int32_t prop_id : {3, 161, 162, 259, -1}) {
      auto& motion = static_cast<TKestPropMotion&>(*scene_.CreateByKind(LT_PROPMOTION));
      // The property id set here is 3; the saved copy's id is then overwritten with each test
      // value.
      motion.Setup("box", 3, 12.5L, 400, MT_DEC, true);
      ByteWriter out;
      motion.SaveToStream(out, version);
      // The id follows the fields every object writes and the target's name.
      ByteWriter common;
      motion.TKestObject::SaveToStream(common, version);
      // The target's name is written as a 4-byte length followed by its 3 characters, so the id's
      // int32 starts just past them.
      out.PatchI32(common.Size() + 4 + 3, prop_id);
      TKestBaseList other(8, 8);
      auto& loaded = static_cast<TKestPropMotion&>(*other.CreateByKind(LT_PROPMOTION));
      ByteReader in(out.Data());
      loaded.LoadFromStream(in, version, 0);
      EXPECT_TRUE(in.AtEnd());
      // PR_PAUSED is in the stream from 126; at 125 it loads as false.
      EXPECT_EQ(AsBool(GetProp(loaded, PR_PAUSED)), version >= 126);
      // The target is found again at the first update: an id outside the table ends it there
      // (a byte would have made 259 the good id 3).
      auto& box = static_cast<TKestBox&>(*other.CreateByKind(LT_BOX));
      box.SetName("box");
      SetProp(box, PR_LEFT, 40);
      SetProp(loaded, PR_PAUSED, false);
      const ObjectId id = loaded.Id();
      other.Update(16);
      // Ids 0 to 161 keep the motion running; 162, 259 and -1 end it at its first update.
      const bool good = prop_id >= 0 && prop_id < 162;
      EXPECT_EQ(other.Contains(id), good) << prop_id;
      // The motion created in scene_ on each pass is marked for deletion so that passes do not
      // pile up objects.
      scene_.MarkPendingDelete(motion);
    }
  }
}

// ---------------------------------------------------------------- sounds

TEST_F(MediaObjects, VolumeConversion) {
  struct Case {
    std::int32_t volume, ogg, midi;
  };
  // The MIDI scale moves ten units per volume step from 1000 (600 → -4000, -5 → -10050) with no
  // cap, and INT32_MAX stays INT32_MAX; the other scale moves five per step, is capped at 0 above
  // 1000, and gives -10000 at 0 or below.
  for (const Case c : {Case{1000, 0, 0}, Case{600, -2000, -4000}, Case{0, -10000, -10000}, Case{-5, -10000, -10050},
                       Case{1200, 0, 2000}, Case{500, -2500, -5000}, Case{INT32_MAX, 0, INT32_MAX}}) {
    EXPECT_EQ(ConvertedVolume(c.volume, false), c.ogg) << c.volume;
    EXPECT_EQ(ConvertedVolume(c.volume, true), c.midi) << c.volume;
  }
}

TEST_F(MediaObjects, ASoundPlaysFromItsCreationAndGoesWhenStopped) {
  Load({{"start.ksb",
         "Sound PR_NAME: \"bgm\", PR_SOURCE: \"four.wav\", PR_VOLUME: 600\n"
         "VarNew len, type: int, value: 0\n"
         "GetProp \"bgm\", PR_COUNT, len\n"
         "Wait 500\n"
         "MovieStop \"bgm\", 0\n"}});
  Play(2);
  TKestSound* bgm = Sound("bgm");
  ASSERT_NE(bgm, nullptr);
  // The script's GetProp runs in the first frames, so the sound already knows its four-second
  // length.
  EXPECT_EQ(Int("len"), 4000);
  EXPECT_TRUE(AsBool(GetProp(*bgm, PR_PLAYING)));
  // PR_VOLUME 600 converts on the non-MIDI scale to -2000.
  EXPECT_EQ(bgm->Item()->GetVol(), -2000);
  // 40 frames (640 ms) outlast the 500-ms Wait; MovieStop with no fade time removes the sound,
  // leaving the OggMan empty.
  Play(40);
  EXPECT_EQ(Sound("bgm"), nullptr);
  EXPECT_EQ(managers_->OggMan().Count(), 0u);
  EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(MediaObjects, FadesRunOnTheDecibelScaleAndAFadeOutDestroys) {
  Load({{"start.ksb",
         "Sound PR_NAME: \"bgm\", PR_SOURCE: \"four.wav\", PR_DELAY: 1000\n"
         "Wait 1200\n"
         "MovieStop \"bgm\", 480, TRUE\n"
         "VarNew after, type: int, value: 1\n"}});
  Play(2);
  TKestSound* bgm = Sound("bgm");
  ASSERT_NE(bgm, nullptr);
  ASSERT_NE(bgm->Fade(), nullptr);
  // The fade started at the first update; one frame on it is just above half-way.
  EXPECT_NEAR(bgm->Item()->GetVol(), -5000 + 16 * 5000 / 1000, 1);
  // 70 frames (1120 ms) finish the fade-in, which then drops its fade object.
  Play(70);
  EXPECT_EQ(bgm->Item()->GetVol(), 0);
  EXPECT_EQ(bgm->Fade(), nullptr);
  Play(10);  // MovieStop: the sound is renamed and fades out while the script waits
  TKestSound* scrap = Sound("SCRAP_bgm");
  ASSERT_NE(scrap, nullptr);
  EXPECT_FALSE(Exists("after"));
  const std::int32_t level = scrap->Item()->GetVol();
  EXPECT_LT(level, 0);
  EXPECT_GT(level, -5000);
  // 30 more frames complete the 480-ms fade-out; the sound is then gone and the script, held by
  // the TRUE flag, goes on to create "after".
  Play(30);
  EXPECT_EQ(Sound("SCRAP_bgm"), nullptr);
  EXPECT_TRUE(Exists("after"));
  EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(MediaObjects, TwoSameNamedSoundsStoppedWithFades) {
  Load({{"start.ksb",
         "Sound PR_NAME: \"v\", PR_SOURCE: \"four.wav\"\n"
         "MovieStop \"v\", 1000\n"
         "Sound PR_NAME: \"v\", PR_SOURCE: \"four.wav\"\n"
         "MovieStop \"v\", 1000\n"}});
  Play(3);
  // The second rename to "SCRAP_v" takes the name from the first, which goes.
  EXPECT_EQ(managers_->OggMan().Count(), 1u);
  EXPECT_NE(Sound("SCRAP_v"), nullptr);
  EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(MediaObjects, SoundOffKeepsNewSoundsSilentUntilItComesBack) {
  Load({{"start.ksb",
         "Sound PR_NAME: \"a\", PR_SOURCE: \"four.wav\"\n"
         "Sound PR_NAME: \"b\", PR_SOURCE: \"four.wav\", PR_PAUSED: TRUE\n"}});
  // Sound is switched off after loading but before any frame runs.
  scene_.SetSoundOn(false);
  Play(10);
  ASSERT_NE(Sound("a"), nullptr);
  EXPECT_FALSE(Sound("a")->Item()->IsPlaying());
  // Position 0 after ten frames shows a silenced sound is held at its start, not advanced without
  // output.
  EXPECT_EQ(Sound("a")->Item()->GetPosition(), 0);
  scene_.SetSoundOn(true);
  Play(10);
  EXPECT_TRUE(Sound("a")->Item()->IsPlaying());
  // 160 ms after sound returns, the position has passed 100.
  EXPECT_GT(Sound("a")->Item()->GetPosition(), 100);
  // "b" was created paused and stays paused when sound returns.
  EXPECT_FALSE(Sound("b")->Item()->IsPlaying());
}

TEST_F(MediaObjects, ShortAndLongSoundsAcrossASave) {
  struct Case {
    const char* source;
    bool rewind;
    bool playing_after;
    std::int32_t position_after;  // at least
  };
  for (const Case c : {Case{"two.wav", false, false, 0}, Case{"four.wav", false, true, 900},
                       Case{"four.wav", true, true, 0}}) {
    auto& sound = static_cast<TKestSound&>(*scene_.CreateByKind(LT_SOUND));
    SetProp(sound, PR_SOURCE, std::string(c.source));
    SetProp(sound, PR_REWINDONLOAD, c.rewind);
    sound.Created();
    std::vector<std::int16_t> out(2 * 44100);
    // 2 × 44100 samples is one second of stereo output at 44100 Hz.
    library_.Mixer().Mix(out);  // one second played
    // 108 is the gate for PR_REWINDONLOAD and 129 for PR_MUTEONLOAD.
    for (const std::int32_t version : {107, 108, 128, 129}) {
      ByteWriter saved;
      sound.SaveToStream(saved, version);
      TKestBaseList other(8, 8);
      other.SetMedia(managers_.get());
      auto& loaded = static_cast<TKestSound&>(*other.CreateByKind(LT_SOUND));
      ByteReader in(saved.Data());
      loaded.LoadFromStream(in, version, 0);
      EXPECT_TRUE(in.AtEnd());
      // At 107 the rewind flag is not saved, so the rewind case resumes near one second like the
      // plain four-second case.
      const bool rewound = c.rewind && version > 107;
      EXPECT_EQ(loaded.Item() != nullptr && loaded.Item()->IsPlaying(), c.playing_after) << c.source << version;
      if (c.playing_after) {
        const std::int32_t position = loaded.Item()->GetPosition();
        if (rewound) EXPECT_EQ(position, 0);
        else EXPECT_GE(position, 990);
      }
    }
    // The sound is deleted and an update runs so that the next case starts without it.
    scene_.MarkPendingDelete(sound);
    scene_.Update(16);
  }
}

// The media settings a sound and a movie share (volume, balance, fade time, autoscrap, the end
// event, the two on-load flags): read back as written, and laid out in the save as each kind's
// stream has them, at every version gate.
TEST_F(MediaObjects, SoundsAndMoviesKeepTheirSharedSettingsInTheirSaves) {
  for (const LayerType kind : {LT_SOUND, LT_VIDEO}) {
    // Each pair straddles a version gate: 108, 112 and 129.
    for (const std::int32_t version : {107, 108, 111, 112, 128, 129}) {
      SCOPED_TRACE(std::to_string(kind) + " at " + std::to_string(version));
      TKestObject& object = *scene_.CreateByKind(kind);
      SetProp(object, PR_VOLUME, 700);
      SetProp(object, PR_BALANCE, 20000);  // limited to 10,000
      SetProp(object, PR_DELAY, 300);
      SetProp(object, PR_AUTOSCRAP, true);
      SetProp(object, PR_ONPLAYEND, std::string("end.ksb"));
      SetProp(object, PR_REWINDONLOAD, false);
      SetProp(object, PR_MUTEONLOAD, true);
      EXPECT_EQ(AsInt(GetProp(object, PR_VOLUME)), 700);
      EXPECT_EQ(AsInt(GetProp(object, PR_BALANCE)), 10000);
      EXPECT_EQ(AsInt(GetProp(object, PR_DELAY)), 300);
      EXPECT_TRUE(AsBool(GetProp(object, PR_AUTOSCRAP)));
      EXPECT_EQ(AsStr(GetProp(object, PR_ONPLAYEND)), "end.ksb");

      ByteWriter saved;
      object.SaveToStream(saved, version);
      // The stream ends: volume, balance, delay, position (none open: 0), the mode byte, the end
      // event (a movie: and its idle event), then the gated bytes.
      ByteWriter tail;
      // The position saved is 0 because no source was opened.
      for (const std::int32_t v : {700, 10000, 300, 0}) tail.I32(v);
      tail.U8(LP_STOP);
      tail.LString("end.ksb");
      if (kind == LT_VIDEO) tail.LString("");
      if (version > 107) tail.Bool(false);
      if (kind == LT_VIDEO && version >= 112) tail.Bool(true);  // PR_OVERLAY
      // From 129 the PR_MUTEONLOAD byte, true here, closes the stream.
      if (version > 128) tail.Bool(true);
      const Bytes& bytes = saved.Data();
      ASSERT_GE(bytes.size(), tail.Data().size());
      // Only the tail is compared; the bytes before it are not checked here.
      EXPECT_EQ(Bytes(bytes.end() - static_cast<std::ptrdiff_t>(tail.Data().size()), bytes.end()), tail.Data());

      TKestBaseList other(8, 8);
      other.SetMedia(managers_.get());
      TKestObject& loaded = *other.CreateByKind(kind);
      ByteReader in(bytes);
      loaded.LoadFromStream(in, version, 0);
      EXPECT_TRUE(in.AtEnd());
      // A sound muted on load reads volume 0 although 700 was saved.
      EXPECT_EQ(AsInt(GetProp(loaded, PR_VOLUME)), version > 128 ? 0 : 700);  // muted on load
      EXPECT_EQ(AsInt(GetProp(loaded, PR_BALANCE)), 10000);
      EXPECT_EQ(AsInt(GetProp(loaded, PR_DELAY)), 300);
      EXPECT_EQ(AsBool(GetProp(loaded, PR_MUTEONLOAD)), version > 128);
      EXPECT_EQ(AsStr(GetProp(loaded, PR_ONPLAYEND)), "end.ksb");
      scene_.MarkPendingDelete(object);
      // The update removes the object marked for deletion before the next pass.
      scene_.Update(16);
    }
  }
}

// The 10-ms click ends within the first frames, while the held Wait leaves the queued end event
// untaken.
TEST_F(MediaObjects, TheEndEventIsNotQueuedAgainWhileOneWaits) {
  Load({{"start.ksb",
         "Sound PR_NAME: \"c\", PR_SOURCE: \"click.wav\", PR_ONPLAYEND: \"end.ksb\"\n"
         "Wait 10000, hold: TRUE\n"}});
  Play(20);
  ASSERT_NE(Sound("c"), nullptr);
  EXPECT_TRUE(Sound("c")->Ended());
  // Twenty frames after the end, only one end event is queued.
  EXPECT_EQ(scene_.Events().Count(), 1u);
}

}  // namespace
}  // namespace kest::testing
