/*
 * Steps coroutines by hand and checks what their yields hand to the caller. MoveNext runs the body
 * to its next yield and returns true, or to its end and returns false; CurrentKind and
 * CurrentRoutine then describe what was yielded. No engine is needed, as the caller decides what
 * to do with a wait or a nested routine. A vector passed into the bodies records the order in
 * which they run.
 */
#include "engine/routine/step_routine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

using Kind = StepRoutine::YieldKind;

StepRoutine Inner(std::vector<std::string>* out) {
  out->push_back("inner 1");
  co_yield WaitSeconds{5};
  out->push_back("inner 2");
}

StepRoutine Outer(std::vector<std::string>* out) {
  out->push_back("outer 1");
  co_yield nullptr;
  out->push_back("outer 2");
  // The predicate never holds, so a stepper that honoured the wait would hang here.
  co_yield WaitUntil{[] { return false; }};
  co_yield Inner(out);
  out->push_back("outer 3");
  co_yield NextFrame{};
  out->push_back("outer 4");
}

TEST(StepRoutineTest, EachStepRunsToTheNextYieldAndReportsWhatItHandedOut) {
  std::vector<std::string> out;
  StepRoutine r = Outer(&out);
  EXPECT_TRUE(out.empty()) << "nothing runs before the first step";
  EXPECT_EQ(r.CurrentKind(), Kind::None);

  ASSERT_TRUE(r.MoveNext());
  EXPECT_EQ(r.CurrentKind(), Kind::None);
  ASSERT_TRUE(r.MoveNext());
  EXPECT_EQ(r.CurrentKind(), Kind::Wait) << "waits are handed out, never waited";
  EXPECT_EQ(r.CurrentRoutine(), nullptr);

  ASSERT_TRUE(r.MoveNext());
  ASSERT_EQ(r.CurrentKind(), Kind::Routine);
  // The nested routine lasts only until the outer one's next MoveNext, so it has to be run to its
  // end before the outer is stepped on.
  StepRoutine* nested = r.CurrentRoutine();
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(out, (std::vector<std::string>{"outer 1", "outer 2"})) << "the nested routine has not started";
  // The stepper runs the nested routine in place, to its end.
  while (nested->MoveNext()) EXPECT_EQ(nested->CurrentKind(), Kind::Wait);
  EXPECT_TRUE(nested->IsDone());

  ASSERT_TRUE(r.MoveNext());
  EXPECT_EQ(r.CurrentKind(), Kind::Wait);
  EXPECT_EQ(r.CurrentRoutine(), nullptr);
  EXPECT_FALSE(r.MoveNext());
  EXPECT_TRUE(r.IsDone());
  EXPECT_EQ(r.CurrentKind(), Kind::None);
  EXPECT_FALSE(r.MoveNext()) << "an ended routine stays ended";
  EXPECT_EQ(out,
            (std::vector<std::string>{"outer 1", "outer 2", "inner 1", "inner 2", "outer 3", "outer 4"}));

  // A nested routine the stepper passes over is dropped, unstarted, at the next step.
  out.clear();
  StepRoutine skipping = Outer(&out);
  while (skipping.MoveNext()) {
  }
  EXPECT_EQ(out, (std::vector<std::string>{"outer 1", "outer 2", "outer 3", "outer 4"}));
}

// Lives in a coroutine as a local and records its own destruction, which shows when the body was
// ended and how many times. The vector must outlive the routine.
struct Tracer {
  std::vector<std::string>* out;
  ~Tracer() { out->push_back("locals destroyed"); }
};

StepRoutine Failing(std::vector<std::string>* out) {
  Tracer tracer{out};
  co_yield nullptr;
  throw std::runtime_error("bad step");
}

StepRoutine Endless(std::vector<std::string>* out) {
  Tracer tracer{out};
  for (;;) co_yield nullptr;
}

TEST(StepRoutineTest, AnErrorOfTheBodyReachesTheStepperAndEndsTheRoutine) {
  std::vector<std::string> out;
  StepRoutine r = Failing(&out);
  ASSERT_TRUE(r.MoveNext());
  EXPECT_THROW(
      {
        try {
          r.MoveNext();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "bad step");
          // The rethrow lets EXPECT_THROW still see the exception after its message has been
          // checked.
          throw;
        }
      },
      std::runtime_error);
  EXPECT_TRUE(r.IsDone());
  EXPECT_FALSE(r.MoveNext());
  EXPECT_EQ(out, std::vector<std::string>{"locals destroyed"});

  // Dropping an unfinished routine ends it where it stands; an empty or moved-from one has nothing to run.
  out.clear();
  {
    StepRoutine endless = Endless(&out);
    ASSERT_TRUE(endless.MoveNext());
    // Moving hands the suspended body over without ending it: out stays empty until the block
    // closes and then gets exactly one entry, as only one of the two objects owns the body.
    StepRoutine moved = std::move(endless);
    EXPECT_FALSE(endless.MoveNext());  // NOLINT(bugprone-use-after-move): a moved-from routine is empty
    EXPECT_TRUE(moved.MoveNext());
    EXPECT_TRUE(out.empty());
  }
  EXPECT_EQ(out, std::vector<std::string>{"locals destroyed"});
  StepRoutine empty;
  EXPECT_TRUE(empty.IsDone());
  EXPECT_FALSE(empty.MoveNext());
}

}  // namespace
}  // namespace engine
