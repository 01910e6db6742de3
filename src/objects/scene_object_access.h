/*
 * Declares a final TObjectAccess implementation that holds one TKestBaseList by reference, bound
 * at construction. Nothing here owns or copies the list, so the list must outlive this object.
 */
#pragma once
// The scene list's answer to the interpreter's object commands and to the built-in functions
// GetProp and SetProp: a thin adapter from evaluated script values to the object commands'
// algorithms (object_commands.h).

#include "scenario/object_access.h"

namespace kest {

// A forward declaration is enough, since the class stores only a reference to the list.
class TKestBaseList;

class TSceneObjectAccess final : public TObjectAccess {
 public:
  // Explicit, so a list never converts to an accessor silently; the reference member also means
  // the accessor has no default constructor and cannot be copy-assigned.
  explicit TSceneObjectAccess(TKestBaseList& list) : list_(list) {}

  bool Exists(const std::string& object) override;
  bool Create(std::uint8_t kind, const CarriedExpressions& carried) override;
  void CloseMenu(const std::string& object) override;
  void SetExpressionRunner(ExpressionRunner runner) override;
  void GetProp(const std::string& object, const TCustomParam* property, TCustomParam* variable) override;
  void SetProp(const std::string& object, const TCustomParam* property, const TCustomParam* value) override;
  void Delete(const std::string& object) override;
  void SetMessageScenario(MessageScenario scenario) override;
  bool InsertText(const std::string& box, const MessageInsertion& insertion) override;
  bool TextPlaying(const std::string& box) override;
  void ClearText(const std::string& box) override;
  void ClearReadMarks() override;
  void SaveCabinet(const CabinetSelection& selection) override;
  void LoadCabinet(const CabinetSelection& selection) override;
  void ShowHistory(const std::string& box, std::int32_t start, std::int32_t count, bool flow) override;
  std::optional<std::array<std::int32_t, 6>> HistoryFormat(const std::string& object) override;
  void ClearHistory(bool lift_limit) override;
  bool CreatePropMotion(const PropMotionRequest& request) override;
  void PlayMedia(const std::string& object) override;
  // Unlike PlayMedia, this answers an ObjectId, the same type that ObjectAlive takes.
  ObjectId StopMedia(const std::string& object, std::int32_t fade) override;
  // The only const override, and it looks an object up by id rather than by name.
  bool ObjectAlive(ObjectId id) const override;

  // These take a numeric property id, where GetProp and SetProp take the property as a
  // TCustomParam.
  bool ReadProperty(const std::string& object, std::int32_t id, TCustomParam& result) override;
  void WriteProperty(const std::string& object, std::int32_t id, const TCustomParam& value) override;
  std::vector<std::string> ListNames(std::uint8_t kind, const std::optional<std::string>& parent) override;
  std::optional<std::pair<std::int64_t, std::int64_t>> ScreenOrigin(const std::string& object) override;
  std::optional<std::string> Text(const std::string& object) override;
  bool InPrimary(const std::string& object) override;
  std::optional<bool> GetItemFlag(const std::string& object, ItemFlag flag, const ItemRef& item) override;
  void SetItemFlag(const std::string& object, ItemFlag flag, const ItemRef& item, bool value) override;

 private:
  // Never reseated, so every call works on the list given to the constructor.
  TKestBaseList& list_;
};

}  // namespace kest
