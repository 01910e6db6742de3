#pragma once
// Reading text aloud. The player's read-aloud key hands each new message page to a speech sink;
// the system's sink talks to the speech-dispatcher service, tests use a sink that records.

#include <memory>
#include <string>
#include <string_view>

namespace kest::platform {

class SpeechSink {
 public:
  virtual ~SpeechSink() = default;
  // Says `utf8_text`, interrupting whatever is still being said.
  virtual void Say(std::string_view utf8_text) = 0;
};

struct SpeechOpen {
  std::unique_ptr<SpeechSink> sink;  // none when the service cannot be reached
  std::string why;                   // then: why not (UTF-8)
};

// A connection to speech-dispatcher for the player's client name.
SpeechOpen OpenSystemSpeech();

}  // namespace kest::platform
