#pragma once
// The motion file an emitter's particles play (a ".kmt" PR_SOURCE). The emitter reads the file
// once; every particle plays it from its own birth, with objects of its own for the tracks: at
// age a (ms) the particle shows frame rnd(a ÷ 16.67), the file's 60 frames a second, and past the
// last frame it shows the last one and goes. At its first frame the film's origin becomes the
// particle's position when the file's header flag asks for positions relative to the object,
// else (0, 0), and the particle's priority becomes the priority the tracks stack above.

#include <cstdint>
#include <memory>
#include <string>

#include "images/film_manager.h"

namespace kest {

class TFilmTrackObjects;
class TKestBaseList;
class TKestControl;

// What one particle keeps of the film it plays.
struct TParticleFilm {
  TParticleFilm();
  ~TParticleFilm();
  std::unique_ptr<TFilmTrackObjects> tracks;
  MotionPoint origin;
  std::int32_t base_priority = 0;
};

class TKestMotionParticle {
 public:
  // Reads through the emitter's image cache; nothing plays without one.
  explicit TKestMotionParticle(TKestControl& emitter);
  ~TKestMotionParticle();
  TKestMotionParticle(const TKestMotionParticle&) = delete;
  TKestMotionParticle& operator=(const TKestMotionParticle&) = delete;

  // False when the file is missing, of neither motion signature, or damaged (the scene list
  // was told why).
  bool Load(const std::string& name);
  std::int32_t FrameCount() const;

  // Shows `particle`'s frame for `age` ms, starting its film when `film` is empty; true when the
  // film is over and the particle goes.
  bool Show(TKestControl& particle, std::unique_ptr<TParticleFilm>& film, std::int32_t age);

 private:
  TKestBaseList& list_;
  TFilmManager manager_;
};

}  // namespace kest
