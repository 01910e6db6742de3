#pragma once
// The files the demo title needs besides its pages, drawn in code and written with the project's
// own writers when the demo is built; no picture or motion file is checked in.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "images/zelk.h"

namespace kest::demo {

// The gallery's pictures and the transitions' mask picture; `seed` is the project's
// identification code, which scrambles the background.
void WriteGalleryFiles(const std::filesystem::path& folder, std::int32_t seed);
// The animation scene's pictures, motion file and pointer.
void WriteAnimationFiles(const std::filesystem::path& folder);
// The music room's sounds: "loop.ogg" (two seconds of 441 Hz, seamless when it loops) and
// "click.wav" (a short falling blip) and "tune.mid" (four bars of a MIDI tune).
void WriteMusicFiles(const std::filesystem::path& folder);
// The choices scene's scroll picture and check mark.
void WriteChoicesFiles(const std::filesystem::path& folder);
// The settings scene's slider, scroll bar and gauge pictures.
void WriteSettingsFiles(const std::filesystem::path& folder);
// The effects scene's caption files: "digits.zel" (ten digit cells of 16 x 24), "ball.zel" and
// the cinema file "reel.kmt".
void WriteCaptionFiles(const std::filesystem::path& folder);
// The effects scene's particle pictures: "snow.zel" and "star.zel".
void WriteEffectsFiles(const std::filesystem::path& folder);

// The showcase story's pictures and sounds: backgrounds, characters, the message window,
// buttons, particles, sliders, "theme.ogg" and "chime.wav".
void WriteShowcaseFiles(const std::filesystem::path& folder);
// The two characters, "misaki.zel" and "haruto.zel": one frame per expression.
void WriteCharacterFiles(const std::filesystem::path& folder);
void WriteShowcaseSounds(const std::filesystem::path& folder);

// The characters' pictures: their size, the tile that frames share the body by, and the
// expressions in frame order.
inline constexpr std::int32_t kCharacterWidth = 220, kCharacterHeight = 400, kCharacterTile = 20;
enum class Expression { Normal, Smile, Surprised, Closed };
inline constexpr int kExpressionCount = 4;

// A frame of one picture with an optional key (the picture format's native value).
inline std::unique_ptr<TZelkFrame> Frame(ZelkPicture picture, std::int32_t key = -1) {
  auto frame = std::make_unique<TZelkFrame>();
  frame->picture = std::move(picture);
  frame->KeyColor = key;
  frame->UpdateKeyColorRgb();
  return frame;
}

}  // namespace kest::demo
