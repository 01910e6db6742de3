/*
 * Plays a motion film inside a control, either in a private scene list of its own or as child
 * objects of the control itself. SetSource loads the film and decides which of the two it is;
 * Update advances the film time, turns it into a frame number, handles the end and the loop, and
 * applies that frame to the private scene's first screen or to the cinema. After each update the
 * private scene's dirty rectangles are carried onto the cinema's screen, and Paint copies the
 * private picture over the area being painted before painting the children. The save stream adds
 * fields by version and loading rebuilds the film from its source.
 */
#include "objects/components/cinema.h"

#include <algorithm>
#include <cmath>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "images/zelk_cache.h"
#include "objects/components/custom_image.h"
#include "objects/components/motion.h"
#include "objects/components/motion_film.h"
#include "objects/film_scene.h"
#include "objects/property_table.h"
#include "objects/rect64.h"
#include "objects/scene_list.h"

namespace kest {

namespace {

// The nearest integer, halves to even, of a time in milliseconds turned into 60ths of a second.
std::int64_t FrameAt(std::int64_t ms) { return std::llrint(static_cast<double>(ms) / kMotionFrameMs); }
// The reverse of FrameAt at 60 frames a second, also rounded: frame 1 is 17 ms, frame 3 is 50 ms.
std::int64_t TimeOf(std::int64_t frame) { return std::llrint(static_cast<double>(frame) * 1000.0 / 60.0); }

// The empty-name test comes first, so the first character is only read when there is one.
bool IsInternalChild(const TKestControl& child) { return !child.Name().empty() && child.Name()[0] == '\x01'; }

}  // namespace

TKestCinema::TKestCinema(TKestBaseList& owner)
    : TKestControl(owner, LT_CINEMA), private_(std::make_unique<TKestBaseList>(0, 0)) {
  // The private list starts at 0 x 0 and passes its notes to the owner, whose reference the lambda
  // holds.
  private_->SetNotice([&owner](const std::string& note) { owner.Note(note); });
  private_scene_ = std::make_unique<TFilmSceneList>(*private_);
}

// The private scene uses what the cinema's scene uses: pictures, sound, glyphs, transitions.
void TKestCinema::ConnectPrivateList() {
  // Called on each source change, so the private scene takes the owner's current resources before
  // a film loads.
  TKestBaseList& owner = Owner();
  private_->SetImageCache(owner.ImageCache());
  private_->SetMedia(owner.Media());
  private_->Messages().glyphs = owner.Messages().glyphs;
  private_->SetTransitionFactory(owner.Transitions());
}

TKestCinema::~TKestCinema() {
  // The film's objects go before the scene list they live in.
  film_.reset();
}

// A negative frame count from the film reads as 0.
std::int32_t TKestCinema::FrameCount() const { return film_ ? std::max(0, film_->FrameCount()) : 0; }

// ---- the film

void TKestCinema::DropFilm() {
  film_.reset();
  private_film_ = false;
  // With frame_ at -1 the next applied frame always counts as a change in Update.
  frame_ = -1;
}

void TKestCinema::SetSource(const std::string& source) {
  Invalidate();
  // Only a different source reloads; writing the same source still rewinds the time and forces its
  // frame to show, below.
  if (source != source_) {
    source_ = source;
    DropFilm();
    ConnectPrivateList();
    TZelkCollection* cache = Owner().ImageCache();
    // Without an image cache or with an empty source no film is kept, so FrameCount is 0 and the
    // first update ends the film.
    if (cache && !source.empty()) {
      // A cinema file plays in the private scene, whose first screen holds its objects.
      auto film = std::make_unique<TFilmMotionFrames>(private_->Screen(0), *cache);
      if (film->Load(source)) {
        const MotionHeader& header = film->Manager().Header();
        const std::int64_t w = header.scene_size.x, h = header.scene_size.y;
        // A scene that does not fit is reported and the loaded film is dropped when `film` goes
        // out of scope.
        if (!SceneSizeFits(w, h)) {
          Owner().Note(source + ": the scene size " + std::to_string(w) + " x " + std::to_string(h) +
                       " is larger than the player shows");
        } else if (header.type == MotionFileType::Cinema) {
          private_->SetSize(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
          film->SetScene(private_scene_.get());
          film_ = std::move(film);
          private_film_ = true;
        } else {
          // A motion file's objects are the cinema's children in the cinema's own scene.
          film.reset();
          private_->SetSize(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
          auto children = std::make_unique<TFilmMotionFrames>(*this, *cache);
          if (children->Load(source)) film_ = std::move(children);
        }
      }
    }
    // The bounds follow the private scene's size either way; with no film they keep its previous
    // size.
    SetBounds(left_, top_, private_->Width(), private_->Height());
    if (film_) film_->Tracks().SetVolume(volume_);
    TellFilmWhetherItPlays();
  }
  private_->Update(0);
  Invalidate();
  film_time_ = 0;
  ended_ = false;
  // A value of 2 makes the next two unpaused updates add no time, with the first of them applying
  // its frame even if it equals frame_.
  force_frame_ = 2;
}

void TKestCinema::ApplyFrame(std::int32_t frame) {
  // frame_ is recorded even with no film or a negative frame, so Update's comparison and PR_INDEX
  // see it.
  frame_ = frame;
  if (!film_ || frame < 0) return;
  film_->Apply(private_film_ ? static_cast<TKestControl&>(private_->Screen(0)) : *this, frame);
}

void TKestCinema::SeekFrame(std::int32_t index) {
  // The index becomes a time that FrameAt maps back to it: index 90 gives 1500 ms, which is frame
  // 90 again.
  film_time_ = TimeOf(std::max<std::int64_t>(index, 0));
  ended_ = false;
  force_frame_ = 2;
}

void TKestCinema::TellFilmWhetherItPlays() {
  if (film_) film_->Tracks().SetPlaying(!IsPaused() && !AsBool(ReadProperty(PR_ANIPAUSED).value_or(false)));
}

void TKestCinema::SetVolume(std::int32_t volume) {
  // Negative volumes become 0.
  volume_ = std::max(0, volume);
  if (film_) film_->Tracks().SetVolume(volume_);
}

// ---- the frame

bool TKestCinema::Update(std::int32_t frame_time) {
  // A true result from the base update is passed on at once and the film is not touched.
  if (TKestControl::Update(frame_time)) return true;
  const bool ani_paused = AsBool(ReadProperty(PR_ANIPAUSED).value_or(false));
  TellFilmWhetherItPlays();
  if (!IsPaused()) {
    // Time only grows once the forced frames are shown, and not after the end or during an
    // animation pause.
    if (!ended_ && !ani_paused && force_frame_ < 1) film_time_ += std::max(frame_time, 0);
    const std::int64_t count = FrameCount();
    std::int64_t c = FrameAt(film_time_);
    if (c >= count) {
      // A film of no frames (or none) cannot repeat: it ends at once.
      if (!repeat_ || count <= 0) {
        if (AutoScrap()) return true;
        if (!ended_) RaiseEvent(PR_ONPLAYEND, {}, Duplicates::Queue);
        ended_ = true;
        c = count - 1;
      } else {
        // With repeat the overshoot wraps onto the loop start: 100 frames, loop start 20 and c 105
        // give min(5 + 20, 99) = 25, and the time restarts from frame 25.
        const std::int64_t loop_start = std::clamp<std::int64_t>(film_->LoopStart(), 0, count - 1);
        c = std::min(c % count + loop_start, count - 1);
        film_time_ = TimeOf(c);
      }
    }
    if (force_frame_ == 2 || c != frame_) ApplyFrame(static_cast<std::int32_t>(c));
    if (force_frame_ > 0) --force_frame_;
  }
  // The private scene updates even while the cinema is paused, and its changes are then carried
  // over.
  private_->Update(frame_time);
  CarryPrivateChanges();
  return false;
}

// What changed in the private scene is repainted on the cinema's screen.
void TKestCinema::CarryPrivateChanges() {
  TKestBase* base = GetBase();
  if (private_film_ && base && GetVisible()) {
    // During a transition the whole cinema is repainted rather than separate rectangles.
    if (private_->TransitionRunning()) {
      Invalidate();
    } else {
      const std::int64_t left = GetScreenLeft(), top = GetScreenTop();
      for (const Rect& r : private_->ActiveScreen().DirtyRects()) {
        // Each private rectangle is shifted by the cinema's screen position: (10,10) in a cinema
        // at (100,50) becomes (110,60), and both the parent and the base are told.
        const Rect moved = MakeRect(left + r.left, top + r.top, r.Width(), r.Height());
        if (parent_) parent_->ChildInvalidated(moved);
        base->AddDirtyRect(moved);
      }
    }
  }
  // Every rectangle that matters reached the cinema's screen; painting the cinema repaints the
  // private scene where the screen asks for it.
  private_->Screen(0).ClearDirty();
  private_->Screen(1).ClearDirty();
}

void TKestCinema::Paint(TCustomDIBX& target) {
  if (PlaysPrivately() && width_ > 0 && height_ > 0) {
    const std::int64_t left = GetScreenLeft(), top = GetScreenTop();
    const ClipState clip = target.Clip();
    // Painting is limited to the clip, or the whole target, within the cinema's screen rect.
    const Rect limit = Intersect(clip.active ? clip.rect : target.Bounds(), GetScreenRect());
    if (!limit.IsEmpty()) {
      // That area in private coordinates is marked dirty, so the private scene repaints it before
      // it is copied.
      const Rect inside = MakeRect(limit.left - left, limit.top - top, limit.Width(), limit.Height());
      private_->ActiveScreen().AddDirtyRect(inside);
      private_->Paint();
      TDIBX& picture = private_->Surface();
      const Rect src = Intersect(inside, picture.Bounds());
      if (!src.IsEmpty()) target.Draw(Clamp32(left + src.left), Clamp32(top + src.top), picture, src);
      // The dirty marks are cleared so the next CarryPrivateChanges does not report this area
      // again.
      private_->Screen(0).ClearDirty();
      private_->Screen(1).ClearDirty();
    }
  }
  // The children paint after the private picture, so a motion file's objects lie on top.
  PaintChildren(target);
}

TKestControl* TKestCinema::HitTest(std::int64_t x, std::int64_t y, MouseModes modes) {
  if (!GetVisible()) return nullptr;
  const Rect r = GetScreenRect();
  // Points are tested against the screen rect as half-open: right and bottom are outside.
  if (x < r.left || y < r.top || x >= r.right || y >= r.bottom) return nullptr;
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (IsInternalChild(**it)) continue;  // the film's own objects
    if (TKestControl* hit = (*it)->HitTest(x, y, modes)) return hit;
  }
  // The cinema itself is hit only when ignore_mouse_ is below 8 and its bit is set in `modes`:
  // ignore_mouse_ 2 needs bit value 4.
  return (ignore_mouse_ < 8 && (modes & (1u << ignore_mouse_)) != 0) ? this : nullptr;
}

void TKestCinema::ReleaseSurfaces() {
  // Only the private list's custom images take part; other objects are passed over.
  for (std::size_t i = 0; i < private_->ObjectCount(); ++i)
    if (auto* image = dynamic_cast<TKestCustomImage*>(&private_->ObjectAt(i))) image->ReleaseSurfaces();
}

void TKestCinema::RestoreSurfaces() {
  for (std::size_t i = 0; i < private_->ObjectCount(); ++i)
    if (auto* image = dynamic_cast<TKestCustomImage*>(&private_->ObjectAt(i))) image->RestoreSurfaces();
  // The current frame is applied again so restored surfaces show it, and the whole private screen
  // is marked for repainting.
  if (!IsPaused() && frame_ >= 0) ApplyFrame(frame_);
  private_->ActiveScreen().AddWholeRect();
  Invalidate();
}

// ---- properties

std::optional<PropValue> TKestCinema::ReadProperty(std::uint8_t id) const {
  switch (id) {
    case PR_SOURCE: return source_;
    case PR_REPEAT: return repeat_;
    case PR_INDEX: return frame_;
    case PR_COUNT: return FrameCount();
    case PR_VOLUME: return volume_;
    case PR_REWINDONLOAD: return rewind_on_load_;
    case PR_MUTEONLOAD: return mute_on_load_;
    case PR_PLAYING: {
      const bool ani_paused = AsBool(TKestControl::ReadProperty(PR_ANIPAUSED).value_or(false));
      // Playing needs a film, a shown frame before the last and neither pause flag.
      return film_ != nullptr && frame_ < FrameCount() - 1 && !IsPaused() && !ani_paused;
    }
    default: return TKestControl::ReadProperty(id);
  }
}

void TKestCinema::WriteProperty(std::uint8_t id, const PropValue& value) {
  switch (id) {
    case PR_SOURCE: SetSource(AsStr(value)); return;
    case PR_REPEAT:
      repeat_ = AsBool(value);
      // A film held at its last frame goes on to loop, and a later end queues PR_ONPLAYEND again.
      if (repeat_) ended_ = false;
      return;
    case PR_INDEX: SeekFrame(AsInt(value)); return;
    case PR_VOLUME: SetVolume(AsInt(value)); return;
    case PR_REWINDONLOAD: rewind_on_load_ = AsBool(value); return;
    case PR_MUTEONLOAD: mute_on_load_ = AsBool(value); return;
    case PR_WIDTH:
    case PR_HEIGHT: {
      // The size is the private scene's.
      const std::int32_t v = AsInt(value);
      // A write to one axis keeps the other; a size that does not fit is ignored, and the bounds
      // are reset to the private scene's size either way.
      const std::int32_t w = id == PR_WIDTH ? v : private_->Width(), h = id == PR_HEIGHT ? v : private_->Height();
      if (SceneSizeFits(w, h)) private_->SetSize(w, h);
      SetBounds(left_, top_, private_->Width(), private_->Height());
      return;
    }
    case PR_PAUSED:
    case PR_ANIPAUSED:
      // A paused cinema gets no updates: its film hears of the pause at once.
      TKestControl::WriteProperty(id, value);
      TellFilmWhetherItPlays();
      return;
    default: TKestControl::WriteProperty(id, value); return;
  }
}

// ---- save stream

void TKestCinema::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestControl::SaveToStream(out, version);
  out.LString(source_);
  out.Bool(repeat_);
  out.Bool(IsPaused());
  out.Bool(AutoScrap());
  out.LString(EventHandler(PR_ONPLAYEND));
  // Each field group is written only above its version, matching the reads in LoadFromStream.
  if (version > 103) out.LString(AsStr(ReadProperty(PR_ONIDLE).value_or(std::string())));
  if (version > 116) {
    out.I32(frame_);
    out.Bool(rewind_on_load_);
  }
  if (version > 128) {
    out.I32(volume_);
    out.Bool(mute_on_load_);
  }
  if (version > 132) out.Bool(ended_);
}

void TKestCinema::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestControl::LoadFromStream(in, version, depth);
  const std::string source = in.LString();
  repeat_ = in.Bool();
  stored_[PR_PAUSED] = in.Bool();
  stored_[PR_AUTOSCRAP] = in.Bool();
  stored_[PR_ONPLAYEND] = in.LString();
  if (version > 103) stored_[PR_ONIDLE] = in.LString();
  std::int32_t index = 0;
  if (version > 116) {
    index = in.I32();
    rewind_on_load_ = in.Bool();
  }
  if (version > 128) {
    volume_ = in.I32();
    mute_on_load_ = in.Bool();
    // Muting on load drops the saved volume to 0 before SetVolume passes it to the film.
    if (mute_on_load_) volume_ = 0;
  }
  const bool ended = version > 132 ? in.Bool() : false;
  // The film starts afresh from its source; a missing file loads as no film.
  source_.clear();
  SetSource(source);
  // The saved frame is sought only when it is past 0 and rewinding on load is off.
  if (index > 0 && !rewind_on_load_) SeekFrame(index);
  SetVolume(volume_);
  // SetSource cleared ended_, so the saved value is put back after it.
  if (version > 132) ended_ = ended;
}

}  // namespace kest
