#pragma once
// The update package as start-up sees it: ui's notice sink installed (the boxes on screen) with the tip
// texts of the extraction, the update and start-up, and a loading bar to make current.

#include "startup/start_up_services.h"
#include "support/message_boxes.h"
#include "support/update_package.h"
#include "ui/dialogs/progress_bar.h"
#include "ui/text/language_tips.h"

namespace zr5::test {

class StartUpPackage : public UpdatePackage {
 public:
  StartUpPackage() {
    LanguageTips::Initialize(kUpdateTips);
    Brimwick::InstallStartUpServices();
  }

  // Makes a loading bar the current bar (as the update scene does).
  static Quillmore::ProgressBar* MakeBar() {
    auto* bar = static_cast<Quillmore::ProgressBar*>(Quillmore::ProgressBar::CreateProgressObject());
    Quillmore::ProgressBarManager::AddProgressBar(bar);
    return bar;
  }
};

}  // namespace zr5::test
