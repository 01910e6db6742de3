// Opens a real window when a display is reachable (for example under xvfb-run) and checks that
// what is presented is what the window shows. Without a display those tests are skipped, so the
// suite never needs one; the failure to reach a display is checked instead.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <SDL.h>

#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_platform.h"

namespace kest::platform {
namespace {

class SdlSmokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* x_display = std::getenv("DISPLAY");
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    if ((!x_display || !*x_display) && (!wayland_display || !*wayland_display)) {
      GTEST_SKIP() << "no display (run under xvfb-run to include these tests)";
    }
    platform_ = CreateSdlPlatform();
    try {
      display_ = &platform_->OpenDisplay({{64, 48}, "\x83\x65\x83\x58\x83\x67", 1});  // "テスト"
    } catch (const NoDisplayError& error) {
      GTEST_SKIP() << error.what();
    }
  }

  std::unique_ptr<Platform> platform_;
  Display* display_ = nullptr;
};

// Sets (or with nullptr removes) an environment variable for the life of the object.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SdlWithoutDisplay, OpeningSaysThereIsNoDisplay) {
  // The X11 driver with no X server named: what a terminal without a desktop looks like.
  const ScopedEnvironment driver("SDL_VIDEODRIVER", "x11");
  const ScopedEnvironment x_display("DISPLAY", nullptr);
  const ScopedEnvironment wayland_display("WAYLAND_DISPLAY", nullptr);
  std::unique_ptr<Platform> platform = CreateSdlPlatform();
  try {
    platform->OpenDisplay({{64, 48}, "t"});
    FAIL() << "a display was opened";
  } catch (const NoDisplayError& error) {
    EXPECT_NE(std::string(error.what()).find("no display can be opened"), std::string::npos) << error.what();
  }
  EXPECT_EQ(platform->CurrentDisplay(), nullptr);
  EXPECT_EQ(platform->PollEvent(), std::nullopt);
}

TEST(SdlWithoutDisplay, DriversThatDrawNowhereDoNotCountAsADisplay) {
  // With no driver named and no desktop, SDL would fall back to its offscreen driver; only a
  // console's own graphics device could still give a real screen.
  if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "this machine has a graphics device";
  const ScopedEnvironment driver("SDL_VIDEODRIVER", nullptr);
  const ScopedEnvironment x_display("DISPLAY", nullptr);
  const ScopedEnvironment wayland_display("WAYLAND_DISPLAY", nullptr);
  std::unique_ptr<Platform> platform = CreateSdlPlatform();
  EXPECT_THROW(platform->OpenDisplay({{64, 48}, "t"}), NoDisplayError);
  EXPECT_EQ(platform->CurrentDisplay(), nullptr);
}

std::uint32_t PixelAt(const Image& image, int x, int y) {
  const std::uint8_t* p = &image.bgrx[(static_cast<std::size_t>(y) * image.size.width + x) * 4];
  return p[0] | (p[1] << 8) | (p[2] << 16);
}

TEST_F(SdlSmokeTest, PresentedRectanglesReachTheWindowAndTheRestStaysBlack) {
  Image scene{{64, 48}, std::vector<std::uint8_t>(64 * 48 * 4)};
  for (std::size_t i = 0; i < scene.bgrx.size(); i += 4) {
    scene.bgrx[i] = 0x30;      // blue
    scene.bgrx[i + 1] = 0x60;  // green
    scene.bgrx[i + 2] = 0x90;  // red
  }
  const Rect changed[] = {{8, 8, 24, 16}};
  EXPECT_TRUE(display_->Present(scene.View(), changed));
  const Image shown = display_->CaptureOutput();
  ASSERT_EQ(shown.size, (Size{64, 48}));
  EXPECT_EQ(PixelAt(shown, 8, 8), 0x906030u);
  EXPECT_EQ(PixelAt(shown, 23, 15), 0x906030u);
  EXPECT_EQ(PixelAt(shown, 24, 15), 0u);  // not presented: still black
  EXPECT_EQ(PixelAt(shown, 0, 0), 0u);

  ASSERT_TRUE(display_->SetScale(2));
  const Image scaled = display_->CaptureOutput();
  // Some window managers resize late; the scene is then fitted into what the window has.
  if (scaled.size == (Size{128, 96})) {
    EXPECT_EQ(PixelAt(scaled, 16, 16), 0x906030u);
    EXPECT_EQ(PixelAt(scaled, 47, 31), 0x906030u);
    EXPECT_EQ(PixelAt(scaled, 48, 31), 0u);
  }
}

TEST_F(SdlSmokeTest, AResizedWindowShowsTheSceneAtTheLargestWholeMultipleWithBars) {
  auto* sdl = dynamic_cast<SdlDisplay*>(display_);
  ASSERT_NE(sdl, nullptr);
  EXPECT_NE(SDL_GetWindowFlags(sdl->Window()) & SDL_WINDOW_RESIZABLE, 0u);
  EXPECT_NE(SDL_GetWindowFlags(sdl->Window()) & SDL_WINDOW_ALLOW_HIGHDPI, 0u);
  Image scene{{64, 48}, std::vector<std::uint8_t>(64 * 48 * 4)};
  for (std::size_t i = 0; i < scene.bgrx.size(); i += 4) scene.bgrx[i + 2] = 0xC0;  // red
  const Rect changed[] = {{8, 8, 24, 16}};
  ASSERT_TRUE(display_->Present(scene.View(), changed));
  SDL_SetWindowSize(sdl->Window(), 150, 120);  // as the user drags the corner
  int width = 0, height = 0;
  for (int wait = 0; wait < 100 && (width != 150 || height != 120); ++wait) {  // X applies it soon after
    SDL_Delay(10);
    SDL_PumpEvents();
    SDL_GetWindowSize(sdl->Window(), &width, &height);
  }
  if (width != 150 || height != 120) GTEST_SKIP() << "the window manager kept the window's size";
  // Twice the scene (128 x 96), centred: bars of 11 pixels left and 12 above; the capture starts
  // at the scene's top. Edges stay sharp.
  const Image shown = display_->CaptureOutput();
  ASSERT_EQ(shown.size, (Size{150, 120 - 12}));
  EXPECT_EQ(PixelAt(shown, 11 + 16, 16), 0xC00000u);
  EXPECT_EQ(PixelAt(shown, 11 + 47, 31), 0xC00000u);
  EXPECT_EQ(PixelAt(shown, 11 + 48, 31), 0u);
  EXPECT_EQ(PixelAt(shown, 5, 5), 0u);  // the left bar
  // The pointer maps through the same placement.
  EXPECT_EQ(sdl->WindowToScene(11 + 16, 12 + 16), (Point{8, 8}));
}

TEST_F(SdlSmokeTest, TheScreenReportsItsModes) {
  const DisplayMode desktop = display_->DesktopMode();
  EXPECT_GT(desktop.width, 0);
  EXPECT_GT(desktop.height, 0);
  EXPECT_GE(desktop.bits_per_pixel, 15);
  for (const DisplayMode& mode : display_->DisplayModes()) {
    EXPECT_GT(mode.width, 0);
    EXPECT_GT(mode.height, 0);
  }
  // Whatever a pump of the queue brings, it must not be a close request.
  while (std::optional<InputEvent> event = platform_->PollEvent()) {
    EXPECT_FALSE(std::holds_alternative<CloseRequest>(*event));
  }
}

TEST_F(SdlSmokeTest, APointerPictureBecomesTheWindowsCursorAndGoesBack) {
  SDL_Cursor* standard = SDL_GetCursor();
  PointerImage picture{{2, 2}, std::vector<std::uint8_t>(16, 0xFF), {1, 1}};
  EXPECT_TRUE(display_->SetPointerImage(&picture));
  EXPECT_NE(SDL_GetCursor(), standard);
  EXPECT_TRUE(display_->SetPointerImage(nullptr));
  EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
  // An empty picture is refused and leaves the standard pointer.
  PointerImage empty;
  EXPECT_FALSE(display_->SetPointerImage(&empty));
  EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
}

// Text input is off until a text field takes the focus; the input method's events arrive as the
// player's, in CP932 with byte offsets; the clipboard goes through SDL's and back.
TEST_F(SdlSmokeTest, TextInputCompositionsAndTheClipboard) {
  EXPECT_FALSE(SDL_IsTextInputActive());
  platform_->StartTextInput({4, 4, 5, 16});
  EXPECT_TRUE(SDL_IsTextInputActive());
  while (platform_->PollEvent()) {
  }
  SDL_Event editing{};
  editing.type = SDL_TEXTEDITING;
  editing.edit.windowID = SDL_GetWindowID(SDL_GetKeyboardFocus());
  std::snprintf(editing.edit.text, sizeof editing.edit.text, "%s", "\xe3\x81\x8b\xe3\x81\xaa");  // "かな"
  editing.edit.start = 1;
  editing.edit.length = 1;
  ASSERT_EQ(SDL_PushEvent(&editing), 1);
  SDL_Event input{};
  input.type = SDL_TEXTINPUT;
  std::snprintf(input.text.text, sizeof input.text.text, "%s", "\xe3\x80\x9c\xf0\x9f\x98\x80");  // "〜😀"
  ASSERT_EQ(SDL_PushEvent(&input), 1);
  std::optional<TextEditing> composed;
  std::optional<TextInput> typed;
  for (int tries = 0; tries < 100 && !(composed && typed); ++tries) {
    while (std::optional<InputEvent> event = platform_->PollEvent()) {
      if (const auto* e = std::get_if<TextEditing>(&*event)) composed = *e;
      if (const auto* t = std::get_if<TextInput>(&*event)) typed = *t;
    }
  }
  ASSERT_TRUE(composed);
  EXPECT_EQ(composed->cp932_text, "\x82\xA9\x82\xC8");
  EXPECT_EQ(composed->caret, 2u);
  EXPECT_EQ(composed->selection, 2u);
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->cp932_text, "\x81\x60?");  // U+301C is 81 60; what has no CP932 form is "?"
  platform_->StopTextInput();
  EXPECT_FALSE(SDL_IsTextInputActive());

  platform_->SetClipboard("\x96\xBC\x91\x4F");  // "名前"
  EXPECT_EQ(platform_->Clipboard(), "\x96\xBC\x91\x4F");
}

}  // namespace
}  // namespace kest::platform
