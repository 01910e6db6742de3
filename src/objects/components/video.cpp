/*
 * Plays a movie component, either as an overlay placed through the media library or by copying
 * each new picture into a private 32-bit surface that is drawn like any image. SetPlayMode opens
 * or closes the movie item through the owner's video manager and builds the surface. It then
 * applies the mode: play, fade in, or hand the item over to a fade-out. Update keeps the overlay
 * placed or polls for new pictures, reports the end of a non-repeating movie, and steps the active
 * fade. Items are held only as ids and looked up each time, so each access copes with a missing
 * manager or a closed item. Loading replays the saved source, position, pause state and mode
 * through the same setters.
 */
#include "objects/components/video.h"

#include <algorithm>
#include <cstring>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "objects/components/sound.h"
#include "objects/property_table.h"
#include "objects/rect64.h"
#include "objects/scene_list.h"

namespace kest {

namespace {

// The scene's zoom in percent: the player never changes it.
constexpr std::int32_t kSceneZoom = 100;
// New pictures are looked for at most this often (ms of the tick).
constexpr std::uint32_t kPaintCheckMs = 32;

// The area a control lets its children show in: its rectangle, within its own clip and its
// parent's area.
std::optional<Rect> ClipToSelf(const TKestControl* control) {
  // The recursion stops above the top control; a null control adds no limit.
  if (control == nullptr) return std::nullopt;
  Rect area = control->GetScreenRect();
  if (const std::optional<Rect> clip = control->ScreenClipRect()) area = Intersect(area, *clip);
  // The parent's area is found recursively, so every ancestor's rectangle and clip narrow the
  // result.
  if (const std::optional<Rect> outer = ClipToSelf(control->Parent())) area = Intersect(area, *outer);
  return area;
}

media::TKestMediaLibrary::VideoRect ToVideoRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

OverlayPlacement PlaceOverlay(const OverlayInput& in) {
  OverlayPlacement placement;
  const Rect r = in.screen;
  Rect d = r;
  if (in.parent_clip) d = Intersect(d, *in.parent_clip);
  if (in.own_clip) d = Intersect(d, *in.own_clip);
  // Nothing is placed when clipping leaves no area or when a zoom is not positive. The second test
  // also keeps the divisions below from dividing by zero.
  if (d.IsEmpty() || in.zoom_x <= 0 || in.zoom_y <= 0) return placement;
  // Zoom is in 1/256 steps, with 256 meaning one screen pixel per movie pixel. A screen distance v
  // becomes v*256/zoom movie pixels, computed in 64 bits.
  const auto scale = [](std::int64_t v, std::int32_t zoom) { return static_cast<std::int32_t>(v * 256 / zoom); };
  // Example: a 320x240 movie at zoom 512 has screen (0,0,640,480). A parent clip starting at x 100
  // gives d.left 100, so the source left is 100*256/512 = 50 and the source right stays 320.
  const Rect source{scale(std::int64_t{d.left} - r.left, in.zoom_x), scale(std::int64_t{d.top} - r.top, in.zoom_y),
                    in.source_width - scale(std::int64_t{r.right} - d.right, in.zoom_x),
                    in.source_height - scale(std::int64_t{r.bottom} - d.bottom, in.zoom_y)};
  // A movie that is not shown returns the default placement, which is invisible with empty
  // rectangles.
  if (source.IsEmpty() || !in.shown) return placement;
  // The destination is scaled by the scene zoom in percent, so 100 leaves d unchanged.
  const auto zoom = [&](std::int32_t v) { return static_cast<std::int32_t>(std::int64_t{v} * in.scene_zoom / 100); };
  placement.visible = true;
  placement.source = ToVideoRect(source);
  placement.dest = {zoom(d.left), zoom(d.top), zoom(d.right), zoom(d.bottom)};
  return placement;
}

TKestVideo::TKestVideo(TKestBaseList& owner) : TKestCustomImage(owner, LT_VIDEO) {}

// The fade goes first. Then the open movie is silenced, and both the open id and the fading id are
// closed.
TKestVideo::~TKestVideo() {
  fade_.reset();
  if (media::TVideoItem* item = Item()) item->SetVol(kSilentLevel);
  CloseItem(item_);
  CloseItem(fading_item_);
}

media::TVideoItem* TKestVideo::FindItem(media::ItemId id) const {
  // Id 0 means no item and is never looked up.
  if (id == 0) return nullptr;
  media::TMediaManagers* managers = Owner().Media();
  return managers ? managers->VideoMan().FindMovie(id) : nullptr;
}

media::TVideoItem* TKestVideo::Item() const { return FindItem(item_); }

media::TVideoItem* TKestVideo::ShownItem() const {
  if (media::TVideoItem* item = Item()) return item;
  return FindItem(fading_item_);
}

// A nonzero id is zeroed whether or not a manager was there to close it.
void TKestVideo::CloseItem(media::ItemId& id) {
  if (id == 0) return;
  if (media::TMediaManagers* managers = Owner().Media()) managers->VideoMan().Close(id);
  id = 0;
}

std::int32_t TKestVideo::Level() const { return ConvertedVolume(settings_.volume, false); }

void TKestVideo::StartFadeIn() { fade_ = std::make_unique<TKestMixerFadein>(Level(), settings_.delay, false); }

// No surface is made without an open item or while surfaces are released; RestoreSurfaces calls
// this again later. The size is at least 1x1 even when the movie reports 0. In surface mode the
// current picture is copied in at once.
void TKestVideo::MakeSurface() {
  media::TVideoItem* item = Item();
  if (!item || SurfacesReleased()) return;
  movie_surface_ = std::make_unique<TDIBX>(std::max(1, item->SourceWidth()), std::max(1, item->SourceHeight()), 32);
  movie_surface_->Fill(0);
  // The image draws from the movie surface through this borrow. DropSurface clears the borrow
  // before it frees the surface.
  SetBorrowed(movie_surface_.get(), nullptr);
  if (!overlay_) CopyPicture();
}

void TKestVideo::DropSurface() {
  if (!movie_surface_) return;
  SetBorrowed(nullptr, nullptr);
  movie_surface_.reset();
}

// Uses the shown item, so a movie that is fading out keeps its overlay placement. Visibility is
// always applied, but the rectangles are applied only when the placement is visible.
void TKestVideo::PlaceOverlay() {
  media::TVideoItem* item = ShownItem();
  if (!item) return;
  OverlayInput in;
  in.source_width = item->SourceWidth();
  in.source_height = item->SourceHeight();
  in.zoom_x = ZoomXValue();
  in.zoom_y = ZoomYValue();
  const std::int64_t left = GetScreenLeft(), top = GetScreenTop();
  // The screen rectangle is the movie size times zoom/256, at the object's screen position.
  in.screen = MakeRect(left, top, std::int64_t{in.zoom_x} * in.source_width / 256, std::int64_t{in.zoom_y} * in.source_height / 256);
  if (Parent()) in.parent_clip = ClipToSelf(Parent());
  in.own_clip = ScreenClipRect();
  in.shown = IsShownOnActiveScreen();
  in.scene_zoom = kSceneZoom;
  const OverlayPlacement placement = kest::PlaceOverlay(in);
  if (placement.visible) item->SetRect(placement.source, placement.dest);
  item->SetVisible(placement.visible);
}

// Any running fade is dropped first. The first switch opens or closes the movie; the second starts
// the chosen mode on whatever item is then open.
void TKestVideo::SetPlayMode(std::uint8_t mode) {
  fade_.reset();
  play_mode_ = mode;
  switch (mode) {
    case LP_PLAY:
    case LP_PLAYFADE: {
      // An open movie is not reopened, but the second switch still applies the mode to it.
      if (item_ != 0) return;
      media::TMediaManagers* managers = Owner().Media();
      if (!managers || !managers->FileExists(source_)) return;
      media::TVideoManager& video = managers->VideoMan();
      item_ = video.OpenMovie(source_, !overlay_);
      media::TVideoItem* item = Item();
      if (!item || !item->HasMovie()) {  // refused: reported once, stays without a movie
        CloseItem(item_);
        return;
      }
      item->SetAutoRepeat(repeat_);
      MakeSurface();
      if (overlay_) PlaceOverlay();
      Invalidate();
      item->SetPan(settings_.balance);
      break;
    }
    case LP_STOP:
      if (item_ != 0) {
        Invalidate();
        CloseItem(item_);
        DropSurface();
        // Stopping clears the saved position, so the next play does not seek.
        saved_position_ = 0;
      }
      break;
    default: break;
  }
  media::TVideoItem* item = Item();
  switch (play_mode_) {
    case LP_PLAY:
      if (!item) return;
      item->SetVol(Level());
      item->Play();
      // When either pause flag is set, the item is started and then paused at once. A saved
      // position of 1 or more is sought afterwards.
      if (AnyPause()) item->Pause();
      if (saved_position_ >= 1) item->SetPosition(saved_position_);
      return;
    case LP_PLAYFADE:
      // No fade-in starts while paused; clearing the pause in LP_PLAYFADE mode starts it then.
      if (item && !AnyPause()) StartFadeIn();
      return;
    case LP_STOPFADE:
      // A fade-out with no open movie deletes the object at once.
      if (!item) {
        Owner().MarkPendingDelete(*this);
        return;
      }
      // The fade takes the movie over: from here on the object answers as without one.
      fade_ = std::make_unique<TKestMixerFadeout>(settings_.delay, false);
      // The item of an earlier fade-out is closed before the current item takes its place.
      CloseItem(fading_item_);
      fading_item_ = item_;
      item_ = 0;
      saved_position_ = 0;
      return;
    default: return;
  }
}

// Restarts from the beginning. It clears the saved position and PR_PAUSED, opens the movie in fade
// mode, and then replaces any fade that SetPlayMode made. With a delay the item is paused and
// silenced at 0 and a new fade-in starts. Without a delay it plays from 0 at its level.
void TKestVideo::Play() {
  saved_position_ = 0;
  paused_ = false;
  SetPlayMode(LP_PLAYFADE);
  media::TVideoItem* item = Item();
  if (!item) return;
  fade_.reset();
  if (settings_.delay > 0) {
    item->Pause();
    item->SetVol(kSilentLevel);
    item->SetPosition(0);
    StartFadeIn();
  } else {
    item->SetVol(Level());
    item->SetPosition(0);
    if (!item->IsPlaying()) item->Play();
  }
}

// Without an open movie, the source is opened only to read its length and then closed again. The
// result is 0 when there is no manager, no file or no item.
std::int32_t TKestVideo::Length() const {
  if (media::TVideoItem* item = Item()) return item->GetLen();
  media::TMediaManagers* managers = Owner().Media();
  if (!managers || !managers->FileExists(source_)) return 0;
  media::TVideoManager& video = managers->VideoMan();
  const media::ItemId id = video.OpenMovie(source_, true);
  media::TVideoItem* item = video.FindMovie(id);
  const std::int32_t length = item ? item->GetLen() : 0;
  video.Close(id);
  return length;
}

bool TKestVideo::Update(std::int32_t frame_time) {
  if (media::TVideoItem* shown = ShownItem()) {
    if (overlay_) {
      PlaceOverlay();
    } else {
      const std::uint32_t now = shown->Tick();
      // Unsigned subtraction keeps the test right across a wrap of the tick. Example: a last check
      // at 4294967290 and a tick of 30 give 36, which is over 32, so the picture is checked.
      if (now - paint_check_time_ > kPaintCheckMs) {
        paint_check_time_ = now;
        if (CopyPicture()) Invalidate();
      }
    }
  }
  // Only a non-repeating movie at its end counts as finished. With auto-scrap it is deleted;
  // otherwise the end event is offered on each such frame.
  if (media::TVideoItem* item = Item(); item && item->IsEnd() && !repeat_) {
    if (settings_.auto_scrap) {
      Owner().MarkPendingDelete(*this);
    } else {
      // While an entry waits (the interpreter holds events) no second one is added.
      RaiseEvent(PR_ONPLAYEND, {}, Duplicates::Skip);
    }
  }
  if (fade_) {
    // A fade-out works on the item it took over, and a fade-in works on the open one.
    media::TVideoItem* faded = fade_->IsFadeOut() ? FindItem(fading_item_) : Item();
    // A fade whose item is gone ends at once. A finished fade-out invalidates and returns true,
    // skipping the base update.
    if (!faded || fade_->Step(*faded, Owner().FrameClock())) {
      const bool fade_out = fade_->IsFadeOut();
      fade_.reset();
      if (fade_out) {
        Invalidate();
        return true;
      }
    }
  }
  return TKestCustomImage::Update(frame_time);
}

// The picture was copied when it was found new (Update): a paint that shows only part of the
// scene must not take a new picture that the rest of the object would then never show.
void TKestVideo::PaintSelf(TCustomDIBX& target) {
  // An overlay is laid over the scene by the shell, never drawn into it.
  if (overlay_) return;
  TKestCustomImage::PaintSelf(target);
}

bool TKestVideo::CopyPicture() {
  media::TVideoItem* item = ShownItem();
  // Nothing is copied without a shown item, a surface, or a new picture.
  if (!item || !movie_surface_ || !item->NeedPaint()) return false;
  const std::vector<std::uint8_t>* picture = item->Picture();
  const std::int32_t width = item->SourceWidth(), height = item->SourceHeight();
  // The picture must match the surface and hold exactly width x height x 4 bytes. For example,
  // 320x240 needs 307200 bytes.
  if (!picture || width != movie_surface_->Width() || height != movie_surface_->Height() ||
      picture->size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return false;
  // Each row goes to the address PixelAddress gives for it, so the surface's own row layout is
  // followed.
  for (std::int32_t y = 0; y < height; ++y)
    std::memcpy(movie_surface_->PixelAddress(0, y), picture->data() + static_cast<std::size_t>(y) * width * 4,
                static_cast<std::size_t>(width) * 4);
  return true;
}

void TKestVideo::PositionChanged() {
  TKestCustomImage::PositionChanged();
  if (overlay_) PlaceOverlay();
}

void TKestVideo::ReleaseSurfaces() {
  TKestCustomImage::ReleaseSurfaces();  // lets go of the borrowed surface first
  // The movie surface is freed after the base call; RestoreSurfaces remakes it through
  // MakeSurface.
  movie_surface_.reset();
}

void TKestVideo::RestoreSurfaces() {
  TKestCustomImage::RestoreSurfaces();
  MakeSurface();
}

// Only a playing, unpaused movie is paused here, and LeaveCabinet resumes only such a movie, so
// the script's pause state is kept.
void TKestVideo::EnterCabinet() {
  if (media::TVideoItem* item = Item(); item && !AnyPause() && (play_mode_ == LP_PLAY || play_mode_ == LP_PLAYFADE))
    item->Pause();
}

void TKestVideo::LeaveCabinet() {
  if (media::TVideoItem* item = Item(); item && !AnyPause() && (play_mode_ == LP_PLAY || play_mode_ == LP_PLAYFADE))
    item->Play();
}

std::optional<PropValue> TKestVideo::ReadProperty(std::uint8_t id) const {
  // Shared media settings such as volume and balance answer first.
  if (std::optional<PropValue> setting = settings_.Read(id)) return setting;
  media::TVideoItem* item = Item();
  switch (id) {
    case PR_SOURCE: return source_;
    case PR_REPEAT: return repeat_;
    case PR_PAUSED: return paused_;
    case PR_ONIDLE: return on_idle_;
    case PR_OVERLAY: return overlay_;
    case PR_INDEX: return item ? item->GetPosition() : std::int32_t{0};
    case PR_COUNT: return Length();
    case PR_PLAYING:
      if (!item || AnyPause()) return false;
      // Without repeat, a movie counts as playing until it reaches the last frame. For example,
      // with length 100 it plays while its position is below 99.
      return repeat_ || item->GetPosition() < item->GetLen() - 1;
    default: return TKestCustomImage::ReadProperty(id);
  }
}

void TKestVideo::WriteProperty(std::uint8_t id, const PropValue& value) {
  media::TVideoItem* item = Item();
  if (settings_.Write(id, value)) {
    if (id == PR_VOLUME) {
      if (item) item->SetVol(Level());
      // A running fade-in is retargeted to the new level; a fade-out keeps its course.
      if (fade_ && !fade_->IsFadeOut()) fade_->SetTargetLevel(Level());
    }
    if (item && id == PR_BALANCE) item->SetPan(settings_.balance);
    return;
  }
  switch (id) {
    case PR_SOURCE: {
      const std::string name = AsStr(value);
      // The same name changes nothing. A new name closes the movie and leaves the mode at LP_STOP
      // without opening anything.
      if (name == source_) return;
      Invalidate();
      fade_.reset();
      CloseItem(item_);
      DropSurface();
      source_ = name;
      play_mode_ = LP_STOP;
      return;
    }
    case PR_REPEAT: {
      const bool was = repeat_;
      repeat_ = AsBool(value);
      if (!item) return;
      item->SetAutoRepeat(repeat_);
      // Turning repeat on for an unpaused movie at its last frame rewinds it, so it plays again.
      if (repeat_ && !was && !paused_ && item->GetPosition() >= item->GetLen() - 1) item->SetPosition(0);
      return;
    }
    case PR_INDEX:
      // The position is kept for the next open and also sought on an open movie.
      saved_position_ = AsInt(value);
      if (item) item->SetPosition(saved_position_);
      return;
    case PR_PAUSED:
    case PR_ANIPAUSED: {
      const bool before = AnyPause();
      if (id == PR_PAUSED) paused_ = AsBool(value);
      else ani_paused_ = AsBool(value);
      // Only a change in the combined pause state acts. Leaving a pause in LP_PLAYFADE mode starts
      // a new fade-in rather than resuming directly.
      if (!item || before == AnyPause()) return;
      if (AnyPause()) item->Pause();
      else if (play_mode_ == LP_PLAYFADE) StartFadeIn();
      else item->Play();
      return;
    }
    case PR_OVERLAY: {
      const bool overlay = AsBool(value);
      if (overlay == overlay_) return;
      overlay_ = overlay;
      if (!item) return;
      // Reopened in the other mode where it was.
      const std::int32_t position = item->GetPosition();
      SetPlayMode(LP_STOP);
      // The position is stored after the stop, which clears it, and before the play, which seeks
      // to it.
      saved_position_ = position;
      SetPlayMode(LP_PLAY);
      return;
    }
    case PR_ZOOMX:
    case PR_ZOOMY:
      TKestCustomImage::WriteProperty(id, value);
      SizeIfDirty();
      if (overlay_) PlaceOverlay();
      else Invalidate();
      return;
    case PR_ONIDLE: on_idle_ = AsStr(value); return;
    case PR_COUNT:
    // These are read-only, so writes are ignored.
    case PR_PLAYING: return;
    case PR_LEFT:
    case PR_TOP:
    case PR_OFFSETX:
    case PR_OFFSETY:
    case PR_PLUSX:
    case PR_PLUSY:
    case PR_VISIBLE:
      TKestCustomImage::WriteProperty(id, value);
      if (overlay_) PlaceOverlay();
      return;
    default: TKestCustomImage::WriteProperty(id, value); return;
  }
}

void TKestVideo::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestCustomImage::SaveToStream(out, version);
  out.LString(source_);
  for (bool flag : {repeat_, settings_.auto_scrap, paused_}) out.Bool(flag);
  media::TVideoItem* item = Item();
  // The saved position is the open item's position, or 0 when there is none.
  settings_.SaveLevels(out, item ? item->GetPosition() : 0);
  out.U8(play_mode_);
  out.LString(settings_.on_play_end);
  out.LString(on_idle_);
  settings_.SaveRewindFlag(out, version);
  if (version >= 112) out.Bool(overlay_);
  settings_.SaveMuteFlag(out, version);
}

void TKestVideo::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestCustomImage::LoadFromStream(in, version, depth);
  const std::string source = in.LString();
  repeat_ = in.Bool();
  settings_.auto_scrap = in.Bool();
  const bool paused = in.Bool();
  const auto [delay, position] = settings_.LoadLevels(in);
  const std::uint8_t mode = in.U8();
  // A mode above LP_STOPFADE fails the read.
  if (mode > LP_STOPFADE) in.Fail("movie: play mode " + std::to_string(mode) + " is unknown");
  settings_.on_play_end = in.LString();
  on_idle_ = in.LString();
  settings_.LoadRewindFlag(in, version);
  overlay_ = version >= 112 ? in.Bool() : true;
  settings_.LoadMuteFlag(in, version);
  // The delay is 0 only during the source write and the stop-fade replay; it is restored before
  // the saved mode is applied.
  settings_.delay = 0;
  WriteProperty(PR_SOURCE, source);
  // With rewind-on-load the saved position is dropped and play starts at 0.
  saved_position_ = settings_.rewind_on_load ? 0 : position;
  paused_ = paused;
  // A movie saved while fading out is opened and played first, so the saved LP_STOPFADE has an
  // item to take over.
  if (mode == LP_STOPFADE) SetPlayMode(LP_PLAY);
  settings_.delay = delay;
  SetPlayMode(mode);
  // The pause is applied again after the mode, since starting playback does not keep it.
  if (media::TVideoItem* item = Item(); item && AnyPause()) item->Pause();
  AdoptLoadedSize();
}

}  // namespace kest
