#pragma once
// Whole titles to and from source. A source folder holds "project.kest" (the project file),
// one ".kss" file per page, and any other files, which are copied as they are.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_reader.h"

namespace kest::source {

struct CompileOptions {
  std::string source_folder;
  std::string output_folder;  // kest.kpb, the pages and the other files go here...
  std::string archive;        // ...or, when set, into this one archive instead
};

struct CompileReport {
  std::size_t pages = 0;
  std::size_t copied = 0;
  std::size_t choice_files = 0;  // region and menu files
};

// Raises SourceErrorList (each error as file:line:column: message) when the source has errors,
// after reading all of it, and KestError for files; nothing is written then.
CompileReport CompileTitle(const CompileOptions& options);

struct DumpReport {
  std::size_t pages = 0;
  std::size_t copied = 0;
  std::size_t choice_files = 0;  // menu files written as ".prevmenu" source
  std::vector<std::string> warnings;  // files kept as they were because they could not be read
};

// Writes a title (a folder, or an archive holding kest.kpb and the pages) back as source.
DumpReport DumpTitle(const std::string& title, const std::string& source_folder);

// The source of one page file, project file or preview-menu file (UTF-8).
std::string DumpFile(const std::string& path);
// The source of a region file (".regions" form). Region files have no signature, so only a caller
// that knows the file is one asks for this.
std::string DumpRegionFile(const std::string& path);

// One file of a title, by its CP932 name ("\" between folders). `error` (UTF-8) says why its
// content could not be had (a damaged entry of an archive); the content is empty then.
struct TitleFile {
  std::string name;
  Bytes content;
  std::string error;
};

// The files of a title: a folder holding kest.kpb and the pages, a folder holding game.dat, or
// an archive holding kest.kpb and the pages; only those whose names `wanted` accepts (all without
// it) are read. A title that is none of these raises KestError; a file that cannot be read is
// kept with its error, so that the others can still be used.
std::vector<TitleFile> ReadTitleFiles(const std::string& title,
                                      const std::function<bool(std::string_view)>& wanted = {});

// A page file's name: one ending in ".ksb", in any case.
bool IsPageName(std::string_view name);

// The page name a source file stands for: "sub/start.kss" → "sub\start.ksb" (CP932);
// "X.KSB.kss" → "X.KSB". And back: the source file for a page name.
std::string PageNameOf(const std::string& relative_source_path);
std::string SourcePathOf(const std::string& page_name);

}  // namespace kest::source
