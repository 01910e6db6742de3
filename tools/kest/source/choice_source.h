#pragma once
// The source forms of the choice files: "X.regions" (a selection image's named regions) and
// "X.prevmenu" (a preview menu's buttons), compiled to the file "X". Both are line-based; see
// docs/title-source.md.

#include <string>
#include <string_view>

#include "core/byte_reader.h"
#include "images/prev_menu_file.h"
#include "images/region_file.h"
#include "source/source_text.h"

namespace kest::source {

Bytes CompileRegionSource(std::string_view utf8, const std::string& file, SourceErrors& errors);
std::string DumpRegionSource(const std::vector<NamedRegion>& regions);

Bytes CompilePrevMenuSource(std::string_view utf8, const std::string& file, SourceErrors& errors);
std::string DumpPrevMenuSource(const PrevMenuFile& menu);

}  // namespace kest::source
