#include "scenario/scene.h"

#include "core/errors.h"

namespace kest {

// A scene that keeps no read marks steps over the block.
bool TScene::LoadReadMarks(ByteReader& in, std::int32_t version) {
  try {
    const std::size_t items = in.Count(in.I32(), 8, "read marks");
    for (std::size_t i = 0; i < items; ++i) {
      in.LString();
      const std::size_t pairs = in.Count(in.I32(), 8, "read mark indexes");
      in.Skip(pairs * 8);
    }
    if (version < 100) return true;
    in.LString();
    in.Skip(8);
    in.LString();
    return true;
  } catch (const FormatError&) {
    return false;
  }
}

void TScene::SaveGameBlocks(ByteWriter& /*out*/, std::int32_t /*version*/) const {
  throw KestError("a scene without display objects cannot be saved");
}

void TScene::LoadGameBlocks(ByteReader& /*in*/, std::int32_t /*version*/) {
  throw KestError("a scene without display objects cannot be loaded");
}

std::string TEmptyScene::ObjectName(ObjectId object) const {
  if (object < first_id_ || object - first_id_ >= names_.size()) return {};
  return names_[object - first_id_];
}

ObjectId TEmptyScene::StandInSender(std::string_view name) {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return first_id_ + static_cast<ObjectId>(i);
  names_.emplace_back(name);
  return first_id_ + static_cast<ObjectId>(names_.size() - 1);
}

void TEmptyScene::Reset() {
  events_.Clear();
  // Ids are never reused: the next objects start after the ones that went.
  first_id_ += static_cast<ObjectId>(names_.size());
  names_.clear();
}

}  // namespace kest
