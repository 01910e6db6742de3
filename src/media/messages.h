#pragma once
// The media layer's own message texts.

#include <string>

#include "core/messages.h"

namespace kest {

enum class MediaMessage {
  SoundDataInvalid,  // a file the own wave output cannot decode
  kCount
};

const std::string& Message(MediaMessage id);

}  // namespace kest
