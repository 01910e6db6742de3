/*
 * Carries the scenario's message-box and title requests to the platform. ShowMessage keeps a UTF-8
 * copy of the box's caption and text, then shows the box through the box service.
 * SetApplicationTitle stores the title and passes it to the current display when one is open.
 */
#include "shell/platform_host.h"

#include "core/cp932.h"

namespace kest::shell {

bool PlatformHost::ShowMessage(const std::string& caption, const std::string& text, Icon icon, Buttons buttons) {
  last_message_ = cp932::ToUtf8Message(caption) + ": " + cp932::ToUtf8Message(text);
  const platform::MessageBoxRequest request{
      .caption = caption,
      .text = text,
      .buttons = buttons == Buttons::Ok ? platform::MessageButtons::kOk : platform::MessageButtons::kOkCancel,
      .icon = icon == Icon::Warning ? platform::MessageIcon::kWarning
              : icon == Icon::Error ? platform::MessageIcon::kError
                                    : platform::MessageIcon::kInformation};
  // True only when the answer is OK; Cancel or any other answer gives false.
  return boxes_.Show(request) == platform::MessageAnswer::kOk;
}

void PlatformHost::SetApplicationTitle(const std::string& title) {
  title_ = title;
  // With no display open, the title is only stored.
  if (platform::Display* display = platform_.CurrentDisplay()) display->SetTitle(title);
}

}  // namespace kest::shell
