/*
 * Plays one motion file for many particles through one shared film manager. The emitter's
 * TKestMotionParticle loads the file through the scene's image cache, and each particle keeps only
 * its own TParticleFilm: track objects, origin and base priority. Show points the manager at one
 * particle's tracks, origin and priority, steps it to the frame for that particle's age, then
 * detaches it, so calls for different particles can interleave. A file with no frames counts as
 * over at once.
 */
#include "objects/components/particle_motion.h"

#include <cmath>

#include "objects/components/film_track_objects.h"
#include "objects/components/motion.h"
#include "objects/rect64.h"
#include "objects/scene_list.h"

namespace kest {

TParticleFilm::TParticleFilm() = default;
TParticleFilm::~TParticleFilm() = default;

namespace {

// The film manager reports its messages as notes of the scene list; without an image cache it gets
// no file access.
FilmManagerOptions OptionsFor(TKestControl& emitter) {
  TKestBaseList& list = emitter.Owner();
  TZelkCollection* cache = list.ImageCache();
  return FilmManagerOptions{.cache = cache,
                            .files = cache ? &cache->Files() : nullptr,
                            .user = emitter.Id(),
                            .on_message = [&list](const std::string& m) { list.Note(m); }};
}

}  // namespace

TKestMotionParticle::TKestMotionParticle(TKestControl& emitter)
    : list_(emitter.Owner()), manager_(OptionsFor(emitter)) {}

TKestMotionParticle::~TKestMotionParticle() {
  manager_.SetTarget(nullptr);
  manager_.Clear();
}

bool TKestMotionParticle::Load(const std::string& name) {
  if (!list_.ImageCache()) {
    list_.Note(name + ": particle motion files need the image cache, which this scene has not");
    return false;
  }
  return LoadFilmFile(manager_, list_, name);
}

std::int32_t TKestMotionParticle::FrameCount() const { return Clamp32(manager_.FrameCount()); }

bool TKestMotionParticle::Show(TKestControl& particle, std::unique_ptr<TParticleFilm>& film, std::int32_t age) {
  const std::int32_t count = FrameCount();
  if (count <= 0) return true;
  if (!film) {
    film = std::make_unique<TParticleFilm>();
    film->tracks = std::make_unique<TFilmTrackObjects>(particle, manager_);
    if (manager_.RelativeToObject()) film->origin = {particle.Left(), particle.Top()};
    film->base_priority = particle.Priority();
  }
  // The frame is the age divided by kMotionFrameMs and rounded: age 100 gives 100 ÷ 16.67 ≈ 6.0,
  // frame 6. With a 6-frame file, 6 >= count, so the last frame (5) is shown and Show returns
  // true.
  const std::int64_t wanted = std::llrint(static_cast<double>(age) / kMotionFrameMs);
  const bool over = wanted >= count;
  // The film is shared: it is pointed at this particle for the step only.
  manager_.SetTarget(film->tracks.get());
  manager_.SetOrigin(film->origin);
  manager_.SetBasePriority(film->base_priority);
  film->tracks->BeginStep();
  manager_.Step(over ? count - 1 : wanted);
  film->tracks->EndStep();
  manager_.SetTarget(nullptr);
  return over;
}

}  // namespace kest
