#pragma once
// How commands reach the display objects of the scene. The object model lives in a library
// above the interpreter; a scene that has objects answers this interface (TScene::Objects), and
// the object commands raise "<Name>: not available yet" on a scene that has none.
//
// Commands evaluate their own expressions and hand over what they gave: a result, or none for
// an expression that produced nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "params/object_properties.h"
#include "scenario/timer_list.h"

namespace kest {

class TCustomParam;
class TKestParser;

// What a creation command carries for one property id, evaluated when the creation asks for it.
struct CarriedExpression {
  enum class State : std::uint8_t {
    Absent,    // the command has no expression for the property: it is left alone
    NoResult,  // the expression produced nothing: the property gets its creation default
    Result,    // `result` holds what it produced
  };
  State state = State::Absent;
  const TCustomParam* result = nullptr;
  // The compiled expression itself, for the objects that keep a copy and evaluate it later.
  const TKestParser* expression = nullptr;
};
// Evaluates the command's expression for a property id. The creation calls it once per id, in
// the order in which it applies properties, so an expression may read what the properties
// applied before it made of the new object.
using CarriedExpressions = std::function<CarriedExpression(std::uint8_t id)>;

// Runs an expression that an object kept, in the interpreter's store: its integer value, or none.
using ExpressionRunner = std::function<std::optional<std::int32_t>(TKestParser& expression)>;

// What message boxes ask of the interpreter: the stored text block of a text command (none when
// the page cannot be loaded or the command is not a text command), a VAR's value as text (its
// expression text, or the compiled form old stored text carries; none when it fails), and the
// player's "@TextDelay".
struct MessageScenario {
  std::function<std::optional<std::string>(const std::string& page_file, std::int32_t command)> command_text;
  std::function<std::optional<std::int32_t>(const std::string& page_file, std::int32_t command)> command_line;
  std::function<std::optional<std::string>(const std::string& expression, TKestParser* compiled)> evaluate;
  std::function<std::int32_t()> text_delay;
  // The backlog's layout as the history-format command registered it: font height, outline
  // width, shadow offset, width, height, line spacing.
  std::function<std::array<std::int32_t, 6>()> history_layout;
};

// What a cabinet command moves: the children named (each name compared exactly with one
// expression's text), or with `all_but_named` every child except those.
struct CabinetSelection {
  std::string cabinet;  // the cabinet's name
  bool all_but_named = false;
  std::vector<std::string> names;
};

// A text command's content as it goes to a message box.
struct MessageInsertion {
  std::string page_file;     // the page the command is in
  std::int32_t command = 0;  // its index there
  bool record = false;       // note it for the read marks and the backlog
  bool events_held = false;  // the interpreter holds events while it shows
};

// What the PropMotion command sets on the motion it makes; a field without a result is left
// at the motion's default.
struct PropMotionRequest {
  std::string name;
  std::string target;
  const TCustomParam* property = nullptr;  // none raises "プロパティ指定が不正です"
  std::optional<long double> end_value;
  std::optional<std::int32_t> duration;
  std::optional<std::int32_t> motion_type;
  std::optional<bool> paused;
};

class TObjectAccess : public TObjectProperties {
 public:
  // How the objects run the expressions they keep (the interpreter hands this over).
  virtual void SetExpressionRunner(ExpressionRunner /*runner*/) {}
  // Creates an object of kind code `kind` and applies the carried properties; false, creating
  // nothing and evaluating nothing, when the kind names no object class.
  virtual bool Create(std::uint8_t kind, const CarriedExpressions& carried) = 0;
  // MenuClose: a menu fades out, a map image closes, a preview menu is deleted; other kinds and
  // names that find nothing are left alone.
  virtual void CloseMenu(const std::string& /*object*/) {}
  // GetProp: `property` none raises "プロパティ指定が不正です"; an unknown object or a missing
  // variable (none) changes nothing.
  virtual void GetProp(const std::string& object, const TCustomParam* property, TCustomParam* variable) = 0;
  // SetProp: `property` none raises as GetProp does; an unknown object or a `value` of none
  // changes nothing.
  virtual void SetProp(const std::string& object, const TCustomParam* property, const TCustomParam* value) = 0;
  // ObjDel: the named object is marked for deletion; it goes at the end of the frame's update.
  virtual void Delete(const std::string& object) = 0;

  // ---- message boxes
  virtual void SetMessageScenario(MessageScenario /*scenario*/) {}
  // Gives the message box named `box` the text command's content; false when no message box
  // has that name.
  virtual bool InsertText(const std::string& /*box*/, const MessageInsertion& /*insertion*/) { return false; }
  // Whether the named message box is still showing its text (PR_PLAYING); false without one.
  virtual bool TextPlaying(const std::string& /*box*/) { return false; }
  // TextClr: the named message box forgets its text and where it came from.
  virtual void ClearText(const std::string& /*box*/) {}
  // ClrRead: every read mark is forgotten.
  virtual void ClearReadMarks() {}

  // ---- cabinets
  // SaveCabinet: the back screen's selected children move into the cabinet of that name, made
  // on the first screen when there is none (another kind of object of that name is renamed by
  // the naming rules); a cabinet left empty goes. LoadCabinet: the cabinet's selected children
  // move to the back screen, and an empty cabinet goes; a name that is no cabinet does nothing.
  virtual void SaveCabinet(const CabinetSelection& /*selection*/) {}
  virtual void LoadCabinet(const CabinetSelection& /*selection*/) {}

  // ---- the backlog
  // CallHist: the named message box shows the backlog from `start` for `count` (entries, or
  // pixels once a history layout is registered); `flow` stacks pages by their text's height.
  // Nothing happens without such a box.
  virtual void ShowHistory(const std::string& /*box*/, std::int32_t /*start*/, std::int32_t /*count*/,
                           bool /*flow*/) {}
  // FormatHist: the six layout values of the named object (font height, outline width, shadow
  // offset, width, height, line spacing); none without such an object.
  virtual std::optional<std::array<std::int32_t, 6>> HistoryFormat(const std::string& /*object*/) {
    return std::nullopt;
  }
  // ClrHist and Reset: the backlog is emptied; Reset also lifts its entry limit.
  virtual void ClearHistory(bool /*lift_limit*/) {}

  // ---- sounds, movies and property motions
  // PropMotion: makes the motion; false when the scene cannot.
  virtual bool CreatePropMotion(const PropMotionRequest& /*request*/) { return false; }
  // MediaPlay: the named object starts playing from its beginning.
  virtual void PlayMedia(const std::string& /*object*/) {}
  // MovieStop: with a fade time above 0 a playing sound or movie (whose file exists, or a CD
  // track) fades out and the answer is its id, to wait for; otherwise it stops and goes at once
  // and the answer is kNoObject.
  virtual ObjectId StopMedia(const std::string& /*object*/, std::int32_t /*fade*/) { return kNoObject; }
  virtual bool ObjectAlive(ObjectId /*id*/) const { return false; }
};

}  // namespace kest
