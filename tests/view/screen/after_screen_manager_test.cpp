/*
 * Checks how AfterScreenManager hands an on or off request to the switches registered for one kind
 * of screen effect. The fixture works on the shared instance and fills it with switches that write
 * each call they get into `calls`, so a test registers, requests and then compares the strings.
 * The counts rely on the manager holding no items when a test begins, and the quality setting is
 * put back after each test.
 */
#include "view/screen/after_screen_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/config/user_config.h"

namespace {

using Type = AfterScreenManager::EventType;
using Use = AfterScreenManager::EffectUseType;

class AfterScreenManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { Config::User_Config::quality = savedQuality; }

  // Registers a switch of `kind` that records its name and the request.
  AfterScreenManager::EventItem Add(Type kind, std::string name) {
    AfterScreenManager::EventItem item{
        AfterScreenManager::EventA([this, name](bool on, Use use) {
          // The sign is the on flag and the number the camera's enum value, so "w1+1" is w1
          // switched on for UICamera.
          calls.push_back(name + (on ? "+" : "-") + std::to_string(static_cast<int>(use)));
        }),
        kind};
    manager.AddEvent(item);
    return item;
  }

  const std::int32_t savedQuality = Config::User_Config::quality;
  AfterScreenManager& manager = *AfterScreenManager::Instance();
  std::vector<std::string> calls;
};

TEST_F(AfterScreenManagerTest, CallsEveryItemOfTheKindInOrderWithTheRequest) {
  Add(Type::Wave, "w1");
  Add(Type::GuassBlur, "b");
  Add(Type::Wave, "w2");
  manager.EnableAfterScreen(Type::Wave, true, Use::UICamera);
  manager.EnableAfterScreen(Type::HighLight, true, Use::MainCamera);  // nobody of that kind
  EXPECT_EQ(calls, (std::vector<std::string>{"w1+1", "w2+1"}));
}

TEST_F(AfterScreenManagerTest, TheLowestConfiguredQualityGetsNoBlurButAlwaysLetsItGoOff) {
  struct Case {
    std::int32_t quality;
    Type type;
    bool on;
    bool passed;
  };
  // Only switching the blur on at quality 0 is held back; switching it off passes, so a blur
  // already showing can still end.
  const Case cases[] = {
      {0, Type::GuassBlur, true, false}, {0, Type::GuassBlur, false, true}, {0, Type::Wave, true, true},
      {1, Type::GuassBlur, true, true},  {2, Type::GuassBlur, true, true},  {1, Type::GuassBlur, false, true},
  };
  Add(Type::GuassBlur, "b");
  Add(Type::Wave, "w");
  for (const Case& c : cases) {
    calls.clear();
    Config::User_Config::quality = c.quality;
    manager.EnableAfterScreen(c.type, c.on, Use::MainCamera);
    EXPECT_EQ(calls.size(), c.passed ? 1u : 0u)
        << "quality " << c.quality << " type " << static_cast<int>(c.type) << " on " << c.on;
  }
}

TEST_F(AfterScreenManagerTest, ItemsAreEqualByTheirSwitchAndKindAndRemovedOneAtATime) {
  const auto a = Add(Type::Scale, "a");
  Add(Type::Scale, "b");
  manager.AddEvent(a);
  // The same switch under another kind is another item.
  manager.RemoveEvent(AfterScreenManager::EventItem{a.eventA, Type::Wave});
  EXPECT_EQ(manager.events.size(), 3u);
  // The list is a, b, a here, and removal takes the first equal item, which leaves b before a.
  manager.RemoveEvent(a);
  manager.EnableAfterScreen(Type::Scale, false, Use::PlotCamera);
  EXPECT_EQ(calls, (std::vector<std::string>{"b-4", "a-4"}));
}

TEST_F(AfterScreenManagerTest, SwitchesMayRemoveThemselvesOrAddOthersDuringAPass) {
  AfterScreenManager::EventItem self;
  self = AfterScreenManager::EventItem{AfterScreenManager::EventA([&](bool, Use) {
                                         calls.push_back("self");
                                         manager.RemoveEvent(self);
                                         // True only in the very first call, so "late" is
                                         // registered once; it misses the running pass and is
                                         // first called in the next one.
                                         if (calls.size() == 1) Add(Type::Wave, "late");
                                       }),
                                       Type::Wave};
  manager.AddEvent(self);
  Add(Type::Wave, "next");
  manager.EnableAfterScreen(Type::Wave, true, Use::MainCamera);
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "next+0"}));
  calls.clear();
  manager.EnableAfterScreen(Type::Wave, false, Use::MainCamera);
  EXPECT_EQ(calls, (std::vector<std::string>{"next-0", "late-0"}));
}

}  // namespace
