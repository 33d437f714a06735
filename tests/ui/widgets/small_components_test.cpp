// The small template components: effect clipping, UI sounds, the screen-ratio rule, the tilt parallax,
// toggle-driven visibility and the timed showing and hiding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sound_manager.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_info.h"
#include "engine/input/input.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/scene/physics.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "foundation/config/app_const.h"
#include "support/ui_scene.h"
#include "support/vector_expect.h"
#include "ui/screen/power_save_mode.h"
#include "ui/screen/ui_screen_match.h"
#include "ui/ui_types.h"
#include "ui/widgets/delay_components.h"
#include "ui/widgets/ui_mask_effect.h"
#include "ui/widgets/ui_shake.h"
#include "ui/widgets/ui_sound.h"
#include "ui/widgets/ui_toggled_objects.h"

namespace {

using engine::Engine;
using engine::Input;
using engine::SceneObject;
using engine::Vector3;
using engine::Vector4;

// Filled by the noting manager and cleared in SetUp; its size is the number of sounds asked for so
// far in a test.
std::vector<std::string> played;

// A sound manager that notes the UI sounds it is asked to play.
class NotingSoundManager : public Brimwick::SoundManager {
  ZR5_TYPE(NotingSoundManager, Brimwick::SoundManager, "Test.NotingSoundManager")
 public:
  // The method is described under its name so that it can be found through the type information as
  // well as by a direct call.
  static void Describe(engine::TypeBuilder<NotingSoundManager>& t) {
    t.Method("PlayUISound", &NotingSoundManager::PlayUISound);
  }
  void PlayUISound(std::string name) { played.push_back(std::move(name)); }
};

class SmallComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    played.clear();
    RegisterUiComponentTypes();
    engine::TypeRegistry::Register<NotingSoundManager>();
  }
  void TearDown() override {
    engine::Layers::Reset();
    Engine::Reset();
  }
  // A default frame lasts 0.02 s, so five frames make 0.1 s. The frame counts in the tests below
  // are chosen around the delays on that basis.
  static void Step(int frames = 1, float dt = 0.02f) {
    for (int i = 0; i < frames; ++i) Engine::Get().Step(dt);
  }
};

TEST_F(SmallComponentsTest, TheMaskEffectChecksEveryElevenFramesAndOnlyAMovedRectangle) {
  SceneObject* canvas = SceneObject::Create("Canvas");
  // The canvas scale enters the area: half of the 100 x 50 rectangle is 50 x 25, and doubled it
  // gives the limits -100, -50, 100, 50 expected below.
  canvas->GetTransform()->SetLocalScale(Vector3(2, 2, 1));
  SceneObject* area = SceneObject::Create("Area");
  auto* rect = area->AddComponent<engine::RectTransform>();
  rect->sizeDelta = engine::Vector2(100, 50);
  auto* effect = SceneObject::Create("Effect", rect)->AddComponent<engine::MeshRenderer>();
  effect->SetMaterial(std::make_shared<engine::Material>());
  auto* mask = area->AddComponent<UIMaskEffect>();
  Step(3);
  EXPECT_FALSE(mask->m_isStart) << "without its area the check does nothing";

  // Setting the canvas computes the area and hands it to the child's material at once, without
  // waiting for a frame.
  mask->SetRootCanvas(canvas->GetTransform());
  EXPECT_EQ(mask->m_area, Vector4(-100, -50, 100, 50));
  EXPECT_EQ(effect->GetMaterial()->GetVector("_Area"), Vector4(-100, -50, 100, 50));
  // A counter that has reached the interval makes the next frame a checking one, which fixes the
  // frame numbers used below.
  mask->m_count = mask->m_dInterval;  // as just created
  Step();                             // frame 1 checks
  area->GetTransform()->SetPosition(Vector3(10, 0, 0));
  Step(10);  // frames 2 to 11 do not
  EXPECT_EQ(mask->m_area.x, -100);
  Step();  // frame 12 does
  // The move shifts both x limits by 10, from -100 and 100 to -90 and 110. The position itself is
  // not multiplied by the canvas scale.
  EXPECT_EQ(mask->m_area, Vector4(-90, -50, 110, 50));
  EXPECT_EQ(effect->GetMaterial()->GetVector("_Area"), Vector4(-90, -50, 110, 50));

  // Not moved: a changed canvas scale waits; RestDetection recomputes at the next frame.
  canvas->GetTransform()->SetLocalScale(Vector3(1, 1, 1));
  // Checks fall on frames 1, 12 and 23, so these eleven frames include one. It finds the rectangle
  // where it was and keeps the old area.
  Step(11);
  EXPECT_EQ(mask->m_area.x, -90);
  mask->RestDetection();
  Step();
  // At scale 1 the half size is 50 x 25 around x = 10, which gives -40 to 60.
  EXPECT_EQ(mask->m_area, Vector4(-40, -25, 60, 25));
}

TEST_F(SmallComponentsTest, TheScreenMatchTakesTheHeightFromSixteenNinthsOn) {
  struct Case {
    int width, height;
    float match;
  };
  // 1920 x 1080 is exactly 16:9 and must already match the height. 1920 x 1200 is 1.6 and falls
  // below, while 2400 x 1080 is about 2.22 and lies above.
  for (const Case& c : std::vector<Case>{{1920, 1080, 1.0f}, {1920, 1200, 0.0f}, {2400, 1080, 1.0f}}) {
    engine::Screen::SetSize(c.width, c.height);
    SceneObject* o = SceneObject::Create("Canvas");
    auto* scaler = o->AddComponent<engine::CanvasScaler>();
    // Starting at 0.5, which is neither result, shows that the component really writes the value.
    scaler->matchWidthOrHeight = 0.5f;
    o->AddComponent<UIScreenMatch>();
    Step();
    EXPECT_EQ(scaler->matchWidthOrHeight, c.match) << c.width << "x" << c.height;
  }
}

class UISoundTest : public SmallComponentsTest {
 protected:
  // The sound component gets the noting manager directly, so what it plays ends up in the played
  // list. The optional Button is there for the test that disables it.
  UISound* Make(engine::test::UiScene& ui, UISound::Trigger trigger, bool withButton = false) {
    SceneObject* o = ui.Add("button", {0, 0}, {100, 100})->GetSceneObject();
    if (withButton) o->AddComponent<engine::Button>();
    auto* sound = o->AddComponent<UISound>();
    sound->trigger = trigger;
    sound->audioName = "click";
    sound->mSoundMgr = manager;
    return sound;
  }
  void SetUp() override {
    // The base set-up comes first because it registers the manager's type and empties the played
    // list before the manager is created.
    SmallComponentsTest::SetUp();
    manager = SceneObject::Create("Sound")->AddComponent<NotingSoundManager>();
  }
  NotingSoundManager* manager = nullptr;
};

TEST_F(UISoundTest, OnPressPlaysOncePerPressAndOnReleaseAtTheRelease) {
  engine::test::UiScene ui;
  UISound* press = Make(ui, UISound::Trigger::OnPress);
  Step();
  Input::BeginTouch(0, ui.ScreenAt());
  Step();
  EXPECT_EQ(played.size(), 1u);
  // The touch is still down, so this direct call stands for a repeated press; the component
  // remembers that it is pressed and ignores it.
  press->Press(true);
  EXPECT_EQ(played.size(), 1u) << "a second press without a release plays nothing";
  Input::EndTouch(0);
  Step();
  EXPECT_EQ(played.size(), 1u);

  // The same component is reused, so the list already holds the press sound; the tap adds one for
  // its release and none for its press.
  press->trigger = UISound::Trigger::OnRelease;
  engine::Engine::Get().Step(0.5f);
  engine::test::UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(played, (std::vector<std::string>{"click", "click"}));
}

TEST_F(UISoundTest, ADisabledButtonSilencesPressAndReleaseButNotClick) {
  engine::test::UiScene ui;
  UISound* sound = Make(ui, UISound::Trigger::OnPress, true);
  // Only the Button component is disabled. The object stays active and still receives the taps, as
  // the OnClick case below shows.
  sound->GetSceneObject()->GetComponent<engine::Button>()->SetEnabled(false);
  Step();
  engine::test::UiScene::Tap(ui.ScreenAt());
  sound->trigger = UISound::Trigger::OnRelease;
  engine::Engine::Get().Step(0.5f);
  engine::test::UiScene::Tap(ui.ScreenAt());
  EXPECT_TRUE(played.empty());
  sound->trigger = UISound::Trigger::OnClick;
  engine::Engine::Get().Step(0.5f);
  engine::test::UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(played.size(), 1u) << "OnClick plays on pointer down whatever the button";
}

TEST_F(UISoundTest, EnableDisableAndTheDefaultSound) {
  engine::test::UiScene ui;
  UISound* sound = Make(ui, UISound::Trigger::OnDisable);
  // With no name set, the first entry of UISoundConfig is played and also written back to
  // audioName.
  sound->audioName.clear();
  // Deactivating the object disables its components at once, so the sound is there without a frame
  // in between.
  sound->GetSceneObject()->SetActive(false);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0], Brimwick::AppConst::UISoundConfig[0]);
  EXPECT_EQ(sound->audioName, Brimwick::AppConst::UISoundConfig[0]) << "kept";
  sound->trigger = UISound::Trigger::OnEnable;
  sound->GetSceneObject()->SetActive(true);
  EXPECT_EQ(played.size(), 2u);
  // A click, a disable and an enable are tried with each of these triggers, and the count must
  // stay at 2.
  for (auto silent : {UISound::Trigger::OnMouseOver, UISound::Trigger::Custom, UISound::Trigger::None}) {
    sound->trigger = silent;
    sound->OnClick();
    sound->GetSceneObject()->SetActive(false);
    sound->GetSceneObject()->SetActive(true);
  }
  EXPECT_EQ(played.size(), 2u);

  // UIPlaySound: after its delay, and never once closed.
  SceneObject* o = SceneObject::Create("Later");
  // The object stays inactive while the fields are filled in, so that its enable starts with the
  // delay and manager already set.
  o->SetActive(false);
  auto* later = o->AddComponent<UIPlaySound>();
  later->audioName = "later";
  later->delay = 0.5f;
  later->mSoundMgr = manager;
  o->SetActive(true);
  // Twenty frames are 0.4 s, short of the 0.5 s delay; the six after them bring it to 0.52 s.
  Step(20);
  EXPECT_EQ(played.size(), 2u);
  Step(6);
  EXPECT_EQ(played.back(), "later");
  // Enabling again would start another delay, which OnClose cancels: 0.8 s later the count is
  // still 3.
  o->SetActive(false);
  o->SetActive(true);
  later->OnClose();
  Step(40);
  EXPECT_EQ(played.size(), 3u);
}

TEST_F(SmallComponentsTest, TheParallaxFollowsTheTiltByItsAxesAndNoneLeavesItAlone) {
  Input::SetAcceleration(Vector3(0.5f, -0.5f, -1.0f));
  // The snapshot takes in the acceleration set above, so that the components read it in the next
  // frame.
  Input::Snapshot();
  SceneObject* still = SceneObject::Create("still");
  still->GetTransform()->SetLocalPosition(Vector3(1, 2, 3));
  auto* none = still->AddComponent<UIShake>();
  // Both axes are None while the mode allows everything, so it is the axes alone that keep this
  // object still.
  none->motionAxial1 = none->motionAxial2 = UIShake::MotionAxial::None;
  none->motionMode = UIShake::MotionMode::All;

  SceneObject* turning = SceneObject::Create("turning");
  auto* turn = turning->AddComponent<UIShake>();
  turn->motionAxial1 = UIShake::MotionAxial::y;
  turn->motionAxial2 = UIShake::MotionAxial::None;
  turn->motionMode = UIShake::MotionMode::Postion;
  Step(1, 0.01f);
  EXPECT_EQ(still->GetTransform()->LocalPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(none->m_tagerTransform, Vector3::Zero);
  // Turn: T.y eases 0.2 of the way to -(O.x x maxturnSpeed x R.y) = -1.5; P = (T.y, -T.x, T.z).
  EXPECT_FLOAT_EQ(turn->m_tagerTransform.y, -0.3f);
  EXPECT_FLOAT_EQ(turn->m_tagerTransform.x, 0.0f);
  // T.y becomes the x of the position: -0.3 x 1.5 x 0.15 = -0.0675 after this first frame.
  zr5::test::ExpectVectorNear(turning->GetTransform()->LocalPosition(), Vector3(-0.3f * 1.5f * 0.15f, 0, 0),
                              1e-5f);

  // (x, x) updates nothing and eases towards the held targets.
  turn->motionAxial1 = turn->motionAxial2 = UIShake::MotionAxial::x;
  // Both vectors are copied before the step, as the step changes the position they are compared
  // with.
  const Vector3 held = turn->m_tagerTransform;
  const Vector3 before = turning->GetTransform()->LocalPosition();
  Step(1, 0.01f);
  EXPECT_EQ(turn->m_tagerTransform, held);
  // The target stays put but the position has not reached it yet, so x goes on falling.
  EXPECT_LT(turning->GetTransform()->LocalPosition().x, before.x);
  // Input is global, so the tilt is cleared here to keep it from reaching later tests.
  Input::Reset();
}

TEST_F(SmallComponentsTest, ToggledObjectsFollowTheToggleWhileEnabled) {
  SceneObject* on = SceneObject::Create("on");
  SceneObject* off = SceneObject::Create("off");
  SceneObject* o = SceneObject::Create("toggle");
  o->SetActive(false);
  auto* toggle = o->AddComponent<engine::Toggle>();
  // The toggle is switched on without a notification, so the right state after activation must
  // come from the component reading the toggle when it is enabled.
  toggle->SetIsOnWithoutNotify(true);
  auto* objects = o->AddComponent<UIToggledObjects>();
  // The null entry checks that an empty slot in the list is skipped.
  objects->activate = {on, nullptr};
  objects->deactivate = {off};
  o->SetActive(true);
  EXPECT_TRUE(on->ActiveSelf());
  EXPECT_FALSE(off->ActiveSelf());
  toggle->SetIsOn(false);
  EXPECT_FALSE(on->ActiveSelf());
  EXPECT_TRUE(off->ActiveSelf());
  // The toggle itself still changes after this, but "on" stays hidden because the component no
  // longer reacts.
  objects->SetEnabled(false);
  toggle->SetIsOn(true);
  EXPECT_FALSE(on->ActiveSelf()) << "a disabled component changes nothing";
}

TEST_F(SmallComponentsTest, DelayedChildrenAndAutoHiddenObjects) {
  // DelayActiveChild shows its child after the delay of each enable; its own transform is left alone.
  SceneObject* host = SceneObject::Create("host");
  SceneObject* child = SceneObject::Create("child", host->GetTransform());
  auto* delayed = host->AddComponent<DelayActiveChild>();
  delayed->child = child->GetTransform();
  delayed->delayTime = 0.1f;
  Step();
  EXPECT_FALSE(child->ActiveSelf());
  // With the step above this makes 0.12 s, just past the delay of 0.1 s.
  Step(5);
  EXPECT_TRUE(child->ActiveSelf());
  delayed->Pause();
  host->SetActive(false);
  host->SetActive(true);
  // 0.4 s is four times the delay, so only the pause can be keeping the child hidden.
  Step(20);
  EXPECT_FALSE(child->ActiveSelf()) << "paused";
  delayed->Resume();
  Step(6);
  EXPECT_TRUE(child->ActiveSelf());
  auto* self = SceneObject::Create("self")->AddComponent<DelayActiveChild>();
  // The child is the component's own transform here. Hiding it would switch off the very object
  // that has to show it again, so it must stay active.
  self->child = self->GetTransform();
  Step(10);
  EXPECT_TRUE(self->GetSceneObject()->ActiveSelf());

  // AutoHideObjects re-enabled before its delay shows them again and restarts the count.
  SceneObject* shown = SceneObject::Create("shown");
  SceneObject* hider = SceneObject::Create("hider");
  hider->SetActive(false);
  auto* autoHide = hider->AddComponent<AutoHideObjects>();
  autoHide->hideObjects = {shown};
  autoHide->delayTime = 0.2f;
  hider->SetActive(true);
  Step(8);
  EXPECT_TRUE(shown->ActiveSelf());
  hider->SetActive(false);
  hider->SetActive(true);
  // Each stretch of eight frames is 0.16 s. Together they exceed the 0.2 s delay, so the object is
  // still visible only if the second enable restarted the count.
  Step(8);
  EXPECT_TRUE(shown->ActiveSelf()) << "the count started again";
  // Three more frames bring the restarted count to 0.22 s.
  Step(3);
  EXPECT_FALSE(shown->ActiveSelf());
  EXPECT_TRUE(autoHide->hide);
}

TEST_F(SmallComponentsTest, DelayPlayHidesTheChildrenOfEachEnableAndSkipsDestroyedOnes) {
  SceneObject* host = SceneObject::Create("host");
  // Both children are added while the host is inactive, so its first enable finds them in place
  // and hides them before any frame runs.
  host->SetActive(false);
  SceneObject* a = SceneObject::Create("a", host->GetTransform());
  SceneObject* b = SceneObject::Create("b", host->GetTransform());
  auto* play = host->AddComponent<DelayPlay>();
  play->delayTime = 0.1f;
  host->SetActive(true);
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_EQ(play->hideChilds.size(), 2u);
  host->SetActive(false);
  host->SetActive(true);
  // If the list were not emptied first, the second enable would leave four entries.
  EXPECT_EQ(play->hideChilds.size(), 2u) << "emptied at each enable";
  // The list still has an entry for b when the delay ends, and the reveal must get past it to
  // finish its work.
  engine::DestroyImmediate(b);
  Step(10);
  EXPECT_TRUE(a->ActiveSelf()) << "the reveal goes past the destroyed child";
}

TEST_F(SmallComponentsTest, DelayEnableShrinksTheColliderUntilItsDelayThenRemovesItself) {
  SceneObject* o = SceneObject::Create("collider");
  o->SetActive(false);
  auto* box = o->AddComponent<engine::BoxCollider>();
  // An uneven size shows that the original one is remembered and put back, not replaced by a
  // default.
  box->size = Vector3(4, 5, 6);
  auto* delay = o->AddComponent<DelayEnable>();
  delay->delay = 0.1f;
  o->SetActive(true);
  Step();
  EXPECT_EQ(box->size, Vector3(1, 1, 1));
  // Seven frames in all make 0.14 s, past the delay of 0.1 s; the size is back and the component
  // is gone.
  Step(6);
  EXPECT_EQ(box->size, Vector3(4, 5, 6));
  EXPECT_EQ(o->GetComponent<DelayEnable>(), nullptr);
}

TEST_F(SmallComponentsTest, ModelHideShowsItsObjectsOnlyInTheSceneEntityLayer) {
  engine::Layers::SetName(9, "SceneEntity");
  SceneObject* model = SceneObject::Create("model");
  SceneObject* o = SceneObject::Create("hide");
  o->SetActive(false);
  o->AddComponent<UIModelHide>()->goList = {model};
  o->SetActive(true);
  Step(3);
  EXPECT_TRUE(model->ActiveSelf()) << "not before 0.1 s";
  // Six frames make 0.12 s. The component acts once its wait is over, and outside the layer that
  // means hiding the model.
  Step(3);
  EXPECT_FALSE(model->ActiveSelf()) << "not in the layer";
  o->SetLayer(9);
  // Switching the object off and on starts a new wait, after which the changed layer is taken into
  // account and the hidden model is shown again.
  o->SetActive(false);
  o->SetActive(true);
  Step(6);
  EXPECT_TRUE(model->ActiveSelf());
}

TEST_F(SmallComponentsTest, PowerSaveModeOnlyHoldsItsDelay) {
  auto* mode = SceneObject::Create("power")->AddComponent<PowerSaveMode>();
  EXPECT_EQ(PowerSaveMode::Instance(), mode);
  // The flag is raised first so that the click can be seen to clear it as well as set the delay to
  // 300.
  mode->showPowerSave = true;
  mode->OnPowerSaveClick();
  EXPECT_EQ(mode->powerSaveDelay, 300.0f);
  EXPECT_FALSE(mode->showPowerSave);
  // A small value would show any countdown at once: ten frames would take 0.2 s off it.
  mode->powerSaveDelay = 5;
  Step(10);
  EXPECT_EQ(mode->powerSaveDelay, 5.0f) << "nothing counts it down";
}

}  // namespace
