/*
 * Tests the two kinds of pool kept by one shared manager. A typed pool is found by the short name
 * of its element type, starts empty and hands back what was released to it, last in first out. A
 * scene object pool is found by a given name, is filled with clones when created and does not
 * grow. Asking for a pool that does not exist gives null, while taking from an empty typed pool
 * throws. The engine is reset after each test, so pools do not carry over.
 */
#include "resources/object_pool_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace first {
// Carries a name so that the hooks can show which element they were called with.
struct Record {
  std::string name;
};
}  // namespace first
namespace second {
// Has the same short name as first::Record, so the two types compete for one place in the manager.
struct Record {};
}  // namespace second

namespace Brimwick {
namespace {

using first::Record;

class ObjectPoolManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Engine::Reset(); }
  static ObjectPoolManager& Manager() { return *ObjectPoolManager::Instance(); }
};

TEST_F(ObjectPoolManagerTest, ShortTypeNames) {
  EXPECT_EQ(detail::ShortTypeName(typeid(Record)), "Record");
  // The outer namespace is cut, but the template argument keeps its own.
  EXPECT_EQ(detail::ShortTypeName(typeid(ObjectPool<Record>)), "ObjectPool<first::Record>");
  EXPECT_EQ(detail::ShortTypeName(typeid(int)), "int");
}

TEST_F(ObjectPoolManagerTest, TypedPoolTakesBackWhatWasReleased) {
  EXPECT_EQ(Manager().Get<Record>(), nullptr);    // no pool yet
  Manager().Release(std::make_shared<Record>());  // no pool: nothing happens

  std::vector<std::string> hooks;
  auto pool = Manager().CreatePool<Record>([&](const auto& r) { hooks.push_back("get " + r->name); },
                                           [&](const auto& r) { hooks.push_back("release " + r->name); });
  EXPECT_EQ(Manager().GetPool<Record>(), pool);
  // With a pool in place but nothing parked, Get throws where it gave null before, and the get
  // hook does not run.
  EXPECT_THROW(Manager().Get<Record>(), EmptyStackError);
  EXPECT_TRUE(hooks.empty());

  auto x = std::make_shared<Record>(Record{"x"});
  auto y = std::make_shared<Record>(Record{"y"});
  Manager().Release(x);
  Manager().Release(y);
  EXPECT_EQ(pool->countInactive(), 2);
  // The test sets countAll itself; releasing and taking do not change it. With 5 in all and 2
  // parked, 5 - 2 = 3 are active.
  pool->countAll = 5;
  EXPECT_EQ(pool->countActive(), 3);
  // The last one released comes out first: x and y went in, y and x come out.
  EXPECT_EQ(Manager().Get<Record>(), y);
  EXPECT_EQ(Manager().Get<Record>(), x);
  EXPECT_EQ(hooks, (std::vector<std::string>{"release x", "release y", "get y", "get x"}));
  EXPECT_EQ(pool->countAll, 5);
}

TEST_F(ObjectPoolManagerTest, ReleasingAnElementAlreadyParkedIsRefused) {
  int releases = 0;
  // Either hook may be null; here no get hook is given.
  auto pool = Manager().CreatePool<Record>(nullptr, [&](const auto&) { ++releases; });
  auto x = std::make_shared<Record>(Record{"x"});
  auto y = std::make_shared<Record>(Record{"y"});
  {
    // Each block has its own capture, so its counts start at zero.
    engine::LogCapture log;
    pool->Release(x);
    // The second release logs an error, parks nothing and does not run the release hook.
    pool->Release(x);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Internal error. Trying to destroy object that is already released to pool."));
    EXPECT_EQ(pool->countInactive(), 1);
    EXPECT_EQ(releases, 1);
  }
  {
    // Parked below the top: still refused, so two takes never hand out x twice.
    engine::LogCapture log;
    // After this y lies on top of x. Releasing x again is refused, so releases goes from 1 to 2
    // for y alone and two elements stay parked.
    pool->Release(y);
    pool->Release(x);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(pool->countInactive(), 2);
    EXPECT_EQ(releases, 2);
    EXPECT_EQ(pool->Get(), y);
    EXPECT_EQ(pool->Get(), x);
    EXPECT_THROW(pool->Get(), EmptyStackError);
  }
  {
    // Taken out, it may be parked again.
    engine::LogCapture log;
    pool->Release(x);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    EXPECT_EQ(pool->countInactive(), 1);
  }
  {
    engine::LogCapture log;
    pool->Release(nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot release none"));
    EXPECT_EQ(pool->countInactive(), 1);
  }
}

TEST_F(ObjectPoolManagerTest, CreatingAgainReplacesThePoolAndSameShortNamesDoNotMix) {
  auto old = Manager().CreatePool<Record>(nullptr, nullptr);
  // Parked in the old pool to show that the replacement starts empty: the Get below throws.
  old->Release(std::make_shared<Record>());
  auto fresh = Manager().CreatePool<Record>(nullptr, nullptr);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(Manager().GetPool<Record>(), fresh);
  EXPECT_THROW(Manager().Get<Record>(), EmptyStackError);

  // Stored under the same short name, so it replaces the first::Record pool.
  Manager().CreatePool<second::Record>(nullptr, nullptr);
  // The name now leads to a pool of another element type. That reads as no pool, so Get returns
  // null and does not throw as it would for an empty one.
  EXPECT_EQ(Manager().GetPool<Record>(), nullptr);
  EXPECT_EQ(Manager().Get<Record>(), nullptr);
  EXPECT_NE(Manager().GetPool<second::Record>(), nullptr);
}

TEST_F(ObjectPoolManagerTest, PoolRootUnderTheManager) {
  engine::Transform* root = Manager().PoolRootObject();
  EXPECT_EQ(root->Name(), "ObjectPool");
  EXPECT_EQ(root->Parent(), Manager().GetTransform());
  EXPECT_EQ(root->LocalPosition(), engine::Vector3::Zero);
  EXPECT_EQ(root->LocalScale(), engine::Vector3::One);
  // Asking again returns the same root and does not make a second one.
  EXPECT_EQ(Manager().PoolRootObject(), root);
}

TEST_F(ObjectPoolManagerTest, SceneObjectPoolNeverGrows) {
  engine::SceneObject* coin = engine::SceneObject::CreatePrototype("Coin");
  auto pool = Manager().CreatePool("coins", 3, 10, coin);
  EXPECT_EQ(Manager().GetPool("coins"), pool);
  EXPECT_EQ(pool->poolSize, 3);
  EXPECT_EQ(pool->maxSize, 10);
  // All three clones exist from the start, parked under the pool root.
  EXPECT_EQ(Manager().PoolRootObject()->ChildCount(), 3);

  std::vector<engine::SceneObject*> taken;
  for (int i = 0; i < 3; ++i) {
    engine::SceneObject* o = Manager().Get("coins");
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->ActiveSelf());
    EXPECT_EQ(o->Name(), "Coin(Clone)");
    taken.push_back(o);
  }
  engine::LogCapture log;
  // The fourth request fails although maxSize is 10: the pool stays at its first size of 3. This
  // one call logs both warnings.
  EXPECT_EQ(Manager().Get("coins"), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No object available & cannot grow pool: coins"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                           "No object available in pool. Consider setting fixedSize to false.: coins"));

  engine::Transform* elsewhere = engine::SceneObject::Create("elsewhere")->GetTransform();
  // Moved away first, so the parent check below shows that the release itself brings the object
  // back under the root.
  taken[0]->GetTransform()->SetParent(elsewhere);
  Manager().Release("coins", taken[0]);
  EXPECT_FALSE(taken[0]->ActiveSelf());
  EXPECT_EQ(taken[0]->GetTransform()->Parent(), Manager().PoolRootObject());
  // The other two are still out, so the one just released is the one that comes back.
  EXPECT_EQ(Manager().Get("coins"), taken[0]);
}

TEST_F(ObjectPoolManagerTest, SceneObjectPoolFailures) {
  engine::SceneObject* coin = engine::SceneObject::CreatePrototype("Coin");
  auto pool = Manager().CreatePool("coins", 1, 1, coin);
  engine::SceneObject* loose = engine::SceneObject::Create("loose");
  engine::LogCapture log;

  // An unknown name is logged as an error when taking, but as a warning when releasing.
  EXPECT_EQ(Manager().Get("gems"), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Invalid pool name specified: gems"));
  Manager().Release("gems", loose);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No pool available with name: gems"));

  // Called on the pool directly with a name that is not its own. The object is left as it was,
  // active and without a parent, and the one parked clone remains the only one available.
  pool->ReturnObjectToPool("gems", loose);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Trying to add object to incorrect pool coins "));
  EXPECT_TRUE(loose->ActiveSelf());
  EXPECT_EQ(loose->GetTransform()->Parent(), nullptr);
  EXPECT_EQ(pool->AvailableCount(), 1);
}

}  // namespace
}  // namespace Brimwick
