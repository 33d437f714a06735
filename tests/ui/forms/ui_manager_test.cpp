/*
 * Checks how the manager shows, stacks, hides and evicts forms, and how the helpers find child
 * objects and build configuration paths. The fixture writes a canvas tree as JSON, and each test
 * adds the form templates it needs before showing them. Showing a form loads it from its path on
 * first use, hangs it under a canvas node and gives it a sorting order from a depth that the
 * manager keeps for all forms. Closing gives depth back and may bring back the form beneath, so
 * the order of the calls decides the expected numbers.
 */
#include "ui/forms/ui_manager.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/render/camera.h"
#include "support/temp_package.h"

namespace Pellum {
namespace {

using engine::LogCapture;
using engine::LogLevel;

class UIManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The templates name their components by type string, so the form types are registered before
    // anything is loaded from them.
    RegisterFormTypes();
    auto child = [](const char* name) { return nlohmann::json{{"name", name}}; };
    // The manager finds its places in this tree by these names and tags, so they must match
    // exactly. Brace depth matters too: the JSON library reads a list of pairs that start with a
    // string as an object, and the extra braces after "components" make it an array of objects.
    // The mask starts inactive, so a test that sees it active knows that a form switched it on.
    nlohmann::json canvas = {
        {"name", "UICanvas"},
        {"tag", "UICanvas"},
        {"components", {{{"type", "Engine.UI.Canvas"}}}},
        {"children",
         {child("Normal"),
          child("Fixed"),
          child("PopUp"),
          child("_UIScripts"),
          {{"name", "UIMaskPanels"}, {"active", false}, {"components", {{{"type", "Engine.UI.Image"}}}}},
          {{"name", "UICamera"}, {"tag", "UICamera"}, {"components", {{{"type", "Engine.Camera"}}}}}}}};
    package.WriteResource("UICanvas.json", canvas.dump());
  }
  void TearDown() override { engine::Engine::Reset(); }
  // A form template "UIPrefabs/<name>" of that type and show mode.
  void Form(const std::string& name, int type = 0, int mode = 0, int lucency = 0) const {
    // CurrentUIType is written as an array, so position gives the meaning: a flag, then type, show
    // mode and lucency. With the default zeros the form goes under "Normal".
    nlohmann::json form = {
        {"name", name},
        {"components",
         {{{"type", "Engine.UI.Canvas"}},
          {{"type", "Pellum.BaseUIForms"}, {"fields", {{"CurrentUIType", {false, type, mode, lucency}}}}}}}};
    package.WriteResource("UIPrefabs/" + name + ".json", form.dump());
  }
  // Forms are shown by path but stored by name, so "UIPrefabs/A" is looked up as "A". A form that
  // was never loaded, or was evicted, gives nullptr.
  static BaseUIForms* Loaded(const std::string& name) {
    auto it = UIManager::GetInstance()->AllForms().find(name);
    return it == UIManager::GetInstance()->AllForms().end() ? nullptr : it->second.Get();
  }

  zr5::test::TempPackage package;
};

TEST_F(UIManagerTest, NormalFormsStepTheDepthByAHundred) {
  for (const char* n : {"A", "B", "C"}) Form(n);
  UIManager* m = UIManager::GetInstance();
  ASSERT_TRUE(m->uiCamera);
  EXPECT_EQ(m->GetSceneObject()->GetTransform()->Parent()->GetSceneObject()->Name(), "_UIScripts");
  m->ShowUIForms("UIPrefabs/A");
  m->ShowUIForms("UIPrefabs/B");
  m->ShowUIForms("UIPrefabs/C");
  // Each show adds 100 before the form takes its order, which gives 100, 200 and 300 for the three
  // forms.
  EXPECT_EQ(Loaded("A")->canvas->sortingOrder, 100);
  EXPECT_EQ(Loaded("B")->canvas->sortingOrder, 200);
  EXPECT_EQ(Loaded("C")->canvas->sortingOrder, 300);
  EXPECT_EQ(Loaded("C")->showOrder, 3);
  EXPECT_EQ(Loaded("A")->GetSceneObject()->GetTransform()->Parent()->GetSceneObject()->Name(), "Normal");
  m->ShowUIForms("UIPrefabs/A");
  EXPECT_EQ(m->GetDepth(), 300) << "a shown normal form is not shown again";
  for (const char* n : {"A", "B", "C"}) m->CloseOrReturnUIForms(n);
  EXPECT_EQ(m->GetDepth(), 0);
  // The capture starts after the three closes, so only the two calls below can put the message
  // into it.
  LogCapture log;
  Loaded("A")->Hiding();
  EXPECT_EQ(m->GetDepth(), 0) << "hiding a hidden form changes nothing";
  EXPECT_FALSE(log.Contains("当前层级深度小于0"));
  // The depth is already 0, so the manager logs the error and stays at 0. Hiding a hidden form
  // above must not get this far.
  m->RemoveDepth();
  EXPECT_EQ(m->GetDepth(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "当前层级深度小于0"));
}

TEST_F(UIManagerTest, AReturnFormKeepsTheOneBelowVisibleAndRedisplaysItOnReturn) {
  // Show mode 1 puts a form on the stack. Both forms use it, so closing "Pop" returns to "Main".
  Form("Main", 0, 1);
  Form("Pop", 2, 1, 2);
  UIManager* m = UIManager::GetInstance();
  m->ShowUIForms("UIPrefabs/Main");
  m->ShowUIForms("UIPrefabs/Pop");
  EXPECT_TRUE(Loaded("Main")->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(m->FormStack().size(), 2u);
  engine::SceneObject* mask = engine::SceneObject::Find("UIMaskPanels");
  ASSERT_NE(mask, nullptr);
  EXPECT_TRUE(mask->ActiveSelf()) << "the pop-up's mask";
  // The pop-up raises the camera's depth together with switching on the mask, and closing it must
  // undo both.
  EXPECT_EQ(m->uiCamera->depth, 100.0f);
  m->CloseOrReturnUIForms("Pop");
  EXPECT_FALSE(Loaded("Pop")->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(mask->ActiveSelf());
  EXPECT_EQ(m->uiCamera->depth, 0.0f);
  // "Main" had order 100 from its first show. Coming back counts as a second show, which moves it
  // to 200 and its showCount to 2.
  EXPECT_EQ(Loaded("Main")->canvas->sortingOrder, 200) << "redisplayed at the next depth step";
  EXPECT_EQ(Loaded("Main")->showCount, 2);
}

TEST_F(UIManagerTest, TheEleventhFormEvictsTheMostRecentlyShownHiddenOne) {
  UIManager* m = UIManager::GetInstance();
  for (int i = 0; i < 11; ++i) Form("F" + std::to_string(i));
  // Ten forms fill the cache. Each is closed at once, so all of them are loaded but hidden, with
  // F9 shown last.
  for (int i = 0; i < 10; ++i) {
    m->ShowUIForms("UIPrefabs/F" + std::to_string(i));
    m->CloseOrReturnUIForms("F" + std::to_string(i));
  }
  m->ShowUIForms("UIPrefabs/F9");
  m->CloseOrReturnUIForms("F9");
  m->ShowUIForms("UIPrefabs/F4");  // shown: not a candidate
  m->CloseOrReturnUIForms("F4");
  // F3 stays open. It is now the latest form shown, but being active it cannot be evicted, which
  // leaves F4 as the latest hidden one.
  m->ShowUIForms("UIPrefabs/F3");
  ASSERT_EQ(m->AllForms().size(), 10u);
  // The eleventh form needs room, so F4 goes. F0, the hidden form shown longest ago, survives: the
  // rule is the reverse of dropping the least recently used.
  m->ShowUIForms("UIPrefabs/F10");
  EXPECT_EQ(Loaded("F4"), nullptr) << "the most recently shown inactive form goes";
  EXPECT_NE(Loaded("F3"), nullptr);
  EXPECT_NE(Loaded("F0"), nullptr);
  EXPECT_NE(Loaded("F10"), nullptr);
}

}  // namespace
}  // namespace Pellum

namespace Pellum {
namespace {

TEST(FormsHelperTest, ChildComponentsAreReplacedOrReadAndTheLoadSceneHelperOpens) {
  engine::SceneObject* root = engine::SceneObject::Create("root");
  // "deep" sits two levels below root, so the helpers must search the whole subtree and not just
  // the direct children.
  engine::SceneObject* deep = engine::SceneObject::Create(
      "deep", engine::SceneObject::Create("a", root->GetTransform())->GetTransform());
  engine::Camera* old = deep->AddComponent<engine::Camera>();
  // The handle turns false once its component is destroyed, so it can still be asked after the
  // replacement. The raw pointer old must not be used from there on.
  engine::Handle<engine::Camera> oldHandle(old);
  engine::Camera* fresh = FormsHelper::AddTheChildComponent<engine::Camera>(root, "deep");
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(oldHandle) << "the earlier component is gone";
  // Exactly one camera shows that the old one was replaced and not merely joined by a second.
  EXPECT_EQ(deep->GetComponents<engine::Camera>().size(), 1u);
  EXPECT_EQ(FormsHelper::GetTheChildComponent<engine::Camera>(root, "deep"), fresh);
  EXPECT_EQ(FormsHelper::GetTheChildComponent<engine::Camera>(root, "absent"), nullptr);
  EXPECT_EQ(FormsHelper::AddTheChildComponent<engine::Camera>(root, "absent"), nullptr);

  engine::SceneObject* canvas = engine::SceneObject::Create("canvas");
  // The helper call takes no argument. It starts from the object with this tag and looks for the
  // child by name, which also works while that child is inactive.
  canvas->SetTag("CanvasRoot");
  engine::SceneObject* helper = engine::SceneObject::Create("LoadSceneHelper", canvas->GetTransform());
  helper->SetActive(false);
  FormsHelper::OpenLoadSceneHelper();
  EXPECT_TRUE(helper->ActiveSelf());
  FormsHelper::ClearMemory();
  engine::Engine::Reset();
}

TEST(FormsHelperTest, ConfigurationPathsHaveTheFilePrefixOffThePhones) {
  zr5::test::TempPackage package;
  // The platform is set before the paths are asked for. They are computed on each call, so the
  // same function answers differently after the switch to Android below.
  engine::Device::Facts().platform = engine::RuntimePlatform::LinuxPlayer;
  EXPECT_TRUE(SysDefine::SYS_PATH_LOG_CONFIG_INFO().starts_with("file://"));
  EXPECT_TRUE(SysDefine::SYS_PATH_UIFORMS_CONFIG_INFO().ends_with("/UIFormsConfigInfo.xml"));
  engine::Device::Facts().platform = engine::RuntimePlatform::Android;
  EXPECT_FALSE(SysDefine::SYS_PATH_LOG_CONFIG_INFO().starts_with("file://"));
  EXPECT_TRUE(SysDefine::SYS_PATH_LOG_CONFIG_INFO().ends_with("/LogConfigInfo.xml"));
  EXPECT_EQ(SysDefine::SYS_LOG_CONFIG_ROOT_NODE(), "SystemConfigInfo");
  EXPECT_EQ(SysDefine::SYS_UIFORMS_CONFIG_ROOT_NODE(), "UIFormsConfigInfo");
}

}  // namespace
}  // namespace Pellum
