/*
 * Drives the three containers that step several load operations, LoadStageAsync, AsyncContain and
 * ParallelAsync, with hand-controlled operations in place of real loading. A test sets progress
 * and done on an operation, calls MoveNext on the container, and checks the weighted progress,
 * which operations were stepped and how the end is reported. The containers differ in that end: a
 * stage needs one more step after its last entry finishes, while the other two return false in the
 * step that finishes it. The first two work through their entries in turn; ParallelAsync steps
 * several in one call.
 */
#include "resources/load_containers.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace Quillmore::Resources {
namespace {

// An operation whose progress and end the test sets.
class Manual : public ALoadOperation {
 public:
  // Counts the call and leaves the answer to the base class, so steps tells how often a container
  // really advanced this operation.
  bool MoveNext() override {
    ++steps;
    return ALoadOperation::MoveNext();
  }
  void OnLoad() override {}
  bool IsDone() override {
    // Each query while done raises the finish event again, not just the first. Containers may
    // therefore ask repeatedly, and the tests can see what a repeated finish does.
    if (done) onFinishEvent();
    return done;
  }
  LoadedAsset GetAssetObject() const override { return {}; }
  void Reset() override { ++resets; }

  int steps = 0, resets = 0;
  bool done = false;
};

std::shared_ptr<Manual> Op() {
  return std::make_shared<Manual>();
}

TEST(LoadStageAsyncTest, WeightedProgressAcrossEntries) {
  LoadStageAsync stage;
  auto first = Op(), second = Op();
  stage.AddLoader(first, 30);
  stage.AddLoader(second, 70);
  first->progress = 0.5f;
  EXPECT_TRUE(stage.MoveNext());
  // Half of 30 out of a total weight of 100 gives 0.15. In the next step the finished 30 and half
  // of 70 add up to 65, hence 0.65.
  EXPECT_FLOAT_EQ(stage.Progress, 0.15f);
  first->done = true;
  second->progress = 0.5f;
  EXPECT_TRUE(stage.MoveNext());  // the first entry ends; the second's half counts already
  EXPECT_FLOAT_EQ(stage.Progress, 0.65f);
  EXPECT_EQ(stage.Current(), first);
  // The second entry's progress is counted before it has been stepped even once; its own stepping
  // begins with the next call.
  EXPECT_EQ(second->steps, 0);
  EXPECT_TRUE(stage.MoveNext());
  EXPECT_EQ(second->steps, 1);
}

TEST(LoadStageAsyncTest, TheStepAfterTheLastEntryEndsAnswersFalse) {
  LoadStageAsync stage;
  EXPECT_FALSE(stage.MoveNext()) << "no entries";
  auto only = Op();
  stage.AddLoader(only, 10);
  EXPECT_TRUE(stage.MoveNext());
  EXPECT_TRUE(stage.MoveNext());
  only->done = true;
  EXPECT_TRUE(stage.MoveNext()) << "step n: the entry finishes";
  EXPECT_FLOAT_EQ(stage.Progress, 1);
  EXPECT_FALSE(stage.IsDone());
  EXPECT_FALSE(stage.MoveNext()) << "step n + 1";
  EXPECT_TRUE(stage.IsDone());
  // Two steps while loading, one that finishes and one that ends the stage make 4.
  EXPECT_EQ(only->steps, 4) << "the last entry is stepped again and only re-reports its end";
  EXPECT_TRUE(stage.IsSceneDone()) << "a stage without scene";
}

TEST(LoadStageAsyncTest, RangeLoadersShareTheWeightByIntegerDivision) {
  LoadStageAsync stage;
  stage.AddRangeLoader({Op(), Op(), Op()}, 10);
  // 10 / 3 gives 3 for each entry, and the stage adds 3 * 3 = 9 rather than the 10 passed in, so
  // that finished entries can reach a progress of exactly 1.
  EXPECT_EQ(stage.Weight, 9);
  ASSERT_EQ(stage.assets.size(), 3u);
  for (const AsyncLoader& a : stage.assets) EXPECT_EQ(a.Weight, 3);
  EXPECT_EQ(stage.Current(), stage.assets[0].Loader);
  // An empty list must leave the stage as it is and must not lead to a division by zero.
  stage.AddRangeLoader({}, 10);
  EXPECT_EQ(stage.Weight, 9);

  // Entries of weight 0 only: 0 until finished, then 1.
  LoadStageAsync light;
  auto op = Op();
  light.AddLoader(op, 0);
  EXPECT_TRUE(light.MoveNext());
  EXPECT_FLOAT_EQ(light.Progress, 0);
  op->done = true;
  light.MoveNext();
  EXPECT_FLOAT_EQ(light.Progress, 1);
}

TEST(LoadStageAsyncTest, SortReordersAndResetDropsEntriesKeepingTheCounts) {
  LoadStageAsync stage;
  auto light = Op(), heavy = Op();
  stage.AddLoader(light, 1);
  stage.AddLoader(heavy, 9);
  // Sorting, here by falling weight, rearranges the list alone. The operation in progress was
  // chosen before and is not chosen anew.
  stage.Sort([](const AsyncLoader& a, const AsyncLoader& b) { return a.Weight > b.Weight; });
  EXPECT_EQ(stage.assets[0].Loader, heavy);
  EXPECT_EQ(stage.Current(), light) << "current and next stay";
  light->done = true;
  stage.MoveNext();
  stage.Reset();
  EXPECT_EQ(light->resets, 1);
  EXPECT_EQ(heavy->resets, 1);
  EXPECT_TRUE(stage.assets.empty());
  EXPECT_EQ(stage.Current(), nullptr);
  // Weight and moveIndex survive the reset, unlike in AsyncContain, whose Reset puts Weight back
  // to 0.
  EXPECT_EQ(stage.Weight, 10);
  EXPECT_EQ(stage.moveIndex, 1);
}

TEST(AsyncContainTest, StepsEntriesInTurnWithWeightedProgress) {
  auto contain = std::make_shared<AsyncContain>();
  auto a = Op(), b = Op();
  contain->AddLoader(a, 1);
  contain->AddLoader(b, 3);
  int finished = 0;
  contain->OnFinish = [&](ALoadOperation* op) {
    ++finished;
    EXPECT_EQ(op, contain.get());
  };
  a->progress = 0.5f;
  EXPECT_TRUE(contain->MoveNext());
  // The weights add up to 4: half of 1 gives 0.125 now, and the finished 1 plus half of 3 gives
  // 0.625 after the next step.
  EXPECT_FLOAT_EQ(contain->Progress(), 0.125f);
  a->done = true;
  b->progress = 0.5f;
  EXPECT_TRUE(contain->MoveNext());
  EXPECT_FLOAT_EQ(contain->Progress(), (0.5f * 3 + 1) / 4);
  EXPECT_EQ(contain->CurrentLoader(), a);
  b->done = true;
  // The step that finishes the last entry already answers false, and a further call must not run
  // OnFinish a second time.
  EXPECT_FALSE(contain->MoveNext());
  EXPECT_FLOAT_EQ(contain->Progress(), 1);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(contain->MoveNext());
  EXPECT_EQ(finished, 1);
  EXPECT_THROW(contain->GetAsset<engine::Asset>(), engine::NotSupportedError);
  EXPECT_THROW(contain->OnLoad(), engine::NotSupportedError);
}

TEST(AsyncContainTest, AnOperationAddedTwiceIsSteppedOnceAndFinishedAgain) {
  AsyncContain contain;
  auto twice = Op();
  twice->done = true;
  std::vector<ALoadOperation*> finishes;
  twice->OnFinish = [&](ALoadOperation* op) { finishes.push_back(op); };
  contain.AddLoader(twice, 1);
  contain.AddLoader(twice, 1);
  EXPECT_TRUE(contain.MoveNext());
  // Both entries hold the same operation, yet the first call steps it just once.
  EXPECT_EQ(twice->steps, 1);
  EXPECT_EQ(finishes.size(), 1u);
  // The second entry calls Finish again without a step; the action, cleared by the first finish, runs only
  // when set again.
  twice->OnFinish = [&](ALoadOperation* op) { finishes.push_back(op); };
  EXPECT_FALSE(contain.MoveNext());
  EXPECT_EQ(twice->steps, 1);
  ASSERT_EQ(finishes.size(), 2u);
  EXPECT_EQ(finishes[1], twice.get());
}

TEST(AsyncContainTest, AResetContainerCanBeFilledAgain) {
  AsyncContain contain;
  auto a = Op();
  a->done = true;
  a->OnFinish = [](ALoadOperation*) {};
  contain.AddLoader(a, 5);
  contain.AddLoader(Op(), 5);
  contain.MoveNext();
  contain.Reset();
  EXPECT_EQ(a->resets, 1);
  EXPECT_EQ(a->OnFinish, nullptr);
  EXPECT_EQ(contain.Weight, 0);
  auto b = Op();
  contain.AddLoader(b, 2);
  b->progress = 0.5f;
  EXPECT_TRUE(contain.MoveNext());
  // Half of the new weight 2 gives 1 / 2 = 0.5. With the 5 finished earlier still counted, it
  // would be 6 / 2 = 3.
  EXPECT_FLOAT_EQ(contain.Progress(), 0.5f) << "the weight finished before the reset no longer counts";
  // An empty container is finished at once.
  AsyncContain empty;
  int finished = 0;
  empty.OnFinish = [&](ALoadOperation*) { ++finished; };
  EXPECT_FALSE(empty.MoveNext());
  EXPECT_EQ(finished, 1);
  EXPECT_FLOAT_EQ(empty.Progress(), 1);
}

TEST(ParallelAsyncTest, StepsAtMostTheMaximumAtOnce) {
  ParallelAsync parallel;
  std::vector<std::shared_ptr<Manual>> ops;
  for (int i = 0; i < 7; ++i) {
    ops.push_back(Op());
    parallel.AddLoader(ops.back(), 1);
  }
  EXPECT_TRUE(parallel.MoveNext());
  // Five operations are stepped at once by default, so the last two of the seven wait.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ops[static_cast<std::size_t>(i)]->steps, i < 5 ? 1 : 0) << i;
  ops[1]->done = true;
  ops[3]->done = true;
  ops[0]->progress = 0.5f;
  EXPECT_TRUE(parallel.MoveNext());
  // Operations 1 and 3 are finished and count in full, and half of operation 0 is added: 2.5 of 7.
  // The finished ones leave loaders, which drops from 7 to 5.
  EXPECT_FLOAT_EQ(parallel.Progress(), (0.5f + 2) / 7);
  EXPECT_EQ(parallel.loaders.size(), 5u);
  // Exactly five operations remain, so this call reaches 5 and 6 for the first time.
  EXPECT_TRUE(parallel.MoveNext());
  EXPECT_EQ(ops[5]->steps, 1) << "finished entries make room";
  EXPECT_EQ(ops[6]->steps, 1);
  for (auto& op : ops) op->done = true;
  EXPECT_FALSE(parallel.MoveNext());
  EXPECT_FLOAT_EQ(parallel.Progress(), 1);
  EXPECT_THROW(parallel.GetAsset<engine::Asset>(), engine::NotSupportedError);

  ParallelAsync one(0);
  auto a = Op(), b = Op();
  one.AddLoader(a, 1);
  one.AddLoader(b, 1);
  one.MoveNext();
  // The sum is checked rather than one operation, so the test does not depend on which of the two
  // goes first.
  EXPECT_EQ(a->steps + b->steps, 1) << "a maximum below 1 steps one at a time";
}

}  // namespace
}  // namespace Quillmore::Resources
