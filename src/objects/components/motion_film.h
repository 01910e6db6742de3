#pragma once
// The player's side of a motion file: the frames of TKestMotion come from a TFilmManager, and
// each track's state reaches a child of the control that plays it (TFilmTrackObjects), stacked
// at the control's priority + the track's order. A motion attached to a control starts no
// transitions.

#include <memory>
#include <string>

#include "images/film_manager.h"
#include "objects/components/film_track_objects.h"
#include "objects/components/motion.h"
#include "scenario/timer_list.h"

namespace kest {

class TKestBaseList;
class TKestCustomImage;
class TKestObject;

class TFilmMotionFrames final : public TMotionFrames {
 public:
  TFilmMotionFrames(TKestControl& control, TZelkCollection& cache);
  ~TFilmMotionFrames() override;

  // Reads the file through the cache's file manager; false (the scene list told why) when it
  // is missing, of neither signature, or damaged.
  bool Load(const std::string& name);

  std::int32_t FrameCount() const override;
  std::int32_t LoopStart() const override;
  bool Relative() const override { return manager_.RelativeToObject(); }
  void SetAnchor(std::int64_t x, std::int64_t y) override;
  void SetBasePriority(std::int32_t priority) override { manager_.SetBasePriority(priority); }
  void Apply(TKestControl& control, std::int32_t frame) override;

  const TFilmManager& Manager() const { return manager_; }
  // The scene whose screens the film's transition tracks switch (none: no transitions).
  void SetScene(TFilmScene* scene) { manager_.SetScene(scene); }
  // The object of track `index`, or none before it was first shown.
  TKestObject* TrackObject(std::int32_t index) const { return tracks_.TrackObject(index); }
  TFilmTrackObjects& Tracks() { return tracks_; }

 private:
  TKestBaseList& list_;
  TFilmManager manager_;
  TFilmTrackObjects tracks_;
};

// The loader the scene list uses when it has an image cache.
std::unique_ptr<TMotionFrames> LoadFilmMotion(TKestControl& control, const std::string& name);

}  // namespace kest
