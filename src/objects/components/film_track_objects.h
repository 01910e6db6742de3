#pragma once
// The display objects of a motion file's tracks, as children of the control that plays it. The
// child of track n is named 0x01 followed by n (never saved) and stacked at the priority the
// track state gives: an image track shows a TKestImage, a box track a TKestBox, a tile track a
// TKestTile, a label track a caption with the geometry of an image track (position, zoom, alpha,
// angle, crop) and its text, a particle track an emitter over the track's extent, a fire track a
// flame of the track's extent. A sound track plays its file on a sound object while it is active,
// its first value the volume (1000 full, scaled by the player's volume for the film), its second
// the balance; it stops when the track ends.
//
// Positions are relative to the film's origin, which the player places the control at.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "images/film_manager.h"
#include "objects/object.h"

namespace kest {

// Reads a motion file into `film` through its file manager; false when it is missing, of
// neither signature, or damaged (the scene list was told why).
bool LoadFilmFile(TFilmManager& film, TKestBaseList& list, const std::string& name);

class TFilmTrackObjects final : public TFilmTarget {
 public:
  // `film` gives the origin the track positions are made relative to.
  TFilmTrackObjects(TKestControl& control, const TFilmManager& film);
  // The objects go with the tracks (at the end of the frame's update).
  ~TFilmTrackObjects() override;
  TFilmTrackObjects(const TFilmTrackObjects&) = delete;
  TFilmTrackObjects& operator=(const TFilmTrackObjects&) = delete;

  void Show(const TCustomFrameList& track, const FilmTrackState& state) override;
  void Hide(const TCustomFrameList& track) override;

  // The object of track `index`, or none before it was first shown.
  TKestObject* TrackObject(std::int32_t index) const;

  // The volume the sound tracks' own volumes are scaled by (1000: as the file says).
  void SetVolume(std::int32_t volume);
  // Whether the film plays: a film that does not pauses its sounds.
  void SetPlaying(bool playing);

  // When several players share one film, the film's memory of which tracks it showed belongs
  // to whichever played last. Marking the step lets these objects hide by their own: every
  // object not shown between BeginStep and EndStep is hidden.
  void BeginStep() { shown_.clear(); }
  void EndStep();

 private:
  TKestObject& ObjectFor(const TCustomFrameList& track);
  void HideTrack(std::int32_t index);
  std::int32_t ScaledVolume(std::int32_t level) const;
  void ShowSound(TKestObject& sound, const TCustomFrameList& track, const FilmTrackState& state);
  static void ShowCrop(TKestControl& image, const std::optional<Rect>& crop);

  TKestControl& control_;
  TKestBaseList& list_;
  const TFilmManager& film_;
  std::map<std::int32_t, ObjectId> objects_;
  std::set<std::int32_t> shown_;
  // The sound tracks' own volumes at their last step, by track.
  std::map<std::int32_t, std::int32_t> sound_levels_;
  std::int32_t volume_ = 1000;
  bool playing_ = true;
};

}  // namespace kest
