// The reveal state of a page as saves keep it: where the reveal stands, and every shown
// element's opacity. The text itself is not saved; it is laid out again from the scenario when
// the save is loaded, so the opacities are stored in a form that fits a layout whose VAR values
// have another length: a VAR stands for all the characters it produced, which store nothing.

#include <algorithm>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "text/vx_word.h"

namespace kest {

namespace {

enum class Stored { Nothing, Opacity, VarOpacity };

Stored StoredAs(const TWdElement& element) {
  if (const auto* character = std::get_if<TWdChar>(&element)) return character->produced ? Stored::Nothing : Stored::Opacity;
  if (std::holds_alternative<std::unique_ptr<TWdImg>>(element)) return Stored::Opacity;
  if (std::holds_alternative<std::unique_ptr<TWdOpeVar>>(element)) return Stored::VarOpacity;
  return Stored::Nothing;
}

// The cells of a page in reading order.
template <typename Page, typename Visit>
void ForCells(Page& page, Visit visit) {
  for (std::uint32_t r = 0; r < page.rows.size(); ++r)
    for (std::uint32_t c = 0; c < page.rows[r].cells.size(); ++c) visit(CellRef{r, c}, page.rows[r].cells[c]);
}

}  // namespace

void TVxWord::SaveRevealState(const TWdPage& page, ByteWriter& out) const {
  const PageReveal& reveal = page.reveal;
  out.I32(reveal.scroll);
  out.I32(static_cast<std::int32_t>(reveal.row));
  out.I32(static_cast<std::int32_t>(reveal.cell));
  out.Bool(reveal.finished);
  out.LString(reveal.pending_events);
  // A VAR's value is the opacity of its first produced character; the produced cells follow it.
  std::optional<std::size_t> var_slot;
  ForCells(page, [&](CellRef, const TWdCell& cell) {
    if (cell.element == kNoElement) return;
    const TWdElement& element = elements_[cell.element];
    if (var_slot) {
      if (const auto* character = std::get_if<TWdChar>(&element); character && character->produced) {
        out.PatchI32(*var_slot, cell.opacity);
        var_slot.reset();
        return;
      }
    }
    switch (StoredAs(element)) {
      case Stored::Nothing: break;
      case Stored::Opacity: out.I32(cell.opacity); break;
      case Stored::VarOpacity:
        var_slot = out.Size();
        out.I32(0);
        break;
    }
  });
}

void TVxWord::LoadRevealState(TWdPage& page, ByteReader& in) {
  PageReveal& reveal = page.reveal;
  reveal.scroll = in.I32();
  const std::int32_t row = in.I32();
  const std::int32_t cell_index = in.I32();
  reveal.finished = in.Bool();
  reveal.pending_events = in.LString();
  // A position outside this layout leaves it fully revealed.
  if (row < 0 || static_cast<std::size_t>(row) >= page.rows.size() || cell_index < 0 ||
      static_cast<std::size_t>(cell_index) >= page.rows[static_cast<std::size_t>(row)].cells.size()) {
    reveal.row = static_cast<std::uint32_t>(page.rows.size());
    reveal.cell = 0;
  } else {
    reveal.row = static_cast<std::uint32_t>(row);
    reveal.cell = static_cast<std::uint32_t>(cell_index);
  }
  reveal.start_delay = 0;
  reveal.fading.clear();
  reveal.animated.clear();
  reveal.event_fired = false;
  // Values are read while they last; cells past them are shown (a state saved for another
  // layout is taken as far as it fits).
  bool exhausted = false;
  const auto next_value = [&]() -> std::int32_t {
    if (exhausted || in.Remaining() < 4) {
      exhausted = true;
      return 255;
    }
    return std::clamp(in.I32(), 0, 255);
  };
  std::int32_t var_opacity = 255;
  bool in_var = false;
  ForCells(page, [&](CellRef at, TWdCell& cell) {
    cell.fading = false;
    if (cell.element == kNoElement) {
      cell.opacity = 255;
      return;
    }
    const TWdElement& element = elements_[cell.element];
    if (const auto* character = std::get_if<TWdChar>(&element); character && character->produced) {
      cell.opacity = in_var ? var_opacity : 255;
    } else {
      in_var = false;
      switch (StoredAs(element)) {
        case Stored::Nothing: cell.opacity = 255; break;
        case Stored::Opacity: cell.opacity = next_value(); break;
        case Stored::VarOpacity:
          var_opacity = cell.opacity = next_value();
          in_var = true;
          break;
      }
    }
    const bool revealed = at.row < reveal.row || (at.row == reveal.row && at.cell < reveal.cell);
    // Cells the reveal has not reached are hidden, whatever was stored for them.
    if (!revealed) cell.opacity = 0;
    if (revealed && cell.opacity < 255) {
      cell.fading = true;
      reveal.fading.push_back(at);
    }
    if (revealed && cell.opacity > 0)
      if (const auto* image = std::get_if<std::unique_ptr<TWdImg>>(&element);
          image && (*image)->image && (*image)->image->Animated())
        reveal.animated.push_back(at);
  });
}

}  // namespace kest
