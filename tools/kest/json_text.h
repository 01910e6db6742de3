#pragma once
// Small pieces of the tool's JSON listings.

#include "core/json_text.h"

namespace kest::tool {

using kest::JsonString;

}  // namespace kest::tool
