/*
 * Drives promises by hand, settling them from the test body, so each handler runs inside the call
 * that settles its promise or, if that has already happened, inside the call that adds it. Values
 * and errors travel down chains of Then and Catch, and the tests read what came out at the far
 * end.
 */
#include "engine/core/promise.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/log.h"

namespace engine {
namespace {

// Describe needs only the exception pointer, so errors from promises of other types, such as the
// void one below, can go through Promise<int> too.
std::string What(std::exception_ptr e) {
  return Promise<int>::Describe(e);
}

TEST(PromiseTest, SettlesOnceAndRunsEachHandlerOnce) {
  Promise<int> p;
  std::vector<int> seen;
  p.Then([&](int v) { seen.push_back(v); });
  EXPECT_TRUE(p.IsPending());
  p.Resolve(1);
  p.Resolve(2);
  p.Reject(std::runtime_error("late"));
  EXPECT_TRUE(p.IsResolved());
  ASSERT_NE(p.Value(), nullptr);
  EXPECT_EQ(*p.Value(), 1);
  // A handler added to a settled promise runs at once, and only then.
  p.Then([&](int v) { seen.push_back(v * 10); });
  EXPECT_EQ(seen, (std::vector<int>{1, 10}));
}

TEST(PromiseTest, ChainsValuesAndFlattensReturnedPromises) {
  Promise<int> source;
  Promise<std::string> inner;
  std::string result;
  source.Then([](int v) { return v + 1; })
      .Then([&](int v) {
        EXPECT_EQ(v, 3);
        // This returns a copy of inner, yet resolving the original further down settles the chain:
        // copies share one state.
        return inner;
      })
      .Then([&](const std::string& s) { result = s; });
  source.Resolve(2);
  EXPECT_EQ(result, "") << "the chain waits for the inner promise";
  inner.Resolve("done");
  EXPECT_EQ(result, "done");
}

TEST(PromiseTest, RejectionsSkipThenHandlersAndReachCatch) {
  Promise<int> p;
  bool thenRan = false;
  std::vector<std::string> caught;
  Promise<int> chained = p.Then([&](int v) {
    thenRan = true;
    return v;
  });
  chained.Catch([&](std::exception_ptr e) { caught.push_back(What(e)); });
  p.Reject(std::runtime_error("missing"));
  // p was rejected, so chained takes over the error without its handler being called.
  EXPECT_FALSE(thenRan);
  EXPECT_EQ(caught, (std::vector<std::string>{"missing"}));
  EXPECT_TRUE(chained.IsRejected()) << "a catch observes the error; the promise stays rejected";
}

TEST(PromiseTest, AThrowingHandlerRejectsTheNextPromise) {
  Promise<void> p;
  std::string caught;
  p.Then([] { throw std::runtime_error("bad template"); }).Catch([&](std::exception_ptr e) {
    caught = What(e);
  });
  p.Resolve();
  EXPECT_EQ(caught, "bad template");
}

TEST(PromiseTest, ResolverRunsAtOnceAndItsExceptionRejects) {
  int calls = 0;
  Promise<int> ok([&](auto resolve, auto) {
    ++calls;
    resolve(5);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(ok.IsResolved());
  Promise<int> bad([](auto, auto) { throw std::runtime_error("cannot start"); });
  EXPECT_TRUE(bad.IsRejected());
  EXPECT_EQ(What(bad.Error()), "cannot start");
}

TEST(PromiseTest, AThrowingCatchHandlerIsLogged) {
  LogCapture log;
  // The promise is rejected before the handler is added, so Catch runs it at once and the log must
  // already be captured.
  Promise<int> p = Promise<int>::Rejected(std::make_exception_ptr(std::runtime_error("x")));
  p.Catch([](std::exception_ptr) { throw std::runtime_error("handler broke"); });
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "handler broke"));
}

}  // namespace
}  // namespace engine
