// The check of a panel for the toolkit's built-in pictures and material.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/panels/panel_manager.h"

namespace Brimwick {
namespace {

// The check is expected to find three things here: the built-in sprite on "frame", the same sprite
// on "hidden", and the default material on "title". Each find writes two errors, one naming the
// object and one with the hint, so 3 x 2 = 6. The panel's own "bag_bg" sprite and the "plain"
// text, which is given no material, are there to show what must not be counted.
TEST(PanelRedundancyTest, BuiltInSpritesAndTheDefaultMaterialAreLoggedWithTheirPaths) {
  engine::SceneObject* panel = engine::SceneObject::Create("BagPanel");
  auto builtIn = std::make_shared<engine::Sprite>("UISprite");
  auto own = std::make_shared<engine::Sprite>("bag_bg");
  engine::SceneObject* frame = engine::SceneObject::Create("frame", panel->GetTransform());
  // The image is handed a raw pointer, so the local shared_ptr has to stay in scope until the
  // check has run.
  frame->AddComponent<engine::Image>()->sprite = builtIn.get();
  engine::SceneObject* hidden = engine::SceneObject::Create("hidden", frame->GetTransform());
  hidden->SetActive(false);
  hidden->AddComponent<engine::Image>()->sprite = builtIn.get();
  engine::SceneObject::Create("bg", panel->GetTransform())->AddComponent<engine::Image>()->sprite = own.get();
  auto defaultMaterial = std::make_shared<engine::Material>();
  defaultMaterial->SetName("Sprites-Default");
  engine::SceneObject::Create("title", panel->GetTransform())->AddComponent<engine::Text>()->material =
      defaultMaterial;
  engine::SceneObject::Create("plain", panel->GetTransform())->AddComponent<engine::Text>();

  engine::LogCapture log;
  PanelManager::CheckPanelRedundancy(panel);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 6u) << "three finds, each with the tool's hint";
  EXPECT_TRUE(log.Contains(
      engine::LogLevel::Error,
      "检测出面板有资源冗余[该资源为内置图片] !!!: <color=red>BagPanel/frame:[UISprite]</color>, "
      "<color=yellow>BagPanel</color>"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "BagPanel/frame/hidden:[UISprite]"))
      << "inactive images are checked too";
  // For a material the brackets hold the object's name, "title", where for a sprite they hold the
  // sprite's name. "Sprites-Default" is therefore not part of the expected message.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "[该资源为内置材质] !!!: <color=red>BagPanel/title:[title]</color>"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "请使用ui冗余清除工具清除冗余资源: Tools->UI->检测UI内部冗余资源"));
  EXPECT_FALSE(log.Contains("bag_bg"));
  engine::Engine::Reset();
}

}  // namespace
}  // namespace Brimwick
