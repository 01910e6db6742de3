#pragma once
// TKestParticle: an emitter of picture particles. Every FrameTime (16 ms) step it moves its
// particles and, while emitting, creates new ones whenever its interval runs out: at the x and y
// of the expressions the creation command handed over, each a TKestParticleImages child that
// falls swaying (PM_SNOW), radiates from its birth point (PM_STAR), rises swaying (PM_FLUFF) or
// circles upwards (PM_TWISTER) with the emitter's three parameters. A particle shows the frames
// of the emitter's picture, or, with a motion file as the source, plays that file from its birth
// and goes when the file ends. With PR_DURATION the
// emission ends after that many milliseconds, and the emitter goes with its last particle.
// Particles are internal objects (their names begin with 0x01): never saved, never seen by
// scripts; a loaded emitter starts afresh.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/components/images.h"
#include "objects/components/particle_motion.h"

namespace kest {

class TKestParticle;

// The particle motions of PR_PARTMOTION.
enum ParticleMode : std::uint8_t { PM_NONE = 0, PM_SNOW = 1, PM_STAR = 2, PM_FLUFF = 3, PM_TWISTER = 4 };

// The caps on what scripts set: live particles per emitter, and the head start (PR_INDEX) in ms.
inline constexpr std::size_t kMaxParticles = 4096;
inline constexpr std::int32_t kMaxParticleHeadStart = 60000;
// The emitter's step.
inline constexpr std::int32_t kParticleStepMs = 16;

// One particle.
class TKestParticleImages : public TKestCustomImages {
 public:
  // Scripts never see a particle, so it takes no mouse input: clicks go to what lies under it.
  explicit TKestParticleImages(TKestBaseList& owner) : TKestCustomImages(owner, LT_NONE) { ignore_mouse_ = IM_ALL; }
  bool WantsAutoName() const override { return false; }

  // Set once by the emitter that makes it.
  void Setup(const std::string& name, std::uint8_t mode, const std::array<long double, 3>& params);
  // Becomes the emitter's last child without re-sorting its children (the emitter sorts once
  // after its births: a re-sort per birth would make a burst quadratic).
  void AttachTo(TKestParticle& emitter);
  // The mode's initialisation (random numbers from the scene's generator).
  void Initialise();
  // n steps of the mode at once (n >= 1).
  void Step(std::int32_t n);
  bool Update(std::int32_t frame_time) override;

  bool Done() const { return done_; }
  // The film of a motion source goes (its track objects with it).
  void DropFilm() { film_.reset(); }
  const TParticleFilm* Film() const { return film_.get(); }
  std::int32_t Age() const { return age_; }
  std::uint8_t Mode() const { return mode_; }
  const std::array<long double, 3>& Params() const { return params_; }
  // The mode's state, as tests look at it.
  struct State {
    std::int32_t origin_x = 0, origin_y = 0;
    long double acc_x = 0, acc_y = 0, sway = 0, spin = 0, angle = 0, radius = 0, reach = 0;
  };
  const State& Motion() const { return state_; }

 protected:
  TKestImageList* CurrentList() override;
  bool Repeats() const override { return false; }

 private:
  TKestParticle* Emitter() const;
  // Places the particle; a position that is not a finite number ends it.
  void Place(long double left, long double top);

  std::int32_t age_ = 0;
  std::uint8_t mode_ = PM_NONE;
  std::array<long double, 3> params_{};
  State state_;
  bool done_ = false;
  std::unique_ptr<TParticleFilm> film_;
};

class TKestParticle : public TKestControl {
 public:
  explicit TKestParticle(TKestBaseList& owner);
  ~TKestParticle() override;

  void KeepExpression(std::uint8_t id, const TKestParser& expression) override;
  bool Update(std::int32_t frame_time) override;

  std::int32_t State() const { return state_; }
  std::int32_t NextEmit() const { return next_emit_; }
  std::int32_t StepRest() const { return step_rest_; }
  // The live particles, oldest first.
  std::vector<TKestParticleImages*> Particles() const;
  TKestImageList& Pictures() { return list_; }
  // The motion file the particles play, none for a picture source.
  TKestMotionParticle* Motion() { return motion_.get(); }
  // The kept expressions (x, y, interval), empty when the command gave none.
  const TKestParser* Expression(int which) const { return expressions_[static_cast<std::size_t>(which)].get(); }

  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

 private:
  void SetSource(const std::string& source);
  void ClearParticles();
  void PruneParticles();
  // n steps of every particle, and, when emitting, the particles due within them.
  void RunEmitter(std::int32_t n, bool emitting);
  void Emit(std::int32_t ahead_ms);
  std::optional<std::int32_t> Evaluate(int which);

  // x, y and interval, evaluated anew for every particle.
  std::array<std::unique_ptr<TKestParser>, 3> expressions_;
  std::string source_;
  std::uint8_t mode_ = PM_NONE;
  std::array<long double, 3> params_{};
  std::int32_t alpha_ = 255;
  std::int32_t head_start_ = 0;
  std::int32_t duration_ = 0;
  bool paused_ = false;
  std::int32_t state_ = 0;
  std::int32_t next_emit_ = 0;
  std::int32_t step_rest_ = 0;
  TKestImageList list_;
  std::unique_ptr<TKestMotionParticle> motion_;
  std::vector<ObjectId> particles_;
  // Names particles "\x01<emitter>\x01<id>.<n>" (n in 16 hex digits, so that names sort in
  // birth order) without searching the list.
  std::uint64_t name_counter_ = 0;
};

}  // namespace kest
