/*
 * Keeps one process-wide set of callbacks in a function-local static. The calls into it test their
 * slot first, because invoking an empty std::function throws, and fall back to a default when it
 * is empty.
 */
#include "startup/panel_hooks.h"

namespace Brimwick {
namespace {

PanelHooks& Installed() {
  static PanelHooks hooks;
  return hooks;
}

}  // namespace

// Replaces the whole set, so a slot left empty returns to its default even if an earlier call had
// filled it.
void PanelHooks::Install(PanelHooks hooks) {
  Installed() = std::move(hooks);
}

engine::Camera* PanelHooks::UiCamera() {
  return Installed().uiCamera ? Installed().uiCamera() : nullptr;
}

int PanelHooks::GetCurDepth() {
  return Installed().curDepth ? Installed().curDepth() : 10;
}

void PanelHooks::ShowHideMainUI(bool show) {
  if (Installed().showHideMainUI) Installed().showHideMainUI(show);
}

bool PanelHooks::EscapeDeal() {
  return Installed().escapeDeal && Installed().escapeDeal();
}

}  // namespace Brimwick
