// SaveScreen: a screen into a layered image in the base folder or a memory file, scaled when
// asked, and what becomes of the file afterwards.

#include <gtest/gtest.h>

#include <filesystem>

#include "images/zelk.h"
#include "images/zelk_cache.h"
#include "objects/save_screen.h"
#include "scenario/install_file.h"
#include "scene_harness.h"
#include "support/temp_folder.h"
#include "vfs/file_manager.h"

namespace kest {
namespace {

using testing::SceneHarness;
using testing::TempFolder;

class SaveScreenTest : public ::testing::Test {
 protected:
  SaveScreenTest() : scene_(64, 48), files_({.scan_optical_mounts = false}) {
    files_.SetBaseFolder(folder_.Path().string() + "/");
    scene_.Box("left", {0, 0, 32, 48}, 0x0000FF);
    scene_.Box("right", {32, 0, 32, 48}, 0xFF0000);
    scene_.Box("dusk", {0, 0, 64, 48}, 0x00FF00, &scene_.list.InactiveScreen());
    scene_.RunFrame();
  }

  bool Save(SaveScreenRequest request, TExitDeletions* deletions = nullptr) {
    return SaveScreen(request, {.scene = scene_.list, .files = files_, .images = &images_, .deletions = deletions});
  }
  // The first frame of a layered image the player can read.
  std::unique_ptr<TZelkFrame> Read(const std::string& name) {
    TZelkFrameList list;
    list.LoadFromBytes(files_.ReadFile(name), name);
    if (list.frames.empty()) return nullptr;
    return std::move(list.frames.front());
  }
  std::uint32_t ScenePixel(std::int32_t x, std::int32_t y) { return scene_.list.Surface().GetPixel(x, y) & 0xFFFFFF; }

  TempFolder folder_;
  SceneHarness scene_;
  TVrFileManager files_;
  TZelkCollection images_{files_};
};

TEST_F(SaveScreenTest, WritesTheScreenAsALayeredImage) {
  ASSERT_TRUE(Save({.name = "shot.zel"}));
  auto frame = Read("shot.zel");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->picture.Width(), 64);
  EXPECT_EQ(frame->picture.BitCount(), 24);
  EXPECT_EQ(frame->picture.Get(5, 5), ScenePixel(5, 5));
  EXPECT_EQ(frame->picture.Get(40, 30), ScenePixel(40, 30));
  EXPECT_EQ(frame->KeyColor, -1);

  // The other screen, halved: each side on its own, the colours kept where they do not mix.
  ASSERT_TRUE(Save({.name = "SHOT.ZEL", .width = 32, .height = 24, .other_screen = true}));
  frame = Read("shot.zel");  // the same file: the cache forgot the old content
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->picture.Width(), 32);
  EXPECT_EQ(frame->picture.Height(), 24);
  EXPECT_EQ(frame->picture.Get(10, 10), 0x00FF00u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1);
}

TEST_F(SaveScreenTest, AMemoryFileIsReadLikeAnyOther) {
  ASSERT_TRUE(Save({.name = "mem:x.zel", .width = 16, .height = 12}));
  EXPECT_TRUE(files_.Exists("mem:x.zel"));
  auto frame = Read("mem:x.zel");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->picture.Width(), 16);
  EXPECT_EQ(frame->picture.Get(2, 2), ScenePixel(5, 5));
  // Written again, it holds the new picture only.
  ASSERT_TRUE(Save({.name = "mem:x.zel", .width = 8, .height = 6}));
  EXPECT_EQ(Read("mem:x.zel")->picture.Width(), 8);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
}

TEST_F(SaveScreenTest, RefusesWhatItCannotOrMustNotWrite) {
  std::filesystem::create_directory(folder_.Path() / "Shots");
  const SaveScreenRequest refused[] = {
      {.name = "shot.bmp"},
      {.name = "..\\shot.zel"},
      {.name = "\\shot.zel"},
      {.name = "missing\\shot.zel"},
      {.name = "shot.zel", .width = -1},
      {.name = "shot.zel", .width = 5000, .height = 5000},
      {.name = "shot.zel", .width = 70000, .height = 1},
  };
  for (const SaveScreenRequest& request : refused) EXPECT_FALSE(Save(request)) << request.name;
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Path() / "Shots"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1);
  EXPECT_TRUE(Save({.name = "shots\\a.zel"}));  // folders match without regard to case
  EXPECT_TRUE(std::filesystem::exists(folder_.Path() / "Shots" / "a.zel"));
  files_.SetBaseFolder((folder_.Path() / "gone").string() + "/");
  EXPECT_FALSE(Save({.name = "shot.zel"}));
}

// Keep mode 1 deletes at the end what the player wrote, unless the file changed since; keep
// mode 2 lists the name in "install.dat", which is rewritten only when it reads back whole.
TEST_F(SaveScreenTest, KeepModesDeleteAtTheEndOrListTheFile) {
  {
    TExitDeletions deletions;
    ASSERT_TRUE(Save({.name = "temp.zel", .keep_mode = 1}, &deletions));
    ASSERT_TRUE(Save({.name = "changed.zel", .keep_mode = 1}, &deletions));
    ASSERT_TRUE(Save({.name = "TEMP.ZEL", .keep_mode = 1}, &deletions));
    EXPECT_EQ(deletions.Count(), 2u);
    folder_.Write("changed.zel", {1, 2, 3});  // someone else's now
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "temp.zel"));
  EXPECT_TRUE(std::filesystem::exists(folder_.Path() / "changed.zel"));

  InstallFile install;
  install.version = 105;
  install.InstallId = "ID";
  install.file_names = {"SAVE.DAT"};
  folder_.Write("install.dat", WriteInstallFile(install));
  ASSERT_TRUE(Save({.name = "thumb.zel", .keep_mode = 2}));
  ASSERT_TRUE(Save({.name = "THUMB.zel", .keep_mode = 2}));
  const Bytes rewritten = folder_.Read("install.dat");
  const InstallFile read = ReadInstallFile(rewritten, "install.dat");
  EXPECT_EQ(read.version, 107);
  EXPECT_EQ(std::string(rewritten.begin(), rewritten.begin() + 5), "is107");
  EXPECT_EQ(read.InstallId, "ID");
  ASSERT_EQ(read.file_names.size(), 2u);
  EXPECT_EQ(read.file_names[1], "thumb.zel");

  Bytes damaged = WriteInstallFile(install);
  damaged.push_back(0);  // a byte nobody reads: not rewritten
  folder_.Write("install.dat", damaged);
  ASSERT_TRUE(Save({.name = "other.zel", .keep_mode = 2}));
  EXPECT_EQ(folder_.Read("install.dat"), damaged);
}

}  // namespace
}  // namespace kest
