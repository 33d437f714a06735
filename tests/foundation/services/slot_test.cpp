/*
 * Exercises slots, named holders of a replaceable service that fall back to a default while
 * nothing is installed. The two slots below outlive the single tests, so a test must leave them
 * empty, whether by an engine reset, by installing an empty value or by Reset.
 */
#include "foundation/services/slot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"

namespace foundation {
namespace {

// Slots have static storage, as the libraries' own do.
Slot<std::function<int()>> counted{"Tests.counted", [] { return -1; }};
// Declared without a default, so an empty slot gives a null pointer.
Slot<std::shared_ptr<std::string>> shared{"Tests.shared"};

TEST(SlotTest, GivesItsDefaultUntilInstalledAndAgainAfterAnEngineReset) {
  EXPECT_FALSE(counted.Installed());
  EXPECT_EQ(counted.Get()(), -1);
  counted.Install([] { return 7; });
  EXPECT_TRUE(counted.Installed());
  EXPECT_EQ(counted.Get()(), 7);
  counted.Install([] { return 8; });
  EXPECT_EQ(counted.Get()(), 8) << "a second install replaces the first";

  engine::Engine::Reset();
  EXPECT_FALSE(counted.Installed());
  EXPECT_EQ(counted.Get()(), -1);
}

TEST(SlotTest, AnEmptyValueResetsAndAPointerSlotDefaultsToNone) {
  EXPECT_EQ(shared.Get(), nullptr);
  shared.Install(std::make_shared<std::string>("sink"));
  ASSERT_TRUE(shared.Installed());
  EXPECT_EQ(*shared.Get(), "sink");
  shared.Install(nullptr);
  EXPECT_FALSE(shared.Installed());
  EXPECT_EQ(shared.Get(), nullptr);

  counted.Install([] { return 1; });
  // The null becomes an empty std::function; storing it would make the next call throw
  // std::bad_function_call, so it counts as uninstalling.
  counted.Install(nullptr);
  EXPECT_FALSE(counted.Installed());
  EXPECT_EQ(counted.Get()(), -1);
}

// What the slot gives is a copy: a service that installs its slot anew while it runs keeps running.
TEST(SlotTest, AServiceMayReplaceItselfWhileItRuns) {
  std::string seen;
  counted.Install([&seen] {
    counted.Install([] { return 2; });
    // Writes through the capture of the running lambda, which the Install above would have
    // destroyed if Get had not handed out a copy.
    seen = "ran to its end";
    return 1;
  });
  EXPECT_EQ(counted.Get()(), 1);
  EXPECT_EQ(seen, "ran to its end");
  EXPECT_EQ(counted.Get()(), 2);
  // The replacement is still installed here, and the first test expects an empty slot.
  counted.Reset();
}

TEST(SlotTest, EverySlotOfTheProgramIsListedByName) {
  const auto all = SlotBase::All();
  const auto named = [&](const std::string& name) {
    return std::any_of(all.begin(), all.end(), [&](const SlotBase* s) { return s->Name() == name; });
  };
  EXPECT_TRUE(named("Tests.counted"));
  EXPECT_TRUE(named("Tests.shared"));
  // The foundation's own, linked into this program.
  EXPECT_TRUE(named("Notices.sink"));
  EXPECT_TRUE(named("SceneHelper.finishedBackgroundDownloading"));
}

}  // namespace
}  // namespace foundation
