/*
 * Puts the channel's update canvas on screen for the update scene and the pre-login scene, and
 * destroys the background picture when either scene ends. Both behaviours fit their camera, call
 * BuildUpdateCanvas, keep its parts as handles and take the background from ExternalTextureReader.
 * UpdateScene takes what the reader has at that moment, while PreLoginScene asks again each frame
 * in a routine until there is a picture. The camera field must be set before the behaviour's
 * object becomes active, because OnCreate already uses it.
 */
#include "startup/scenes/update_scene.h"

#include <fmt/format.h>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "foundation/config/user_config.h"
#include "foundation/paths/util.h"
#include "resources/resource_manager.h"
#include "startup/scenes/external_texture_reader.h"
#include "startup/scenes/start_up_controller.h"
#include "ui/dialogs/progress_bar.h"
#include "view/screen/screen_resolution.h"

namespace Brimwick {
namespace {

// A handle made on first use. It reads as none once the scene is destroyed, so the late readers of
// Instance() get null and not a dangling pointer.
engine::Handle<UpdateScene>& UpdateInstance() {
  static engine::Handle<UpdateScene> instance;
  return instance;
}

engine::Handle<PreLoginScene>& PreLoginInstance() {
  static engine::Handle<PreLoginScene> instance;
  return instance;
}

// The camera-rectangle operation with the screen-resolution sizes, when there is a screen resolution.
void AdjustCamera(engine::Camera* camera) {
  // Without a screen resolution the camera keeps its rectangle.
  if (ScreenResolution* sr = ScreenResolution::Instance())
    Util::AutoAdjustCameraRect(camera, sr->scaleWidth, sr->scaleHeight, sr->designWidth, sr->designHeight);
}

// Null both when no child is at the path and when the child lacks a T, so callers cannot tell the
// two apart. The root itself must exist.
template <typename T>
T* ComponentAt(engine::SceneObject* root, std::string_view path) {
  engine::Transform* child = root->GetTransform()->Find(path);
  return child ? child->GetSceneObject()->GetComponent<T>() : nullptr;
}

// Switches off the whole object, so anything under the logo disappears too. An empty handle is
// ignored.
void HideLogoImage(const engine::Handle<engine::Image>& logo) {
  if (logo) logo->GetSceneObject()->SetActive(false);
}

// The picture the scene's background shows. The canvas may be destroyed in the same scene change before
// the behaviour, so the behaviour keeps its own handle to the picture.
void DestroyBackground(const engine::Handle<engine::RawImage>& image,
                       engine::Handle<engine::Texture>& shown) {
  // Destroys whatever texture the image holds by now, which may be one set after the scene put up
  // its own.
  if (image) {
    ExternalTextureReader::DestroyPicture(image->texture);
  }
  ExternalTextureReader::DestroyPicture(shown);
}

}  // namespace

UpdateCanvasParts BuildUpdateCanvas(engine::Camera* camera) {
  UpdateCanvasParts parts;
  // For a channel named "abc" the path is "Other/loading/abc/UpdateCanvas".
  const std::string path = fmt::format("Other/loading/{}/UpdateCanvas", Config::User_Config::channel);
  engine::SceneObject* prototype = Quillmore::Resources::ResourceManager::LoadGameObjectAssets(path);
  if (!prototype) return parts;  // the loader logged it
  engine::SceneObject* can = engine::Instantiate(*prototype);
  parts.can = can;
  if (auto* canvas = can->GetComponent<engine::Canvas>())
    canvas->worldCamera = camera;
  else
    engine::Log::Error("{} has no canvas on its root", path);
  parts.bgFarImg = ComponentAt<engine::RawImage>(can, "RawImage");
  if (!parts.bgFarImg) engine::Log::Error("{} has no raw image at RawImage", path);
  // The logo is optional, so its absence is not logged, unlike that of the background image.
  if (engine::Transform* logo = can->GetTransform()->Find("RawImage/Logo")) {
    if (auto* image = logo->GetSceneObject()->GetComponent<engine::Image>()) {
      parts.logImg = image;
      ExternalTextureReader* reader = ExternalTextureReader::GetInstance();
      // With no reader or no sprite, the image gets an empty sprite and keeps the template's size,
      // but is still enabled and shown. A sprite of 300 by 120 gives a sizeDelta of (300, 120).
      std::shared_ptr<engine::Sprite> sprite = reader ? reader->logoSprite() : nullptr;
      image->sprite = sprite.get();
      // The image takes the sprite's own size.
      if (sprite)
        if (auto* rect = dynamic_cast<engine::RectTransform*>(image->GetTransform()))
          rect->sizeDelta = engine::Vector2(sprite->GetRect().width, sprite->GetRect().height);
      image->SetEnabled(true);
      logo->GetSceneObject()->SetActive(true);
    }
  }
  return parts;
}

// ---- UpdateScene ----

UpdateScene* UpdateScene::Instance() {
  return UpdateInstance().Get();
}

void UpdateScene::SetInstance(UpdateScene* scene) {
  UpdateInstance() = scene;
}

void UpdateScene::OnCreate() {
  AdjustCamera(camera.Get());
  UpdateCanvasParts parts = BuildUpdateCanvas(camera.Get());
  can = parts.can;
  bgFarImg = parts.bgFarImg;
  logImg = parts.logImg;
  // Looks once and does not wait: if the reader has no picture yet, the image's texture becomes
  // empty.
  if (ExternalTextureReader* reader = ExternalTextureReader::GetInstance(); reader && bgFarImg) {
    bgFarImg->texture = reader->bgTexture().get();
    shownBackground_ = bgFarImg->texture;
  }
  Quillmore::ProgressBarManager::AddProgressBar(Quillmore::ProgressBar::CreateProgressObject());
  // Set last, so code that runs during the set-up above does not find this scene through
  // Instance() yet. PreLoginScene does the reverse.
  UpdateInstance() = this;
}

void UpdateScene::OnStart() {
  controller = GetSceneObject()->AddComponent<StartUpController>();
  // An empty std::function throws when called, so this handler makes the event callable.
  controller->startUpEvent = [] {};
}

void UpdateScene::OnBackgroundClicked() {
  // The controller exists from OnStart on; a tap before that is dropped.
  if (controller) controller->OnBackgroundClicked();
}

void UpdateScene::HideLogo() {
  HideLogoImage(logImg);
}

void UpdateScene::OnDestroy() {
  // The background is loaded again at the next request.
  DestroyBackground(bgFarImg, shownBackground_);
}

// ---- PreLoginScene ----

PreLoginScene* PreLoginScene::Instance() {
  return PreLoginInstance().Get();
}

void PreLoginScene::OnCreate() {
  PreLoginInstance() = this;
  UpdateCanvasParts parts = BuildUpdateCanvas(camera.Get());
  can = parts.can;
  bgFarImg = parts.bgFarImg;
  logImg = parts.logImg;
  AdjustCamera(camera.Get());
  // Started after bgFarImg is filled: the routine sets the picture once and ends, so with an empty
  // handle the picture would not be shown.
  StartRoutine(ShowBackground());
  Quillmore::ProgressBarManager::Show(false, true);
}

engine::Routine PreLoginScene::ShowBackground() {
  // A handle and not a raw pointer, because the reader may be destroyed while the routine waits
  // for the next frame.
  engine::Handle<ExternalTextureReader> reader(ExternalTextureReader::GetInstance());
  std::shared_ptr<engine::Texture2D> background;
  // Each look that finds no picture starts a fetch, as the reader does for every request.
  for (;;) {
    if (!reader) co_return;
    if ((background = reader->bgTexture())) break;
    co_await engine::NextFrame{};
  }
  // Recorded even when the image has gone, so that OnDestroy can still reach the picture.
  shownBackground_ = background.get();
  if (bgFarImg) bgFarImg->texture = background.get();
}

void PreLoginScene::HideLogo() {
  HideLogoImage(logImg);
}

void PreLoginScene::OnDestroy() {
  // Cleared only if it still names this scene; a newer PreLoginScene created before this one ends
  // keeps its entry.
  if (PreLoginInstance() == this) PreLoginInstance().Reset();
  DestroyBackground(bgFarImg, shownBackground_);
}

// ---- AutoUpdateScene ----

void AutoUpdateScene::OnCreate() {
  AdjustCamera(engine::Camera::Main());
}

}  // namespace Brimwick
