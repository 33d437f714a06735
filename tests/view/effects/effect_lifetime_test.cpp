/*
 * Checks how effect objects end, are capped, sped up, resized and shown by quality level, by
 * adding one component to a hand-built object and stepping the engine. Timed endings run through
 * AutoDestroy, which returns the object to a pool or destroys it; ParticleParentAutoDestroy works
 * out a lifetime and adds such a timer, while ParticleAutoDestroy watches the parts finish. The
 * quality level, the fight speed and the engine clock are shared state, so tests that depend on a
 * level or a speed set it before the component reads it. Components often act in the first step
 * after they are added, hence the single short steps before many checks.
 */
#include "view/effects/effect_lifetime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/device.h"
#include "engine/render/renderer.h"
#include "fight/fight_manager.h"
#include "resources/pool_cache/cache_pool_async.h"
#include "view/screen/quality_manager.h"

namespace {

using engine::Handle;
using engine::SceneObject;
using Quillmore::PoolCache::CachePoolAsync;

void Steps(int n, float dt) {
  for (int i = 0; i < n; ++i) engine::Engine::Get().Step(dt);
}

// Writes the level into the device facts rather than going through QualityManager, so components
// that read it later see it but nothing is notified. EffectTest's TearDown resets these facts.
void SetLevel(int level) {
  engine::Device::Facts().qualityLevel = level;
}

// Tests hand components the bare pointer from get(), so the returned shared_ptr has to stay in
// scope while frames run.
std::shared_ptr<engine::AnimationClip> Clip(const std::string& name, float length,
                                            engine::WrapMode mode = engine::WrapMode::Default) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->SetName(name);
  clip->length = length;
  clip->wrapMode = mode;
  return clip;
}

// The aliases of this fixture below only give the tests of a component their own suite name; setup
// and teardown are the same for them.
class EffectTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Device::Reset(); }
};

using AutoDestroyTest = EffectTest;

TEST_F(AutoDestroyTest, TimedRecycleGoesToThePoolAndRestartsOnEachSpawn) {
  SceneObject* prefab = SceneObject::CreatePrototype("spark");
  CachePoolAsync pool("Sparks");
  engine::Transform* instance = pool.Spawn(prefab, nullptr);
  auto* timer = instance->GetSceneObject()->AddComponent<AutoDestroy>();
  timer->cachePool = &pool;
  // The callback captures this list by reference, so it must outlive the timer's use of it.
  std::vector<SceneObject*> called;
  timer->InvokeAutoDestroy(1.0f, [&](SceneObject* o) { called.push_back(o); });
  EXPECT_FLOAT_EQ(timer->lifetime, 1.0f);

  // Nine frames make 0.9 s, just short of the 1 s lifetime; two more make 1.1 s. Stopping on
  // either side avoids relying on how ten additions of 0.1 round.
  Steps(9, 0.1f);
  EXPECT_TRUE(pool.IsSpawned(instance));
  Steps(2, 0.1f);
  EXPECT_FALSE(pool.IsSpawned(instance));
  EXPECT_FALSE(instance->GetSceneObject()->ActiveSelf());
  // The callback fired once, with the object, when the pool disabled it; it is forgotten afterwards.
  EXPECT_EQ(called, std::vector<SceneObject*>{instance->GetSceneObject()});
  EXPECT_FALSE(timer->onDestroyCallback);

  // A re-used instance restarts its timer from the stored lifetime.
  ASSERT_EQ(pool.Spawn(prefab, nullptr), instance);
  // The timer starts again from zero at the spawn: 0.5 s is too early, 1.1 s is past the stored
  // lifetime of 1 s. No second InvokeAutoDestroy is made, which is why the callback count below
  // stays at one.
  Steps(5, 0.1f);
  EXPECT_TRUE(pool.IsSpawned(instance));
  Steps(6, 0.1f);
  EXPECT_FALSE(pool.IsSpawned(instance));
  EXPECT_EQ(called.size(), 1u);
}

TEST_F(AutoDestroyTest, WithoutAPoolTheObjectIsDestroyed) {
  // A Handle turns false once its object is destroyed, so it can be tested afterwards where a
  // plain pointer would dangle.
  Handle<SceneObject> object(SceneObject::Create("smoke"));
  object->AddComponent<AutoDestroy>()->InvokeAutoDestroy(0.5f, nullptr);
  Steps(4, 0.1f);
  EXPECT_TRUE(object);
  Steps(2, 0.1f);
  EXPECT_FALSE(object);
}

TEST_F(AutoDestroyTest, ALifetimeSetAfterAddingStartsNoTimerAndDisablingCancels) {
  Handle<SceneObject> object(SceneObject::Create("smoke"));
  auto* timer = object->AddComponent<AutoDestroy>();
  timer->lifetime = 0.2f;
  // One second is five times the lifetime, so survival shows that writing the field alone
  // schedules nothing.
  Steps(10, 0.1f);
  EXPECT_TRUE(object);

  // The next enable starts it; a disable before the time is up cancels it.
  timer->SetEnabled(false);
  timer->SetEnabled(true);
  // The call is tracked by its method name; without a name, IsCalling asks whether anything is
  // pending.
  EXPECT_TRUE(timer->IsCalling("AutoRecycle"));
  timer->SetEnabled(false);
  EXPECT_FALSE(timer->IsCalling());
  Steps(5, 0.1f);
  EXPECT_TRUE(object);
}

using ParticleCapTest = EffectTest;

TEST_F(ParticleCapTest, CapsFallAsTheLevelRises) {
  struct Case {
    int allowed;
    int level;
    int autoDestroy;  // ParticleAutoDestroy: above 500, 600 / 300 / 100
    int parent;       // ParticleParentAutoDestroy with the default 500: 100 / 50 / 10
  };
  // The limit applies strictly above 500: at level 2 a system of 500 keeps 500 while one of 550
  // drops to 100 or 10. A cap never raises a value, so 550 under the 600 cap stays 550. Levels
  // outside 0 to 2 leave even 5000 alone.
  const Case cases[] = {
      {550, 0, 550, 100}, {550, 1, 300, 50}, {550, 2, 100, 10}, {500, 0, 500, 500},    {500, 2, 500, 500},
      {600, 0, 600, 100}, {600, 1, 300, 50}, {600, 2, 100, 10}, {5000, 3, 5000, 5000}, {5000, -1, 5000, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allowed << " particles at level " << c.level);
    SetLevel(c.level);
    SceneObject* a = SceneObject::Create("a");
    auto* aps = a->AddComponent<engine::ParticleSystem>();
    aps->maxParticles = c.allowed;
    a->AddComponent<ParticleAutoDestroy>();
    SceneObject* b = SceneObject::Create("b");
    auto* bps = b->AddComponent<engine::ParticleSystem>();
    bps->maxParticles = c.allowed;
    // The child system gets the same starting count as its parent, to show that
    // ParticleParentAutoDestroy caps the systems below it as well as its own.
    auto* child = SceneObject::Create("child", b->GetTransform())->AddComponent<engine::ParticleSystem>();
    child->maxParticles = c.allowed;
    b->AddComponent<ParticleParentAutoDestroy>();
    Steps(1, 0.01f);
    EXPECT_EQ(aps->maxParticles, c.autoDestroy);
    EXPECT_EQ(bps->maxParticles, c.parent);
    EXPECT_EQ(child->maxParticles, c.parent);
    // Destroyed at once rather than at the end of a frame, so no object of this case runs in the
    // next one.
    engine::DestroyImmediate(a);
    engine::DestroyImmediate(b);
  }
}

TEST_F(ParticleCapTest, AnExistingAutoDestroyMeansNoTimerAndNoCaps) {
  SetLevel(2);
  SceneObject* object = SceneObject::Create("fx");
  auto* ps = object->AddComponent<engine::ParticleSystem>();
  // At level 2 this would be cut to 10, so an unchanged 5000 shows that the component stopped
  // before its caps.
  ps->maxParticles = 5000;
  auto* existing = object->AddComponent<AutoDestroy>();
  object->AddComponent<ParticleParentAutoDestroy>();
  Steps(1, 0.01f);
  EXPECT_EQ(ps->maxParticles, 5000);
  // Still the same single timer: none was added, and the check after it shows that the existing
  // one was not started either.
  EXPECT_EQ(object->GetComponents<AutoDestroy>(), std::vector<AutoDestroy*>{existing});
  EXPECT_FALSE(existing->IsCalling());
}

using ParticleParentAutoDestroyTest = EffectTest;

TEST_F(ParticleParentAutoDestroyTest, LifetimeIsTheLongestSystemOrClipAndTwoSecondsWithoutAny) {
  struct Case {
    const char* name;
    // Systems: own (delay, duration, lifetime; duration 0 = none), then two children.
    float ownDelay, ownDuration, ownLife;
    float childDuration, childLife;
    float clipLength;
    float expected;
  };
  const Case cases[] = {
      // Own system only: delay + duration, its own lifetime not added (it is not above itself).
      {"own only", 0.5f, 1.0f, 3.0f, 0, 0, 0, 1.5f},
      // A child outlasting the own emission adds its particles' life.
      {"child longer", 0.0f, 1.0f, 1.0f, 2.0f, 0.5f, 0, 2.5f},
      {"clip longest", 0.0f, 1.0f, 1.0f, 0, 0, 4.0f, 4.0f},
      {"nothing", 0, 0, 0, 0, 0, 0, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* object = SceneObject::Create("fx");
    if (c.ownDuration > 0) {
      auto* own = object->AddComponent<engine::ParticleSystem>();
      own->startDelay = c.ownDelay;
      own->duration = c.ownDuration;
      own->startLifetime = c.ownLife;
    }
    if (c.childDuration > 0) {
      auto* child = SceneObject::Create("c", object->GetTransform())->AddComponent<engine::ParticleSystem>();
      child->duration = c.childDuration;
      child->startLifetime = c.childLife;
    }
    // The controller holds two clips, 0.5 s and the case's own length, with the short one first.
    // The expected 4 s therefore comes from the longest clip in the controller, not from the first
    // state.
    if (c.clipLength > 0) {
      auto* animator = SceneObject::Create("a", object->GetTransform())->AddComponent<engine::Animator>();
      animator->runtimeAnimatorController = std::make_shared<engine::AnimatorController>();
      animator->runtimeAnimatorController->AddState("short", {"short", 0.5f});
      animator->runtimeAnimatorController->AddState("long", {"long", c.clipLength});
    }
    object->AddComponent<ParticleParentAutoDestroy>();
    // The lifetime is worked out and the AutoDestroy added during this step; it is short, so that
    // the timer is still there to be read.
    Steps(1, 0.01f);
    auto* timer = object->GetComponent<AutoDestroy>();
    ASSERT_NE(timer, nullptr);
    EXPECT_FLOAT_EQ(timer->lifetime, c.expected);
    EXPECT_EQ(timer->cachePool, nullptr);
    engine::DestroyImmediate(object);
  }
}

TEST_F(ParticleParentAutoDestroyTest, AnEffectWithNothingInItIsDestroyedAfterTwoSeconds) {
  Handle<SceneObject> object(SceneObject::Create("fx"));
  object->AddComponent<ParticleParentAutoDestroy>();
  // 1.9 s is still within the default of two seconds, and 2.1 s is past it.
  Steps(19, 0.1f);
  EXPECT_TRUE(object);
  Steps(2, 0.1f);
  EXPECT_FALSE(object);
}

TEST_F(ParticleParentAutoDestroyTest, ItRemovesItselfOnDisableAndSetOncePlaysEverythingOnce) {
  SceneObject* object = SceneObject::Create("fx");
  auto* ps = object->AddComponent<engine::ParticleSystem>();
  auto* animation = SceneObject::Create("a", object->GetTransform())->AddComponent<engine::Animation>();
  // The clip starts as Loop, so the checks show that SetOnce changes the clip itself as well as
  // the Animation that plays it.
  auto clip = Clip("swing", 1, engine::WrapMode::Loop);
  animation->clip = clip.get();
  auto* parent = object->AddComponent<ParticleParentAutoDestroy>();
  parent->SetOnce();
  EXPECT_FALSE(ps->loop);
  EXPECT_EQ(animation->wrapMode, engine::WrapMode::Once);
  EXPECT_EQ(clip->wrapMode, engine::WrapMode::Once);

  Steps(1, 0.01f);
  // Disabling makes the component remove itself, which is complete after the next step. The
  // AutoDestroy it added stays behind, and so does the lifetime stored in it.
  object->SetActive(false);
  Steps(1, 0.01f);
  EXPECT_EQ(object->GetComponent<ParticleParentAutoDestroy>(), nullptr);
  EXPECT_NE(object->GetComponent<AutoDestroy>(), nullptr);
}

using ParticleAutoDestroyTest = EffectTest;

TEST_F(ParticleAutoDestroyTest, TheObjectEndsWhenSystemAnimatorAndAnimationAreDone) {
  Handle<SceneObject> object(SceneObject::Create("fx"));
  auto* ps = object->AddComponent<engine::ParticleSystem>();
  // Three endings are spread over time: the animation at 0.3 s, the system at 0.5 + 0.5 = 1 s, and
  // the animator only when it is told to change state. The steps below stop after each: 0.2 s, 0.5
  // s, 1.1 s and 1.3 s in total.
  ps->loop = false;
  ps->duration = 0.5f;
  ps->startLifetime = 0.5f;
  auto* animator = object->AddComponent<engine::Animator>();
  animator->runtimeAnimatorController = std::make_shared<engine::AnimatorController>();
  // Both states last 5 s, far longer than the test, so the animator cannot finish by running out.
  animator->runtimeAnimatorController->AddState("play", {"play", 5});
  animator->runtimeAnimatorController->AddState("end", {"end", 5});
  auto clip = Clip("burst", 0.3f, engine::WrapMode::Once);
  auto* animation = object->AddComponent<engine::Animation>();
  animation->clip = clip.get();
  ASSERT_TRUE(animation->Play());
  auto* watcher = object->AddComponent<ParticleAutoDestroy>();

  Steps(2, 0.1f);
  // The play-once clip got one event at its end.
  EXPECT_TRUE(watcher->isAddEvent);
  // The event belongs to the clip, which outlives the component and could be shared. It is counted
  // here and again after the animation is gone, to show that it is added once and not in every
  // frame.
  ASSERT_EQ(clip->events.size(), 1u);
  EXPECT_FLOAT_EQ(clip->events[0].time, 0.3f);
  EXPECT_EQ(clip->events[0].functionName, "DestroyAnimation");
  Steps(3, 0.1f);
  EXPECT_EQ(object->GetComponent<engine::Animation>(), nullptr);
  // The system dies after its emission and its particles' life.
  Steps(6, 0.1f);
  EXPECT_EQ(object->GetComponent<engine::ParticleSystem>(), nullptr);
  EXPECT_EQ(clip->events.size(), 1u);
  // Animation and system are gone but the animator is still in "play", so the object has to stand.
  // Entering "end" removes the last reason to keep it, without that state playing through.
  ASSERT_TRUE(object);
  animator->Play("end");
  Steps(2, 0.1f);
  EXPECT_FALSE(object);
}

TEST_F(ParticleAutoDestroyTest, AnAnimationThatIsNotPlayingCountsAsAbsent) {
  Handle<SceneObject> object(SceneObject::Create("fx"));
  auto* animation = object->AddComponent<engine::Animation>();
  // Never started, so the animation is removed although it did not play to an end. The looping
  // system then holds the object alone; there is no animator, and a missing part does not hold it
  // back.
  animation->playAutomatically = false;
  object->AddComponent<engine::ParticleSystem>();  // loops: alive until stopped
  object->AddComponent<ParticleAutoDestroy>();
  Steps(2, 0.1f);
  EXPECT_EQ(object->GetComponent<engine::Animation>(), nullptr);
  ASSERT_TRUE(object);
  object->GetComponent<engine::ParticleSystem>()->Stop();
  Steps(2, 0.1f);
  EXPECT_FALSE(object);
}

using ParticleDieDealTest = EffectTest;

// A flying effect named with a 10-character suffix, its animator holding the loop and die states.
struct Flying {
  // The suffix "(Clone)_01" has 7 + 3 = 10 characters, so "arrow" remains and gives the state
  // names "arrow_loop" and "arrow_die". The order matters: the animator and its controller are in
  // place before ParticleDieDeal is added, because the tests expect the loop state to be playing
  // with no step in between.
  explicit Flying(float dieLength, const char* name = "arrow(Clone)_01") {
    object = SceneObject::Create(name);
    controller = std::make_shared<engine::AnimatorController>();
    controller->AddState("arrow_loop", {"arrow_loop", 1, true});
    // The clip is found by its name, whatever the state is called.
    controller->AddState("arrow_die", {"arrow_die", dieLength});
    animator = SceneObject::Create("model", object->GetTransform())->AddComponent<engine::Animator>();
    animator->runtimeAnimatorController = controller;
    die = object->AddComponent<ParticleDieDeal>();
  }
  // A Handle, because the tests ask whether the object still exists. `animator` and `die` are
  // plain pointers into it and must not be used once it is gone.
  Handle<SceneObject> object;
  std::shared_ptr<engine::AnimatorController> controller;
  engine::Animator* animator;
  ParticleDieDeal* die;
};

TEST_F(ParticleDieDealTest, LoopsThenRecyclesAfterTheDieClipAndASecondInFightSpeedTime) {
  // The wait is the die clip plus one second, divided by the fight speed: (1.5 + 1) / 2 = 1.25 s.
  // The loop below gives up after 3 s so that a missing recycle fails instead of hanging, and 0.03
  // s allows for three frames of error.
  FightManager::Instance()->fightSpeed(2);
  CachePoolAsync pool("Flying");
  Flying fx(1.5f);
  EXPECT_EQ(fx.die->realName, "arrow");
  EXPECT_EQ(fx.die->endState, "arrow_die");
  EXPECT_EQ(fx.animator->GetCurrentStateName(0), "arrow_loop");

  // Not a pool instance: the pool destroys it, as any stranger.
  fx.die->cachePool = &pool;
  pool.MainPool();
  fx.die->PlayEnd();
  EXPECT_EQ(fx.animator->GetCurrentStateName(0), "arrow_die");
  const float start = engine::Time::TimeSinceStart();
  while (fx.object && engine::Time::TimeSinceStart() - start < 3) Steps(1, 0.01f);
  EXPECT_NEAR(engine::Time::TimeSinceStart() - start, 1.25f, 0.03f);
  EXPECT_FALSE(fx.object);
}

TEST_F(ParticleDieDealTest, WithoutAnAnimatorPlayEndEndsTheObjectAndDisablingCancels) {
  Handle<SceneObject> bare(SceneObject::Create("bare"));
  auto* die = bare->AddComponent<ParticleDieDeal>();
  EXPECT_EQ(die->realName, "bare");  // shorter than the suffix: the whole name
  die->PlayEnd();
  Steps(1, 0.01f);
  EXPECT_FALSE(bare);

  Flying fx(0.5f);
  fx.die->PlayEnd();
  fx.object->SetActive(false);
  // At normal speed the wait would be 0.5 + 1 = 1.5 s, so 3 s without an end shows that disabling
  // dropped the pending call.
  Steps(30, 0.1f);
  EXPECT_TRUE(fx.object);
}

TEST_F(EffectTest, SpeedDealReadsTheFightSpeedOnceAndLeavesWithItsSpawn) {
  FightManager::Instance()->fightSpeed(1.5f);
  SceneObject* object = SceneObject::Create("fx");
  auto* own = object->AddComponent<engine::ParticleSystem>();
  auto* child = SceneObject::Create("c", object->GetTransform())->AddComponent<engine::ParticleSystem>();
  auto* animator = SceneObject::Create("a", object->GetTransform())->AddComponent<engine::Animator>();
  object->AddComponent<ParticleSpeedDeal>();
  Steps(1, 0.01f);
  EXPECT_FLOAT_EQ(own->simulationSpeed, 1.5f);
  EXPECT_FLOAT_EQ(child->simulationSpeed, 1.5f);
  EXPECT_FLOAT_EQ(animator->speed, 1.5f);
  // Changed after the first step has applied 1.5; the systems keep that value because the speed is
  // not read again.
  FightManager::Instance()->fightSpeed(3);
  Steps(1, 0.01f);
  EXPECT_FLOAT_EQ(own->simulationSpeed, 1.5f);
  object->SetActive(false);
  Steps(1, 0.01f);
  EXPECT_EQ(object->GetComponent<ParticleSpeedDeal>(), nullptr);
}

TEST_F(EffectTest, ParticlesSizeScalesFromTheRecordedValuesWithoutCompounding) {
  SceneObject* prefab = SceneObject::CreatePrototype("fx");
  auto* own = prefab->AddComponent<engine::ParticleSystem>();
  own->startSize = 2;
  own->startSpeed = 4;
  own->gravityModifier = 1;
  SceneObject* hidden = SceneObject::Create("hidden", prefab->GetTransform());
  hidden->AddComponent<engine::ParticleSystem>();
  hidden->SetActive(false);
  auto* size = prefab->AddComponent<ParticlesSize>();
  // Set on the prototype, so that the instances made from it take the scale over as they are
  // created; no step is needed before the checks.
  size->curScale = 2;

  SceneObject* byValues = engine::Instantiate(*prefab);
  auto* ps = byValues->GetComponent<engine::ParticleSystem>();
  auto* sized = byValues->GetComponent<ParticlesSize>();
  EXPECT_EQ(sized->particlesLength, 2);  // the inactive one too
  EXPECT_FLOAT_EQ(ps->startSize, 4);
  EXPECT_FLOAT_EQ(ps->startSpeed, 8);
  EXPECT_FLOAT_EQ(ps->gravityModifier, 2);
  // Scaling starts from the recorded size of 2, giving 2 * 3 = 6. Starting from the current 4
  // would give 12.
  sized->ScaleParticleSystem(3);
  EXPECT_FLOAT_EQ(ps->startSize, 6);
  EXPECT_EQ(ps->GetTransform()->LocalScale(), engine::Vector3::One);

  // With this type the transform is scaled and the particle values stay as recorded. Here too a
  // new factor replaces the old one: 0.5 after 2 gives 0.5, not 1.
  size->scaleType = 1;
  SceneObject* byScale = engine::Instantiate(*prefab);
  ps = byScale->GetComponent<engine::ParticleSystem>();
  EXPECT_FLOAT_EQ(ps->startSize, 2);
  EXPECT_EQ(ps->GetTransform()->LocalScale(), engine::Vector3(2, 2, 2));
  byScale->GetComponent<ParticlesSize>()->ScaleParticleSystem(0.5f);
  EXPECT_EQ(ps->GetTransform()->LocalScale(), engine::Vector3(0.5f, 0.5f, 0.5f));
}

TEST_F(EffectTest, QualityControlShowsRendererObjectsByLevel) {
  SceneObject* object = SceneObject::Create("fx");
  auto* rich = SceneObject::Create("rich", object->GetTransform())->AddComponent<engine::MeshRenderer>();
  auto* simple = SceneObject::Create("simple", object->GetTransform())->AddComponent<engine::MeshRenderer>();
  auto* control = object->AddComponent<ParticleQualityControl>();
  // Disabled while its lists are filled, so that enabling it later applies the level to complete
  // lists. The null entry checks that an empty slot is skipped.
  control->SetEnabled(false);
  control->BeautifulRenderer = {rich, nullptr};
  control->SimpleRenderer = {simple};

  struct Case {
    int level;
    bool rich, simple;
  };
  // Level 3 (and any other) leaves both as the level before left them.
  const Case cases[] = {{0, false, false}, {3, false, false}, {1, false, true},
                        {2, true, true},   {7, true, true},   {0, false, false}};
  SetLevel(0);
  control->SetEnabled(true);  // applies the current level at once
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    QualityManager::Instance()->SetQuality(c.level);
    EXPECT_EQ(rich->GetSceneObject()->ActiveSelf(), c.rich);
    EXPECT_EQ(simple->GetSceneObject()->ActiveSelf(), c.simple);
  }
  // Disabled, it no longer follows.
  control->SetEnabled(false);
  // Level 2 would show both objects, so the simple one staying hidden proves that the change no
  // longer arrives.
  QualityManager::Instance()->SetQuality(2);
  EXPECT_FALSE(simple->GetSceneObject()->ActiveSelf());
}

}  // namespace
