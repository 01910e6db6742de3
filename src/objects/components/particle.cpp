/*
 * Runs a particle emitter. The emitter evaluates its kept expressions for the birth position and
 * the interval, creates particle children that draw from its picture list or motion, and advances
 * them in fixed steps of kParticleStepMs, carrying the leftover milliseconds between updates. Each
 * particle moves by its mode (snow, star, fluff, twister) from three parameters, and ends by
 * setting done_ when it leaves the emitter's area or its numbers stop being finite. The emitter
 * passes through state 0 (head start), 1 (emitting, counting down any duration) and 2 (no births,
 * finishing once no particles remain).
 */
#include "objects/components/particle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "objects/property_table.h"
#include "objects/rect64.h"
#include "objects/scene_list.h"
#include "params/kest_parser.h"

namespace kest {

namespace {

constexpr long double kTwoPi = 2.0L * std::numbers::pi_v<long double>;

bool Finite(long double v) { return std::isfinite(v); }

// The nearest integer (ties to even), saturated to 32 bits; 0 for a NaN.
std::int32_t SatRound(long double v) {
  // A NaN would make the cast undefined, and the clamp keeps infinities and large values inside
  // int32 before casting.
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::nearbyint(v), -2147483648.0L, 2147483647.0L));
}

enum Which { kX = 0, kY = 1, kInterval = 2 };

}  // namespace

// ---------------------------------------------------------------- one particle

TKestParticle* TKestParticleImages::Emitter() const { return dynamic_cast<TKestParticle*>(parent_); }

// Particles draw from the emitter's picture list, so one not attached to a TKestParticle has none.
TKestImageList* TKestParticleImages::CurrentList() {
  TKestParticle* emitter = Emitter();
  return emitter ? &emitter->Pictures() : nullptr;
}

void TKestParticleImages::Setup(const std::string& name, std::uint8_t mode, const std::array<long double, 3>& params) {
  TakeName(name);
  mode_ = mode;
  params_ = params;
}

void TKestParticleImages::AttachTo(TKestParticle& emitter) {
  parent_ = &emitter;
  emitter.AddChild(*this);
}

void TKestParticleImages::Place(long double left, long double top) {
  // A non-finite position ends the particle instead of being rounded to 0 or to a saturated edge.
  if (!Finite(left) || !Finite(top)) {
    done_ = true;
    return;
  }
  const std::int32_t x = SatRound(left), y = SatRound(top);
  // Only a change of the rounded position moves the object, so sub-pixel motion costs no bounds
  // update.
  if (x != left_ || y != top_) SetBounds(x, y, width_, height_);
}

// Sets up each mode's State from the birth position, and may rewrite the particle's own copy of
// the parameters.
void TKestParticleImages::Initialise() {
  // The particle turns about its centre.
  SetOffsetX(width_ / 2);
  SetOffsetY(height_ / 2);
  TKestBaseList& list = Owner();
  long double& p1 = params_[0];
  long double& p2 = params_[1];
  long double& p3 = params_[2];
  State& s = state_;
  switch (mode_) {
    case PM_SNOW:
      s.origin_x = left_;
      s.origin_y = top_;
      s.sway = 0;
      // The spin is 0.02 plus a random share of 0.02 per step. p1 is the fall speed, forced
      // positive, and p2 the sway, widened by up to p3 − p2.
      s.spin = list.RandomUnit() * 0.02L + 0.02L;
      if (p1 <= 0) p1 = 0.1L;
      if (p3 > p2) s.sway = list.RandomUnit() * (p3 - p2);
      break;
    case PM_STAR: {
      s.origin_x = left_;
      s.origin_y = top_;
      s.angle = list.RandomUnit() * kTwoPi;
      // The star starts p1 + 0.1 from its birth point, and Step multiplies the radius by p2 each
      // step.
      s.radius = p1 + 0.1L;
      Place(std::nearbyint(std::cos(s.angle) * s.radius) + s.origin_x,
            std::nearbyint(std::sin(s.angle) * s.radius) + s.origin_y);
      // The farthest corner of the emitter from the birth point.
      const long double pw = parent_ ? parent_->Width() : 0, ph = parent_ ? parent_->Height() : 0;
      // For an emitter of 200×100 and a birth at (150, 20), x is past the middle so cx = 0, y is
      // not so cy = 100, and reach = hypot(−150, 80) = 170.
      const long double cx = s.origin_x * 2.0L >= pw ? 0 : pw, cy = s.origin_y * 2.0L >= ph ? 0 : ph;
      s.reach = std::hypot(cx - s.origin_x, cy - s.origin_y);
      // p3, the turn per step, becomes 70% of itself plus a random share of the remaining 30%.
      p3 = list.RandomUnit() * (p3 * 0.3L) + p3 * 0.7L;
      if (!Finite(s.radius)) done_ = true;
      break;
    }
    case PM_FLUFF:
      // Fluff picks its sideways speed between p2 and p3. acc_x carries the exact x, and origin_y
      // is the line the parabola rises from.
      p2 = (p3 - p2) * list.RandomUnit() + p2;
      s.acc_x = left_;
      s.origin_y = top_;
      break;
    case PM_TWISTER:
      s.origin_x = left_;
      s.acc_y = top_;
      // The sway, the horizontal radius, lies between 95% and 100% of half p2. The radius, used as
      // the turning speed, lies between half p3 and p3.
      s.sway = list.RandomUnit() * (p2 * 0.5L * 0.05L) + p2 * 0.5L * 0.95L;
      s.radius = list.RandomUnit() * (p3 * 0.5L) + p3 * 0.5L;
      break;
    default: break;
  }
}

// Moves the particle by n fixed steps in one call, adding n·kParticleStepMs (saturated) to age_,
// which the motion's film is shown at.
void TKestParticleImages::Step(std::int32_t n) {
  if (done_ || n < 1) return;
  age_ = Clamp32(std::int64_t{age_} + std::int64_t{n} * kParticleStepMs);
  const long double p1 = params_[0], p2 = params_[1], p3 = params_[2];
  const long double steps = n;
  State& s = state_;
  const std::int64_t parent_w = parent_ ? parent_->Width() : 0, parent_h = parent_ ? parent_->Height() : 0;
  switch (mode_) {
    case PM_SNOW: {
      s.angle += s.spin * steps;
      const long double x = std::nearbyint(std::sin(s.angle) * (p2 + s.sway)) + s.origin_x;
      // Only whole pixels move the particle. With p1 = 0.4 it drops 1 pixel on the third step,
      // leaving 0.2 in acc_y.
      s.acc_y += steps * p1;
      long double y = top_;
      if (s.acc_y >= 1) {
        const long double whole = std::trunc(s.acc_y);
        y += whole;
        s.acc_y -= whole;
      }
      Place(x, y);
      if (!Finite(s.acc_y) || top_ >= parent_h) done_ = true;
      break;
    }
    case PM_STAR:
      // A multi-step call first applies the growth of the skipped steps. With p2 = 1.1 and n = 3,
      // the radius grows by 1.21 before placing and by 1.1 after.
      if (n > 1) s.radius *= std::pow(p2, steps - 1);
      if (!(std::fabs(s.radius) <= 2147483647.0L)) {
        done_ = true;  // beyond every screen, or not a number
        break;
      }
      Place(std::nearbyint(std::cos(s.angle) * s.radius) + s.origin_x,
            std::nearbyint(std::sin(s.angle) * s.radius) + s.origin_y);
      s.radius *= p2;
      // A star ends once its radius reaches the farthest emitter corner found at birth.
      if (s.radius >= s.reach) done_ = true;
      s.angle += p3;
      break;
    case PM_FLUFF: {
      s.acc_x += steps * p2;
      s.acc_y += steps;
      // y follows origin_y − p1·t² over the step count t, so a positive p1 rises ever faster.
      Place(std::trunc(s.acc_x), s.origin_y - std::trunc(p1 * s.acc_y * s.acc_y));
      if (done_) break;
      // Which side counts depends on the drift, the right edge for p2 ≥ 0 and the left edge
      // otherwise; rising past the top also ends the particle.
      const bool gone_side = p2 >= 0 ? left_ >= parent_w : std::int64_t{left_} + width_ < 0;
      if (gone_side || std::int64_t{top_} + height_ < 0) done_ = true;
      break;
    }
    case PM_TWISTER: {
      // Radius holds the turning speed in this mode.
      s.angle += steps * s.radius;
      if (s.angle > kTwoPi) s.angle = std::fmod(s.angle, kTwoPi);
      if (!Finite(s.angle)) {
        done_ = true;
        break;
      }
      // g runs between 0.5 and 1 as the angle turns, and scales both the zoom and the sway. Angle
      // 0 gives g = 1 and zoom 256, while angle π gives g = 0.5 and zoom 128.
      const long double g = std::fabs(std::cos(s.angle * 0.5L)) * 0.5L + 0.5L;
      const std::int32_t zoom = SatRound(g * 256);
      if (zoom != ZoomXValue()) WriteProperty(PR_ZOOMX, zoom);
      if (zoom != ZoomYValue()) WriteProperty(PR_ZOOMY, zoom);
      SizeIfDirty();
      s.acc_y -= p1;  // once per call, whatever n is
      Place(std::trunc(g * std::sin(s.angle) * s.sway) + s.origin_x, std::trunc(s.acc_y));
      // Nearer particles (larger) draw in front; the emitter sorts its children once a step.
      SetPriorityOffsetUnsorted(SatRound((g - 0.5L) / 0.5L * 2000 - 1000));
      if (std::int64_t{top_} + height_ < 0) done_ = true;
      break;
    }
    default: done_ = true; break;  // PM_NONE emits nothing; an unknown mode ends at once
  }
}

bool TKestParticleImages::Update(std::int32_t frame_time) {
  if (done_) return true;
  // With a motion source, the motion shows this particle's film at its age, and its result is
  // returned in place of the picture animation.
  if (TKestParticle* emitter = Emitter(); emitter && emitter->Motion())
    return emitter->Motion()->Show(*this, film_, age_);
  SizeIfDirty();
  Animate(frame_time);
  return false;
}

// ---------------------------------------------------------------- the emitter

TKestParticle::TKestParticle(TKestBaseList& owner) : TKestControl(owner, LT_PARTICLE) {}

TKestParticle::~TKestParticle() = default;

void TKestParticle::KeepExpression(std::uint8_t id, const TKestParser& expression) {
  // Only the PR_APPEARX, PR_APPEARY and PR_DELAY expressions are kept, each as an owned copy.
  const int which = id == PR_APPEARX ? kX : id == PR_APPEARY ? kY : id == PR_DELAY ? kInterval : -1;
  if (which < 0) return;
  auto copy = std::make_unique<TKestParser>();
  copy->Assign(expression);
  expressions_[static_cast<std::size_t>(which)] = std::move(copy);
}

std::optional<std::int32_t> TKestParticle::Evaluate(int which) {
  TKestParser* expression = expressions_[static_cast<std::size_t>(which)].get();
  // An absent or empty expression gives no value, so callers fall back to 0 or to a single step.
  if (!expression || expression->Count() == 0) return std::nullopt;
  return Owner().EvaluateInt(*expression);
}

std::vector<TKestParticleImages*> TKestParticle::Particles() const {
  std::vector<TKestParticleImages*> live;
  live.reserve(particles_.size());
  for (ObjectId id : particles_)
    if (auto* p = dynamic_cast<TKestParticleImages*>(Owner().Resolve(id)); p && !Owner().IsPendingDelete(*p))
      live.push_back(p);
  return live;
}

void TKestParticle::PruneParticles() {
  // Drops the ids whose objects are gone or marked, so the cap in RunEmitter counts only live
  // particles.
  std::erase_if(particles_, [this](ObjectId id) {
    const TKestObject* p = Owner().Resolve(id);
    return p == nullptr || Owner().IsPendingDelete(*p);
  });
}

void TKestParticle::ClearParticles() {
  for (ObjectId id : particles_)
    if (TKestObject* p = Owner().Resolve(id)) {
      // A particle's film belongs to the emitter's motion, which may go before the particle.
      if (auto* particle = dynamic_cast<TKestParticleImages*>(p)) particle->DropFilm();
      Owner().MarkPendingDelete(*p);
    }
  particles_.clear();
}

void TKestParticle::SetSource(const std::string& source) {
  // A new source clears the particles, pictures and motion, loads by the source's kind and
  // restarts the emitter; the same source keeps everything.
  if (source == source_) return;
  ClearParticles();
  list_.Clear();
  motion_.reset();
  source_ = source;
  switch (SourceKindOf(source)) {
    case SourceKind::Picture: list_.Load(Owner(), Id(), source); break;
    case SourceKind::Motion:
      motion_ = std::make_unique<TKestMotionParticle>(*this);
      // A motion that fails to load leaves the emitter with neither a motion nor pictures.
      if (!motion_->Load(source)) motion_.reset();
      break;
    case SourceKind::None: break;
  }
  state_ = 0;
}

void TKestParticle::Emit(std::int32_t ahead_ms) {
  const std::int32_t x = Evaluate(kX).value_or(0);
  const std::int32_t y = Evaluate(kY).value_or(0);
  auto& particle = Owner().Create<TKestParticleImages>();
  char counter[17];
  // The name joins the emitter's name, its id and a zero-padded 16-digit hex counter, so no two
  // particles of one emitter share a name.
  std::snprintf(counter, sizeof counter, "%016llx", static_cast<unsigned long long>(name_counter_++));
  particle.Setup("\x01" + Name() + "\x01" + std::to_string(Id()) + "." + counter, mode_, params_);
  particle.AttachTo(*this);
  particle.SetBounds(x, y, 0, 0);
  particle.WriteProperty(PR_ALPHA, alpha_);
  if (list_.Count() > 0) particle.SetIndex(0);
  // Runs after SetBounds, because the modes take their origin from left_ and top_.
  particle.Initialise();
  particles_.push_back(particle.Id());
  // A particle born earlier within this update is already on its way.
  if (ahead_ms > 0) particle.Step(ahead_ms / kParticleStepMs);
}

void TKestParticle::RunEmitter(std::int32_t n, bool emitting) {
  if (emitting) next_emit_ = Clamp32(std::int64_t{next_emit_} - std::int64_t{n} * kParticleStepMs);
  const std::vector<TKestParticleImages*> live = Particles();
  // Tornado particles change their stacking as they turn; births join at the end. Either way
  // the children are sorted once, after the steps and births of this run.
  bool sort = false;
  if (n > 0) {
    // Existing particles step before the births, so a newborn is not moved here; its catch-up
    // comes from Emit's ahead_ms.
    for (auto it = live.rbegin(); it != live.rend(); ++it) (*it)->Step(n);
    sort = mode_ == PM_TWISTER;
  }
  // r is the run's time left after each birth, so births earlier in the run are stepped further
  // ahead.
  std::int64_t r = std::int64_t{n} * kParticleStepMs;
  while (emitting && mode_ != PM_NONE && next_emit_ <= 0) {
    if (particles_.size() >= kMaxParticles) {
      // At the cap the emission waits a step; growth without bound ends here.
      next_emit_ = kParticleStepMs;
      break;
    }
    if (const std::optional<std::int32_t> interval = Evaluate(kInterval)) {
      // Intervals under 2 ms are raised to 2, so a zero or negative interval still moves
      // next_emit_ forward.
      const std::int32_t v = std::max(*interval, 2);
      next_emit_ = Clamp32(std::int64_t{next_emit_} + v);
      r -= v;
    } else {
      next_emit_ = kParticleStepMs;
      r -= kParticleStepMs;
    }
    Emit(static_cast<std::int32_t>(std::clamp<std::int64_t>(r, 0, INT32_MAX)));
    sort = true;
  }
  if (sort) SortChildren();
}

bool TKestParticle::Update(std::int32_t frame_time) {
  if (TKestControl::Update(frame_time)) return true;
  PruneParticles();
  // While paused, neither the emitter nor its particles advance, and step_rest_ is kept.
  if (paused_ || ani_paused_) return false;
  const std::int32_t elapsed = std::max(frame_time, 0);
  switch (state_) {
    case 0:
      state_ = 1;
      next_emit_ = 0;
      // The head start is spent at once as whole steps with births, and its remainder carries into
      // the next update.
      RunEmitter(head_start_ / kParticleStepMs, true);
      step_rest_ = head_start_ % kParticleStepMs;
      break;
    case 1: {
      const std::int64_t rest = std::int64_t{step_rest_} + elapsed;
      RunEmitter(static_cast<std::int32_t>(rest / kParticleStepMs), true);
      step_rest_ = static_cast<std::int32_t>(rest % kParticleStepMs);
      // A duration of 0 or less emits without end, while a positive one counts down to state 2,
      // which stops births.
      if (duration_ > 0) {
        duration_ -= std::min(duration_, elapsed);
        if (duration_ <= 0) state_ = 2;
      }
      break;
    }
    default: {
      // After emission ends, the emitter reports itself finished only once every particle is gone.
      if (particles_.empty()) return true;
      const std::int64_t rest = std::int64_t{step_rest_} + elapsed;
      RunEmitter(static_cast<std::int32_t>(rest / kParticleStepMs), false);
      step_rest_ = static_cast<std::int32_t>(rest % kParticleStepMs);
      break;
    }
  }
  return false;
}

std::optional<PropValue> TKestParticle::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_SOURCE: return source_;
    case PR_PARTMOTION: return static_cast<std::int32_t>(mode_);
    case PR_PARAM1: return params_[0];
    case PR_PARAM2: return params_[1];
    case PR_PARAM3: return params_[2];
    case PR_ALPHA: return alpha_;
    case PR_INDEX: return head_start_;
    case PR_DURATION: return duration_;
    case PR_PAUSED: return paused_;
    default: return TKestControl::ReadProperty(id);
  }
}

void TKestParticle::WriteProperty(std::uint8_t id, const PropValue& value) {
  switch (id) {
    case PR_SOURCE: SetSource(AsStr(value)); return;
    case PR_PARTMOTION: {
      const auto mode = static_cast<std::uint8_t>(AsInt(value));
      if (mode != mode_) state_ = 0;
      mode_ = mode;
      return;
    }
    case PR_PARAM1: params_[0] = AsFloat(value); return;
    case PR_PARAM2: params_[1] = AsFloat(value); return;
    case PR_PARAM3: params_[2] = AsFloat(value); return;
    case PR_ALPHA: alpha_ = AsInt(value); return;
    case PR_INDEX: head_start_ = std::clamp(AsInt(value), 0, kMaxParticleHeadStart); return;
    case PR_DURATION: duration_ = AsInt(value); return;
    case PR_PAUSED: paused_ = AsBool(value); return;
    default: TKestControl::WriteProperty(id, value); return;
  }
}

void TKestParticle::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestControl::SaveToStream(out, version);
  // Each of the three slots is written, with an empty parser standing for none, so the load reads
  // a fixed count.
  for (const auto& expression : expressions_) {
    if (expression)
      expression->SaveToStream(out);
    else
      TKestParser().SaveToStream(out);
  }
  out.LString(source_);
  out.U8(mode_);
  for (long double p : params_) out.Extended(p);
  out.I32(alpha_);
  if (version > 103) {
    out.I32(head_start_);
    out.LString(AsStr(ReadProperty(PR_ONIDLE).value_or(std::string())));
    out.Bool(paused_);
    out.I32(duration_);
  }
}

void TKestParticle::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestControl::LoadFromStream(in, version, depth);
  for (auto& slot : expressions_) {
    auto expression = std::make_unique<TKestParser>();
    expression->LoadFromStream(in);
    // An empty expression loads as none, as Evaluate would treat it anyway.
    slot = expression->Count() > 0 ? std::move(expression) : nullptr;
  }
  const std::string source = in.LString();
  mode_ = in.U8();
  for (long double& p : params_) p = in.Extended();
  alpha_ = in.I32();
  if (version > 103) {
    head_start_ = std::clamp(in.I32(), 0, kMaxParticleHeadStart);
    stored_[PR_ONIDLE] = in.LString();
    paused_ = in.Bool();
    duration_ = in.I32();
  }
  // Runs after every field is read. It rebuilds the pictures or motion only when the source
  // differs from the current one.
  SetSource(source);
  state_ = 0;  // the emitter starts afresh: particles are not saved
}

}  // namespace kest
