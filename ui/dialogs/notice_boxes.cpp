/*
 * Forwards notices, tips and progress-bar requests from the lower layers to the message box, the
 * tip texts and the progress-bar holder, keeping no state of its own.
 */
#include "ui/dialogs/notice_boxes.h"

#include "engine/log/log.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/progress_bar.h"
#include "ui/text/language_tips.h"

namespace Quillmore::MessageBox {

void NoticeBoxes::Show(Brimwick::Notice notice) {
  try {
    // Only the answer callback is moved out, so the notice's code and text are still there for the
    // log line if Show throws.
    MessageBox::Show(notice.text, std::move(notice.onAnswer), notice.buttons);
  } catch (const std::exception& e) {
    engine::Log::Exception("Cannot show the box {} \"{}\": {}", Brimwick::NoticeCodeName(notice.code),
                           notice.text, e.what());
  }
}

std::string NoticeBoxes::Tip(std::string_view key) {
  return LanguageTips::GetValue(key);
}

Quillmore::IProgressBar* NoticeBoxes::ShowProgressBar(bool showOld, bool proshow) {
  return ProgressBarManager::Show(showOld, proshow);
}

Quillmore::IProgressBar* NoticeBoxes::CurrentProgressBar() {
  return ProgressBarManager::Instance().curProgressBar();
}

}  // namespace Quillmore::MessageBox
