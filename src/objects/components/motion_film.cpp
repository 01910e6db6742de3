/*
 * Ties a control's motion to a film manager. The constructor points the manager at the scene
 * list's image cache and its file manager, routes its messages to the scene list's notes, and
 * makes the track objects the target its steps drive. Each Apply puts the control at the motion's
 * origin, then steps the film to the frame.
 */
#include "objects/components/motion_film.h"

#include <algorithm>

#include "objects/components.h"
#include "objects/property_table.h"
#include "objects/rect64.h"
#include "objects/scene_list.h"

namespace kest {

TFilmMotionFrames::TFilmMotionFrames(TKestControl& control, TZelkCollection& cache)
    : list_(control.Owner()),
      manager_(FilmManagerOptions{.cache = &cache,
                                  .files = &cache.Files(),
                                  .user = control.Id(),
                                  .on_message = [&list = control.Owner()](const std::string& m) { list.Note(m); }}),
      tracks_(control, manager_) {
  // The manager is built before the tracks, so the tracks can take it by reference; only then is
  // it given them as its target.
  manager_.SetTarget(&tracks_);
}

TFilmMotionFrames::~TFilmMotionFrames() {
  manager_.SetTarget(nullptr);
  manager_.Clear();
}

bool TFilmMotionFrames::Load(const std::string& name) { return LoadFilmFile(manager_, list_, name); }

std::int32_t TFilmMotionFrames::FrameCount() const { return Clamp32(manager_.FrameCount()); }

std::int32_t TFilmMotionFrames::LoopStart() const { return Clamp32(manager_.LoopStart()); }

void TFilmMotionFrames::SetAnchor(std::int64_t x, std::int64_t y) { manager_.SetOrigin({Clamp32(x), Clamp32(y)}); }

void TFilmMotionFrames::Apply(TKestControl& control, std::int32_t frame) {
  // The control sits at the motion's origin; the tracks' objects are placed within it.
  control.SetMotionPosition(manager_.Origin().x, manager_.Origin().y);
  manager_.Step(frame);
}

std::unique_ptr<TMotionFrames> LoadFilmMotion(TKestControl& control, const std::string& name) {
  TZelkCollection* cache = control.Owner().ImageCache();
  // Without an image cache, or when the load fails, the caller gets null rather than an empty
  // film.
  if (!cache) return nullptr;
  auto frames = std::make_unique<TFilmMotionFrames>(control, *cache);
  if (!frames->Load(name)) return nullptr;
  return frames;
}

}  // namespace kest
