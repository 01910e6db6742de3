#pragma once
// How the built-in functions reach the display objects, which live in a library above this one.
// The scene's objects answer through this interface once the interpreter has connected them
// (TSysFuncMan::SetObjects); until then the object functions answer their failure values.
//
// Object names are looked up as the object functions take them: the empty name and "BASE0" find
// the active screen, "BASE1" and the one-byte name 0x01 the other screen, any other name the
// first object carrying it (ReadProperty and WriteProperty find nothing for the empty name).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kest {

class TCustomParam;

// The per-item flags of the list and preview-menu kinds.
enum class ItemFlag : std::uint8_t { Checked, Enabled, Visible };

// An item as GetCheck, SetEnabled and their kin give it: its number, and its text when the
// script gave text (a preview menu then takes a number in the text or a button's name).
struct ItemRef {
  std::int32_t index = 0;
  std::optional<std::string> text;
};

class TObjectProperties {
 public:
  virtual ~TObjectProperties() = default;

  // Reads property `id` of the object named `object` into `result` through the result's own
  // setter. Answers false, leaving `result` alone, when no object has that name (an empty name
  // finds nothing). An id outside the table raises "GetPropエラー".
  virtual bool ReadProperty(const std::string& object, std::int32_t id, TCustomParam& result) = 0;
  // Writes `value`, converted to the property's type, to property `id` of the named object;
  // nothing happens when there is no such object. An id outside the table, or one that can
  // never be written, raises "SetPropエラー".
  virtual void WriteProperty(const std::string& object, std::int32_t id, const TCustomParam& value) = 0;
  // Whether an object of that name exists (an empty name finds nothing; the screens' names do).
  virtual bool Exists(const std::string& object) = 0;

  // The names of the objects, in list order, of `kind` (0: every kind) whose parent is the
  // object named `parent` (none: any parent; a name that finds no object: no parent).
  virtual std::vector<std::string> ListNames(std::uint8_t /*kind*/, const std::optional<std::string>& /*parent*/) {
    return {};
  }
  // The named object's top-left corner on the screen, which ClientToScreen adds and
  // ScreenToClient subtracts; none without such an object.
  virtual std::optional<std::pair<std::int64_t, std::int64_t>> ScreenOrigin(const std::string& /*object*/) {
    return std::nullopt;
  }
  // The named object's PR_TEXT; none without such an object.
  virtual std::optional<std::string> Text(const std::string& /*object*/) { return std::nullopt; }
  // A control of that name (not empty) on the active screen and not inside a cabinet.
  virtual bool InPrimary(const std::string& /*object*/) { return false; }
  // An item's flag; none for an object that is no kind with items, or an item outside them.
  virtual std::optional<bool> GetItemFlag(const std::string& /*object*/, ItemFlag /*flag*/, const ItemRef& /*item*/) {
    return std::nullopt;
  }
  // Sets an item's flag; nothing happens outside the items or for other kinds.
  virtual void SetItemFlag(const std::string& /*object*/, ItemFlag /*flag*/, const ItemRef& /*item*/, bool /*value*/) {}
};

}  // namespace kest
