#pragma once
// TKestCGLabel (a picture caption): text drawn from a picture of character cells. PR_MAPTEXT
// names the characters of the cells in cell order (left to right, then down); a character of
// PR_TEXT shows the cell at the byte position of its first occurrence in PR_MAPTEXT, counted
// from 0 at character starts only (a trail byte never matches), so after a double-byte
// character the following cells are numbered by bytes, as titles lay their pictures out.
// Characters missing from the map, or whose cell lies outside the picture, leave a blank cell;
// every character advances by PR_GLYPHWIDTH. Lines are PR_GLYPHHEIGHT + PR_LINESPACE apart and
// aligned by PR_HALIGN within the widest line. The picture's current frame is drawn (an animated
// picture plays its frames and repaints the caption at each change), with the picture kinds'
// alpha convention. No PR_COLOR background is drawn.
//
// Caps: cell sizes are 1..kMaxCellSide; sizes are computed in 64 bits and clamped.

#include <cstdint>
#include <string>
#include <vector>

#include "objects/components/images.h"
#include "objects/object.h"

namespace kest {

inline constexpr std::int32_t kMaxCellSide = 4096;

class TKestCGLabel : public TKestControl {
 public:
  explicit TKestCGLabel(TKestBaseList& owner);
  ~TKestCGLabel() override;

  // For every line of the text, the cell number of each character (-1: not in the map).
  const std::vector<std::vector<std::int32_t>>& CellLines() const { return cell_lines_; }
  std::int32_t FrameIndex() const { return index_; }

  bool Update(std::int32_t frame_time) override;
  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;

 protected:
  void PaintSelf(TCustomDIBX& target) override;

 private:
  void SetSource(const std::string& source);
  void RebuildCells();
  void Resize();
  TCustomDIBX* ShownFrame() const;
  void ShowFrame(std::int32_t index);

  std::string source_;
  std::string text_;
  std::string map_text_;
  std::int32_t glyph_width_ = 1, glyph_height_ = 1;
  std::int32_t line_space_ = 0;
  std::uint8_t halign_ = 0;
  std::int32_t alpha_ = 255;
  mutable TKestImageList list_;
  std::int32_t index_ = -1;
  std::int32_t frame_time_left_ = 0;
  std::vector<std::vector<std::int32_t>> cell_lines_;
};

}  // namespace kest
