/*
 * Gives each media message id its text, from a table built on first call.
 */
#include "media/messages.h"

namespace kest {

const std::string& Message(MediaMessage id) {
  static const MessageTable<MediaMessage, static_cast<std::size_t>(MediaMessage::kCount)> table({
      "サウンドデータが不正です",
  });
  return table[id];
}

}  // namespace kest
