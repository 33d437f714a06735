#include "startup/scenes/start_up_scenes.h"

#include <string>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/scene/scenes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raw_image.h"
#include "startup/scenes/pre_loading_scene.h"
#include "startup/scenes/start_scene.h"
#include "startup/scenes/update_scene.h"
#include "view/screen/screen_resolution.h"

namespace Brimwick {
namespace {

engine::Camera* MakeCamera(const std::string& name, const std::string& tag) {
  engine::SceneObject* object = engine::SceneObject::Create(name);
  object->SetTag(tag);
  return object->AddComponent<engine::Camera>();
}

void BuildStartScene() {
  engine::Camera* camera = MakeCamera("Main Camera", "MainCamera");
  camera->clearFlags = engine::CameraClear::SolidColor;
  engine::SceneObject* canvasObject = engine::SceneObject::Create("Canvas");
  auto* canvas = canvasObject->AddComponent<engine::Canvas>();
  // The screen resolution keeps its own object across loads; the start behaviour ends with its scene.
  auto* resolution = engine::SceneObject::Create("ScreenResolution")->AddComponent<ScreenResolution>();
  // The behaviour's creation hook reads its fields, so they are set before the object becomes active.
  engine::SceneObject* root = engine::SceneObject::Create(std::string(StartScene::Name));
  root->SetActive(false);
  auto* start = root->AddComponent<StartScene>();
  start->canvas = canvas;
  start->sr = resolution;
  root->SetActive(true);
}

template <typename Behaviour>
void BuildCanvasScene(const char* name) {
  engine::Camera* camera = MakeCamera("UICamera", "Untagged");
  camera->orthographic = true;
  camera->clearFlags = engine::CameraClear::SolidColor;
  engine::SceneObject* root = engine::SceneObject::Create(name);
  root->SetActive(false);
  root->AddComponent<Behaviour>()->camera = camera;
  root->SetActive(true);
}

// The transit scene: the root "PreLoading" with its behaviour, and under it the loading canvas (kept across
// loads once the scene starts) with the loading picture and the 18+ logo.
void BuildPreLoadingScene() {
  engine::SceneObject* root = engine::SceneObject::Create("PreLoading");
  root->SetActive(false);
  engine::SceneObject* canvasObject = engine::SceneObject::Create("LoadingCanvas", root->GetTransform());
  auto* canvas = canvasObject->AddComponent<engine::Canvas>();
  canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
  engine::SceneObject* back = engine::SceneObject::Create("BackImage", canvasObject->GetTransform());
  auto* backImage = back->AddComponent<engine::RawImage>();
  engine::SceneObject* logo = engine::SceneObject::Create("Logo18", canvasObject->GetTransform());
  auto* scene = root->AddComponent<PreLoadingScene>();
  scene->loadingCanvas = canvasObject;
  scene->canvas = canvas;
  scene->backImage = backImage;
  scene->logo18Image = logo;
  root->SetActive(true);
}

}  // namespace

void RegisterStartUpScenes() {
  engine::Scenes::Register(std::string(StartUpScenes::PreLoading), BuildPreLoadingScene);
  engine::Scenes::Register(std::string(StartUpScenes::Start), BuildStartScene);
  engine::Scenes::Register(std::string(StartUpScenes::Update),
                           [] { BuildCanvasScene<UpdateScene>("UpdateScene"); });
  engine::Scenes::Register(std::string(StartUpScenes::PreLogin),
                           [] { BuildCanvasScene<PreLoginScene>("PreLoginScene"); });
}

}  // namespace Brimwick
