/*
 * Keeps one display object per film track under the playing control, creating it the first time
 * the track is shown and recording its id by track index. Show writes the track state onto that
 * object by its kind. Hide, or EndStep for any track not shown since BeginStep, takes it off
 * screen. A control is only made invisible and is reused. A sound is stopped and deleted, and its
 * volume level is forgotten. Ids are resolved through the scene list on every use, so an object
 * deleted elsewhere is simply made again.
 */
#include "objects/components/film_track_objects.h"

#include <algorithm>
#include <vector>

#include "core/errors.h"
#include "objects/components.h"
#include "objects/property_table.h"
#include "objects/rect64.h"
#include "objects/scene_list.h"

namespace kest {

// A KestError from loading becomes a note on the scene list and false; any other exception passes
// to the caller.
bool LoadFilmFile(TFilmManager& film, TKestBaseList& list, const std::string& name) {
  try {
    return film.LoadFromFile(name);
  } catch (const KestError& e) {
    list.Note(name + ": " + e.what());
    return false;
  }
}

TFilmTrackObjects::TFilmTrackObjects(TKestControl& control, const TFilmManager& film)
    : control_(control), list_(control.Owner()), film_(film) {}

TFilmTrackObjects::~TFilmTrackObjects() {
  // Objects without a control are sounds: they are stopped before deletion. Ids that no longer
  // resolve are skipped.
  for (const auto& [index, id] : objects_)
    if (TKestObject* object = list_.Resolve(id)) {
      if (!object->AsControl()) object->SetPlayMode(LP_STOP);
      list_.MarkPendingDelete(*object);
    }
}

TKestObject* TFilmTrackObjects::TrackObject(std::int32_t index) const {
  const auto it = objects_.find(index);
  // Null both for a track never shown and for one whose object was deleted elsewhere; in either
  // case ObjectFor makes a new object.
  return it == objects_.end() ? nullptr : list_.Resolve(it->second);
}

TKestObject& TFilmTrackObjects::ObjectFor(const TCustomFrameList& track) {
  if (TKestObject* object = TrackObject(track.Index())) return *object;
  TKestObject* made = nullptr;
  switch (track.Kind()) {
    case TrackKind::Image: made = &list_.Create<TKestImage>(); break;
    case TrackKind::Box: made = list_.CreateByKind(LT_BOX); break;
    case TrackKind::Tile: made = list_.CreateByKind(LT_TILE); break;
    case TrackKind::Label: made = list_.CreateByKind(LT_LABEL); break;
    case TrackKind::Particle: made = list_.CreateByKind(LT_PARTICLE); break;
    case TrackKind::Fire: made = list_.CreateByKind(LT_FIRE); break;
    // A transition track gets a sound object too.
    case TrackKind::Sound:
    case TrackKind::Transition: made = list_.CreateByKind(LT_SOUND); break;
  }
  // Every film names its track objects alike; a film's own objects are known by id.
  made->SetInternalName("\x01" + std::to_string(track.Index()));
  // Only controls are parented to the player; sounds stand alone.
  if (TKestControl* child = made->AsControl()) child->SetParent(&control_);
  // This overwrites a stale id left by an object that was deleted elsewhere.
  objects_[track.Index()] = made->Id();
  return *made;
}

// A track's crop shows only that part of its picture, where it lies in the whole picture: the
// child clips to the crop (in picture pixels, zoomed as the picture is). No crop clears the clip.
void TFilmTrackObjects::ShowCrop(TKestControl& image, const std::optional<Rect>& crop) {
  if (!crop) {
    image.SetClip(0, 0, 0, 0);
    return;
  }
  // Example: crop left 10, right 50 at zoom 128 gives clip left 5, width 25 - 5 = 20. A crop that
  // shrinks to nothing still clips to width 1.
  const auto shown = [&image](std::int64_t value, int axis) {
    const std::int64_t zoom = axis == 0 ? image.ZoomXValue() : image.ZoomYValue();
    return Clamp32(value * zoom / 256);
  };
  const std::int32_t left = shown(crop->left, 0), top = shown(crop->top, 1);
  image.SetClip(left, top, std::max(shown(crop->right, 0) - left, 1), std::max(shown(crop->bottom, 1) - top, 1));
}

void TFilmTrackObjects::Show(const TCustomFrameList& track, const FilmTrackState& state) {
  TKestObject& object = ObjectFor(track);
  object.SetPriority(state.priority);
  TKestControl* child = object.AsControl();
  // This is recorded before the sound branch returns, so EndStep does not hide sounds that are
  // still active.
  shown_.insert(track.Index());
  if (!child) {
    ShowSound(object, track, state);
    return;
  }
  // Example: a state x of 100 with origin x 40 puts the child at 60. The value is 64-bit so the
  // subtraction cannot overflow before Clamp32.
  const std::int64_t x = std::int64_t{state.x} - film_.Origin().x;
  const std::int64_t y = std::int64_t{state.y} - film_.Origin().y;
  child->SetVisible(true);
  if (auto* image = dynamic_cast<TKestCustomImage*>(child)) {
    const TZelkItemFrame* frame = state.frame;
    TCustomDIBX* surface = frame ? frame->surface.get() : nullptr;
    // The zooms are written before the picture is borrowed and sized, and before ShowCrop reads
    // them. That way both the size and the clip use this step's zoom.
    image->WriteProperty(PR_ZOOMX, state.zoom_x);
    image->WriteProperty(PR_ZOOMY, state.zoom_y);
    image->WriteProperty(PR_ANGLE, state.angle);
    image->WriteProperty(PR_ALPHA, state.alpha);
    child->SetOffsetX(state.anchor.x);
    child->SetOffsetY(state.anchor.y);
    // A tile's size is the area it covers, so its bounds come from the track extent and not from
    // the picture.
    if (auto* tile = dynamic_cast<TKestTile*>(child)) {
      tile->SetBorrowed(surface, frame ? frame->mask.get() : nullptr);
      child->SetBounds(Clamp32(x), Clamp32(y), state.extent.x, state.extent.y);
    } else {
      image->SetBorrowed(surface, frame ? frame->mask.get() : nullptr);
      // The image is sized from the new picture before it is placed, as creation does.
      image->SizeIfDirty();
      child->SetLeft(Clamp32(x));
      child->SetTop(Clamp32(y));
      ShowCrop(*image, state.crop);
    }
    return;
  }
  if (auto* label = dynamic_cast<TKestLabel*>(child)) {
    label->WriteProperty(PR_TEXT, state.record ? state.record->text : std::string());
    label->WriteProperty(PR_ZOOMX, state.zoom_x);
    label->WriteProperty(PR_ZOOMY, state.zoom_y);
    label->WriteProperty(PR_ANGLE, state.angle);
    label->WriteProperty(PR_ALPHA, state.alpha);
    child->SetOffsetX(state.anchor.x);
    child->SetOffsetY(state.anchor.y);
    child->SetLeft(Clamp32(x));
    child->SetTop(Clamp32(y));
    ShowCrop(*child, state.crop);
    return;
  }
  if (auto* fire = dynamic_cast<TKestFire*>(child)) {
    // A fire track's extent is the flame's size (a change starts the flame again), shown at the
    // track's zoom.
    if (fire->ReadProperty(PR_ORIGWIDTH) != PropValue(state.extent.x)) fire->WriteProperty(PR_ORIGWIDTH, state.extent.x);
    if (fire->ReadProperty(PR_ORIGHEIGHT) != PropValue(state.extent.y)) fire->WriteProperty(PR_ORIGHEIGHT, state.extent.y);
    fire->WriteProperty(PR_ZOOMX, state.zoom_x);
    fire->WriteProperty(PR_ZOOMY, state.zoom_y);
    child->SetLeft(Clamp32(x));
    child->SetTop(Clamp32(y));
    return;
  }
  if (auto* emitter = dynamic_cast<TKestParticle*>(child)) {
    // A particle track's picture is the emitter's source; its extent the emitter's area.
    if (state.record && !state.record->resolved_name.empty() &&
        emitter->ReadProperty(PR_SOURCE) != PropValue(state.record->resolved_name))
      emitter->WriteProperty(PR_SOURCE, state.record->resolved_name);
  }
  // Boxes and emitters take their bounds straight from the track extent.
  child->SetBounds(Clamp32(x), Clamp32(y), state.extent.x, state.extent.y);
  child->WriteProperty(PR_ALPHA, state.alpha);
}

void TFilmTrackObjects::Hide(const TCustomFrameList& track) { HideTrack(track.Index()); }

void TFilmTrackObjects::HideTrack(std::int32_t index) {
  TKestObject* object = TrackObject(index);
  if (!object) return;
  if (TKestControl* child = object->AsControl()) {
    // The control is kept, so the next Show reuses the same object.
    child->SetVisible(false);
    return;
  }
  // A sound ends with its track; the next time the track is active it starts again.
  object->SetPlayMode(LP_STOP);
  // Removing the entry makes the next Show create a new sound. Its source write then starts play
  // again.
  list_.MarkPendingDelete(*object);
  objects_.erase(index);
  sound_levels_.erase(index);
}


std::int32_t TFilmTrackObjects::ScaledVolume(std::int32_t level) const {
  // Example: level 800 at volume_ 500 gives 400. The product is 64-bit so large levels cannot
  // overflow.
  return Clamp32(std::int64_t{level} * volume_ / 1000);
}

void TFilmTrackObjects::ShowSound(TKestObject& sound, const TCustomFrameList& track, const FilmTrackState& state) {
  // The unscaled level is kept so SetVolume can scale it again later.
  sound_levels_[track.Index()] = state.sound1;
  const PropValue volume(ScaledVolume(state.sound1));
  if (sound.ReadProperty(PR_VOLUME) != volume) sound.WriteProperty(PR_VOLUME, volume);
  if (sound.ReadProperty(PR_BALANCE) != PropValue(state.sound2)) sound.WriteProperty(PR_BALANCE, state.sound2);
  if (sound.ReadProperty(PR_PAUSED) != PropValue(!playing_)) sound.WriteProperty(PR_PAUSED, !playing_);
  const std::string& file = track.Record().resolved_name;
  // The same file leaves a sound that is already playing alone. A new file replaces the source and
  // plays from the start.
  if (file.empty() || sound.ReadProperty(PR_SOURCE) == PropValue(file)) return;
  sound.WriteProperty(PR_SOURCE, file);
  sound.SetPlayMode(LP_PLAY);
}

void TFilmTrackObjects::SetVolume(std::int32_t volume) {
  // A negative volume counts as 0, which silences every sound track.
  volume_ = std::max(0, volume);
  for (const auto& [index, level] : sound_levels_)
    if (TKestObject* sound = TrackObject(index)) sound->WriteProperty(PR_VOLUME, ScaledVolume(level));
}

void TFilmTrackObjects::SetPlaying(bool playing) {
  if (playing == playing_) return;
  playing_ = playing;
  // Only objects without a control are sounds, so only they are paused or resumed.
  for (const auto& [index, id] : objects_)
    if (TKestObject* object = list_.Resolve(id); object && !object->AsControl())
      object->WriteProperty(PR_PAUSED, !playing_);
}

void TFilmTrackObjects::EndStep() {
  // Indices are collected first because HideTrack erases sound entries from objects_, which would
  // break a loop over it.
  std::vector<std::int32_t> unseen;
  for (const auto& [index, id] : objects_)
    if (!shown_.contains(index)) unseen.push_back(index);
  for (std::int32_t index : unseen) HideTrack(index);
}

}  // namespace kest
