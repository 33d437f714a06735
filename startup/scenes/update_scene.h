#pragma once
// The behaviours of the scenes around the update: the update scene (the channel's update canvas with the
// loading background and logo, the loading bar and the start-up controller), the pre-login scene (the
// same canvas before login), and two behaviours that do next to nothing. Main thread only.
//
// The update canvas is the built-in template "Other/loading/<channel>/UpdateCanvas": a canvas on its root,
// a child "RawImage" with a raw image (the background) and optionally "RawImage/Logo" with an image.

#include "engine/core/component.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"

namespace Brimwick {

class StartUpController;

// The parts of one instantiated update canvas.
struct UpdateCanvasParts {
  engine::Handle<engine::SceneObject> can;
  engine::Handle<engine::RawImage> bgFarImg;
  engine::Handle<engine::Image> logImg;
};

// Instantiates the channel's update canvas drawn by `camera`, with the logo (when the canvas has one)
// sized to the logo sprite and shown. A missing template is logged and gives no parts.
UpdateCanvasParts BuildUpdateCanvas(engine::Camera* camera);

class UpdateScene : public engine::Component {
  ZR5_TYPE(UpdateScene, engine::Component, "Brimwick.UpdateScene")

 public:
  static void Describe(engine::TypeBuilder<UpdateScene>& t) {
    t.Field("camera", &UpdateScene::camera)
        .Method("OnBackgroundClicked", &UpdateScene::OnBackgroundClicked)
        .Method("HideLogo", &UpdateScene::HideLogo);
  }

  // Set at creation and never cleared: once the scene has ended it reads as none. Scripts may set it.
  static UpdateScene* Instance();
  static void SetInstance(UpdateScene* scene);

  engine::Handle<engine::SceneObject> can;
  engine::Handle<engine::RawImage> bgFarImg;
  engine::Handle<engine::RawImage> bgMidImg;   // not filled
  engine::Handle<engine::RawImage> bgNearImg;  // not filled
  engine::Handle<engine::Image> logImg;
  // Set in the scene.
  engine::Handle<engine::Camera> camera;
  engine::Handle<StartUpController> controller;

  // Forwards a tap on the background to the controller's one-shot action.
  void OnBackgroundClicked();
  // Hides the logo when there is one.
  void HideLogo();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  engine::Handle<engine::Texture> shownBackground_;
};

class PreLoginScene : public engine::Component {
  ZR5_TYPE(PreLoginScene, engine::Component, "Brimwick.PreLoginScene")

 public:
  static void Describe(engine::TypeBuilder<PreLoginScene>& t) {
    t.Field("camera", &PreLoginScene::camera).Method("HideLogo", &PreLoginScene::HideLogo);
  }

  // Set at creation, cleared at destruction.
  static PreLoginScene* Instance();

  engine::Handle<engine::SceneObject> can;
  engine::Handle<engine::RawImage> bgFarImg;
  engine::Handle<engine::Image> logImg;
  // Set in the scene.
  engine::Handle<engine::Camera> camera;

  void HideLogo();

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::Routine ShowBackground();
  engine::Handle<engine::Texture> shownBackground_;
};

class AutoUpdateScene : public engine::Component {
  ZR5_TYPE(AutoUpdateScene, engine::Component, "Brimwick.AutoUpdateScene")

 public:
  void AutoJump() {}

 protected:
  void OnCreate() override;
};

class MainScene : public engine::Component {
  ZR5_TYPE(MainScene, engine::Component, "Brimwick.MainScene")
};

}  // namespace Brimwick
