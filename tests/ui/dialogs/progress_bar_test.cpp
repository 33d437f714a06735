/*
 * Drives the loading progress bar against resources written to a temporary package. SetUp installs
 * the templates, creates the component on its holder object and registers it with the manager,
 * which then shows, replaces and hides the bar object built from the current channel's template.
 * The tests read results from the bar's label text, its object pointers and a walk over the live
 * scenes. The channel is a static looked up when Show runs, so a test that wants another one sets
 * it before calling Show.
 */
#include "ui/dialogs/progress_bar.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "foundation/config/user_config.h"
#include "support/temp_package.h"

namespace Quillmore {
namespace {

using engine::Engine;
using engine::SceneObject;

// Throws instead of returning an empty string, so an absent data file is reported by its name and
// does not surface later as a broken template.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ZR5_TEST_DATA_DIR) + "/ui/loading/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ProgressBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests overwrite this static without putting it back, so each one starts by setting it again.
    Config::User_Config::channel = "Tavrin";
    // Both channels get the same template text, so a difference between them comes from the
    // channel and not from the JSON.
    for (const char* channel : {"Tavrin", "Morvelle"})
      package.WriteResource(std::string("Other/loading/") + channel + "/ProgressBar.json",
                            Fixture("ProgressBar.json"));
    package.WriteResource("Other/loading/Ui_loading.json", Fixture("Ui_loading.json"));
    // The holder object owns the component and bar only points at it. Registering it matters: with
    // no current bar, Show returns null.
    bar = static_cast<ProgressBar*>(ProgressBar::CreateProgressObject());
    ProgressBarManager::AddProgressBar(bar);
  }
  void TearDown() override { Engine::Reset(); }

  // Reads the label of the shown bar, so call it after a Show that found its template.
  std::string Percent() const { return bar->progressText->text; }
  // Live objects of that name anywhere in the loaded and kept scenes.
  static int CountNamed(const std::string& name) {
    int n = 0;
    // A std::function, because the lambda calls itself and needs a declared type to capture.
    std::function<void(SceneObject*)> visit = [&](SceneObject* o) {
      if (o->IsAlive() && o->Name() == name) ++n;
      for (engine::Transform* child : o->GetTransform()->Children()) visit(child->GetSceneObject());
    };
    // Prototype scenes are left out, so the result counts instances and not the templates they are
    // made from.
    for (const auto& scene : Engine::Get().Scenes())
      if (scene->kind != engine::SceneKind::Prototypes)
        for (SceneObject* root : scene->roots) visit(root);
    return n;
  }

  zr5::test::TempPackage package;
  ProgressBar* bar = nullptr;
};

TEST_F(ProgressBarTest, CreateMakesAKeptHolderAndRemembersIt) {
  SceneObject* holder = SceneObject::Find("ProgressManager");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->GetComponent<ProgressBar>(), bar);
  EXPECT_EQ(ProgressBar::barScript(), bar);
  EXPECT_EQ(holder->SceneHandle(), Engine::Get().KeptSceneHandle());
  EXPECT_EQ(bar->progressGo(), nullptr);
}

// A value strictly between 0 and 1 is ignored when it is lower than the recorded one; 0, 1 and
// values outside that range are written as they come.
TEST_F(ProgressBarTest, ProgressNeverGoesBackInsideTheOpenIntervalAndTruncates) {
  ASSERT_EQ(ProgressBarManager::Show(false, true), bar);
  EXPECT_EQ(Percent(), "0%");
  struct Step {
    float value;
    const char* shown;
  };
  // 0.3 after 0.5 keeps 50%, while 0 starts over. 0.999 shows 99% because the decimals are cut,
  // not rounded. -0.5 lies outside the interval, so it gets through even after 100%.
  const Step steps[] = {{0.5f, "50%"}, {0.3f, "50%"},  {0.0f, "0%"},   {0.999f, "99%"},
                        {0.2f, "99%"}, {1.0f, "100%"}, {0.4f, "100%"}, {-0.5f, "-50%"}};
  for (const Step& step : steps) {
    bar->UpdateProgress(step.value);
    EXPECT_EQ(Percent(), step.shown) << "after " << step.value;
  }
}

// The second argument of SetMessage ties the message to the percentage: with true it is dropped
// while the percentage is hidden, with false it is written regardless.
TEST_F(ProgressBarTest, MessageIgnoredOnlyWhileThePercentageIsHidden) {
  ProgressBarManager::Show(false, false);
  bar->SetMessage("loading", true);
  EXPECT_EQ(bar->message->text, "");
  bar->SetMessage("loading", false);
  EXPECT_EQ(bar->message->text, "loading");
  ProgressBarManager::Show(false, true);
  EXPECT_EQ(bar->message->text, "") << "a new bar starts with an empty message";
  bar->SetMessage("again", true);
  EXPECT_EQ(bar->message->text, "again");
}

TEST_F(ProgressBarTest, ParticleFreeChannelHidesPercentAndFill) {
  Config::User_Config::channel = "Morvelle";
  ProgressBarManager::Show(false, false);
  ASSERT_NE(bar->progressGo(), nullptr);
  EXPECT_FALSE(bar->particleGo);
  // The percentage disappears by deactivating its object, the fill by disabling only its image
  // component, hence the two kinds of check.
  EXPECT_FALSE(bar->progressText->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(bar->proImg->IsEnabled());
  EXPECT_EQ(SceneObject::Find("Ui_loading(Clone)"), nullptr);
}

TEST_F(ProgressBarTest, ParticleSitsUnderThePercentAndSortsAboveTheBarCanvas) {
  ProgressBarManager::Show(false, true);
  ASSERT_TRUE(bar->particleGo);
  SceneObject* particle = bar->particleGo.Get();
  EXPECT_EQ(particle->ParentObject(), bar->progressText->GetSceneObject());
  EXPECT_EQ(particle->GetTransform()->LocalPosition(), engine::Vector3(0, 0, 0));
  auto renderers = particle->GetComponentsInChildren<engine::Renderer>(true);
  ASSERT_EQ(renderers.size(), 2u);  // the inactive child's renderer too
  EXPECT_EQ(renderers[0]->sortingOrder, 502);
  EXPECT_EQ(renderers[1]->sortingOrder, 503);
  // The parts are switched off, not destroyed, so the particle pointer taken above can still be
  // read.
  bar->OnlyHideProgress(false);
  EXPECT_FALSE(particle->ActiveSelf());
  EXPECT_FALSE(bar->proImg->IsEnabled());
}

TEST_F(ProgressBarTest, ShowTwiceLeavesOneBarAndOneParticle) {
  ProgressBarManager::Show(false, true);
  // Gives the second Show a progress to discard; the 0% read afterwards shows that the recorded
  // value starts over with the new bar.
  bar->UpdateProgress(0.6f);
  // By instance id: the new bar may take the old one's freed address.
  const int first = bar->progressGo()->GetInstanceID();
  ProgressBarManager::Show(false, true);
  ASSERT_NE(bar->progressGo(), nullptr);
  EXPECT_NE(bar->progressGo()->GetInstanceID(), first);
  EXPECT_EQ(Percent(), "0%");
  // No engine step has run since the second Show, so a count of one means the old bar went at once
  // and not at the end of a frame.
  EXPECT_EQ(CountNamed("ProgressBar(Clone)"), 1);
  EXPECT_EQ(CountNamed("Ui_loading(Clone)"), 1);
  // Kept across loads, like its holder.
  EXPECT_EQ(bar->progressGo()->SceneHandle(), Engine::Get().KeptSceneHandle());
}

// With true as first argument Show returns the registered component and builds nothing, even when
// no bar is up. The second argument is then ignored too: proShow stays true after a call with
// false.
TEST_F(ProgressBarTest, ShowOldReturnsTheBarAndChangesNothing) {
  EXPECT_EQ(ProgressBarManager::Show(true, true), bar);
  EXPECT_EQ(bar->progressGo(), nullptr);
  ProgressBarManager::Show(false, true);
  SceneObject* shown = bar->progressGo();
  EXPECT_EQ(ProgressBarManager::Show(true, false), bar);
  EXPECT_EQ(bar->progressGo(), shown);
  EXPECT_TRUE(bar->proShow);
}

TEST_F(ProgressBarTest, HideDestroysTheBarAtOnceAndKeepsTheComponent) {
  ProgressBarManager::Show(false, true);
  bar->Hide();
  EXPECT_EQ(bar->progressGo(), nullptr);
  EXPECT_FALSE(bar->particleGo);
  EXPECT_EQ(SceneObject::Find("ProgressBar(Clone)"), nullptr);
  EXPECT_EQ(ProgressBarManager::Instance().curProgressBar(), bar);
  bar->SetMessage("nobody sees this", false);  // no bar object: nothing happens
  // Progress is recorded even without a bar object to display it.
  bar->UpdateProgress(0.4f);
  EXPECT_FLOAT_EQ(bar->progress, 0.4f);
}

TEST_F(ProgressBarTest, MissingTemplateLeavesTheBarWithoutObject) {
  Config::User_Config::channel = "Nowhere";
  engine::LogCapture log;
  // A failed load still returns the component, so callers can go on using it; the calls below must
  // cope with a null progressGo.
  EXPECT_EQ(ProgressBarManager::Show(false, true), bar);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cant find resource: Other/loading/Nowhere/ProgressBar"));
  EXPECT_EQ(bar->progressGo(), nullptr);
  bar->SetMessage("x", false);
  bar->OnlyHideProgress(false);
  EXPECT_TRUE(bar->proShow);
}

TEST_F(ProgressBarTest, DestroyedBarReadsAsNone) {
  // The component dies with its holder, so the fixture's bar pointer must not be followed from
  // here on.
  engine::DestroyImmediate(SceneObject::Find("ProgressManager"));
  EXPECT_EQ(ProgressBarManager::Instance().curProgressBar(), nullptr);
  EXPECT_EQ(ProgressBarManager::Show(false, true), nullptr);
  EXPECT_EQ(ProgressBar::barScript(), nullptr);
}

// Reset keeps the decimals that UpdateProgress cuts: 0.125 gives 12.5%, not 12%.
TEST_F(ProgressBarTest, ResetWritesThePercentageWithItsDecimals) {
  ProgressBarManager::Show(false, true);
  struct Case {
    float value;
    const char* shown;
  };
  for (const Case& c : {Case{0.125f, "12.5%"}, Case{0.5f, "50%"}, Case{0.0f, "0%"}, Case{0.999f, "99.9%"}}) {
    bar->Reset(c.value);
    EXPECT_EQ(Percent(), c.shown);
    EXPECT_FLOAT_EQ(bar->progress, c.value);
  }
  // 0.6 is below the 0.999 set last, so Reset may lower the progress. It also becomes the floor
  // for UpdateProgress, which therefore refuses 0.4.
  bar->Reset(0.6f);
  bar->UpdateProgress(0.4f);
  EXPECT_EQ(Percent(), "60%") << "a reset value is the recorded progress";
}

TEST_F(ProgressBarTest, TheManagersHideAndTheCurrentBarOfTheComponent) {
  ProgressBarManager::Show(false, true);
  ASSERT_NE(bar->progressGo(), nullptr);
  ProgressBarManager::Hide();
  EXPECT_EQ(bar->progressGo(), nullptr);
  EXPECT_EQ(CountNamed("ProgressBar(Clone)"), 0);
  EXPECT_EQ(bar->ShowCurBar(), bar);
  // Registering null clears the current bar, which Hide then has to tolerate.
  ProgressBarManager::AddProgressBar(nullptr);
  ProgressBarManager::Hide();  // no bar: nothing
}

}  // namespace
}  // namespace Quillmore
