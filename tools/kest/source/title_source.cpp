/*
 * Converts whole titles between their source folders and their compiled files. ReadTitleFiles
 * collects a title's files from a folder or an archive, and each file carries either its content
 * or the error that stopped it. DumpTitle uses those files to write the project, the preview menus
 * and the pages back as source. It parses every page first so that jumps can look up labels in
 * other pages. CompileTitle goes the other way: it compiles project.kest, the choice sources and
 * the .kss pages, resolves targets across pages, and writes nothing while source errors remain. It
 * then writes either one archive or a folder of files, and DumpFile and DumpRegionFile each handle
 * a single file.
 */
#include "source/title_source.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/cp932.h"
#include "core/errors.h"
#include "output_files.h"
#include "source/choice_source.h"
#include "scenario/project_file.h"
#include "source/page_source.h"
#include "source/project_source.h"
#include "source/source_text.h"
#include "vfs/archive.h"
#include "vfs/atomic_file.h"
#include "vfs/real_files.h"

namespace kest::source {

namespace fs = std::filesystem;

namespace {

constexpr char kProjectSource[] = "project.kest";
// The compiled project file; a folder or archive counts as a title only when it holds an entry of
// this name.
constexpr char kProjectFile[] = "kest.kpb";

// Compares bytes exactly, so "A.KSS" does not end with ".kss"; IsPageName, by contrast, ignores
// case.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Keeps the bytes as they are, with no decoding; the source compilers take them as UTF-8.
std::string ReadText(const std::string& path) {
  const Bytes bytes = real_files::Load(path);
  return std::string(bytes.begin(), bytes.end());
}

using Wanted = std::function<bool(std::string_view)>;

// The file `name` with the content `load` gives, or with the error that stopped it.
template <typename Load>
TitleFile LoadTitleFile(std::string name, const Load& load) {
  // Only a KestError becomes the file's error; any other exception ends the whole read.
  TitleFile file{std::move(name), {}, {}};
  try {
    file.content = load();
  } catch (const KestError& error) {
    file.error = ErrorText(error);
  }
  return file;
}

// Every entry except the end entry is checked for kest.kpb, including entries that `wanted`
// rejects, so even a read of pages alone still requires the project file. The check comes after
// all wanted entries are loaded.
std::vector<TitleFile> ReadArchive(const std::string& path, const Wanted& wanted) {
  std::vector<TitleFile> files;
  TVrFileCollection archive;
  archive.LoadFromFile(path);
  bool holds_project = false;
  for (const auto& entry : archive) {
    if (entry->Name() == kEndEntryName) continue;
    holds_project = holds_project || cp932::SameText(entry->Name(), kProjectFile);
    if (wanted && !wanted(entry->Name())) continue;
    // The lambda runs at once inside LoadTitleFile, so capturing `entry` by reference is sound
    // here.
    files.push_back(LoadTitleFile(entry->Name(), [&] { return archive.Unpack(*entry, archive.ReadStoredBytes(*entry)); }));
  }
  if (!holds_project) throw KestError(cp932::FromUtf8Lenient(path + ": the archive holds no " + kProjectFile + ", so it is no title"));
  return files;
}

// The one error of the files, for the work that needs every file whole.
void RaiseFirstError(const std::vector<TitleFile>& files) {
  // Throws the first error in file order; errors are kept in UTF-8, so the message goes back to
  // CP932 for KestError.
  for (const TitleFile& file : files)
    if (!file.error.empty()) throw KestError(cp932::FromUtf8Lenient(file.error));
}

// The source of a menu file, when it is one that its source gives back byte for byte.
std::optional<std::string> PrevMenuSourceOf(const Bytes& content, const std::string& name) {
  // Gives source only when the menu re-written from what was read equals the stored bytes exactly,
  // so the dumped source compiles back to the same file. Any other file falls through to the later
  // cases.
  const PrevMenuRead read = ReadPrevMenuFile(content, name);
  if (!read.has_signature || !read.error.empty() || WritePrevMenuFile(read.menu) != content) return std::nullopt;
  return DumpPrevMenuSource(read.menu);
}

}  // namespace

// Requires something before the extension: ".ksb" alone is no page name, while "A.KSB" is one.
bool IsPageName(std::string_view name) {
  return name.size() > 4 && cp932::SameText(name.substr(name.size() - 4), ".ksb");
}

std::vector<TitleFile> ReadTitleFiles(const std::string& title, const Wanted& wanted) {
  std::vector<TitleFile> files;
  if (fs::is_directory(title)) {
    if (!real_files::FindEntry(title + "/", kProjectFile)) {
      if (const std::optional<std::string> game_data = real_files::FindEntry(title + "/", "game.dat");
          game_data && real_files::IsFile(*game_data))
        return ReadArchive(*game_data, wanted);
      throw KestError(cp932::FromUtf8Lenient(title + ": the folder holds neither game.dat nor " + kProjectFile + ", so it is no title"));
    }
    std::vector<std::string> relative;
    for (const auto& item : fs::recursive_directory_iterator(title))
      if (item.is_regular_file()) relative.push_back(fs::relative(item.path(), title).generic_string());
    // The sort makes the file order, and so the listing and output order, the same on every run;
    // it sorts the UTF-8 paths before their conversion to CP932.
    std::sort(relative.begin(), relative.end());
    for (const std::string& path : relative) {
      std::string name = cp932::FromUtf8Lenient(path);
      // Uses backslashes so that folder names match archive entry names.
      std::replace(name.begin(), name.end(), '/', '\\');
      if (wanted && !wanted(name)) continue;
      files.push_back(LoadTitleFile(name, [&] { return real_files::Load((fs::path(title) / path).string()); }));
    }
    return files;
  }
  if (!fs::exists(title)) throw KestError(cp932::FromUtf8Lenient(title + ": no such file or folder"));
  if (!real_files::IsFile(title)) throw KestError(cp932::FromUtf8Lenient(title + ": not a file or folder that can be read"));
  return ReadArchive(title, wanted);
}

std::string PageNameOf(const std::string& relative_source_path) {
  // Drops the last four characters without checking them, so callers pass only ".kss" paths. A dot
  // counts only after the last folder separator: "a.b/c.kss" has no extension and gives
  // "a.b\c.ksb".
  std::string name = cp932::FromUtf8(relative_source_path.substr(0, relative_source_path.size() - 4));
  std::replace(name.begin(), name.end(), '/', '\\');
  const std::size_t slash = name.rfind('\\');
  const std::size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return has_extension ? name : name + ".ksb";
}

std::string SourcePathOf(const std::string& page_name) {
  // The suffix check is case-sensitive: "start.ksb" gives "start.kss", while "X.KSB" gives
  // "X.KSB.kss". PageNameOf maps "X.KSB.kss" back to "X.KSB", so the name survives the round trip.
  std::string path = EndsWith(page_name, ".ksb") ? page_name.substr(0, page_name.size() - 4) : page_name;
  return path + ".kss";
}

CompileReport CompileTitle(const CompileOptions& options) {
  const std::string& folder = options.source_folder;
  if (!fs::is_directory(folder)) throw KestError(cp932::FromUtf8Lenient(folder + ": not a folder"));
  const std::string project_path = (fs::path(folder) / kProjectSource).string();
  if (!real_files::IsFile(project_path))
    throw KestError(cp932::FromUtf8Lenient(folder + ": no " + kProjectSource + " (the project's settings)"));

  SourceErrors errors;
  std::vector<TitleFile> outputs;
  // Source errors go into `errors` rather than being thrown, so compilation continues and reports
  // every error at once. The project file is the first output.
  const ProjectFile project = CompileProjectSource(ReadText(project_path), project_path, errors);
  outputs.push_back({kProjectFile, WriteProjectFile(project)});

  std::vector<std::string> relative;
  for (const auto& item : fs::recursive_directory_iterator(folder))
    if (item.is_regular_file()) relative.push_back(fs::relative(item.path(), folder).generic_string());
  std::sort(relative.begin(), relative.end());

  CompileReport report;
  std::map<std::string, CompiledPage> pages;
  std::vector<std::string> page_order;
  for (const std::string& path : relative) {
    const std::string full = (fs::path(folder) / path).string();
    // Only the top-level project.kest is skipped; a file of that name in a subfolder is copied.
    if (path == kProjectSource) continue;
    // The choice files' source forms: "X.regions" and "X.prevmenu" become the file "X".
    if (EndsWith(path, ".regions") || EndsWith(path, ".prevmenu")) {
      const bool regions = EndsWith(path, ".regions");
      // 8 and 9 are the lengths of ".regions" and ".prevmenu": "menu/a.bmp.prevmenu" becomes
      // "menu\a.bmp".
      std::string name = cp932::FromUtf8Lenient(path.substr(0, path.size() - (regions ? 8 : 9)));
      std::replace(name.begin(), name.end(), '/', '\\');
      const std::string text = ReadText(full);
      outputs.push_back({name, regions ? CompileRegionSource(text, full, errors) : CompilePrevMenuSource(text, full, errors)});
      ++report.choice_files;
      continue;
    }
    if (EndsWith(path, ".kss")) {
      const std::string name = PageNameOf(path);
      // The map serves ResolveTargets' lookups by name, while page_order keeps the sorted order
      // for output.
      pages.emplace(name, CompilePageSource(ReadText(full), full, name, errors));
      page_order.push_back(name);
      continue;
    }
    std::string name = cp932::FromUtf8Lenient(path);
    std::replace(name.begin(), name.end(), '/', '\\');
    outputs.push_back({name, real_files::Load(full)});
    ++report.copied;
  }
  // Runs only after every page has been compiled, so jumps into pages that sort later still
  // resolve.
  ResolveTargets(pages, errors);
  // Nothing is written unless every file compiled.
  if (!errors.Empty()) throw SourceErrorList(errors.All());
  // Pages are written only once all errors are ruled out, and they come after the project and the
  // other files.
  for (const std::string& name : page_order) outputs.push_back({name, pages.at(name).page->Write()});
  report.pages = page_order.size();

  // The archive is built in memory in output order and then replaces the target file in one atomic
  // write.
  if (!options.archive.empty()) {
    TVrFileCollection archive;
    for (TitleFile& file : outputs) {
      TVrFile& entry = archive.AddMemoryEntry(file.name);
      entry.Data->Write(file.content.data(), static_cast<std::int64_t>(file.content.size()));
      entry.ChecksumOfUncompressed = true;
    }
    TVxBigMemoryStream image;
    archive.WriteArchive(image);
    WriteFileAtomically(options.archive, image.Memory().Data());
    return report;
  }
  fs::create_directories(options.output_folder);
  for (const TitleFile& file : outputs) {
    std::string why;
    const std::optional<std::string> path = tool::PlaceBelow(options.output_folder, file.name, why);
    // A refused name throws here, and files already written stay in place.
    if (!path) throw KestError(cp932::FromUtf8Lenient(ToOutput(file.name) + ": " + why));
    tool::WriteNewFile(*path, file.content);
  }
  return report;
}

DumpReport DumpTitle(const std::string& title, const std::string& source_folder) {
  const std::vector<TitleFile> files = ReadTitleFiles(title);
  // Any file that could not be read stops the dump before anything is written.
  RaiseFirstError(files);
  DumpReport report;

  // Parse every page first: jumps name labels of other pages.
  std::map<std::string, std::unique_ptr<TPage>> pages;
  for (const TitleFile& file : files) {
    if (!IsPageName(file.name)) continue;
    auto page = std::make_unique<TPage>();
    try {
      page->Parse(file.content, file.name);
      // A newer page or one that fails to parse stays out of `pages`. It is later copied as it is,
      // unless it passes as a menu file.
      if (page->Version > kNewestPageVersion) {
        // A page from a newer player loads empty here; keep its bytes rather than lose them.
        report.warnings.push_back(ToOutput(file.name) + ": kept as it is: page version " +
                                  std::to_string(page->Version) + " is newer than this tool reads");
        continue;
      }
      // Keys are upper-cased so that find_page ignores case, whatever case a jump uses.
      pages.emplace(cp932::UpperCase(file.name), std::move(page));
    } catch (const std::exception& error) {
      report.warnings.push_back(ToOutput(file.name) + ": kept as it is: " + ErrorText(error));
    }
  }
  // Passed to DumpPageSource so that jumps can find labels in other pages; a missing page yields
  // nullptr.
  const auto find_page = [&](std::string_view name) -> const TPage* {
    const auto found = pages.find(cp932::UpperCase(name));
    return found == pages.end() ? nullptr : found->second.get();
  };

  fs::create_directories(source_folder);
  for (const TitleFile& file : files) {
    std::string output_name = file.name;
    Bytes content = file.content;
    // An exact name match; a differently cased kest.kpb is handled like any other file.
    if (file.name == kProjectFile) {
      try {
        const ProjectFile project = ReadProjectFile(file.content, kProjectFile);
        if (project.version > kNewestProjectVersion) {
          // A project from a newer player reads as its version alone; keep its bytes.
          report.warnings.push_back(std::string(kProjectFile) + ": kept as it is: project version " +
                                    std::to_string(project.version) + " is newer than this tool reads");
        } else {
          const std::string text = DumpProjectSource(project);
          output_name = kProjectSource;
          content.assign(text.begin(), text.end());
        }
      } catch (const KestError& error) {
        report.warnings.push_back(std::string(kProjectFile) + ": kept as it is: " + ErrorText(error));
      }
    } else if (std::optional<std::string> text = PrevMenuSourceOf(file.content, file.name)) {
      output_name = file.name + ".prevmenu";
      content.assign(text->begin(), text->end());
      ++report.choice_files;
    } else if (const TPage* page = IsPageName(file.name) ? find_page(file.name) : nullptr) {
      const std::string text = DumpPageSource(*page, find_page);
      // Converts to UTF-8 for SourcePathOf and back to CP932 for PlaceBelow: "sub\start.ksb"
      // becomes "sub\start.kss".
      output_name = cp932::FromUtf8Lenient(SourcePathOf(ToOutput(file.name)));
      content.assign(text.begin(), text.end());
      ++report.pages;
    } else {
      ++report.copied;
    }
    std::string why;
    const std::optional<std::string> path = tool::PlaceBelow(source_folder, output_name, why);
    if (!path) {
      // A refusal skips only this file; the rest are still written.
      report.warnings.push_back(ToOutput(file.name) + ": refused: " + why);
      continue;
    }
    tool::WriteNewFile(*path, content);
  }
  return report;
}

std::string DumpFile(const std::string& path) {
  if (!real_files::IsFile(path)) throw KestError(cp932::FromUtf8Lenient(path + ": no such file"));
  const Bytes bytes = real_files::Load(path);
  const std::string name = fs::path(path).filename().string();
  // Tried in order: the project file by name, then a menu by its signature. Anything else must
  // parse as a page or it raises the page reader's error.
  if (cp932::SameText(name, kProjectFile)) {
    const ProjectFile project = ReadProjectFile(bytes, path);  // errors name the whole path
    if (project.version > kNewestProjectVersion)
      throw KestError(cp932::FromUtf8Lenient(path + ": project version " + std::to_string(project.version) +
                                             " is newer than this tool reads (at most " +
                                             std::to_string(kNewestProjectVersion) + ")"));
    return DumpProjectSource(project);
  }
  const std::string source_name = cp932::FromUtf8Lenient(path);
  if (const PrevMenuRead menu = ReadPrevMenuFile(bytes, source_name); menu.has_signature) {
    if (!menu.error.empty()) throw KestError(cp932::FromUtf8Lenient(menu.error));
    return DumpPrevMenuSource(menu.menu);
  }
  TPage page;
  page.Parse(bytes, source_name);  // errors name the whole path...
  // Setting the name after parsing lets the lookup below find this page, so jumps within it
  // resolve.
  page.Name = cp932::FromUtf8Lenient(name);       // ...and jumps within the page name the page
  if (page.Version > kNewestPageVersion)
    throw KestError(cp932::FromUtf8Lenient(path + ": page version " + std::to_string(page.Version) +
                                           " is newer than this tool reads (at most " + std::to_string(kNewestPageVersion) + ")"));
  return DumpPageSource(page, [&](std::string_view other) -> const TPage* {
    return cp932::SameText(other, page.Name) ? &page : nullptr;
  });
}

std::string DumpRegionFile(const std::string& path) {
  if (!real_files::IsFile(path)) throw KestError(cp932::FromUtf8Lenient(path + ": no such file"));
  // Region read errors come back in `error` rather than being thrown, so they are raised here.
  const RegionFile file = ReadRegionFile(real_files::Load(path), cp932::FromUtf8Lenient(path));
  if (!file.error.empty()) throw KestError(cp932::FromUtf8Lenient(file.error));
  return DumpRegionSource(file.regions);
}

}  // namespace kest::source
