#pragma once
// A scene for message-box tests: fake glyphs, and text commands served from a table by page
// file and command index. Tests add the hooks they need (VARs, read marks, the backlog layout).

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/cp932.h"
#include "objects/message/mes.h"
#include "render/glyphs/fake_rasterizer.h"
#include "render/glyphs/font_pixel_manager.h"
#include "scene_harness.h"

namespace kest::testing {

inline std::string Sjis(const char* utf8) { return cp932::FromUtf8(utf8); }

struct MessageScene {
  SceneHarness scene{320, 240};
  TFontPixelManager glyphs{MakeFakeRasterizer()};
  std::map<std::pair<std::string, std::int32_t>, std::string> commands;

  MessageScene() {
    MessageServices& services = scene.list.Messages();
    services.glyphs = &glyphs;
    services.command_text = [this](const std::string& page, std::int32_t command) -> std::optional<std::string> {
      const auto it = commands.find({page, command});
      if (it == commands.end()) return std::nullopt;
      return it->second;
    };
  }

  // A box on the active screen at `r` with the given font height.
  TKestMes& MakeBox(const std::string& name, Rect r, std::int32_t font_height) {
    auto& box = static_cast<TKestMes&>(*scene.list.CreateByKind(LT_MES));
    box.SetName(name);
    box.SetParent(&scene.list.ActiveScreen());
    SetProp(box, PR_LEFT, r.left);
    SetProp(box, PR_TOP, r.top);
    SetProp(box, PR_WIDTH, r.Width());
    SetProp(box, PR_HEIGHT, r.Height());
    SetProp(box, PR_FONTHEIGHT, font_height);
    return box;
  }
};

}  // namespace kest::testing
