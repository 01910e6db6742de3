/*
 * Opens a threaded connection to the speech-dispatcher service and wraps it in a SpeechSink that
 * owns it and closes it when destroyed. Each Say cancels whatever is still queued or being spoken
 * before handing over the new text. When the connection fails, the library's error text is freed
 * and returned with a prefix instead of a sink.
 */
#include <libspeechd.h>

#include <cstdlib>
#include <string>

#include "platform/speech.h"

namespace kest::platform {

namespace {

class SpeechDispatcherSink : public SpeechSink {
 public:
  explicit SpeechDispatcherSink(SPDConnection* connection) : connection_(connection) {}
  ~SpeechDispatcherSink() override { spd_close(connection_); }
  SpeechDispatcherSink(const SpeechDispatcherSink&) = delete;
  SpeechDispatcherSink& operator=(const SpeechDispatcherSink&) = delete;

  void Say(std::string_view utf8_text) override {
    // A reader who moves on wants the new page, not the end of the old one.
    spd_cancel(connection_);
    // The copy gives spd_say the NUL-terminated string it needs, which a string_view need not end
    // with.
    const std::string text(utf8_text);
    spd_say(connection_, SPD_TEXT, text.c_str());
  }

 private:
  SPDConnection* connection_;
};

}  // namespace

SpeechOpen OpenSystemSpeech() {
  char* error = nullptr;
  SPDConnection* connection =
      spd_open2("kestplayer", "main", nullptr, SPD_MODE_THREADED, nullptr, /*autospawn=*/1, &error);
  if (!connection) {
    std::string why = error ? error : "speech-dispatcher cannot be reached";
    std::free(error);
    return {nullptr, "reading aloud is not available: " + why};
  }
  return {std::make_unique<SpeechDispatcherSink>(connection), {}};
}

}  // namespace kest::platform
