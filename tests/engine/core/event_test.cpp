#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(EventTest, HandlersRunInOrderAndGoByTheirToken) {
  Event<int> event;
  std::vector<int> heard;
  const auto first = event.Add([&](int n) { heard.push_back(n); });
  event.Add([&](int n) { heard.push_back(-n); });
  event.Add(nullptr);  // an empty handler is listed and skipped
  event.Invoke(1);
  EXPECT_EQ(heard, (std::vector<int>{1, -1}));
  event.Remove(first);
  event.Remove(first);  // already gone: nothing
  heard.clear();
  event.Invoke(2);
  EXPECT_EQ(heard, (std::vector<int>{-2}));
  EXPECT_EQ(event.Count(), 2u);
  event.Clear();
  EXPECT_TRUE(event.Empty());
}

// What handlers do to their own event while it runs: an Invoke calls the handlers listed when it began.
TEST(EventTest, AnInvokeCallsWhatWasListedWhenItBegan) {
  Event<int> event;
  std::vector<std::string> log;
  Event<int>::Token victim = 0;
  Event<int>::Token self = 0;
  self = event.Add([&, text = std::string("self")](int n) {
    event.Remove(self);  // its own removal does not end the running handler
    log.push_back(text + std::to_string(n));
  });
  event.Add([&](int n) {
    log.push_back("adder" + std::to_string(n));
    if (n != 1) return;
    event.Add([&](int m) { log.push_back("late" + std::to_string(m)); });  // not in this Invoke
    event.Invoke(2);                                                       // this one has it, and the victim
    event.Remove(victim);                                                  // the outer Invoke still calls it
    event.Invoke(3);                                                       // without it
    // The list grows under the Invoke.
    for (int i = 0; i < 64; ++i) event.Add([](int) {});
  });
  victim = event.Add([&](int n) { log.push_back("victim" + std::to_string(n)); });
  event.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"self1", "adder1", "adder2", "victim2", "late2", "adder3", "late3",
                                           "victim1"}));
  EXPECT_EQ(event.Count(), 66u);
  log.clear();
  event.Invoke(4);
  EXPECT_EQ(log, (std::vector<std::string>{"adder4", "late4"}));

  // A clear during an Invoke: it goes on with its list, the next one calls nothing.
  int calls = 0;
  Event<> cleared;
  cleared.Add([&] {
    cleared.Clear();
    ++calls;
  });
  cleared.Add([&] { ++calls; });
  cleared.Invoke();
  EXPECT_TRUE(cleared.Empty());
  cleared.Invoke();
  EXPECT_EQ(calls, 2);
}

TEST(EventTest, AnEventDestroyedByItsOwnHandlerCallsNoMore) {
  auto event = std::make_unique<Event<int>>();
  std::vector<int> heard;
  event->Add([&, mark = -1](int n) {
    heard.push_back(n);
    if (n == 1)
      event->Invoke(2);
    else
      event.reset();
    heard.push_back(mark * n);  // the running handler outlives its event
  });
  event->Add([&](int n) { heard.push_back(n * 10); });
  event->Invoke(1);
  EXPECT_EQ(event, nullptr);
  EXPECT_EQ(heard, (std::vector<int>{1, 2, -2, -1}));
}

}  // namespace
}  // namespace engine
