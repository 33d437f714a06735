#pragma once
// The loading bar: a message line and a whole-number percentage shown while the application starts,
// extracts, updates and loads. One component, ProgressBar, behind IProgressBar, and one holder,
// ProgressBarManager, through which start-up and update code reach the current bar. Each distribution
// channel has its own bar layout, the built-in template "Other/loading/<channel>/ProgressBar". Main thread
// only.
//
// A bar template holds "foreground" (an image), "foreground/Text" and "foreground/percent" (texts), and may
// carry a canvas on its root.

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/services/notices.h"

namespace Quillmore {

// IProgressBar is declared with the notices (foundation/services/notices.h): the code below ui/ reaches the
// current bar through them.

class ProgressBar : public engine::Component, public IProgressBar {
  ZR5_TYPE(ProgressBar, engine::Component, "Quillmore.ProgressBar")

 public:
  // The bar template's name within the channel folder.
  static inline const std::string PrefabResourceName = "ProgressBar";
  // The channel whose bar has no loading particle.
  static constexpr std::string_view kParticleFreeChannel = "Morvelle";

  // Creates the object "ProgressManager", kept across scene loads, with a ProgressBar; remembers it as
  // barScript and returns it.
  static IProgressBar* CreateProgressObject();
  // The bar CreateProgressObject made; none before, or once it is destroyed.
  static ProgressBar* barScript() { return barScript_.Get(); }

  // Destroys the old bar object at once, instantiates the channel's bar template (kept across scene
  // loads), lays it out and shows or hides the percentage part. A missing template is logged by the
  // resource loader and leaves the bar without an object.
  void Show(bool proshow) override;
  // Inside the open interval (0, 1) the recorded progress never goes down; 0, 1 and values outside are
  // taken as they come. The percentage text shows the whole number of progress x 100, cut toward zero.
  void UpdateProgress(float value) override;
  void SetMessage(std::string_view msg, bool ignore) override;
  void Hide() override;
  // progress = value; the text is "{value x 100}%" written as a float is ("12.5%"), not cut to a whole
  // number as UpdateProgress writes it.
  void Reset(float value) override;
  // The bar CreateProgressObject made (barScript), or none.
  IProgressBar* ShowCurBar() const { return barScript(); }

  // Shows or hides the percentage text, the particle and the fill image; nothing without a bar object.
  void OnlyHideProgress(bool proshow);

  // The current bar object, or none.
  engine::SceneObject* progressGo() const { return progressGo_.Get(); }

  engine::Handle<engine::Image> proImg;
  engine::Handle<engine::Text> message;
  engine::Handle<engine::Text> progressText;
  engine::Handle<engine::SceneObject> particleGo;
  float progress = 0.0f;
  bool proShow = true;

 private:
  void ShowMorvelleProgress();
  void ShowVaskoProgress();
  void DestroyBarObjects();
  void WritePercent();

  engine::Handle<engine::SceneObject> progressGo_;
  static inline engine::Handle<ProgressBar> barScript_;
};

// The holder of the current loading bar.
class ProgressBarManager {
 public:
  static ProgressBarManager& Instance();

  // Makes `bar` the current bar. A bar that is a component is forgotten once it is destroyed.
  static void AddProgressBar(IProgressBar* bar);
  // Unless `showOld`, shows the current bar anew (Show(proshow)); returns the current bar in either case,
  // none when there is none.
  static IProgressBar* Show(bool showOld, bool proshow);
  // Hides the current bar; nothing when there is none.
  static void Hide();

  // The current bar, or none.
  IProgressBar* curProgressBar() const;

 private:
  IProgressBar* bar_ = nullptr;
  engine::Handle<engine::Object> barObject_;  // set when the bar is an engine object
  bool isObject_ = false;
};

}  // namespace Quillmore
