/*
 * Checks how effects are taken from a shared pool, revealed after a short wait, sorted and given
 * back. A dynamic load spawns a copy; the holder component on it waits, spawns its child
 * templates, applies a sorting order and enables the renderers. Disabling the holder or returning
 * the copy puts the first orders back. The tests share the static cache and its ParticlePool, so
 * templates must be registered there before they can be loaded by name. Time passes only through
 * engine steps, and the static loads at the end use bundles instead of the pool.
 */
#include "view/effects/particle_prefab_loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/pool/spawn_pool.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "foundation/config/app_const.h"
#include "resources/bundle_fixture.h"
#include "resources/model_loader.h"
#include "resources/model_parts.h"
#include "resources/pool_cache/cache_manager.h"
#include "view/effects/effect_lifetime.h"
#include "view/effects/effects_types.h"

namespace {

using engine::Handle;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

constexpr int kUiEffectLayer = 9;
constexpr int kSceneLayer = 12;

// Advances the engine in frames of 0.05 s. The slack of 1e-4 keeps float rounding from adding a
// frame: 0.15 s gives three steps and 0.25 s gives five. The checks on both sides of the holder's
// wait rely on these counts.
void Wait(float seconds) {
  for (float t = 0; t < seconds - 1e-4f; t += 0.05f) engine::Engine::Get().Step(0.05f);
}

SceneObject* WithRenderer(SceneObject* o, int order = 0) {
  o->AddComponent<engine::MeshRenderer>()->sortingOrder = order;
  return o;
}

class ParticlePrefabLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEffectsTypes();
    // Layers are looked up by name, so both names must be set before an effect is loaded or
    // SetParticleLayer is called.
    engine::Layers::SetName(kUiEffectLayer, "UIEffect");
    engine::Layers::SetName(kSceneLayer, "SceneEntity");
    // An effect template with a renderer of its own and one child template it spawns.
    spark = WithRenderer(SceneObject::CreatePrototype("spark"), 1);
    glow = WithRenderer(SceneObject::CreatePrototype("glow"), 3);
    auto* holder = glow->AddComponent<ParticlePrefabLoader>();
    // The four lists are matched by index. Entry 0 is null and spawns nothing; entry 1 spawns
    // spark at twice its size, one unit up and turned by 90 degrees, so a copy of glow ends up
    // with exactly one child.
    holder->prefabs = {nullptr, spark};
    holder->scale = {Vector3::One, Vector3(2, 2, 2)};
    holder->position = {Vector3::Zero, Vector3(0, 1, 0)};
    holder->rotation = {Vector3::Zero, Vector3(0, 90, 0)};
    // Templates the pool holds are found by the last part of an asset name.
    Pool()->SpawnPrefabPool(glow);
    Pool()->SpawnPrefabPool(spark);
  }
  void TearDown() override { engine::Layers::Reset(); }

  // Asks the cache on each call instead of keeping a pointer, because Clear destroys the pool and
  // a later request gets a new one.
  static Quillmore::PoolCache::CachePoolAsync* Pool() {
    return ParticlePrefabLoader::cache()->ParticlePool();
  }
  // Returns a slot below the canvas, not the canvas object itself, so a loaded effect has to find
  // the canvas order through its parents.
  static Transform* Panel(int order) {
    SceneObject* panel = SceneObject::Create("panel");
    panel->AddComponent<engine::Canvas>()->sortingOrder = order;
    return SceneObject::Create("slot", panel->GetTransform())->GetTransform();
  }

  SceneObject* spark = nullptr;
  SceneObject* glow = nullptr;
};

TEST_F(ParticlePrefabLoaderTest, TheSharedCacheIsListedAndOwnsTheParticlePool) {
  ParticleCache* cache = ParticlePrefabLoader::cache();
  EXPECT_EQ(ParticlePrefabLoader::cache(), cache);
  EXPECT_EQ(Pool()->PoolName(), "ParticlePool");
  // Held by reference, so the second count, made after Clear, reads the manager's current list and
  // not an old copy.
  const auto& caches = Quillmore::PoolCache::CacheManager::GetInstance()->caches;
  EXPECT_EQ(
      std::count(caches.begin(), caches.end(), engine::Handle<Quillmore::PoolCache::CacheControl>(cache)), 1);
  EXPECT_EQ(Pool()->MainPool()->Group()->LocalPosition(), Vector3(10000, 10000, 10000));

  SceneObject* fx = ParticlePrefabLoader::LoadSceneParticleDynamical("Effect/scene/spark", nullptr);
  ASSERT_NE(fx, nullptr);
  // After the clear the pool and its objects are gone; the next load makes a fresh one of the same name,
  // and the cache is not listed again.
  ParticlePrefabLoader::Clear();
  engine::Engine::Get().Step(0.01f);
  EXPECT_FALSE(engine::SpawnPools::Contains("ParticlePool"));
  EXPECT_EQ(
      std::count(caches.begin(), caches.end(), engine::Handle<Quillmore::PoolCache::CacheControl>(cache)), 0);
  // The fresh pool knows no templates, so spark has to be registered again before it can be loaded
  // by name.
  Pool()->SpawnPrefabPool(spark);
  EXPECT_NE(ParticlePrefabLoader::LoadSceneParticleDynamical("Effect/scene/spark", nullptr), nullptr);
  EXPECT_TRUE(engine::SpawnPools::Contains("ParticlePool"));
}

TEST_F(ParticlePrefabLoaderTest, SceneEffectsSitAtOneOneOneWithoutAHolderAndTakeThePoolForTheirTimer) {
  // Added to the template so that the spawned copy carries a timer; the load has to fill in its
  // cachePool, since nothing else here does.
  spark->AddComponent<AutoDestroy>();
  Transform* parent = SceneObject::Create("stage")->GetTransform();
  SceneObject* fx = ParticlePrefabLoader::LoadSceneParticleDynamical("Effect/scene/spark", parent);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->GetTransform()->Parent(), parent);
  EXPECT_EQ(fx->GetTransform()->LocalPosition(), Vector3(1, 1, 1));
  EXPECT_EQ(fx->GetComponent<ParticlePrefabLoader>(), nullptr);
  EXPECT_EQ(fx->GetComponent<AutoDestroy>()->cachePool, Pool());

  engine::LogCapture log;
  EXPECT_EQ(ParticlePrefabLoader::LoadSceneParticleDynamical("Effect/absent", parent), nullptr);
  EXPECT_EQ(ParticlePrefabLoader::LoadParticlePrefabDynamical("Effect/absent", parent), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "can't find asset: Effect/absent"));
}

TEST_F(ParticlePrefabLoaderTest, APooledEffectSpawnsItsChildrenOnceAndStaysHiddenThroughTheWaitWhenReused) {
  // The canvas order 4 differs from the user order 5 and from the template's 3, so each later
  // check can tell which source supplied the value.
  Transform* slot = Panel(4);
  SceneObject* fx = ParticlePrefabLoader::LoadParticlePrefabDynamical("Effect/ui/glow", slot, false, 5);
  ASSERT_NE(fx, nullptr);
  auto* holder = fx->GetComponent<ParticlePrefabLoader>();
  EXPECT_EQ(holder->m_userOrder, 5);
  EXPECT_EQ(fx->GetTransform()->LocalPosition(), Vector3::Zero);
  EXPECT_EQ(holder->GetLastSortingOrder(), 0) << "before the routine has applied an order";
  // Under a canvas the shared block gives every active renderer the clip area.
  engine::MaterialPropertyBlock block;
  fx->GetComponent<engine::Renderer>()->GetPropertyBlock(block);
  EXPECT_EQ(block.GetVector("_Area"), engine::Vector4(-1000, -1000, 1000, 1000));

  // The two waits bracket the routine's delay: after 0.15 s nothing has been spawned, and by 0.25
  // s the child is in place.
  Wait(0.15f);
  EXPECT_TRUE(holder->spawnedTrans.empty());
  Wait(0.1f);
  ASSERT_EQ(holder->spawnedTrans.size(), 1u);
  Transform* child = holder->spawnedTrans[0].Get();
  EXPECT_EQ(child->Parent(), fx->GetTransform());
  EXPECT_EQ(child->GetSceneObject()->Layer(), kUiEffectLayer);
  EXPECT_EQ(child->LocalScale(), Vector3(2, 2, 2));
  EXPECT_EQ(child->LocalPosition(), Vector3(0, 1, 0));
  EXPECT_NEAR(child->LocalEulerAngles().y, 90, 1e-3f);
  // One is the effect's own renderer, the other belongs to the spawned child. The list therefore
  // has to be gathered after the children are spawned, or the child would miss the new order.
  ASSERT_EQ(holder->renderers.size(), 2u);
  // User order 5, no offset: a plain effect's renderers all get 5, whatever they had.
  for (const auto& r : holder->renderers) EXPECT_EQ(r->sortingOrder, 5);
  EXPECT_TRUE(holder->hasResetOrder);
  // This reports the canvas's order 4 even though the renderers were given the user order 5.
  EXPECT_EQ(holder->GetLastSortingOrder(), 4);

  ParticlePrefabLoader::ClearParticlePrefab(fx);
  EXPECT_FALSE(Pool()->IsSpawned(fx->GetTransform()));
  EXPECT_EQ(fx->GetComponent<engine::Renderer>()->sortingOrder, 3) << "its first order";
  // The renderer stays off in the pool. A reused copy would otherwise flash up with its old order
  // before the routine has sorted it.
  EXPECT_FALSE(fx->GetComponent<engine::Renderer>()->IsEnabled());
  EXPECT_FALSE(holder->hasResetOrder);

  // Reused: the same object, its child still attached, hidden until the wait is over; no second spawn.
  ASSERT_EQ(ParticlePrefabLoader::LoadParticlePrefabDynamical("Effect/ui/glow", slot), fx);
  Wait(0.15f);
  EXPECT_FALSE(fx->GetComponent<engine::Renderer>()->IsEnabled());
  Wait(0.1f);
  EXPECT_TRUE(fx->GetComponent<engine::Renderer>()->IsEnabled());
  EXPECT_EQ(holder->spawnedTrans.size(), 1u);
  EXPECT_EQ(fx->GetTransform()->Children().size(), 1u);
  // No user order now: the canvas's order applies.
  EXPECT_EQ(fx->GetComponent<engine::Renderer>()->sortingOrder, 4);
}

TEST_F(ParticlePrefabLoaderTest, OrdersByUserOrderCanvasOffsetAndModel) {
  struct Case {
    const char* name;
    int userOrder;
    int canvasOrder;  // -1: no canvas
    int offset;
    bool isModel;
    // Zero leaves the part's scale at 1.
    float rendererScale;
    int expected;  // the renderer that had order 3
    // Expected value of hasResetOrder.
    bool sorted;
    float scale;
  };
  // A plain effect takes a base order plus the offset: user order 5 + 2 = 7, or canvas order 6 + 1
  // = 7. A model adds the renderer's own order: 3 + 5 + 2 = 10, and 3 + 5 + 0 = 8 with the scale.
  // User order 0 counts as not set, so without a canvas nothing is sorted and the 3 stays.
  const Case cases[] = {
      {"plain user order", 5, -1, 2, false, 0, 7, true, 1},
      {"model keeps its own order as base", 5, -1, 2, true, 0, 10, true, 1},
      {"model with renderer scale", 5, -1, 0, true, 2.5f, 8, true, 2.5f},
      {"no order, no canvas", 0, -1, 2, false, 0, 3, false, 1},
      {"canvas order", 0, 6, 1, false, 0, 7, true, 1},
      {"model under a canvas is left alone", 5, 6, 0, true, 2.5f, 3, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform* parent =
        c.canvasOrder >= 0 ? Panel(c.canvasOrder) : SceneObject::Create("stage")->GetTransform();
    SceneObject* model = SceneObject::Create("model", parent);
    // Kept inactive while it is built, so the holder's fields are set before activation starts its
    // routine.
    model->SetActive(false);
    SceneObject* part = WithRenderer(SceneObject::Create("part", model->GetTransform()), 3);
    // Starts disabled, so finding it enabled later shows that the routine reached it.
    part->GetComponent<engine::Renderer>()->SetEnabled(false);
    auto* holder = model->AddComponent<ParticlePrefabLoader>();
    holder->isModel = c.isModel;
    holder->orderOffset = c.offset;
    holder->m_userOrder = c.userOrder;
    holder->rendererScale = c.rendererScale;
    model->SetActive(true);
    Wait(0.25f);
    auto* renderer = part->GetComponent<engine::Renderer>();
    EXPECT_EQ(renderer->sortingOrder, c.expected);
    EXPECT_EQ(holder->hasResetOrder, c.sorted);
    EXPECT_EQ(part->GetTransform()->LocalScale(), Vector3(c.scale, c.scale, c.scale));
    // The routine passes over a model under a canvas entirely: order, scale and the disabled state
    // stay as they were set up.
    const bool leftAlone = c.isModel && c.canvasOrder >= 0;
    EXPECT_EQ(renderer->IsEnabled(), !leftAlone);
    EXPECT_EQ(holder->spawnedTrans.size(), 0u);
  }
}

TEST_F(ParticlePrefabLoaderTest, DisablingRestoresTheFirstOrdersHoweverOftenSortedAndStopsTheWait) {
  SceneObject* fx = SceneObject::Create("fx");
  fx->SetActive(false);
  auto* renderer = fx->AddComponent<engine::MeshRenderer>();
  renderer->sortingOrder = 2;
  auto* holder = fx->AddComponent<ParticlePrefabLoader>();
  fx->SetActive(true);
  for (int order : {5, 9, 1}) {
    // Set after the holder was enabled, yet in time: the routine reads the order at the end of its
    // wait.
    holder->m_userOrder = order;
    Wait(0.25f);
    EXPECT_EQ(renderer->sortingOrder, order);
    holder->SetEnabled(false);
    // The first order must be recorded once and not overwritten by a later sort. If the second
    // round took 5 as the original, this would return 5 and not 2.
    EXPECT_EQ(renderer->sortingOrder, 2);
    EXPECT_FALSE(renderer->IsEnabled());
    holder->SetEnabled(true);
  }
  // Disabled during the wait, the routine does nothing more.
  holder->m_userOrder = 8;
  // Two frames end inside the wait. The 0.3 s after disabling would carry a routine still running
  // past its end, so order 8 would then show up.
  Wait(0.1f);
  holder->SetEnabled(false);
  Wait(0.3f);
  EXPECT_EQ(renderer->sortingOrder, 2);
  EXPECT_FALSE(renderer->IsEnabled());
}

TEST_F(ParticlePrefabLoaderTest, ClearSelfPutsChildrenBackAndDestroyingReturnsWhatItSpawned) {
  SceneObject* prefab = SceneObject::CreatePrototype("holder");
  SceneObject* arm = SceneObject::Create("arm", prefab->GetTransform());
  arm->GetTransform()->SetLocalPosition(Vector3(1, 2, 3));
  prefab->AddComponent<ParticlePrefabLoader>()->prefabs = {spark};
  Pool()->SpawnPrefabPool(prefab);

  SceneObject* fx = ParticlePrefabLoader::LoadParticlePrefabDynamical("Effect/holder", nullptr);
  auto* holder = fx->GetComponent<ParticlePrefabLoader>();
  // The map records the children the template came with, here only arm, with local position, scale
  // and rotation. ClearSelf later uses it to bring arm back from (7, 7, 7) to (1, 2, 3).
  ASSERT_EQ(holder->defaultMaps.size(), 1u);
  EXPECT_EQ(holder->defaultMaps[0].second.ToString(),
            "Df dump:\nPosition: " + Vector3(1, 2, 3).ToString() + "\nScale: " + Vector3::One.ToString() +
                "\nQuaternion: " + engine::Quaternion::Identity.ToString());
  // Index 0 is arm, because the holder spawns nothing before its wait is over.
  Transform* movedArm = fx->GetTransform()->Children()[0];
  movedArm->SetLocalPosition(Vector3(7, 7, 7));
  movedArm->SetLocalScale(Vector3(3, 3, 3));
  holder->ClearSelf();
  EXPECT_EQ(movedArm->LocalPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(movedArm->LocalScale(), Vector3::One);

  // ClearSelf does not stop the routine, so the child still arrives.
  Wait(0.25f);
  ASSERT_EQ(holder->spawnedTrans.size(), 1u);
  Transform* child = holder->spawnedTrans[0].Get();
  // The holder component alone goes: its spawned child goes back to the pool.
  engine::DestroyImmediate(holder);
  EXPECT_FALSE(Pool()->IsSpawned(child));
  // The child has to leave the effect when it goes back to the pool; otherwise destroying fx later
  // would take a pooled object with it.
  EXPECT_NE(child->Parent(), fx->GetTransform());

  // A whole holder object going takes its children with it, without a fault.
  SceneObject* other = ParticlePrefabLoader::LoadParticlePrefabDynamical("Effect/holder", nullptr);
  Wait(0.25f);
  // A handle turns false once its object is destroyed, so it can still be tested afterwards, which
  // a raw pointer could not.
  Handle<Transform> otherChild = other->GetComponent<ParticlePrefabLoader>()->spawnedTrans.at(0);
  engine::LogCapture log;
  engine::DestroyImmediate(other);
  EXPECT_FALSE(otherChild);
  EXPECT_EQ(log.Count(engine::LogLevel::Exception), 0u);
  // The pool must still be able to serve spark after one of its copies was destroyed along with
  // its parent.
  EXPECT_NE(ParticlePrefabLoader::LoadSceneParticleDynamical("Effect/spark", nullptr), nullptr);
}

TEST_F(ParticlePrefabLoaderTest, LayerScaleDepthAndRebind) {
  Transform* slot = Panel(6);
  SceneObject* fx = SceneObject::Create("fx", slot);
  SceneObject* inner = WithRenderer(SceneObject::Create("inner", fx->GetTransform()), 2);
  // Has no renderer of its own, so it can change layer only by being below inner.
  SceneObject* below = SceneObject::Create("below", inner->GetTransform());
  // Carries a renderer but is inactive, which separates the calls that skip inactive objects
  // (layer and scale) from those that include them (depth and rebind).
  SceneObject* hidden = WithRenderer(SceneObject::Create("hidden", fx->GetTransform()), 3);
  hidden->GetTransform()->SetLocalScale(Vector3(2, 2, 2));
  hidden->SetActive(false);

  // The objects of active renderers and everything below them.
  ParticlePrefabLoader::SetParticleLayer(fx->GetTransform(), "SceneEntity");
  EXPECT_EQ(fx->Layer(), 0);
  EXPECT_EQ(inner->Layer(), kSceneLayer);
  EXPECT_EQ(below->Layer(), kSceneLayer);
  EXPECT_EQ(hidden->Layer(), 0) << "inactive renderers are skipped";

  ParticlePrefabLoader::SetParticleScale(fx->GetTransform(), 2);
  EXPECT_EQ(inner->GetTransform()->LocalScale(), Vector3(2, 2, 2));
  EXPECT_EQ(hidden->GetTransform()->LocalScale(), Vector3(2, 2, 2)) << "inactive renderers are skipped";
  ParticlePrefabLoader::SetParticleScale(fx->GetTransform(), 1.5f);
  EXPECT_EQ(inner->GetTransform()->LocalScale(), Vector3(3, 3, 3)) << "multiplied, not set";

  // Inactive renderers too.
  ParticlePrefabLoader::SetParticleDepth(fx);
  // The 6 comes from the canvas above the slot and replaces both 2 and 3, the inactive renderer's
  // included.
  for (auto* r : fx->GetComponentsInChildren<engine::Renderer>(true)) EXPECT_EQ(r->sortingOrder, 6);
  SceneObject* loose = WithRenderer(SceneObject::Create("loose"), 4);
  ParticlePrefabLoader::SetParticleDepth(loose);
  EXPECT_EQ(loose->GetComponent<engine::Renderer>()->sortingOrder, 4) << "no canvas: unchanged";

  auto* holder = fx->AddComponent<ParticlePrefabLoader>();
  holder->isModel = true;
  holder->orderOffset = 1;
  // Called directly, so no wait is involved. For a model the argument and the offset make the
  // order, 2 + 1 = 3, and the 6 left by SetParticleDepth does not enter into it. With isModel off,
  // the same call below ends at 0.
  holder->RebindDynmacBonesDeal(2);
  EXPECT_EQ(holder->renderers.size(), 2u);
  for (auto* r : fx->GetComponentsInChildren<engine::Renderer>(true)) EXPECT_EQ(r->sortingOrder, 3);
  holder->isModel = false;
  holder->RebindDynmacBonesDeal(2);
  for (auto* r : fx->GetComponentsInChildren<engine::Renderer>(true)) EXPECT_EQ(r->sortingOrder, 0);
}

// A model holder whose model, with an effect holder deep inside it, arrives when the test says so.
class Holder : public engine::Component, public Quillmore::Resources::ICharacterModelHolder {
  ZR5_TYPE(Holder, engine::Component, "Test.EffectModelHolder")

 public:
  void Clear() override { model = nullptr; }
  // Loads nothing, so the model stays pending until the test calls Attach.
  void OnLoad(std::string) override {}
  engine::Transform* MeshRoot() const override { return model.Get(); }
  bool SetOrderInLayer(int) override { return true; }
  void SetLoadFinished(std::function<void()> action) override { finished = std::move(action); }
  // Places the effect holder under an inactive child, so a search limited to active objects would
  // miss it. The model is set before finished runs, because the callback can reach it only through
  // MeshRoot.
  void Attach() {
    SceneObject* go = SceneObject::Create("model", GetTransform());
    SceneObject* hidden = SceneObject::Create("wing", go->GetTransform());
    hidden->SetActive(false);
    effect = SceneObject::Create("aura", hidden->GetTransform())->AddComponent<ParticlePrefabLoader>();
    model = go->GetTransform();
    if (finished) finished();
  }
  Handle<Transform> model;
  ParticlePrefabLoader* effect = nullptr;
  std::function<void()> finished;
};

TEST_F(ParticlePrefabLoaderTest, TheModelLoaderHandsItsParticleScaleToTheModelsEffectHolders) {
  for (float offset : {1.5f, 0.0f}) {
    SCOPED_TRACE(offset);
    SceneObject* ui = SceneObject::Create("ui");
    auto* loader = ui->AddComponent<Quillmore::Resources::ModelLoader>();
    auto* holder = SceneObject::Create("holder", ui->GetTransform())->AddComponent<Holder>();
    loader->normalEntity = holder;
    loader->LoadModel("RoleModels/Char/1001", offset);
    // Has to follow LoadModel, which supplies the callback. Attached earlier, the model would
    // arrive with no one to tell, and the scale would not be handed on by this call.
    holder->Attach();
    EXPECT_FLOAT_EQ(holder->effect->rendererScale, offset);
  }
}

// Provides bundles for static loads, which do not take their object from the particle pool. The
// base SetUp runs first, and the login bundles are chosen before the map and manifest are loaded.
class StaticLoadTest : public zr5::test::BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    Brimwick::AppConst::AssetBundleMode = true;
    UseLoginBundles();
    LoadMapAndManifest();
  }
};

TEST_F(StaticLoadTest, AStaticCopyIsUnpooledAtTheOriginWithScaleOne) {
  Transform* parent = SceneObject::Create("stage")->GetTransform();
  // The parent is scaled and moved so that local and world values differ. A copy with local
  // position zero and scale one stands at x = 5 and appears three times as large, which shows that
  // the reset is relative to the parent.
  parent->SetLocalScale(Vector3(3, 3, 3));
  parent->SetPosition(Vector3(5, 0, 0));
  SceneObject* copy = ParticlePrefabLoader::LoadParticlePrefabStatic("ui/login", parent);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetTransform()->Parent(), parent);
  EXPECT_EQ(copy->GetTransform()->LocalPosition(), Vector3::Zero);
  EXPECT_EQ(copy->GetTransform()->LocalScale(), Vector3::One);
  EXPECT_FALSE(ParticlePrefabLoader::cache()->ParticlePool()->IsSpawned(copy->GetTransform()));
  // A second load of the same name must give a separate object, since static copies are not
  // shared.
  EXPECT_NE(ParticlePrefabLoader::LoadParticlePrefabStatic("ui/login", parent), copy);

  engine::LogCapture log;
  EXPECT_EQ(ParticlePrefabLoader::LoadParticlePrefabStatic("ui/absent", parent), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "can't find asset: ui/absent"));
}

}  // namespace
