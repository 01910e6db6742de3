// Whole frames on the headless platform: the frame loop's own cost per frame with a title that
// does nothing (a script parked in a long wait, nothing on screen changes), and the demo title
// as it plays (three boxes moved every frame, their old and new places repainted and presented),
// and a title that starts a new message page every frame, without and with the text log of
// --text-out (written to a file): the log's cost per frame. items_per_second is frames per second.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>

#include "platform/glyph_engine.h"
#include "platform/headless/headless_platform.h"
#include "shell/play_loop.h"
#include "shell/run_ui_text.h"
#include "shell/text_out.h"
#include "source/title_source.h"
#include "support/temp_folder.h"

namespace kest::shell {
namespace {

constexpr std::uint32_t kFramesPerIteration = 100;

class HeadlessPlayer {
 public:
  // With `text_log`, each page a message box starts is written to it as --text-out does.
  explicit HeadlessPlayer(const std::string& source_folder, const std::string& text_log = {}) {
    source::CompileTitle({.source_folder = source_folder, .output_folder = game_.Path().string()});
    session_ = std::make_unique<PlayerSession>(
        SessionStart{.game_folders = {game_.Path().string()},
                     .program_folder = game_.Path().string() + "/",
                     .glyph_engine = [] { return platform::MakeGlyphEngine({.fake = true}); }},
        host_);
    if (!text_log.empty()) {
      text_out_.emplace(text_log);
      text_out_->Attach(session_->Scene().Messages(), frame_number_);
    }
    TProject& project = session_->Project();
    platform::Display& display =
        platform_.OpenDisplay({.scene = {project.ScreenWidth, project.ScreenHeight}, .title = project.Title});
    screen_ = std::make_unique<TScreenManager>(display, platform::Size{project.ScreenWidth, project.ScreenHeight},
                                               platform::Size{project.ScreenWidth, project.ScreenHeight});
    window_ = std::make_unique<WindowPicture>(
        display, [this](const platform::SurfaceView& picture, std::span<const platform::Rect> changed) {
          return screen_->Present(picture, changed);
        });
    boxes_.AttachWindow(window_.get());
  }
  ~HeadlessPlayer() {
    boxes_.AttachWindow(nullptr);
    if (text_out_) TextOutFile::Detach(session_->Scene().Messages());
  }

  void RunFrames(std::uint32_t frames) {
    PlayLoop loop(*session_, platform_, &platform_, host_, *screen_, {.picture = *window_, .boxes = boxes_}, errors_,
                  {.frames = frames, .frame_number = &frame_number_});
    loop.Run();
  }

 private:
  testing::TempFolder game_;
  std::ostringstream log_;
  platform::HeadlessPlatform platform_{platform::HeadlessOptions{.log = &log_}};
  ErrorLog errors_{log_};
  RunUiText ui_text_ = MakeRunUiText(PlayerOptions{.glyphs = GlyphSource::kFake});
  DialogShots shots_{""};
  MessageBoxes boxes_{platform_, &platform_, *ui_text_.text, shots_, log_};
  PlatformHost host_{platform_, boxes_};
  std::uint32_t frame_number_ = 0;
  std::optional<TextOutFile> text_out_;
  std::unique_ptr<PlayerSession> session_;
  std::unique_ptr<TScreenManager> screen_;
  std::unique_ptr<WindowPicture> window_;
};

void RunTitle(benchmark::State& state, const std::string& source_folder, const std::string& text_log = {}) {
  HeadlessPlayer player(source_folder, text_log);
  player.RunFrames(kFramesPerIteration);  // the start-up frames are not measured
  for (auto _ : state) player.RunFrames(kFramesPerIteration);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFramesPerIteration);
}

void BM_IdleTitleFrames(benchmark::State& state) {
  testing::TempFolder source;
  std::ofstream(source.File("project.kest")) << "title \"Idle\"\nscreen 800 600\nstart-page \"start.ksb\"\n";
  std::ofstream(source.File("start.kss")) << "Wait 2000000000\n";
  RunTitle(state, source.Path().string());
}
BENCHMARK(BM_IdleTitleFrames);

void BM_DemoTitleFrames(benchmark::State& state) { RunTitle(state, KEST_DEMO_SOURCE); }
BENCHMARK(BM_DemoTitleFrames);

// A new page of 40 characters, a counter among them, every frame.
void RunMessageTitle(benchmark::State& state, bool text_log) {
  testing::TempFolder source;
  std::ofstream(source.File("project.kest")) << "title \"Pages\"\nscreen 800 600\nstart-page \"start.ksb\"\n";
  std::ofstream(source.File("start.kss"))
      << "VarNew i, type: int, value: 0\n"
         "MesNew PR_NAME: \"mes\", PR_WIDTH: 760, PR_HEIGHT: 100, PR_FONTHEIGHT: 24, PR_TEXTDELAY: 0\n"
         "WhileInit i = 0\n"
         "While TRUE\n"
         "  [frame-end] TextIns \"Page <VAR NAME=\\\"i\\\"> of the message log: the quick brown fox.\", box: \"mes\", source: TRUE\n"
         "  WhileLoop i = i + 1\n";
  RunTitle(state, source.Path().string(), text_log ? source.File("text.jsonl") : std::string());
}
void BM_MessagePageFrames(benchmark::State& state) { RunMessageTitle(state, false); }
BENCHMARK(BM_MessagePageFrames);
void BM_MessagePageFramesTextOut(benchmark::State& state) { RunMessageTitle(state, true); }
BENCHMARK(BM_MessagePageFramesTextOut);

}  // namespace
}  // namespace kest::shell
