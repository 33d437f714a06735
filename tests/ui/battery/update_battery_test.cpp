/*
 * Drives the battery indicator against a simulated Android device and a small atlas bundle. A test
 * sets status and level on the device, builds an indicator with Make and advances the engine by
 * hand, so the five-second polling runs without real waiting. Results are read from the sprite,
 * fill amount and charging icon, and the number of polls from the calls the device double
 * recorded.
 */
#include "ui/battery/update_battery.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/android_device.h"
#include "engine/platform/android_double.h"
#include "engine/render/sprite.h"
#include "tests/ui/text/localization_fixture.h"

namespace {

using engine::AndroidDevice;
using engine::AndroidDouble;
using engine::SceneObject;

// The main atlas with both battery sprites, and an indicator made as the template makes it: the component
// added to an inactive object, created when the object is shown.
class UpdateBatteryTest : public zr5::test::LocalizationFixture {
 protected:
  // The sheet cuts an 8 by 4 image into two 4 by 4 sprites side by side: the normal one at x 0,
  // the low one at x 4. The base fixture must be set up before bundles are added.
  void SetUp() override {
    LocalizationFixture::SetUp();
    AndroidDevice::Install();
    const std::string texture = "assets/res/atlas/main/main.png";
    const nlohmann::json sheet = {{"texture", texture},
                                  {"sprites",
                                   {{{"name", UpdateBattery::kSprite}, {"rect", {0, 0, 4, 4}}},
                                    {{"name", UpdateBattery::kLowSprite}, {"rect", {4, 0, 4, 4}}}}}};
    Bundles({{"atlas/main/main",
              "atlas/main/main.ab",
              {{texture, engine::AssetType::Texture, zr5::test::AsText(zr5::test::MakePng(8, 4))},
               {"assets/res/atlas/main/main.sprites", engine::AssetType::Sprite, sheet.dump()}}}});
  }
  void TearDown() override {
    AndroidDouble::Reset();
    LocalizationFixture::TearDown();
  }

  struct Indicator {
    SceneObject* object;
    UpdateBattery* battery;
    engine::Image* bar;
    engine::Image* charging;
  };
  // The object stays inactive while the component is added and its two image fields are assigned,
  // because showing it starts the component, which then needs both. The returned pointers belong
  // to the scene and must not be used after the object is destroyed.
  static Indicator Make() {
    SceneObject* object = SceneObject::Create("Battery");
    object->SetActive(false);
    SceneObject* bar = SceneObject::Create("Fg", object->GetTransform());
    SceneObject* icon = SceneObject::Create("Charging", object->GetTransform());
    Indicator made{object, object->AddComponent<UpdateBattery>(), bar->AddComponent<engine::Image>(),
                   icon->AddComponent<engine::Image>()};
    made.battery->batteryFg = made.bar;
    made.battery->batteryCharging = made.charging;
    object->SetActive(true);
    engine::Engine::Get().Step(0.0f);  // the first poll is due at once
    return made;
  }
  // Advances in quarter seconds, which a float holds exactly, so the step count has no rounding
  // drift: Steps(4.5f) makes 18 steps.
  static void Steps(float seconds) {
    for (float t = 0; t < seconds; t += 0.25f) engine::Engine::Get().Step(0.25f);
  }
  // Counts the calls recorded by the current double so far, not those since the last check.
  static std::size_t Polls() { return AndroidDouble::Get().CallsTo("getBatteryLevel").size(); }
  static std::string SpriteOf(const engine::Image* image) {
    return image->sprite ? image->sprite.Get()->Name() : std::string("(none)");
  }
};

TEST_F(UpdateBatteryTest, TheLevelPicksTheSpriteAndFillsTheBar) {
  struct Case {
    int stats, level;
    const char* sprite;
    float fill;
    bool charging;
  };
  // Level 10 still shows the normal sprite and 9 the low one, so the switch lies strictly below
  // 10. Only status 1 shows the charging icon; 0 and 2 do not.
  const Case cases[] = {{1, 10, UpdateBattery::kSprite, 0.10f, true},
                        {0, 9, UpdateBattery::kLowSprite, 0.09f, false},
                        {2, 100, UpdateBattery::kSprite, 1.0f, false},
                        {1, 0, UpdateBattery::kLowSprite, 0.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    AndroidDevice::SetBattery(c.stats, c.level);
    const Indicator made = Make();
    EXPECT_EQ(SpriteOf(made.bar), c.sprite);
    EXPECT_FLOAT_EQ(made.bar->fillAmount, c.fill);
    EXPECT_EQ(made.charging->GetSceneObject()->ActiveSelf(), c.charging);
    engine::Destroy(made.object);
    // Gives the engine a step to carry out the destruction before the next case builds its own
    // indicator.
    engine::Engine::Get().Step(0.0f);
  }
}

TEST_F(UpdateBatteryTest, PollsEveryFiveSecondsAndReloadsOnlyAcrossTheThreshold) {
  AndroidDevice::SetBattery(0, 50);
  const Indicator made = Make();
  EXPECT_EQ(Polls(), 1u);
  const engine::Sprite* first = made.bar->sprite.Get();
  AndroidDevice::SetBattery(1, 40);
  // At 4.5 seconds the second poll is not yet due; the further second takes the total to 5.5 and
  // past it.
  Steps(4.5f);
  EXPECT_EQ(Polls(), 1u);
  Steps(1.0f);
  EXPECT_EQ(Polls(), 2u);
  EXPECT_EQ(made.bar->sprite.Get(), first);  // the same side of 10 %: not reloaded
  EXPECT_FLOAT_EQ(made.bar->fillAmount, 0.4f);
  EXPECT_TRUE(made.charging->GetSceneObject()->ActiveSelf());
  AndroidDevice::SetBattery(0, 5);
  Steps(5.0f);
  EXPECT_EQ(SpriteOf(made.bar), UpdateBattery::kLowSprite);
  EXPECT_FALSE(made.charging->GetSceneObject()->ActiveSelf());
  // Destroyed: no more polls.
  const std::size_t polls = Polls();
  engine::Destroy(made.object);
  // Eleven seconds would contain at least two polls if the component were still running.
  Steps(11.0f);
  EXPECT_EQ(Polls(), polls);
}

TEST_F(UpdateBatteryTest, AFailingPollIsLoggedAndTheNextOneRuns) {
  AndroidDevice::SetBattery(0, 50);
  const Indicator made = Make();
  // Makes the next poll fail by taking the called method away from the device.
  AndroidDouble::Get().RemoveMethod("activity", "getBatteryLevel");
  int errors = 0;
  const auto token = engine::Log::AddListener([&](const engine::LogEntry& entry) {
    if (entry.level >= engine::LogLevel::Error) ++errors;
  });
  Steps(5.25f);
  EXPECT_GE(errors, 1);
  // The listener refers to a local counter, so it must be removed before the test returns.
  engine::Log::RemoveListener(token);
  // Puts the method back; the level is set afterwards, and the following poll must pick it up
  // although the one before failed.
  AndroidDevice::Install();
  AndroidDevice::SetBattery(0, 30);
  Steps(5.0f);
  EXPECT_FLOAT_EQ(made.bar->fillAmount, 0.3f);
}

}  // namespace
