// A message box in a save: its settings, where its text came from (never the text of a scenario
// page itself, which is laid out again from the page when the save is loaded), the shown page
// and each page's reveal.

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "objects/message/mes.h"
#include "objects/property_table.h"
#include "text/word_settings.h"

namespace kest {

namespace {

// Saves from this version on carry the backlog items of the box's content and ScrollBase.
constexpr std::int32_t kMesHistoryVersion = 113;
constexpr std::int32_t kMesIdleVersion = 104;
constexpr std::int32_t kMesCaptureLinkVersion = 120;
constexpr std::int32_t kMesExtraTextVersion = 124;

constexpr std::uint8_t kSavedEvents[] = {PR_ONPLAYING, PR_ONPLAYSTART, PR_ONPLAYEND, PR_ONLINK, PR_ONNOTIFY};

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) joined += (i > 0 ? "\r\n" : "") + lines[i];
  return joined;
}

}  // namespace

void TKestMes::SaveToStream(ByteWriter& out, std::int32_t version) const {
  TKestControl::SaveToStream(out, version);
  SaveWordSettings(word_, out, version);
  const std::vector<MesSource>& sources = mes_data_.Sources;
  out.I32(static_cast<std::int32_t>(sources.size()));
  for (const MesSource& source : sources) out.LString(source.page_file);
  for (const MesSource& source : sources) out.I32(source.command);
  for (const MesSource& source : sources) out.I32(source.page_number);
  for (const MesSource& source : sources) {
    out.I32(source.width);
    out.I32(source.height);
  }
  if (version >= kMesHistoryVersion) {
    const std::vector<MesHistoryItem>& history = mes_data_.History;
    out.I32(static_cast<std::int32_t>(history.size()));
    for (const MesHistoryItem& item : history) {
      out.LString(item.page_file);
      out.I32(item.command);
      out.I32(item.first_line);
      out.I32(item.last_line);
      out.I32(item.height);
      // One command's text takes the VAR values it shows now.
      if (version >= kMesExtraTextVersion)
        out.LString(history.size() == 1 && item.height == 0 ? JoinCrLf(word_.PageText()) : item.extra_text);
    }
    out.I32(mes_data_.HistoryTotal());
  }
  out.Bool(flow_);
  if (version >= kMesHistoryVersion) out.I32(scroll_base_);
  out.LString(text_);
  out.I32(page_index_);
  out.I32(scroll_y_);
  out.I32(spare_int_);
  for (const std::string& spare : spare_strings_) out.LString(spare);
  for (const std::uint8_t id : kSavedEvents) out.LString(EventHandler(id));
  out.Bool(paused_);
  out.Bool(text_paused_);
  out.I32(text_delay_);
  out.U8(static_cast<std::uint8_t>(read_mode_));
  out.LString(read_page_);
  out.I32(read_command_);
  if (version >= kMesIdleVersion) out.LString(EventHandler(PR_ONIDLE));
  if (version >= kMesCaptureLinkVersion) out.Bool(capture_link_);
  ByteWriter states;
  for (const TWdPage& page : pages_) word_.SaveRevealState(page, states);
  out.I32(static_cast<std::int32_t>(states.Size()));
  out.Raw(states.Data());
}

void TKestMes::LoadFromStream(ByteReader& in, std::int32_t version, int depth) {
  TKestControl::LoadFromStream(in, version, depth);
  LoadWordSettings(word_, in, version);
  mes_data_.Sources.clear();
  mes_data_.History.clear();
  mes_data_.PageCache.Clear();
  const std::size_t sources = in.Count(in.I32(), 4 * 5, "message box sources");
  mes_data_.Sources.resize(sources);
  for (MesSource& source : mes_data_.Sources) source.page_file = in.LString();
  for (MesSource& source : mes_data_.Sources) source.command = in.I32();
  for (MesSource& source : mes_data_.Sources) source.page_number = in.I32();
  for (MesSource& source : mes_data_.Sources) {
    source.width = in.I32();
    source.height = in.I32();
  }
  if (version >= kMesHistoryVersion) {
    const std::size_t items = in.Count(in.I32(), 4 * 5, "message box backlog items");
    mes_data_.History.resize(items);
    for (MesHistoryItem& item : mes_data_.History) {
      item.page_file = in.LString();
      item.command = in.I32();
      item.first_line = in.I32();
      item.last_line = in.I32();
      item.height = in.I32();
      if (version >= kMesExtraTextVersion) item.extra_text = in.LString();
    }
    in.I32();  // the total, which the heights give again
  }
  flow_ = in.Bool();
  scroll_base_ = version >= kMesHistoryVersion ? in.I32() : 0;
  const std::string text = in.LString();
  // The text is rebuilt without raising the events of a page start: the save was taken in the
  // middle of the page, whose start the script has seen.
  loading_ = true;
  if (mes_data_.History.empty() && mes_data_.Sources.empty()) {
    text_ = text;
    BuildPagesFromText();
  } else {
    Rebuild(false);
  }
  loading_ = false;
  const std::int32_t page_index = in.I32();
  scroll_y_ = in.I32();
  spare_int_ = in.I32();
  for (std::string& spare : spare_strings_) spare = in.LString();
  for (const std::uint8_t id : kSavedEvents) stored_[id] = in.LString();
  paused_ = in.Bool();
  text_paused_ = in.Bool();
  text_delay_ = in.I32();
  const std::uint8_t mode = in.U8();
  read_mode_ = mode <= static_cast<std::uint8_t>(ReadMode::History) ? static_cast<ReadMode>(mode) : ReadMode::None;
  read_page_ = in.LString();
  read_command_ = in.I32();
  if (version >= kMesIdleVersion) stored_[PR_ONIDLE] = in.LString();
  if (version >= kMesCaptureLinkVersion) capture_link_ = in.Bool();
  const std::size_t state_bytes = in.Count(in.I32(), 1, "message box page states");
  ByteReader states(in.Take(state_bytes), in.Source());
  // A page the rebuilt text no longer has is not shown.
  page_index_ = page_index >= 0 && page_index < PageCount() ? page_index : -1;
  start_wait_ = 0;
  for (TWdPage& page : pages_) {
    word_.ResetReveal(page);
    if (states.Remaining() > 0) word_.LoadRevealState(page, states);
  }
  if (TWdPage* page = Shown()) page->reveal.scroll = scroll_y_;
  word_.Hold = paused_ || text_paused_;
  needs_redraw_ = Shown() != nullptr;
  first_draw_ = false;
}

}  // namespace kest
