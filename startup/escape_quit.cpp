#include "startup/escape_quit.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/scene/scenes.h"
#include "ui/panels/panel_manager.h"
#include "ui/text/language_tips.h"

namespace Brimwick {

using Quillmore::MessageBox::DialogResult;
using Quillmore::MessageBox::MessageBox;
using Quillmore::MessageBox::MessageBoxButtons;

void EscapeQuit::OnUpdate() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
  const float now = engine::Time::RealtimeSinceStartup();
  if (now - lastEscapeTime < TIME_INTERVAL) return;
  lastEscapeTime = now;
  if (!lastSceneName.empty()) {
    engine::Scenes::Load(lastSceneName);
    return;
  }
  // The panel manager (made on first use) offers the key to the scripts' window handling first.
  if (PanelManager* panels = PanelManager::Instance(); panels && panels->EscapeDeal()) return;
  // A box destroyed elsewhere never called back: it is not up any more.
  if (showExit && !box) showExit = false;
  if (!showExit) {
    showExit = true;
    engine::Handle<EscapeQuit> self(this);
    box = MessageBox::Show(
        LanguageTips::GetValue("EXIT_CONTENT_TIPS"), LanguageTips::GetValue("EXIT_TITLE_TIPS"),
        LanguageTips::GetValue("CONFIRM_TIPS"), LanguageTips::GetValue("CANCEL"),
        [self](DialogResult result) {
          if (self) self->OnBoxClosed(result);
        },
        MessageBoxButtons::YesNoCustomText);
    return;
  }
  box->ForceClose();
  box = nullptr;
  showExit = false;
}

void EscapeQuit::OnBoxClosed(DialogResult result) {
  if (result == DialogResult::Yes)
    engine::Engine::Get().RequestQuit();
  else
    showExit = false;
  box = nullptr;
}

}  // namespace Brimwick
