#pragma once
// NoticeBoxes: the user interface's notice sink. Notices become OK or Yes/No message boxes, tips come from
// the built-in tip texts, and the loading bar is the progress-bar holder's. The start-up composition
// installs it (Brimwick::Notices::sink). Main thread only.

#include "foundation/services/notices.h"

namespace Quillmore::MessageBox {

class NoticeBoxes : public Brimwick::INoticeSink {
 public:
  // A new box with the notice's text, buttons and answer; a box that cannot be made (no template) is
  // logged with its code and text, and its answer never comes.
  void Show(Brimwick::Notice notice) override;
  // LanguageTips::GetValue.
  std::string Tip(std::string_view key) override;
  // ProgressBarManager::Show and the holder's current bar.
  Quillmore::IProgressBar* ShowProgressBar(bool showOld, bool proshow) override;
  Quillmore::IProgressBar* CurrentProgressBar() override;
};

}  // namespace Quillmore::MessageBox
