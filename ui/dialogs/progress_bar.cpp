/*
 * Builds and drives the loading bar, and holds the one that is current. ProgressBar is a
 * long-lived component, while the visible bar is a separate object that Show destroys and builds
 * anew from the channel's template. The layout steps fill the handles to its texts and images, and
 * the update methods write through those handles, skipping the missing ones. ProgressBarManager
 * passes calls on to whichever bar AddProgressBar registered; creating a bar does not register it.
 */
#include "ui/dialogs/progress_bar.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "foundation/config/user_config.h"
#include "resources/resource_manager.h"

namespace Quillmore {
namespace {

using engine::SceneObject;

// The child at `path` below the bar object, or none.
SceneObject* ChildAt(SceneObject* root, std::string_view path) {
  // A null root gives none, so lookups can be chained without a check at each step.
  if (!root) return nullptr;
  engine::Transform* child = root->GetTransform()->Find(path);
  return child ? child->GetSceneObject() : nullptr;
}

template <typename T>
T* ComponentAt(SceneObject* root, std::string_view path) {
  SceneObject* child = ChildAt(root, path);
  return child ? child->GetComponent<T>() : nullptr;
}

}  // namespace

// ---- ProgressBar ----

IProgressBar* ProgressBar::CreateProgressObject() {
  // Makes the component alone; there is nothing to see until Show instantiates a template.
  SceneObject* holder = SceneObject::Create("ProgressManager");
  engine::KeepAcrossLoads(holder);
  ProgressBar* bar = holder->AddComponent<ProgressBar>();
  barScript_ = bar;
  return bar;
}

// The particle usually hangs below the percentage text and would go with the bar, but without that
// text it has no such parent and needs its own destruction. It goes first, while its handle is
// still valid. With nothing built this does nothing.
void ProgressBar::DestroyBarObjects() {
  // At once, not at the end of the frame: a Show right after must not find the old bar's children.
  if (SceneObject* particle = particleGo.Get()) engine::DestroyImmediate(particle);
  if (SceneObject* bar = progressGo_.Get()) engine::DestroyImmediate(bar);
  particleGo.Reset();
  progressGo_.Reset();
}

void ProgressBar::Show(bool proshow) {
  DestroyBarObjects();
  const std::string channel = Config::User_Config::channel;
  // For the channel "Morvelle" this gives "Other/loading/Morvelle/ProgressBar".
  const std::string path = fmt::format("Other/loading/{}/{}", channel, PrefabResourceName);
  SceneObject* prototype = Resources::ResourceManager::LoadGameObjectAssets(path);
  // The old bar is already gone here, so SetMessage and OnlyHideProgress do nothing until a later
  // Show succeeds.
  if (!prototype) return;  // the loader logged the missing resource
  SceneObject* bar = engine::Instantiate(*prototype);
  engine::KeepAcrossLoads(bar);
  progressGo_ = bar;
  if (channel == kParticleFreeChannel)
    ShowMorvelleProgress();
  else
    ShowVaskoProgress();
  // Must come last, since it switches the text, image and particle that the layout step has just
  // found.
  OnlyHideProgress(proshow);
}

// The layout shared by all channels; ShowVaskoProgress runs it first and then adds the particle. A
// missing message text is logged, while a missing percentage text or image is simply skipped
// later.
void ProgressBar::ShowMorvelleProgress() {
  SceneObject* bar = progressGo_.Get();
  const engine::Handle<engine::Font> font = engine::SharedUiFont::Get();
  message = ComponentAt<engine::Text>(bar, "foreground/Text");
  if (message) {
    message->font = font;
    message->text.clear();
  } else {
    engine::Log::Error("Progress bar: the template has no text at foreground/Text");
  }
  proImg = ComponentAt<engine::Image>(bar, "foreground");
  progressText = ComponentAt<engine::Text>(bar, "foreground/percent");
  if (progressText) progressText->font = font;
  // The component outlives its bar objects, so the progress of the previous bar is cleared before
  // "0%" is written.
  progress = 0.0f;
  WritePercent();
}

void ProgressBar::ShowVaskoProgress() {
  ShowMorvelleProgress();
  SceneObject* prototype = Resources::ResourceManager::LoadGameObjectAssets("Other/loading/Ui_loading");
  if (!prototype) return;
  SceneObject* particle = engine::Instantiate(*prototype);
  particleGo = particle;
  if (progressText) particle->GetTransform()->SetParent(progressText->GetTransform(), true);
  // Position and scale are set after parenting because they are relative to the new parent: the
  // particle lands on the percentage text's origin at its own plain scale.
  particle->GetTransform()->SetLocalPosition(engine::Vector3(0, 0, 0));
  particle->GetTransform()->SetLocalScale(engine::Vector3(1, 1, 1));
  // The particle sorts relative to the bar's own canvas.
  if (auto* canvas = progressGo_->GetComponent<engine::Canvas>()) {
    for (engine::Renderer* renderer : particle->GetComponentsInChildren<engine::Renderer>(true))
      renderer->sortingOrder += canvas->sortingOrder;
  }
}

void ProgressBar::OnlyHideProgress(bool proshow) {
  // The message line is not switched here, so it stays visible when the percentage part is hidden.
  if (!progressGo_) return;
  proShow = proshow;
  if (progressText) progressText->GetSceneObject()->SetActive(proshow);
  if (particleGo) particleGo->SetActive(proshow);
  if (proImg) proImg->SetEnabled(proshow);
}

void ProgressBar::UpdateProgress(float value) {
  // At 0.6, an update of 0.4 leaves 0.6 and one of 0.7 raises it. An update of 0 starts over.
  // After 1, a value such as 0.5 changes nothing until 0, Reset or a new Show lowers the progress.
  if (value > 0.0f && value < 1.0f)
    progress = std::max(progress, value);
  else
    progress = value;
  WritePercent();
}

void ProgressBar::WritePercent() {
  if (!progressText) return;
  // Cutting instead of rounding keeps 0.999 at "99%", so "100%" does not appear before progress
  // reaches 1.
  const double percent = std::trunc(static_cast<double>(progress) * 100.0);
  progressText->text = fmt::format("{}%", static_cast<long long>(percent));
}

void ProgressBar::SetMessage(std::string_view msg, bool ignore) {
  if (!progressGo_ || !message) return;
  // With `ignore` set, the message is dropped while the percentage part is hidden; without it, the
  // text is written either way.
  if (ignore && !proShow) return;
  message->text = std::string(msg);
}

void ProgressBar::Hide() {
  DestroyBarObjects();
}

void ProgressBar::Reset(float value) {
  // Set directly, without UpdateProgress's rule, so this can also lower the progress.
  progress = value;
  if (progressText) progressText->text = fmt::format("{}%", value * 100.0f);
}

// ---- ProgressBarManager ----

ProgressBarManager& ProgressBarManager::Instance() {
  // The instance lasts as long as the process, so a reset clears its fields instead. The static
  // flag below makes the listener register once, on the first call.
  static ProgressBarManager instance;
  // The bar belongs to the run that added it.
  static const bool resetRegistered = (engine::Engine::AddResetListener([] {
                                         instance.bar_ = nullptr;
                                         instance.barObject_ = nullptr;
                                         instance.isObject_ = false;
                                       }),
                                       true);
  (void)resetRegistered;
  return instance;
}

void ProgressBarManager::AddProgressBar(IProgressBar* bar) {
  ProgressBarManager& self = Instance();
  self.bar_ = bar;
  // IProgressBar is not an engine object itself, so the cast asks whether the concrete bar is one.
  // For a bar that is not, the plain pointer is all there is, and its owner must keep it alive
  // while it is current.
  auto* object = dynamic_cast<engine::Object*>(bar);
  self.barObject_ = object;
  // Kept apart from the handle, because an empty handle alone cannot tell a destroyed component
  // from a bar that never was an engine object.
  self.isObject_ = object != nullptr;
}

IProgressBar* ProgressBarManager::curProgressBar() const {
  // A component bar that was destroyed reads as none, never as a dangling pointer.
  if (isObject_ && !barObject_) return nullptr;
  return bar_;
}

void ProgressBarManager::Hide() {
  if (IProgressBar* bar = Instance().curProgressBar()) bar->Hide();
}

IProgressBar* ProgressBarManager::Show(bool showOld, bool proshow) {
  IProgressBar* bar = Instance().curProgressBar();
  // With `showOld` the bar keeps its present state and is just returned; otherwise it is rebuilt
  // and its progress starts from 0.
  if (bar && !showOld) bar->Show(proshow);
  return bar;
}

}  // namespace Quillmore
