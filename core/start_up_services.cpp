/*
 * Connects foundation's notice interface to its ui implementation.
 */
#include "core/start_up_services.h"

#include <memory>

#include "foundation/notices.h"
#include "ui/dialogs/notice_boxes.h"

namespace Brimwick {

void InstallStartUpServices() {
  // Each call passes in a newly made object.
  Notices::Install(std::make_shared<Quillmore::MessageBox::NoticeBoxes>());
}

}  // namespace Brimwick
