#pragma once
// The text area's settings record, as the owner of a TVxWord keeps it in its own saves
// (little-endian; a string is an int32 length and its bytes):
//
//   OriginX, OriginY, DefaultSize                       int32 each
//   DefaultFont                                         string
//   DefaultColor, PageHeight, LayoutWidth,
//   SmoothLevel, LineSpacing                            int32 each
//   Paging                                              byte
//   LinkColor, HoverColor, FadeTime, BorderColor, Alpha int32 each
//   Hold                                                byte
//   CursorX, CursorY, Speed                             int32 each
//   EventsEnabled                                       byte
//   ShadowColor                                         int32, from version 110
//   DefaultBorder, DefaultShadow                        int32 each, from version 111
//
// Bytes read as flags are true when not 0. The record is always written whole (the current
// form); a reader of an older version leaves the fields it lacks as they are.

#include <cstdint>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "text/vx_word.h"

namespace kest {

inline constexpr std::int32_t kWordShadowColorVersion = 110;
inline constexpr std::int32_t kWordDefaultOutlineVersion = 111;

// The record in the layout of `version` (the whole record from 111 on), as the save it goes in.
void SaveWordSettings(const TVxWord& word, ByteWriter& out, std::int32_t version = kWordDefaultOutlineVersion);
// A length or field past the end raises FormatError naming the reader's source and the offset;
// the fields read before it keep their new values.
void LoadWordSettings(TVxWord& word, ByteReader& in, std::int32_t version);

}  // namespace kest
