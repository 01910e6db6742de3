#pragma once
// TKestMes: the message box. Text arrives through PR_TEXT, from a text command of the scenario
// (which names the page file and command, so that a save can rebuild the text rather than
// store it), or from the backlog. The box lays the text out into pages, shows one page at a
// time and reveals it character by character, and raises events when a page starts, as the
// reveal passes events and text, when the page has been shown to the end, and when a link is
// clicked. What a recording box showed is noted for the read marks and the backlog.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "objects/history/new_history.h"
#include "objects/message/mes_data.h"
#include "objects/object.h"
#include "text/vx_word.h"

namespace kest {

// How the shown text came: not recorded, from a recorded text command, or from the backlog.
enum class ReadMode : std::uint8_t { None = 0, Command = 1, History = 2 };

// A text command's content as the box is given it.
struct TextInsertion {
  std::string page_file;     // the scenario page the command is in
  std::int32_t command = 0;  // its index in the page
  bool record = false;       // note what is shown for the read marks and the backlog
  bool events_held = false;  // the interpreter holds events while the text shows
};

class TKestMes : public TKestControl {
 public:
  explicit TKestMes(TKestBaseList& owner);
  ~TKestMes() override;

  std::optional<PropValue> ReadProperty(std::uint8_t id) const override;
  void WriteProperty(std::uint8_t id, const PropValue& value) override;
  void SaveToStream(ByteWriter& out, std::int32_t version) const override;
  void LoadFromStream(ByteReader& in, std::int32_t version, int depth) override;
  bool Update(std::int32_t frame_time) override;

  TKestControl* HitTest(std::int64_t x, std::int64_t y, MouseModes modes) override;
  void LBtnDown() override;
  void MouseMove() override;
  void MouseOut(TKestControl* next) override;
  std::int32_t ScrollY() const override { return scroll_y_; }

  // ---- content
  void SetText(const std::string& text);
  void InsertText(const TextInsertion& insertion);
  void ClearText();  // the clear command: not recorded, no text
  // Shows backlog content, from its first page; `flow` stacks old-style pages by their text's
  // height rather than by the recorded box height.
  void ShowHistory(const HistorySelection& selection, bool flow);
  // Rebuilds the pages from MesData (the scenario's pages); starts page 0 when asked.
  void Rebuild(bool start);
  void SelectPage(std::int32_t index);
  TKestNewMesData& MesData() { return mes_data_; }
  void SetReadMode(ReadMode mode) { read_mode_ = mode; }
  void SetFlow(bool flow) { flow_ = flow; }
  void SetScrollBase(std::int32_t base) { scroll_base_ = base; }

  // ---- state
  // A page is shown and it is not the last one or is still being revealed.
  bool Playing() const;
  std::int32_t PageIndex() const { return page_index_; }
  std::int32_t PageCount() const { return static_cast<std::int32_t>(pages_.size()); }
  const TVxWord& Word() const { return word_; }
  const TWdPage* ShownPage() const;
  // The characters of the shown page (line breaks as CR LF), VAR values in place.
  std::string ShownText() const;

 protected:
  void PaintSelf(TCustomDIBX& target) override;

 private:
  TWdPage* Shown();
  void StartPage();
  void UpdateHover();
  void RecordShownPage();
  void CommitPendingHistory();
  void ApplyPause();
  void ApplySettings();
  void Changed(bool redraw);
  void ParseInto(TVxWord& word, const std::string& block);
  void BuildPagesFromText();
  void AddDirty(const std::vector<Rect>& rects);
  std::int32_t CharacterDelay() const;
  void OnEvent(const std::string& value);

  TVxWord word_;
  std::vector<TWdPage> pages_;
  std::int32_t page_index_ = -1;
  std::int32_t scroll_y_ = 0;
  std::int32_t spare_int_ = 0;
  std::string spare_strings_[3];
  bool paused_ = false;
  bool text_paused_ = false;
  std::int32_t text_delay_ = 256;  // reveal speed, 1/256
  std::optional<std::int32_t> delay_;  // PR_DELAY once set: the wait of each character
  ReadMode read_mode_ = ReadMode::None;
  std::string read_page_;
  std::int32_t read_command_ = 0;
  TKestNewMesData mes_data_;
  std::string text_;
  std::int32_t start_wait_ = 0;
  bool flow_ = false;
  bool needs_redraw_ = false;
  bool first_draw_ = false;
  std::int32_t scroll_base_ = 0;
  // Where each stacked command's elements begin in the word, when pages are stacked.
  std::vector<std::size_t> stack_starts_;
  bool capture_link_ = false;
  bool events_held_ = false;
  bool loading_ = false;  // a save is being read: pages start without events
  std::int32_t alpha_ = 255;
};

}  // namespace kest
