/*
 * Tests three kinds of load operation, each advanced by MoveNext, which does a step and returns
 * whether the operation goes on. A finish is reported through the OnFinish callback or through an
 * ILoadAsync delegate, and the result is then read with GetAsset. The plain asset operation is
 * stepped by hand, the delay is measured against the engine clock, and the bundle loads are
 * stepped by hand or by a coroutine on a scene component. The bundle fixture supplies the clock
 * steps and the bundles, map and manifest that those loads use.
 */
#include "resources/load_operation.h"

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "resources/bundle_fixture.h"

namespace Quillmore::Resources {
namespace {

using engine::LogCapture;
using engine::LogLevel;

// Counts calls and keeps the loader passed last, so a test can tell one finish from two and check
// that the operation passed itself.
class Recorder : public ILoadAsync {
 public:
  void OnLoad() override { ++loads; }
  void UnLoad() override {}
  void OnFinish(ALoadOperation* loader) override {
    ++finishes;
    last = loader;
  }
  int loads = 0, finishes = 0;
  ALoadOperation* last = nullptr;
};

TEST(LoadAssetAsyncTest, EndsAtItsFirstStepAndFinishesOnce) {
  int finished = 0;
  auto plain = std::make_shared<LoadAssetAsync>("Assets/Res/UI/Login.prefab");
  EXPECT_EQ(plain->assetPath, "assets/res/ui/login.prefab");
  // The lambda captures plain by reference, so the operation's own callback adds no owner to it.
  plain->OnFinish = [&](ALoadOperation* op) {
    ++finished;
    EXPECT_EQ(op, plain.get());
  };
  EXPECT_FALSE(plain->MoveNext());
  EXPECT_TRUE(plain->hasLoaded);
  EXPECT_FLOAT_EQ(plain->Progress(), 1);
  EXPECT_FALSE(plain->MoveNext());
  EXPECT_EQ(finished, 1) << "later steps call no action";
  // Being loaded does not imply a result: an operation built from a path alone ends with hasLoaded
  // true and a null asset.
  EXPECT_EQ(plain->GetAsset<engine::TextAsset>(), nullptr);

  auto recorder = std::make_shared<Recorder>();
  auto delegated = std::make_shared<LoadAssetAsync>(recorder);
  // Building from a delegate selects OnAction and leaves the path empty; the work goes to OnLoad,
  // called at the first step and not again.
  EXPECT_EQ(delegated->loadType, ELoadType::OnAction);
  EXPECT_EQ(delegated->assetPath, "");
  EXPECT_FALSE(delegated->MoveNext());
  EXPECT_FALSE(delegated->MoveNext());
  EXPECT_EQ(recorder->loads, 1);
  EXPECT_EQ(recorder->finishes, 1);
  EXPECT_EQ(recorder->last, delegated.get());
}

TEST(LoadAssetAsyncTest, AGivenObjectMustBeOfTheTypeAskedFor) {
  auto text = std::make_shared<engine::TextAsset>();
  LoadAssetAsync op(LoadedAsset{text, nullptr}, "x");
  EXPECT_EQ(op.loadType, ELoadType::Prefab);
  EXPECT_EQ(op.GetAsset<engine::TextAsset>(), text.get());
  // The base type matches as well as the exact one. An unrelated type throws here, whereas a
  // bundle load answers a type mismatch with null.
  EXPECT_EQ(op.GetAsset<engine::Asset>(), text.get());
  EXPECT_THROW(op.GetAsset<engine::Font>(), engine::ArgumentError);
}

class DelayTest : public zr5::test::BundleFixture {};

TEST_F(DelayTest, ProgressFollowsRealTimeFromTheFirstStep) {
  // Real time passes with the steps here.
  engine::Time::SetRealtimeFromSteps(true);
  EXPECT_THROW(LoadDelayAsync(0), engine::ArgumentError);
  // Caught by hand because EXPECT_THROW checks the type but does not give access to the message.
  try {
    LoadDelayAsync(-1);
  } catch (const engine::ArgumentError& e) {
    EXPECT_STREQ(e.what(), "时间必须大于零！");
  }
  Step(3.0f);  // time before the first step does not count
  // Three seconds have already passed, more than the delay of two, so a delay counted from the
  // clock's start would end at its first MoveNext.
  auto delay = std::make_shared<LoadDelayAsync>(2);
  engine::Time::SetTimeScale(0);  // real time, not scaled time
  EXPECT_TRUE(delay->MoveNext());
  // From the first MoveNext: after 1.0 s the progress is 1 / 2 = 0.5, at 1.5 s the delay goes on,
  // and at 2.0 s it ends.
  Step(1.0f);
  EXPECT_TRUE(delay->MoveNext());
  EXPECT_FLOAT_EQ(delay->Progress(), 0.5f);
  Step(0.5f);
  EXPECT_TRUE(delay->MoveNext());
  Step(0.5f);
  EXPECT_FALSE(delay->MoveNext()) << "finished at the first step at or after two seconds";
  EXPECT_FLOAT_EQ(delay->Progress(), 1);
}

class LoadBundleAsyncTest : public zr5::test::BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    UseLoginBundles();
    LoadMapAndManifest();
  }
};

class Host : public engine::Component {
  ZR5_TYPE(Host, engine::Component, "Test.Host")
};

// Takes the operation by value, so the coroutine shares ownership while it waits. The flag is a
// plain pointer and must outlive the routine.
engine::Routine WaitFor(std::shared_ptr<ALoadOperation> op, bool* done) {
  co_await Await(op);
  *done = true;
}

TEST_F(LoadBundleAsyncTest, TemplatesAndAssetsFinishWithWhatTheyLoaded) {
  auto prefab = std::make_shared<LoadBundleAsync>(nullptr, "UI/Login", ".prefab");
  EXPECT_EQ(prefab->assetPath, "ui/login");
  ALoadOperation* finishedWith = nullptr;
  prefab->OnFinish = [&](ALoadOperation* op) { finishedWith = op; };
  auto sheet =
      std::make_shared<LoadBundleAsync>(engine::SceneObject::Create("Owner"), "atlas/common", ".sprites");
  bool waited = false;
  engine::SceneObject::Create("Host")->AddComponent<Host>()->StartRoutine(WaitFor(prefab, &waited));
  // The routine steps prefab, while sheet is stepped by hand: once here to begin and once after
  // the frames have passed.
  EXPECT_TRUE(sheet->MoveNext());
  EXPECT_FLOAT_EQ(prefab->Progress(), 0) << "no progress until the finish";
  Steps(8);
  EXPECT_TRUE(waited);
  EXPECT_EQ(finishedWith, prefab.get());
  ASSERT_NE(prefab->GetAsset<engine::SceneObject>(), nullptr);
  EXPECT_EQ(prefab->GetAsset<engine::SceneObject>()->Name(), "Login");
  EXPECT_EQ(prefab->GetAsset<engine::Asset>(), nullptr) << "another type is none here";
  EXPECT_FALSE(sheet->MoveNext());
  EXPECT_NE(sheet->GetAsset<engine::SpriteSheet>(), nullptr);
}

TEST_F(LoadBundleAsyncTest, FailedLoadsFinishWithNoAssetAfterTheirLog) {
  // The capture exists before the operations do, so it holds whatever they log from construction
  // on.
  LogCapture log;
  auto missing = std::make_shared<LoadBundleAsync>(nullptr, "ui/absent", ".prefab");
  auto empty = std::make_shared<LoadBundleAsync>(nullptr, "ui/login", "");
  int finishes = 0;
  missing->OnFinish = [&](ALoadOperation*) { ++finishes; };
  empty->OnFinish = [&](ALoadOperation*) { ++finishes; };
  // The bound of eight turns makes a load that never finishes fail the count below instead of
  // hanging the test.
  for (int i = 0; i < 8; ++i) {
    // Both step every time, whichever has finished.
    const bool missingGoesOn = missing->MoveNext();
    const bool emptyGoesOn = empty->MoveNext();
    if (!missingGoesOn && !emptyGoesOn) break;
    Step();
  }
  EXPECT_EQ(finishes, 2) << "a rejected template or an empty extension still finishes";
  EXPECT_TRUE(missing->isDone);
  EXPECT_EQ(missing->GetAsset<engine::SceneObject>(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "load prefab error: assets/res/ui/absent.prefab"));
  // The message gives the path, then the extension, so an empty extension leaves nothing after the
  // comma.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "empty asset name or extension found: ui/login, "));
}

}  // namespace
}  // namespace Quillmore::Resources
