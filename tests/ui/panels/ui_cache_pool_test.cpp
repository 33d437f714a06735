/*
 * Runs the pool of reusable interface objects, the placeholder that borrows from it, and the
 * registry and marker components that describe a panel's elements. The pool cases write two small
 * prefab resources, create a pool component and then work through its static calls, watching the
 * free count go down on a spawn and up on a recycle. The placeholder cases reach the same pool
 * through a component's creation and disabling. The element cases need no package; they build
 * objects by hand and reset the engine themselves at their end, since no fixture does it for them.
 */
#include "ui/panels/ui_cache_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "support/temp_package.h"
#include "ui/panels/ui_element.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;

class UICachePoolTest : public ::testing::Test {
 protected:
  // The resources must exist before a test adds the pool component, because the pool makes its
  // premade objects as soon as it is added.
  void SetUp() override {
    package.WriteResource("Prefab/UICache/Bg.json", R"({"name": "Bg"})");
    package.WriteResource("Prefab/UICache/FakeItem.json", R"({"name": "FakeItem"})");
  }
  // googletest calls TearDown before it destroys the fixture's members, so the engine is reset
  // while the temporary package still exists.
  void TearDown() override { engine::Engine::Reset(); }

  zr5::test::TempPackage package;
};

TEST_F(UICachePoolTest, SpawnHandsOutTheTwoPremadeObjectsThenNewOnes) {
  SceneObject* holder = SceneObject::Create("Pool");
  holder->AddComponent<UICachePool>();
  EXPECT_EQ(UICachePool::instance.Get(), holder->GetComponent<UICachePool>());
  ASSERT_EQ(holder->GetTransform()->ChildCount(), 2);
  SceneObject* first = holder->GetTransform()->GetChild(0)->GetSceneObject();
  SceneObject* second = holder->GetTransform()->GetChild(1)->GetSceneObject();
  // The premade objects come out in child order. The third spawn finds the free list empty and has
  // to make a new object, which is why it is compared with both earlier ones.
  EXPECT_EQ(UICachePool::Spawn("Bg"), first);
  EXPECT_EQ(UICachePool::Spawn("Bg"), second);
  SceneObject* third = UICachePool::Spawn("Bg");
  ASSERT_NE(third, nullptr);
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
  EXPECT_EQ(UICachePool::Spawn("FakeItem"), nullptr) << "registered, but without a free list";
  EXPECT_EQ(UICachePool::Spawn("Nope"), nullptr);

  LogCapture log;
  // The free list is empty at this point, as both premade objects are out. The first call makes
  // the count 1, and the second is refused with an error and leaves it at 1.
  UICachePool::Recycle("Bg", first);
  UICachePool::Recycle("Bg", first);
  EXPECT_EQ(UICachePool::FreeCount("Bg"), 1) << "an object already free is not listed twice";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "already released to pool"));
  // Under an unknown name the object is reported and does not land in another list: the next "Bg"
  // spawn still gives `first`, and the count after it is 0.
  UICachePool::Recycle("Nope", second);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "回收了不该放在UI对象池的对象:Nope"));
  EXPECT_EQ(UICachePool::Spawn("Bg"), first);

  // A second pool component registers nothing again.
  log.Clear();
  SceneObject::Create("Pool2")->AddComponent<UICachePool>();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Bg is registered already"));
  // The one free object was spawned again just above, so 0 shows that the second component added
  // no premade objects of its own.
  EXPECT_EQ(UICachePool::FreeCount("Bg"), 0);
}

TEST_F(UICachePoolTest, APlaceholderBorrowsWhileItLivesAndGivesBackWhenDisabled) {
  SceneObject::Create("Pool")->AddComponent<UICachePool>();
  SceneObject* slot = SceneObject::Create("Slot");
  // On a live object the creation hook runs inside AddComponent, before a caller has had the
  // chance to set prefabName.
  auto* prefab = slot->AddComponent<UICachePrefab>();
  EXPECT_FALSE(prefab->cachePrefab) << "created before its name was set: nothing to borrow";
  slot->SetActive(false);
  EXPECT_EQ(UICachePool::FreeCount("Bg"), 2) << "none is not given back";

  // A placeholder made from a template gets its name before its creation hook.
  SceneObject* proto = SceneObject::CreatePrototype("Cell");
  proto->AddComponent<UICachePrefab>()->prefabName = "Bg";
  // Setting the name on the prototype borrows nothing. Instantiate copies it to the new cell, and
  // only then does the hook run, taking the free count from 2 to 1.
  SceneObject* cell = engine::Instantiate(*proto);
  auto* borrowed = cell->GetComponent<UICachePrefab>();
  ASSERT_TRUE(borrowed->cachePrefab);
  EXPECT_EQ(borrowed->cachePrefab->GetTransform()->Parent(), cell->GetTransform());
  EXPECT_EQ(UICachePool::FreeCount("Bg"), 1);
  // The first disable brings the count from 1 back to 2. Enabling and disabling once more must
  // leave it there.
  cell->SetActive(false);
  cell->SetActive(true);
  cell->SetActive(false);
  EXPECT_EQ(UICachePool::FreeCount("Bg"), 2) << "given back once, however often disabled";
  EXPECT_EQ(borrowed->cachePrefab->GetTransform()->Parent(), cell->GetTransform()) << "it stays where it was";
}

TEST(UIElementTest, TheRegistryKeepsTheFirstOfOneNameAndTypesObjectsByKindAndName) {
  SceneObject* panel = SceneObject::Create("BagPanel");
  std::vector<UIElement> elements(3);
  SceneObject* a = SceneObject::Create("Title");
  SceneObject* b = SceneObject::Create("Title");
  elements[0].m_gameObject = a;
  elements[0].m_useScript = true;
  elements[1].m_gameObject = b;
  elements[1].m_useScript = true;
  // m_useScript stays at its default here, which keeps the element out of the lookup by name
  // although it is in the list.
  elements[2].m_gameObject = SceneObject::Create("Hidden");
  auto* registry = panel->AddComponent<UIElementAttribute>();
  registry->elements = elements;
  LogCapture log;
  // Init builds the lookup from `elements`, so the list has to be assigned first. Of the two
  // "Title" entries the earlier one wins, and the later one is only reported.
  registry->Init();
  EXPECT_EQ(registry->GetElementByName("Title"), a);
  EXPECT_EQ(registry->GetElementByName("Hidden"), nullptr) << "not a script element";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "have same key name :Title"));

  struct Case {
    std::string name;
    bool image, text, button;
    UIElementType type;
  } cases[] = {
      {"Icon", true, false, false, UIElementType::Image},
      {"BgPanel", true, false, false, UIElementType::Panel},
      {"Label", true, true, false, UIElementType::Text},
      {"OkPanel", true, false, true, UIElementType::Button},
      {"MyTabButtonGroup", false, false, false, UIElementType::TabButtonGroup},
      {"MyTabButton", false, false, false, UIElementType::TabButton},
      {"Plain", false, false, false, UIElementType::Image},
  };
  // The cases fix which sign wins. A button beats both the image and the "Panel" in "OkPanel", a
  // text beats an image, and "Panel" in the name counts for an object with just an image. With no
  // component the name decides, and "MyTabButtonGroup" also contains "TabButton", so the longer
  // name must be recognised first. "Plain" falls through to Image.
  for (const Case& c : cases) {
    SceneObject* o = SceneObject::Create(c.name);
    if (c.image) o->AddComponent<engine::Image>();
    if (c.text) o->AddComponent<engine::Text>()->text = "hi";
    if (c.button) o->AddComponent<engine::Button>();
    UIElement e = UIElementAttribute::TraverseToComponent(o);
    EXPECT_EQ(e.m_type, c.type) << c.name;
    EXPECT_EQ(e.m_gameObject.Get(), o);
    // An object without a text gets the word "None" as its content, not an empty string.
    EXPECT_EQ(e.m_textContent, c.text ? "hi" : "None") << c.name;
  }
  EXPECT_FALSE(UIElementAttribute::TraverseToComponent(nullptr).m_gameObject);
  engine::Engine::Reset();
}

TEST(UIElementTest, TheMarkersRecordTheDottedPathFromTheirRoot) {
  SceneObject* root = SceneObject::Create("Panel");
  SceneObject* a = SceneObject::Create("A", root->GetTransform());
  SceneObject* b = SceneObject::Create("B", a->GetTransform());
  SceneObject* c = SceneObject::Create("C", b->GetTransform());
  c->AddComponent<engine::Image>();
  auto* flag = c->AddComponent<UIHelper::UIGenFlag>();
  EXPECT_EQ(flag->initRelativeHierarchy(root), "A.B.C");
  // The depth is the number of names in the path. The root's own name is left out, so A.B.C gives
  // 3 and A.B gives 2.
  EXPECT_EQ(flag->Depth, 3);
  EXPECT_EQ(flag->ScriptType, "Image");
  std::vector<std::string> types = flag->FindWidgetTypes();
  // This has to be an ASSERT: the size is unsigned, and with fewer than two entries the index
  // size() - 2 below would wrap round.
  ASSERT_GE(types.size(), 4u);
  EXPECT_EQ(types.front(), "Image");
  EXPECT_EQ(types[types.size() - 2], "SceneObject");
  auto* marker = b->AddComponent<UIHelper::UIPanelRoot>();
  EXPECT_EQ(marker->initRelativeHierarchy(root), "A.B");
  EXPECT_EQ(marker->Depth, 2);
  engine::Engine::Reset();
}

}  // namespace
