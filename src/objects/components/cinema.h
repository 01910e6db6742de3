#pragma once
// TKestCinema: a control that plays a film (a ".kmt" file) at 60 frames a second. A cinema file
// plays in a scene list of the cinema's own (two screens, a surface, an event queue), whose
// picture the cinema copies onto the scene at its position; a motion file's objects are made in
// the cinema's own scene list as its children, and the cinema takes the film's scene size. The
// private scene gets no mouse or key input.
//
// Each update the film time grows by the frame time (not while paused, ended, or in the first
// two updates after a new source or a PR_INDEX write, which show their frame first); the frame
// is the time in 60ths of a second, rounded. Past the last frame a cinema with PR_REPEAT goes on
// at the film's loop start; without it the last frame holds, PR_ONPLAYEND is queued once, and
// with PR_AUTOSCRAP the cinema goes. A film of no frames, or none (a missing file), shows nothing
// and ends at its first update.
//
// Caps: the private scene within kMaxScenePixels; PR_INDEX below 0 counts as 0 and its time is
// computed in 64 bits.

#include <cstdint>
#include <memory>
#include <string>

#include "objects/object.h"

namespace kest {

class TFilmMotionFrames;
class TFilmSceneList;

class TKestCinema : public TKestControl {
 public:
  explicit TKestCinema(TKestBaseList& owner);
  ~TKestCinema() override;

  // The film's frame count (0 without one), the frame shown (-1 none) and whether it has ended.
  std::int32_t FrameCount() const;
  std::int32_t Frame() const { return frame_; }
  bool Ended() const { return ended_; }
  // Whether the film plays in the private scene list (a cinema file).
  bool PlaysPrivately() const { return film_ != nullptr && private_film_; }
  TKestBaseList& PrivateList() { return *private_; }

  bool Update(std::int32_t frame_time) override;
  void Paint(TCustomDIBX& target) override;
  TKestControl* HitTest(std::int64_t x, std::int64_t y, MouseModes modes) override;
  // Before and after a display-mode change: passed to the private scene; restoring shows the
  // current frame again unless paused.
  void ReleaseSurfaces();
  void RestoreSurfaces();

  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

 private:
  void ConnectPrivateList();
  void SetSource(const std::string& source);
  void DropFilm();
  void SeekFrame(std::int32_t index);
  void SetVolume(std::int32_t volume);
  // The film's sounds pause while either pause flag is set.
  void TellFilmWhetherItPlays();
  void ApplyFrame(std::int32_t frame);
  void CarryPrivateChanges();

  std::unique_ptr<TKestBaseList> private_;
  std::unique_ptr<TFilmSceneList> private_scene_;
  std::unique_ptr<TFilmMotionFrames> film_;
  bool private_film_ = false;
  std::string source_;
  std::int64_t film_time_ = 0;
  bool repeat_ = false;
  bool ended_ = false;
  std::int32_t force_frame_ = 2;
  std::int32_t frame_ = -1;
  std::int32_t volume_ = 1000;
  bool rewind_on_load_ = false;
  bool mute_on_load_ = false;
};

}  // namespace kest
