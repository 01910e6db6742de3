#include "objects/save_screen.h"

#include <algorithm>
#include <system_error>

#include "core/cp932.h"
#include "core/errors.h"
#include "images/zelk.h"
#include "images/zelk_cache.h"
#include "objects/scene_list.h"
#include "scenario/install_file.h"
#include "vfs/atomic_file.h"
#include "vfs/file_manager.h"
#include "vfs/real_files.h"

namespace kest {

namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kJpegQuality = 70;
constexpr char kInstallFileName[] = "install.dat";
constexpr std::int32_t kInstallVersion = 107;

bool SameIgnoringCase(const std::string& a, const std::string& b) { return cp932::SameText(a, b); }

// The screen's whole picture at 24 bits, scaled to width x height by interpolating between the
// four nearest pixels when the size differs.
ZelkPicture CapturePicture(TCustomDIBX& surface, std::int32_t width, std::int32_t height) {
  const std::int32_t source_width = surface.Width(), source_height = surface.Height();
  ZelkPicture picture;
  picture.Resize(width, height, 24, false, ZelkPicture::Fill::None);
  const auto pixel = [&surface](std::int32_t x, std::int32_t y) { return surface.PixelAddress(x, y); };
  if (width == source_width && height == source_height) {
    for (std::int32_t y = 0; y < height; ++y) {
      const std::uint8_t* in = pixel(0, y);
      std::uint8_t* out = picture.Row(y);
      for (std::int32_t x = 0; x < width; ++x, in += 4, out += 3) std::copy(in, in + 3, out);
    }
    surface.Unlock();
    return picture;
  }
  // Sample positions in 16.16 fixed point, pixel centres mapped onto pixel centres.
  const auto step = [](std::int32_t from, std::int32_t to) {
    return to > 1 ? (static_cast<std::int64_t>(from - 1) << 16) / (to - 1) : 0;
  };
  const std::int64_t step_x = step(source_width, width), step_y = step(source_height, height);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::int64_t sy = y * step_y;
    const auto y0 = static_cast<std::int32_t>(sy >> 16);
    const std::int32_t y1 = std::min(y0 + 1, source_height - 1);
    const auto fy = static_cast<std::uint32_t>(sy & 0xFFFF);
    const std::uint8_t* row0 = pixel(0, y0);
    const std::uint8_t* row1 = pixel(0, y1);
    std::uint8_t* out = picture.Row(y);
    for (std::int32_t x = 0; x < width; ++x) {
      const std::int64_t sx = x * step_x;
      const auto x0 = static_cast<std::int32_t>(sx >> 16);
      const std::int32_t x1 = std::min(x0 + 1, source_width - 1);
      const auto fx = static_cast<std::uint32_t>(sx & 0xFFFF);
      for (int c = 0; c < 3; ++c) {
        const std::uint64_t top = row0[x0 * 4 + c] * std::uint64_t{0x10000 - fx} + row0[x1 * 4 + c] * std::uint64_t{fx};
        const std::uint64_t bottom = row1[x0 * 4 + c] * std::uint64_t{0x10000 - fx} + row1[x1 * 4 + c] * std::uint64_t{fx};
        const std::uint64_t value = top * (0x10000 - fy) + bottom * fy;
        *out++ = static_cast<std::uint8_t>((value + (std::uint64_t{1} << 31)) >> 32);
      }
    }
  }
  surface.Unlock();
  return picture;
}

// The real path for `name` inside the base folder: its folders must exist (matched without regard
// to case); the file is the existing one of that name, or a new one. None for a name that would
// leave the folder or has no file-system form.
std::optional<std::string> TargetPath(const std::string& base, const std::string& name) {
  if (!real_files::IsContainedName(name) || name.front() == '\\' || name.front() == '/') return std::nullopt;
  const std::string folder_part = TVrFileManager::ParentFolder(name);
  std::string folder = base.empty() || base.back() == '/' ? base : base + "/";
  if (!folder_part.empty()) {
    const std::optional<std::string> found = real_files::Resolve(folder, folder_part);
    std::error_code error;
    if (!found || !fs::is_directory(*found, error)) return std::nullopt;
    folder = *found + "/";
  }
  std::string leaf;
  try {
    leaf = cp932::ToUtf8(std::string_view(name).substr(folder_part.size()));
  } catch (const KestError&) {
    return std::nullopt;
  }
  if (leaf.empty()) return std::nullopt;
  return real_files::FindEntry(folder, leaf).value_or(folder + leaf);
}

// Keep mode 2: the name joins the files "install.dat" lists for the uninstaller. A file that does
// not read back to exactly its own bytes (damage, or fields this player does not know) is left
// alone; a rewrite is atomic.
void ListInInstallFile(const std::string& base, const std::string& name) {
  const std::optional<std::string> path = real_files::FindEntry(base, kInstallFileName);
  if (!path || !real_files::IsFile(*path)) return;
  try {
    const Bytes bytes = real_files::Load(*path);
    InstallFile install = ReadInstallFile(bytes, *path);
    if (WriteInstallFile(install) != bytes) return;
    for (const std::string& listed : install.file_names)
      if (SameIgnoringCase(listed, name)) return;
    install.file_names.push_back(name);
    install.version = kInstallVersion;
    WriteFileAtomically(*path, WriteInstallFile(install));
  } catch (const KestError&) {
    // A damaged or unwritable install file stays as it was; the capture itself was written.
  }
}

}  // namespace

void TExitDeletions::Add(const std::string& path) {
  std::error_code error;
  Written written{path, fs::file_size(path, error), fs::last_write_time(path, error)};
  if (error) return;
  for (Written& listed : files_) {
    if (SameIgnoringCase(listed.path, path)) {
      listed = std::move(written);
      return;
    }
  }
  files_.push_back(std::move(written));
}

void TExitDeletions::Rewritten(const std::string& path) {
  for (const Written& listed : files_) {
    if (SameIgnoringCase(listed.path, path)) {
      Add(path);
      return;
    }
  }
}

void TExitDeletions::DeleteAll() {
  for (const Written& listed : files_) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(listed.path, error);
    if (error || size != listed.size) continue;
    const fs::file_time_type time = fs::last_write_time(listed.path, error);
    if (error || time != listed.time) continue;
    fs::remove(listed.path, error);  // failures are ignored: the run is over
  }
  files_.clear();
}

bool SaveScreen(const SaveScreenRequest& request, const SaveScreenTargets& targets) {
  const std::string& name = request.name;
  const std::string& base = targets.files.BaseFolder();
  std::error_code error;
  if (base.empty() || !fs::is_directory(base, error)) return false;
  if (name.size() < 4 || !cp932::SameText(std::string_view(name).substr(name.size() - 4), ".zel")) return false;
  const bool memory = cp932::SameText(std::string_view(name).substr(0, 4), "mem:");

  TKestBaseList& scene = targets.scene;
  const std::int32_t scene_width = scene.Width(), scene_height = scene.Height();
  const std::int32_t width = request.width != 0 ? request.width : scene_width;
  const std::int32_t height = request.height != 0 ? request.height : scene_height;
  if (width < 1 || height < 1 || scene_width < 1 || scene_height < 1) return false;
  // Each side on its own (their product may wrap), then the format's limit on a picture.
  if (width > kMaxZelkSide || height > kMaxZelkSide || std::int64_t{width} * height > kMaxZelkPixels) return false;

  TKestBase& screen = request.other_screen ? scene.InactiveScreen() : scene.ActiveScreen();
  screen.PaintDirty();
  TCustomDIBX* surface = screen.GetSurface();
  if (!surface || surface->IsEmpty() || surface->BitCount() != 32) return false;

  TZelkFrameList list;
  auto frame = std::make_unique<TZelkFrame>();
  frame->KeyColor = -1;
  frame->picture = CapturePicture(*surface, width, height);
  frame->UpdateKeyColorRgb();
  list.frames.push_back(std::move(frame));

  std::optional<std::string> path;
  try {
    if (memory) {
      TVrFile* entry = targets.files.FindMemoryEntry(name);
      if (!entry || !entry->Data)
        entry = &targets.files.Archive(TVrFileManager::kMemoryArchive).AddMemoryEntry(name);
      const Bytes bytes = list.Write({.compression = ZelkCompression::None, .jpeg_quality = kJpegQuality});
      entry->Data->Clear();
      entry->Data->Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
      entry->Size = static_cast<std::int64_t>(bytes.size());
    } else {
      path = TargetPath(base, name);
      if (!path) return false;
      list.WriteToFile(*path, {.compression = ZelkCompression::Zlib, .jpeg_quality = kJpegQuality});
    }
  } catch (const KestError&) {
    return false;  // the old file, if any, is whole
  }

  if (targets.images) targets.images->Purge(name);
  targets.files.ForgetCached(name);

  if (path && targets.deletions) {
    if (request.keep_mode == 1) targets.deletions->Add(*path);
    else targets.deletions->Rewritten(*path);
  }
  if (path && request.keep_mode == 2) ListInInstallFile(base.back() == '/' ? base : base + "/", name);
  return true;
}

}  // namespace kest
