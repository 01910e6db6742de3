/*
 * Checks how TMediaManagers routes media names to managers and how the items it opens behave:
 * lengths and positions in milliseconds, silent items with one note for refused or unreachable
 * files, and pausing driven by the sound switch and by deactivation. The fixture writes a 100 ms
 * mono WAV, a one-second stereo Vorbis file and a three-byte fake Ogg into a temporary game
 * folder. It roots a TVrFileManager there and builds the managers over one TKestMediaLibrary, with
 * a callback that collects every note. Playback only advances when Pull mixes frames.
 */
#include "media/managers.h"

#include <gtest/gtest.h>

#include "core/cp932.h"
#include "media/wav_writer.h"
#include "support/sound_fixtures.h"
#include "support/temp_folder.h"
#include "vfs/file_manager.h"

namespace kest::media {
namespace {

TEST(MediaManagers, ManagerChosenByName) {
  struct Case {
    const char* name;
    ManagerKind kind;
  };
  // Extensions match in any case (".Wav", ".WMV") and a directory part makes no difference, but
  // the "CD_" prefix only counts in upper case: "cd_2" gets no manager, and neither does ".mp3".
  const Case cases[] = {
      {"bgm\\THEME.MID", ManagerKind::kMidi}, {"a.sgt", ManagerKind::kMidi}, {"v.wma", ManagerKind::kWmp},
      {"v.asf", ManagerKind::kWmp},           {"m.WMV", ManagerKind::kWmp},  {"b.ogg", ManagerKind::kOgg},
      {"se.Wav", ManagerKind::kOgg},          {"CD_2", ManagerKind::kCdda}, {"CD_x", ManagerKind::kCdda},
      {"song.mp3", ManagerKind::kNone},       {"noext", ManagerKind::kNone}, {"cd_2", ManagerKind::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(ManagerKindOfName(c.name), c.kind) << c.name;
}

class ManagersTest : public ::testing::Test {
 protected:
  ManagersTest() {
    game_.Write("se.wav", MakeWav16(1, 44100, test::Sine(44100, 1, 1000, 10000, 4410)));
    game_.Write("bgm.ogg", test::EncodeVorbis(2, 44100, test::Sine(44100, 2, 500, 10000, 44100)));
    game_.Write("bad.ogg", Bytes{'n', 'o', 't'});
    files_ = std::make_unique<TVrFileManager>(FileManagerOptions{.scan_optical_mounts = false});
    files_->SetBaseFolder(game_.Path().string());
    // Without a sound font: the MIDI tests (midi_test.cpp) make their own managers with one.
    managers_ = std::make_unique<TMediaManagers>(*files_, library_, [this](const std::string& note) { notes_.push_back(note); },
                                                 SoundOptions{.sound_font = ""});
  }

  // Only for names some manager accepts: ManagerFor gives nullptr for the others (see "x.mp3"
  // below), and this would dereference it.
  TDMediaItem& Open(const std::string& name, ItemId* id = nullptr) {
    TMediaManager* manager = managers_->ManagerFor(name);
    const ItemId opened = manager->Open(name);
    if (id) *id = opened;
    return *manager->Find(opened);
  }
  // Mixing advances every playing voice by the given number of frames, and the stereo output is
  // thrown away; at 44,100 Hz, 4,410 frames are 100 ms.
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

TEST_F(ManagersTest, OggItemsPlayAndReportTheirTimes) {
  TDMediaItem& se = Open("se.wav");
  // 4,410 frames at 44,100 Hz make 100 ms, so after 2,205 frames the position reads 50.
  EXPECT_EQ(se.GetLen(), 100);
  se.Play();
  Pull(2205);
  EXPECT_TRUE(se.IsPlaying());
  EXPECT_EQ(se.GetPosition(), 50);
  Pull(4410);
  EXPECT_TRUE(se.IsEnd());
  EXPECT_FALSE(se.IsPlaying());
  // A negative position is clamped to 0 and clears the ended state.
  se.SetPosition(-30);
  EXPECT_FALSE(se.IsEnd());
  EXPECT_EQ(se.GetPosition(), 0);
  EXPECT_TRUE(notes_.empty());
}

TEST_F(ManagersTest, RefusedAndMissingFilesGiveSilentItemsAndOneNote) {
  TDMediaItem& bad = Open("bad.ogg");
  bad.Play();
  EXPECT_EQ(bad.GetLen(), 0);
  EXPECT_FALSE(bad.IsPlaying());
  // The three-byte Ogg gives one note naming the file; a missing file and a path outside the game
  // folder each add one more, three in all. There is no MIDI manager because the fixture passes an
  // empty sound font.
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_NE(notes_[0].find("bad.ogg"), std::string::npos);
  TDMediaItem& missing = Open("gone.ogg");
  EXPECT_EQ(missing.GetLen(), 0);
  TDMediaItem& outside = Open("/etc/passwd.wav");
  EXPECT_EQ(outside.GetLen(), 0);
  EXPECT_EQ(notes_.size(), 3u);
  EXPECT_EQ(managers_->ManagerFor("x.mp3"), nullptr);
  EXPECT_EQ(managers_->MidiMan(), nullptr);
  EXPECT_TRUE(managers_->MidiPorts().empty());
}

TEST_F(ManagersTest, ClosedItemsAreNotFound) {
  ItemId id = 0;
  Open("se.wav", &id);
  managers_->OggMan().Close(id);
  EXPECT_EQ(managers_->OggMan().Find(id), nullptr);
  // Reopening the same file gives a new id, so the closed id is not handed out again here.
  ItemId next = 0;
  Open("se.wav", &next);
  EXPECT_NE(next, id);
}

TEST_F(ManagersTest, SoundSwitchKeepsWhatTheScriptPaused) {
  TDMediaItem& playing = Open("bgm.ogg");
  TDMediaItem& paused = Open("se.wav");
  playing.Play();
  paused.Play();
  paused.Pause();
  // Switching sound off pauses what was playing. An item started while it is off does not move
  // through 100 ms of mixing and only starts when sound returns, while the item the script paused
  // stays paused.
  managers_->SetSoundOn(false);
  EXPECT_TRUE(playing.IsPaused());
  TDMediaItem& started_while_off = Open("bgm.ogg");
  started_while_off.Play();
  Pull(4410);
  EXPECT_FALSE(started_while_off.IsPlaying());
  EXPECT_EQ(started_while_off.GetPosition(), 0);
  managers_->SetSoundOn(true);
  EXPECT_TRUE(playing.IsPlaying());
  EXPECT_TRUE(started_while_off.IsPlaying());
  EXPECT_TRUE(paused.IsPaused());
}

TEST_F(ManagersTest, DeactivationPausesExactlyWhatPlayed) {
  TDMediaItem& playing = Open("bgm.ogg");
  TDMediaItem& paused = Open("bgm.ogg");
  TDMediaItem& ended = Open("se.wav");
  playing.Play();
  paused.Play();
  paused.Pause();
  ended.Play();
  // 8,820 frames are 200 ms, twice the WAV's length, so that item has ended before deactivation.
  Pull(8820);
  ASSERT_TRUE(ended.IsEnd());
  managers_->Deactivate();
  EXPECT_TRUE(playing.IsPaused());
  const std::int32_t at = playing.GetPosition();
  Pull(4410);
  EXPECT_EQ(playing.GetPosition(), at);
  managers_->Activate();
  EXPECT_TRUE(playing.IsPlaying());
  EXPECT_TRUE(paused.IsPaused());
  EXPECT_FALSE(ended.IsPlaying());
  // Switched off while in the background: coming back does not start anything.
  managers_->Deactivate();
  managers_->SetSoundOn(false);
  managers_->Activate();
  EXPECT_FALSE(playing.IsPlaying());
  managers_->SetSoundOn(true);
  EXPECT_TRUE(playing.IsPlaying());
}

TEST_F(ManagersTest, ARefusedWindowsMediaFileIsSilentAndSaysWhyOnce) {
  game_.Write("v.wma", Bytes{1, 2, 3});
  TDMediaItem& wma = Open("v.wma");
  wma.Play();
  EXPECT_FALSE(wma.IsPlaying());
  EXPECT_EQ(wma.GetLen(), 0);
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_NE(cp932::ToUtf8Lenient(notes_[0]).find("v.wma"), std::string::npos);
}

// Names from title data that would leave the game folder open nothing, whichever manager gets
// them: a silent item and one note saying so.
TEST_F(ManagersTest, EveryManagerRefusesPathsOutsideTheTitle) {
  struct Case {
    const char* name;
    TMediaManager* manager;
  } cases[] = {{"/etc/passwd.wav", &managers_->OggMan()},
               {"C:\\WINDOWS\\a.ogg", &managers_->OggMan()},
               {"\\server\\v.wma", &managers_->WmpMan()},
               {"/tmp/m.mpg", &managers_->VideoMan()}};
  for (const Case& c : cases) {
    notes_.clear();
    TDMediaItem* item = c.manager->Find(c.manager->Open(c.name));
    ASSERT_NE(item, nullptr) << c.name;
    item->Play();
    EXPECT_EQ(item->GetLen(), 0) << c.name;
    EXPECT_FALSE(item->IsPlaying()) << c.name;
    ASSERT_EQ(notes_.size(), 1u) << c.name;
    EXPECT_NE(cp932::ToUtf8Lenient(notes_[0]).find("outside the title"), std::string::npos) << notes_[0];
  }
}

}  // namespace
}  // namespace kest::media
