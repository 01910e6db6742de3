// Revealing a page element by element, frame after frame.
//
// Each element taken costs its wait (scaled by the speed) from a budget that every frame's
// duration pays back; a negative wait is a pause in milliseconds that no speed shortens. A taken
// element fades in over FadeTime. Event elements collect their values, which reach the handler
// once everything before them has finished fading; consecutive events fire together.

#include <algorithm>
#include <limits>

#include "text/vx_word.h"

namespace kest {

namespace {

// The budget saturates instead of wrapping, however long the waits.
std::int32_t Saturate(std::int64_t value) {
  // Clamping in 64 bits first means a budget of 2,000,000,000 plus a wait of 500,000,000 gives
  // 2,147,483,647 instead of a negative number.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// Callers only pass an element already known to hold an event, since std::get throws otherwise;
// the returned reference points into the element itself.
const std::string& EventValueOf(const TWdElement& element, bool& end_event) {
  const auto& event = std::get<std::unique_ptr<TWdOpeEvent>>(element);
  end_event = event->end_event;
  return event->value;
}

}  // namespace

// Empty cells, and every element that is neither a character nor an image, cost nothing from the
// budget.
std::int32_t TVxWord::WaitOf(const TWdCell& cell) const {
  if (cell.element == kNoElement) return 0;
  const TWdElement& element = elements_[cell.element];
  if (const auto* character = std::get_if<TWdChar>(&element)) return character->wait;
  if (const auto* image = std::get_if<std::unique_ptr<TWdImg>>(&element)) return (*image)->wait;
  return 0;  // a VAR's wait is carried by the characters it produced
}

// The scroll offset is left as it is. With a positive FadeTime, start_delay makes the first
// RevealStep after a reset return at once, so nothing is taken on that frame.
void TVxWord::ResetReveal(TWdPage& page) const {
  PageReveal& reveal = page.reveal;
  reveal.row = reveal.cell = 0;
  reveal.budget = 0;
  reveal.fade_accumulator = 0;
  reveal.start_delay = FadeTime > 0 ? 1 : 0;
  reveal.finished = false;
  reveal.fading.clear();
  reveal.animated.clear();
  reveal.pending_events.clear();
  reveal.event_fired = false;
  for (TWdRow& row : page.rows)
    for (TWdCell& cell : row.cells) {
      cell.opacity = 0;
      cell.fading = false;
    }
}

// With Paging on, remaining rows count unless Hold is set; otherwise the next row counts only if
// its bottom fits. Example: top 400, height 20, scroll 0 and PageHeight 410 give 420 > 410, so the
// reveal is not running.
bool TVxWord::IsRevealing(const TWdPage& page) const {
  const PageReveal& reveal = page.reveal;
  if (!reveal.fading.empty()) return true;
  if (!page.RowsRemain()) return false;
  if (Paging) return !Hold;
  const TWdRow& next = page.rows[reveal.row];
  return std::int64_t{next.top} + next.height - reveal.scroll <= PageHeight;
}

// Only cells not yet fully opaque are marked dirty. Setting row to the row count places the reveal
// past every row.
void TVxWord::ShowAll(TWdPage& page) {
  PageReveal& reveal = page.reveal;
  for (TWdRow& row : page.rows)
    for (TWdCell& cell : row.cells) {
      if (cell.opacity < 255) MarkDirty(page, cell);
      cell.opacity = 255;
      cell.fading = false;
    }
  reveal.fading.clear();
  reveal.row = static_cast<std::uint32_t>(page.rows.size());
  reveal.cell = 0;
  reveal.start_delay = 0;
}

RevealResult TVxWord::RevealStep(TWdPage& page, std::int32_t frame_ms) {
  PageReveal& reveal = page.reveal;
  RevealResult result;
  DirtyRects.clear();
  // finished is judged before this step does any work, so finished_now comes on the step after the
  // last fade completes, and only once per reveal.
  const bool finished = !page.RowsRemain() && reveal.fading.empty();
  result.finished_now = !reveal.finished && finished;
  if (finished) reveal.finished = true;
  // A delayed frame is dropped whole: its time feeds neither the budget, the fades nor the
  // animations.
  if (reveal.start_delay > 0) {
    --reveal.start_delay;
    return result;
  }
  // A negative frame duration counts as 0.
  std::int32_t e = std::max(0, frame_ms);

  // Nothing is taken while Hold is set or while collected events wait for the fades to end.
  if (page.RowsRemain() && !Hold && reveal.pending_events.empty()) {
    // At the very first element the elapsed frame time is discarded, so the reveal starts from a
    // zero budget instead of catching up.
    if (reveal.row == 0 && reveal.cell == 0) {
      reveal.budget = 0;
      reveal.fade_accumulator = 0;
      e = 0;
    } else if (reveal.event_fired) {
      reveal.event_fired = false;
      e = 0;
    }
    reveal.budget = Saturate(std::int64_t{reveal.budget} - e);
    while (page.RowsRemain() && reveal.budget <= 0) {
      const TWdRow& row = page.rows[reveal.row];
      // Text below the visible height waits for the owner to scroll.
      if (std::int64_t{row.top} - reveal.scroll > PageHeight) break;
      const CellRef taken{reveal.row, reveal.cell};
      TWdCell& cell = page.At(taken);
      cell.opacity = 0;
      const std::int32_t wait = WaitOf(cell);
      // A positive wait is scaled by Speed/256: wait 40 at Speed 128 adds 20 ms, and Speed 0 adds
      // nothing, so such elements all come in one frame. A negative wait of -500 adds 500 ms
      // whatever the speed, unless Speed itself is negative.
      if (wait >= 0)
        reveal.budget = Saturate(reveal.budget + std::int64_t{wait} * std::max(0, Speed) / 256);
      else if (Speed >= 0)
        reveal.budget = Saturate(std::int64_t{reveal.budget} - wait);
      // A cell already in the fading list is not queued twice.
      if (!cell.fading) {
        cell.fading = true;
        reveal.fading.push_back(taken);
      }
      const TWdElement* element = cell.element == kNoElement ? nullptr : &elements_[cell.element];
      if (element != nullptr)
        if (const auto* image = std::get_if<std::unique_ptr<TWdImg>>(element); image && (*image)->image &&
                                                                                (*image)->image->Animated())
          reveal.animated.push_back(taken);
      if (++reveal.cell >= row.cells.size()) {
        ++reveal.row;
        reveal.cell = 0;
      }
      // The click-wait cursor goes where the next element will appear.
      if (page.RowsRemain()) {
        const TWdRow& next_row = page.rows[reveal.row];
        CursorX = next_row.left + next_row.cells[reveal.cell].left;
        CursorY = next_row.top;
        CursorHeight = next_row.height;
      } else {
        CursorX = row.left + cell.left + cell.width;
        CursorY = row.top;
        CursorHeight = row.height;
      }
      if (element == nullptr) continue;
      // With events disabled, an event element is taken silently and adds no text.
      if (std::holds_alternative<std::unique_ptr<TWdOpeEvent>>(*element) && EventsEnabled) {
        bool end_event = false;
        const std::string& value = EventValueOf(*element, end_event);
        // Values are joined with tabs, to be split again when they fire.
        if (!reveal.pending_events.empty()) reveal.pending_events += '\t';
        reveal.pending_events += value;
        reveal.event_fired = true;
        const bool next_is_event =
            page.RowsRemain() && page.At({reveal.row, reveal.cell}).element != kNoElement &&
            std::holds_alternative<std::unique_ptr<TWdOpeEvent>>(elements_[page.At({reveal.row, reveal.cell}).element]);
        // Taking stops after an event unless the next cell is another event and this one is not an
        // end event, so a run of events fires as one batch.
        if (end_event || !next_is_event) break;
      } else if (const auto* character = std::get_if<TWdChar>(element)) {
        // A code above 0xFF is emitted as two bytes, high byte first: 0x82A0 gives 0x82 then 0xA0.
        if (character->code > 0xFF) result.text.push_back(static_cast<char>(character->code >> 8));
        result.text.push_back(static_cast<char>(character->code & 0xFF));
      } else if (std::holds_alternative<std::unique_ptr<TWdImg>>(*element)) {
        // An image stands in the text as '*'.
        result.text.push_back('*');
      }
    }
  }

  // Fading: every fading cell gains the same step, FadeTime milliseconds from 0 to 255.
  reveal.fade_accumulator += std::int64_t{e} * 256;
  // 256 opacity steps are spread over FadeTime ms. Example: FadeTime 500 and a 16 ms frame give
  // 4096/500 = 8 steps, and the remainder 96 is kept. A FadeTime of 0 or less jumps straight to
  // 255.
  const std::int64_t d = FadeTime > 0 ? reveal.fade_accumulator / FadeTime : 255;
  if (d > 0) {
    // The max keeps the modulo defined when FadeTime is 0 or less.
    reveal.fade_accumulator %= std::max(FadeTime, 1);
    std::erase_if(reveal.fading, [&](const CellRef& at) {
      TWdCell& cell = page.At(at);
      cell.opacity = static_cast<std::int32_t>(std::min<std::int64_t>(255, cell.opacity + d));
      MarkDirty(page, cell);
      // A cell leaves the fading list once it reaches 255.
      if (cell.opacity <= 254) return false;
      cell.fading = false;
      return true;
    });
  }

  // Animated images stay listed and advance by the frame time; a cell is redrawn only when Advance
  // reports a change.
  for (const CellRef& at : reveal.animated) {
    const TWdCell& cell = page.At(at);
    if (std::get<std::unique_ptr<TWdImg>>(elements_[cell.element])->image->Advance(e)) MarkDirty(page, cell);
  }

  if (!reveal.pending_events.empty() && reveal.fading.empty()) {
    // Working from a local copy empties the member before any handler call; the clear makes the
    // moved-from string empty for certain.
    const std::string events = std::move(reveal.pending_events);
    reveal.pending_events.clear();
    for (std::size_t start = 0;;) {
      const std::size_t tab = events.find('\t', start);
      // Each tab-separated value reaches the handler in order: "a\tb" gives "a" then "b". Without
      // a handler the values are dropped.
      if (EventHandler) EventHandler(events.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
  }
  return result;
}

}  // namespace kest
