/*
 * Exercises hubs that publish values by name to persistent and one-shot listeners. A name has to
 * be declared before a publish reaches its listeners; values published while nobody listens go to
 * a backlog, which a listener can ask to have replayed when it is added. The untyped hub carries
 * std::any, logs the listeners it calls, bounds the backlog at twenty and queues removals until a
 * later publish. The typed hub removes at once and calls the last registered first. The closing
 * tests cover the registry that hands out hubs by name and the helpers that take enumerators as
 * names.
 */
#include "foundation/services/data_listener_service.h"

#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "foundation/text/enum_helper.h"

namespace Demo {
enum class CameraEvent { Reset, Draging, End };
}

// Supplies the texts that DataListenerTools uses as slot names. The specialization has to stand
// before the first use that would instantiate the primary template.
template <>
struct Quillmore::EnumTags<Demo::CameraEvent> {
  static const Quillmore::EnumType& Type() {
    // A function-local static is built on the first call, so later calls return a reference to the
    // same object.
    static const Quillmore::EnumType type{"Demo.CameraEvent", {{"Reset", {}}, {"Draging", {}}, {"End", {}}}};
    return type;
  }
};

namespace ZAL::DataListener {
namespace {

// Records the integer values a listener receives.
struct Recorder {
  std::vector<int> values;
  Callback Listener(std::string label = "rec") {
    // The callback keeps a pointer to this recorder, so the recorder must stay alive and in place
    // while a hub can still call it. An empty std::any is recorded as -1, which keeps a call
    // without a value visible; a value of a type other than int makes any_cast throw.
    return MakeDataCallback(
        [this](const std::any& v) { values.push_back(v.has_value() ? std::any_cast<int>(v) : -1); },
        "Recorder", std::move(label));
  }
};

class DataListenerServiceTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so names, listeners and backlogs do not carry over.
  DataListenerService hub;
  engine::LogCapture log;
};

TEST_F(DataListenerServiceTest, PublishingAnUndeclaredNameOnlyLogs) {
  Recorder r;
  hub.AddListener("ghost", r.Listener());
  ASSERT_TRUE(log.Contains(engine::LogLevel::Error, "暂时无数据,提前监听:ghost"));
  hub.SetData("ghost", 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "设置无效,无该数据:ghost"));
  EXPECT_FALSE(hub.ContainsKey("ghost"));
  EXPECT_TRUE(r.values.empty());
  // The early listener stays registered: once the name is declared it is called.
  hub.AddData("ghost");
  hub.SetData("ghost", 2);
  // The 1 published before the declaration was dropped, so only 2 arrives.
  EXPECT_EQ(r.values, (std::vector<int>{2}));
}

TEST_F(DataListenerServiceTest, TheBacklogKeepsTheLastTwentyValuesAndAReplayEmptiesIt) {
  hub.AddData("drag");
  // Nobody listens yet, so 0 to 24 go to the backlog; the bound of twenty pushes out 0 to 4 and
  // leaves 5 to 24, oldest first.
  for (int i = 0; i < 25; ++i) hub.TriggerEvent("drag", i);
  Recorder first, second;
  hub.AddListener("drag", first.Listener(), true);
  std::vector<int> expected;
  for (int i = 5; i < 25; ++i) expected.push_back(i);
  EXPECT_EQ(first.values, expected);
  hub.AddListener("drag", second.Listener(), true);
  EXPECT_TRUE(second.values.empty());
}

TEST_F(DataListenerServiceTest, TheBacklogStaysBoundedUnderManyPublishes) {
  hub.AddData("drag");
  for (int i = 0; i < 100000; ++i) hub.TriggerEvent("drag", i);
  Recorder r;
  hub.AddListener("drag", r.Listener(), true);
  ASSERT_EQ(r.values.size(), 20u);
  // 100000 values end at 99999, so the last twenty begin at 99980.
  EXPECT_EQ(r.values.front(), 99980);
  EXPECT_EQ(r.values.back(), 99999);
}

TEST_F(DataListenerServiceTest, OneShotListeners) {
  hub.AddData("hit");
  Recorder plain;
  hub.AddListenerOnce("hit", plain.Listener());
  hub.SetData("hit", 1);
  hub.SetData("hit", 2);
  EXPECT_EQ(plain.values, (std::vector<int>{1}));

  // With a replay over a backlog of 3: three calls at once, one more at the next publish, then none.
  hub.AddData("miss");
  for (int i = 1; i <= 3; ++i) hub.SetData("miss", i);
  Recorder replayed;
  // The replay does not use up the one-shot registration: 1, 2 and 3 come from the backlog, and
  // the listener still waits for 4.
  hub.AddListenerOnce("miss", replayed.Listener(), true);
  EXPECT_EQ(replayed.values, (std::vector<int>{1, 2, 3}));
  hub.SetData("miss", 4);
  hub.SetData("miss", 5);
  EXPECT_EQ(replayed.values, (std::vector<int>{1, 2, 3, 4}));
  // One-shot calls do not keep the value out of the backlog.
  Recorder late;
  hub.AddListener("miss", late.Listener(), true);
  // 1 to 3 left the backlog with the earlier replay. 4 entered it although the one-shot listener
  // received it, and 5 because no listener was left.
  EXPECT_EQ(late.values, (std::vector<int>{4, 5}));
}

TEST_F(DataListenerServiceTest, AOneShotListenerAddedDuringThePassRunsInThatPass) {
  hub.AddData("hit");
  Recorder inner;
  Callback innerListener = inner.Listener();
  // The outer listener appends to the one-shot list while that list is being walked, and the walk
  // reaches the new entry, so 7 arrives at once. The list is dropped after the pass, which is why
  // 8 reaches nobody.
  hub.AddListenerOnce("hit",
                      MakeDataCallback([&](const std::any&) { hub.AddListenerOnce("hit", innerListener); }));
  hub.SetData("hit", 7);
  EXPECT_EQ(inner.values, (std::vector<int>{7}));
  hub.SetData("hit", 8);
  EXPECT_EQ(inner.values, (std::vector<int>{7}));
}

TEST_F(DataListenerServiceTest, AnUntriggeredPublishStoresOnly) {
  hub.AddData("hp");
  Recorder once;
  hub.AddListenerOnce("hp", once.Listener());
  // With false as the third argument the value can be read back, but no listener runs and nothing
  // enters the backlog, so the replay below is empty.
  hub.SetData("hp", 42, false);
  EXPECT_EQ(hub.GetData<int>("hp"), 42);
  EXPECT_TRUE(once.values.empty());
  Recorder replay;
  hub.AddListener("hp", replay.Listener(), true);
  EXPECT_TRUE(replay.values.empty());
}

TEST_F(DataListenerServiceTest, AnEmptyPersistentListStillKeepsValuesOutOfTheBacklog) {
  hub.AddData("n");
  Recorder r;
  Callback listener = r.Listener();
  hub.AddListener("n", listener);
  hub.RemoveListener("n", listener);
  hub.SetData("n", 1);  // drains the removal, then the empty list takes the value
  hub.SetData("n", 2);
  // Removing the last listener leaves an empty list that still counts as a receiver, so 1 and 2
  // are not kept. ClearListener drops the list itself, and 3 then goes to the backlog.
  hub.ClearListener("n");
  hub.SetData("n", 3);
  Recorder replay;
  hub.AddListener("n", replay.Listener(), true);
  EXPECT_EQ(replay.values, (std::vector<int>{3}));
  EXPECT_TRUE(r.values.empty());
}

TEST_F(DataListenerServiceTest, RemovalsWaitForTheNextPublishOfAnyName) {
  hub.AddData("a");
  hub.AddData("b");
  Recorder r;
  Callback listener = r.Listener();
  hub.AddListener("a", listener);
  hub.AddListener("a", listener);  // twice: called twice
  hub.SetData("a", 1);
  EXPECT_EQ(r.values, (std::vector<int>{1, 1}));

  // One request takes out one registration. It is only queued here and is carried out at the start
  // of the next publish, whatever name that publish uses.
  hub.RemoveListener("a", listener);
  hub.SetData("b", 0);  // another name drains the queue
  hub.SetData("a", 2);
  EXPECT_EQ(r.values, (std::vector<int>{1, 1, 2})) << "one of the two registrations is left";

  hub.RemoveListener("a", listener);
  hub.SetData("undeclared", 0);  // drains too, though it changes nothing else
  hub.SetData("a", 3);
  EXPECT_EQ(r.values, (std::vector<int>{1, 1, 2}));
}

TEST_F(DataListenerServiceTest, ChangesDuringAPassTakeEffectAfterIt) {
  hub.AddData("x");
  Recorder other;
  Callback otherListener = other.Listener();
  int firstCalls = 0;
  hub.AddListener("x", MakeDataCallback([&](const std::any&) {
                    ++firstCalls;
                    // Queued while 1 is being delivered, so the other listener still gets 1. The
                    // publish of 2 carries out the removal before it calls anyone.
                    hub.RemoveListener("x", otherListener);
                  }));
  hub.AddListener("x", otherListener);
  hub.SetData("x", 1);
  EXPECT_EQ(other.values, (std::vector<int>{1})) << "a queued removal waits for the next publish";
  hub.SetData("x", 2);
  EXPECT_EQ(other.values, (std::vector<int>{1}));
  EXPECT_EQ(firstCalls, 2);

  hub.AddData("y");
  Recorder rest;
  // Clearing inside a pass does not cut that pass short: the second listener still gets 5. The
  // publish of 6 then finds no listeners.
  hub.AddListener("y", MakeDataCallback([&](const std::any&) { hub.ClearListener("y"); }));
  hub.AddListener("y", rest.Listener());
  hub.SetData("y", 5);
  EXPECT_EQ(rest.values, (std::vector<int>{5})) << "the pass walks the list it started with";
  hub.SetData("y", 6);
  EXPECT_EQ(rest.values, (std::vector<int>{5}));
}

TEST_F(DataListenerServiceTest, EachPublishLogsTheListenersItCalled) {
  hub.AddData("Draging");
  hub.AddListener("Draging", MakeDataCallback([](const std::any&) {}, "CameraView", "OnDrag"));
  hub.AddListener("Draging", MakeDataCallback([](const std::any&) {}, "Hud", "Refresh"));
  // Discards whatever the setup logged, so the count of one below covers the publish alone.
  log.Clear();
  hub.TriggerEvent("Draging");
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].level, engine::LogLevel::Log);
  // The labels given to MakeDataCallback appear as [type.method] in registration order, with a
  // space after each, including the last.
  EXPECT_EQ(log.Entries()[0].message,
            "DataListenerService.CallBackMap: Draging: [CameraView.OnDrag] [Hud.Refresh] ");
}

TEST_F(DataListenerServiceTest, AListenerWithoutACallbackIsRefused) {
  hub.AddData("n");
  hub.AddListener("n", nullptr);
  // Both forms are refused with an error: a null listener, and one made from a null function, here
  // on the one-shot path.
  hub.AddListenerOnce("n", MakeDataCallback(nullptr));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "DataListenerService.AddListener: a listener without a callback"));
  // Nothing was stored: the publish calls nothing and goes to the backlog.
  EXPECT_NO_THROW(hub.SetData("n", 1));
  Recorder replay;
  hub.AddListener("n", replay.Listener(), true);
  EXPECT_EQ(replay.values, (std::vector<int>{1}));
}

TEST_F(DataListenerServiceTest, AFailingListenerEndsThePublishAndKeepsTheOneShotList) {
  hub.AddData("n");
  Recorder once;
  // The exception leaves SetData, so the second listener is not reached and the one-shot list,
  // dropped only after a complete pass, stays. The next publish therefore throws again.
  hub.AddListenerOnce("n", MakeDataCallback([](const std::any&) { throw std::runtime_error("boom"); }));
  hub.AddListenerOnce("n", once.Listener());
  EXPECT_THROW(hub.SetData("n", 1), std::runtime_error);
  EXPECT_TRUE(once.values.empty());
  EXPECT_EQ(hub.GetData<int>("n"), 1) << "the value was stored before the listeners ran";
  EXPECT_THROW(hub.SetData("n", 2), std::runtime_error) << "the one-shot list is still there";
}

TEST_F(DataListenerServiceTest, ReadingDeclaresAndChecksTheType) {
  // Reading an unknown name declares it without a value, so the caller gets an empty optional and
  // not an error.
  EXPECT_FALSE(hub.GetData<int>("fresh").has_value());
  EXPECT_TRUE(hub.ContainsKey("fresh"));
  hub.AddData("alpha");
  // Names come back sorted: alpha is first although fresh was declared earlier.
  EXPECT_EQ(hub.GetDataNames(), (std::vector<std::string>{"alpha", "fresh"}));
  hub.SetData("alpha", std::string("text"));
  EXPECT_EQ(hub.GetData<std::string>("alpha"), "text");
  // A stored value of another type raises ArgumentError; an empty optional is kept for a name
  // without a value.
  EXPECT_THROW(hub.GetData<int>("alpha"), engine::ArgumentError);
  hub.AddData("alpha");  // declared again: the value stays
  EXPECT_EQ(hub.GetData<std::string>("alpha"), "text");
}

TEST(DataListenerTypedTest, PublishesRunLastRegisteredFirstAndRemoveAtOnce) {
  ADataListenerT<int> hub;
  hub.AddData("n");
  std::vector<std::string> calls;
  auto listener = [&](const char* label) {
    return ADataListenerT<int>::MakeCallback(
        [&calls, label](const int& v) { calls.push_back(label + std::to_string(v)); });
  };
  auto p1 = listener("p1:"), p2 = listener("p2:"), o1 = listener("o1:"), o2 = listener("o2:");
  hub.AddListener("n", p1);
  hub.AddListener("n", p2);
  hub.AddListenerOnce("n", o1);
  hub.AddListenerOnce("n", o2);
  hub.SetData("n", 1);
  // One-shot listeners run before the persistent ones, and both groups run backwards: registered
  // as p1, p2, o1, o2, they are called as o2, o1, p2, p1.
  EXPECT_EQ(calls, (std::vector<std::string>{"o2:1", "o1:1", "p2:1", "p1:1"}));

  calls.clear();
  hub.RemoveListener("n", p2);  // at once, no publish needed
  hub.SetData("n", 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"p1:2"}));
  EXPECT_EQ(hub.GetData("n"), 2);
}

TEST(DataListenerTypedTest, TheBacklogHasNoBoundAndClearAllMapUndeclares) {
  engine::LogCapture log;
  ADataListenerT<int> hub;
  hub.AddData("n");
  for (int i = 0; i < 25; ++i) hub.SetData("n", i);
  std::vector<int> got;
  hub.AddListener("n", ADataListenerT<int>::MakeCallback([&](const int& v) { got.push_back(v); }), true);
  // The untyped hub would have kept 20 of these 25 values.
  EXPECT_EQ(got.size(), 25u);
  EXPECT_EQ(log.Count(engine::LogLevel::Log), 0u) << "the typed hub writes no publish line";
  // Removes the names as well as the listeners, so the publish that follows is rejected as
  // undeclared.
  hub.ClearAllMap();
  EXPECT_FALSE(hub.ContainsKey("n"));
  hub.SetData("n", 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "设置无效,无该数据:n"));
  hub.AddListener("m", nullptr);
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "ADataListenerT.AddListener: a listener without a callback"));
}

TEST(DataListenerServerTest, HubsByName) {
  auto a = DataListenerServer::Create("registry-test");
  EXPECT_EQ(DataListenerServer::GetService("registry-test"), a);
  a->AddData("k");
  DataListenerServer::DelService("registry-test");
  DataListenerServer::DelService("registry-test");  // absent: nothing
  auto b = DataListenerServer::Create("registry-test");
  // Deleting the name makes the next Create build a new hub, which lacks the name k declared in
  // the first.
  EXPECT_NE(b, a);
  EXPECT_FALSE(b->ContainsKey("k"));
  DataListenerServer::DelALLService();
  EXPECT_NE(DataListenerServer::Create("registry-test"), b);

  auto typed = DataListenerServer::Create<int>("registry-typed");
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(DataListenerServer::GetService<int>("registry-typed"), typed);
  // The name is already taken by an int hub, so asking for a float hub under it gives null and
  // does not replace the first.
  EXPECT_EQ(DataListenerServer::Create<float>("registry-typed"), nullptr);
}

TEST(DataListenerToolsTest, EnumeratorsNameTheSlots) {
  DataListenerService hub;
  DataListenerTools::AddData(hub, Demo::CameraEvent::Reset);
  DataListenerTools::AddData(hub, Demo::CameraEvent::Draging);
  // Sorted by text, not by enumerator value. End is missing because it was not declared.
  EXPECT_EQ(hub.GetDataNames(), (std::vector<std::string>{"Draging", "Reset"}));
  int calls = 0;
  DataListenerTools::AddListener(hub, Demo::CameraEvent::Draging,
                                 MakeDataCallback([&](const std::any&) { ++calls; }));
  DataListenerTools::TriggerEvent(hub, Demo::CameraEvent::Draging);
  DataListenerTools::SetData(hub, Demo::CameraEvent::Reset, 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(DataListenerTools::GetData<int>(hub, Demo::CameraEvent::Reset), 3);
  // The cast itself is valid, since a scoped enum has int as its underlying type, but 7 has no
  // name to serve as a slot.
  EXPECT_THROW(DataListenerTools::AddData(hub, static_cast<Demo::CameraEvent>(7)), engine::ArgumentError);
}

}  // namespace
}  // namespace ZAL::DataListener
