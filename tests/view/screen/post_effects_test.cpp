/*
 * Runs the image effects on a simulated main camera and checks them by the copies the engine
 * records for a frame. A test adds effects to the camera object, switches them directly or through
 * AfterScreenManager, steps the engine and reads Graphics::Blits(), whose sizes, passes and
 * destinations show what was drawn. Effects register with the manager when they are added and
 * leave it when destroyed, so the tests also count its items. Shader and type registration has to
 * come before the components, and the quality setting, the device and the log listener are put
 * back at the end.
 */
#include "view/screen/post_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/render/graphics.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen.h"
#include "foundation/config/user_config.h"
#include "ui/panels/panel_manager.h"
#include "view/screen/screen_types.h"

namespace {

using Type = AfterScreenManager::EventType;
using Use = AfterScreenManager::EffectUseType;
using engine::BlitRecord;
using engine::Graphics;

// A quarter is exact in binary floating point, so adding up a few frame times brings in no
// rounding error.
constexpr float kDt = 0.25f;

// A main camera on a 1080 x 2340 screen, with the wave and scale shaders known to the engine.
class PostEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterScreenTypes();
    engine::Screen::SetSize(1080, 2340);
    // Registered before any effect is added, because the wave and scale effects look their shaders
    // up by name on waking.
    engine::Shader::Register(WaveEffect::kShaderName);
    engine::Shader::Register(ScaleEffect::kShaderName);
    cameraObject = engine::SceneObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    camera = cameraObject->AddComponent<engine::Camera>();
    logToken = engine::Log::AddListener([this](const engine::LogEntry& e) { logs.push_back(e.message); });
  }
  void TearDown() override {
    // The listener captures this fixture, so it must be gone before the fixture is.
    engine::Log::RemoveListener(logToken);
    Config::User_Config::quality = savedQuality;
    engine::Device::Reset();
  }

  void Frame() { engine::Engine::Get().Step(kDt); }
  AfterScreenManager& Manager() { return *AfterScreenManager::Instance(); }
  std::size_t Registered(Type type) {
    std::size_t n = 0;
    for (const auto& item : Manager().events) n += item.eventType == type;
    return n;
  }
  // The passes of this frame's copies: -2 for a plain copy.
  static std::vector<int> Passes() {
    std::vector<int> out;
    // A material drawn with pass -1 keeps that number, so -2 cannot be confused with it.
    for (const BlitRecord& b : Graphics::Blits()) out.push_back(b.material ? b.pass : -2);
    return out;
  }

  const std::int32_t savedQuality = Config::User_Config::quality;
  engine::SceneObject* cameraObject = nullptr;
  engine::Camera* camera = nullptr;
  std::uint64_t logToken = 0;
  std::vector<std::string> logs;
};

TEST_F(PostEffectsTest, EachEffectRegistersItsKindWhenItWakesAndStaysOffUntilSwitched) {
  auto* blur = cameraObject->AddComponent<GuassBlurEffect>();
  auto* wave = cameraObject->AddComponent<WaveEffect>();
  auto* scale = cameraObject->AddComponent<ScaleEffect>();
  EXPECT_FALSE(blur->IsEnabled());
  EXPECT_FALSE(wave->IsEnabled());
  EXPECT_FALSE(scale->IsEnabled());
  EXPECT_EQ(Registered(Type::GuassBlur), 1u);
  EXPECT_EQ(Registered(Type::Wave), 1u);
  EXPECT_EQ(Registered(Type::Scale), 1u);
  // The wave and scale effects find their shaders by name.
  EXPECT_EQ(wave->shader.Get(), engine::Shader::Find(WaveEffect::kShaderName));
  EXPECT_EQ(scale->shader.Get(), engine::Shader::Find(ScaleEffect::kShaderName));
  // Off: the camera hands them nothing.
  Frame();
  // No copy has been recorded at all, for which the frame number is -1.
  EXPECT_EQ(Graphics::BlitFrame(), -1);

  // A disabled effect stays registered until it is destroyed.
  engine::DestroyImmediate(wave);
  EXPECT_EQ(Registered(Type::Wave), 0u);
  EXPECT_EQ(Manager().events.size(), 2u);
}

TEST_F(PostEffectsTest, ARequestReachesEveryEffectOfTheKindButOnlyThoseOfTheNamedCameraReact) {
  auto* main = cameraObject->AddComponent<WaveEffect>();
  auto* ui = cameraObject->AddComponent<WaveEffect>();
  ui->useType = Use::UICamera;
  auto* uiScale = cameraObject->AddComponent<ScaleEffect>();
  uiScale->useType = Use::UICamera;
  Manager().EnableAfterScreen(Type::Wave, true, Use::UICamera);
  EXPECT_FALSE(main->IsEnabled());
  EXPECT_TRUE(ui->IsEnabled());
  // Right camera but another kind, so the request never reaches it.
  EXPECT_FALSE(uiScale->IsEnabled());
  // Aimed at the main camera, this leaves the UI wave running although its switch is called too.
  Manager().EnableAfterScreen(Type::Wave, false, Use::MainCamera);
  EXPECT_TRUE(ui->IsEnabled());
  Manager().EnableAfterScreen(Type::Wave, false, Use::UICamera);
  EXPECT_FALSE(ui->IsEnabled());
}

TEST_F(PostEffectsTest, SwitchingOnAgainKeepsTheWaveWhileSwitchingOnAfterOffRestartsIt) {
  auto* wave = cameraObject->AddComponent<WaveEffect>();
  // Moves the clock on first, so that a start time taken from it can be told from zero.
  Frame();
  Frame();
  wave->SetAble(true, Use::MainCamera);
  const float start = wave->waveStartTime;
  EXPECT_FLOAT_EQ(start, engine::Time::TimeSinceStart());
  Frame();
  Frame();
  wave->SetAble(true, Use::MainCamera);
  EXPECT_FLOAT_EQ(wave->waveStartTime, start);
  // The shader sees the distance the wave has run.
  const auto material = wave->_Material();
  ASSERT_TRUE(material);
  // Two frames have passed since the start, so the distance is 2 * 0.25 = 0.5.
  EXPECT_FLOAT_EQ(material->GetFloat("_curWaveDis"), engine::Time::TimeSinceStart() - start);
  EXPECT_FLOAT_EQ(material->GetFloat("_distanceFactor"), 60.0f);
  EXPECT_FLOAT_EQ(material->GetFloat("_timeFactor"), -25.0f);
  EXPECT_FLOAT_EQ(material->GetFloat("_totalFactor"), 2.0f);
  EXPECT_FLOAT_EQ(material->GetFloat("_waveWidth"), 0.6f);
  EXPECT_EQ(material->hideFlags, engine::Material::kDontSave);

  wave->SetAble(false, Use::MainCamera);
  Frame();
  wave->SetAble(true, Use::MainCamera);
  EXPECT_FLOAT_EQ(wave->waveStartTime, engine::Time::TimeSinceStart());
  EXPECT_GT(wave->waveStartTime, start);
  // Scene data enabling the component restarts it too.
  wave->SetEnabled(false);
  Frame();
  wave->SetEnabled(true);
  EXPECT_FLOAT_EQ(wave->waveStartTime, engine::Time::TimeSinceStart());
}

TEST_F(PostEffectsTest, TheScaleWaveGrowsFastUntilItsSlowEndAndSlowlyAfter) {
  auto* scale = cameraObject->AddComponent<ScaleEffect>();
  scale->waveStartTime = 10.0f;
  // The wave runs at 0.9 a second up to distance 2, reached after 2 / 0.9 = 2.22 seconds, and at
  // 0.09 a second from there. One second past that point gives 2 + 0.09 = 2.09, ten seconds give 2
  // + 0.9 = 2.9.
  const std::pair<float, float> cases[] = {{10.0f, 0.0f},
                                           {11.0f, 0.9f},
                                           {10.0f + 2.0f / 0.9f, 2.0f},
                                           {11.0f + 2.0f / 0.9f, 2.09f},
                                           {20.0f + 2.0f / 0.9f, 2.9f}};
  for (const auto& [time, expected] : cases) EXPECT_NEAR(scale->CurWaveDis(time), expected, 1e-4f) << time;
}

TEST_F(PostEffectsTest, TheBlurWorksAtTheDownSampledSizeAndHandsEveryTemporaryBack) {
  auto* blur = cameraObject->AddComponent<GuassBlurEffect>();
  blur->shader = engine::Shader::Register("Hidden/GuassBlur");
  blur->interator = 3;
  blur->BlurSize = 1.5f;
  blur->SetAble(true, Use::MainCamera);
  Frame();
  // Copy in, three pairs of passes, copy out.
  EXPECT_EQ(Passes(), (std::vector<int>{-2, 0, 1, 0, 1, 0, 1, -2}));
  const std::vector<BlitRecord>& blits = Graphics::Blits();
  EXPECT_EQ(blits.front().sourceWidth, 1080);
  EXPECT_EQ(blits.front().sourceHeight, 2340);
  ASSERT_TRUE(blits.front().destination);
  // The default downSample of 2 halves each side: 1080 / 2 = 540 and 2340 / 2 = 1170.
  EXPECT_EQ(blits.front().destination->Width(), 540);
  EXPECT_EQ(blits.front().destination->Height(), 1170);
  EXPECT_EQ(blits[1].destination->Width(), 540);
  EXPECT_EQ(blits.back().sourceWidth, 540);
  EXPECT_FALSE(blits.back().destination);  // the screen
  EXPECT_FLOAT_EQ(blur->_Material()->GetFloat("_BlurSize"), 1.5f);
  // A temporary still in use after the frame would be a leak that grows with each frame the blur
  // is on.
  EXPECT_EQ(engine::RenderTexture::TemporariesInUse(), 0);
}

TEST_F(PostEffectsTest, BlurSettingsOutsideTheirRangeNeitherDivideByZeroNorAskForEmptyTextures) {
  struct Case {
    int downSample;
    int interator;
    int width;
    int height;
    std::size_t blits;
  };
  // A frame makes 2 + 2 * interator copies, with a negative interator counting as 0: 1 gives 4 and
  // 2 gives 6. The sides are whole-number quotients, so 1080 / 5000 would be 0 and is raised to 1.
  const Case cases[] = {
      {0, 1, 1080, 2340, 4},   // counts as 1
      {-3, 1, 1080, 2340, 4},  // counts as 1
      {5000, 2, 1, 1, 6},      // at least one pixel a side
      {2, -1, 540, 1170, 2},   // no passes: copy in, copy out
      {1, 0, 1080, 2340, 2},
  };
  auto* blur = cameraObject->AddComponent<GuassBlurEffect>();
  blur->shader = engine::Shader::Register("Hidden/GuassBlur");
  blur->SetAble(true, Use::MainCamera);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.downSample);
    blur->downSample = c.downSample;
    blur->interator = c.interator;
    // The settings are read when the frame is drawn, so the effect needs no switching off and on
    // between cases.
    Frame();
    const std::vector<BlitRecord>& blits = Graphics::Blits();
    ASSERT_EQ(blits.size(), c.blits);
    ASSERT_TRUE(blits.front().destination);
    EXPECT_EQ(blits.front().destination->Width(), c.width);
    EXPECT_EQ(blits.front().destination->Height(), c.height);
    EXPECT_EQ(engine::RenderTexture::TemporariesInUse(), 0);
  }
}

TEST_F(PostEffectsTest, TheScaleEffectBlursThenDrawsItsWaveWithPassTwo) {
  auto* scale = cameraObject->AddComponent<ScaleEffect>();
  auto noise = std::make_shared<engine::Texture2D>(4, 4);
  scale->Noise = noise;
  scale->SetAble(true, Use::MainCamera);
  Frame();
  Frame();
  // Two default blur pairs, then the wave pass takes the place of the blur's closing copy. The
  // list covers the last frame only, though two were run.
  EXPECT_EQ(Passes(), (std::vector<int>{-2, 0, 1, 0, 1, 2}));
  const auto material = scale->_Material();
  // The expected value comes from CurWaveDis itself, so this shows that the distance reaches the
  // material; the formula has a test of its own.
  EXPECT_NEAR(material->GetFloat("_curWaveDis"), scale->CurWaveDis(engine::Time::TimeSinceStart()), 1e-6f);
  EXPECT_GT(material->GetFloat("_curWaveDis"), 0.0f);
  EXPECT_EQ(material->GetTexture("_NoiseTex"), noise);
  EXPECT_FLOAT_EQ(material->GetFloat("_NoisePow"), 0.2f);
  EXPECT_EQ(engine::RenderTexture::TemporariesInUse(), 0);
}

TEST_F(PostEffectsTest, WithoutAUsableShaderAnEffectCopiesThePictureUnchanged) {
  struct Case {
    const char* what;
    bool withShader;
    bool supported;
  };
  for (const Case c : {Case{"no shader", false, true}, Case{"unsupported", true, false}}) {
    SCOPED_TRACE(c.what);
    engine::SceneObject* object = engine::SceneObject::Create("cam");
    object->AddComponent<engine::Camera>();
    auto* blur = object->AddComponent<GuassBlurEffect>();
    if (c.withShader) {
      blur->shader = engine::Shader::Register(std::string("Hidden/") + c.what);
      blur->shader->isSupported = c.supported;
    }
    blur->SetAble(true, Use::MainCamera);
    Frame();
    // An effect that is switched on has to pass the picture along, since the next stage reads what
    // it writes.
    EXPECT_EQ(Passes(), (std::vector<int>{-2}));
    EXPECT_FALSE(blur->_Material());
    // Removed inside the loop, or its blur would add a copy to the next case's frame.
    engine::DestroyImmediate(object);
  }
}

TEST_F(PostEffectsTest, TheColourAdjustmentFollowsTheQualityLevelUntilDestroyed) {
  QualityManager& quality = *QualityManager::Instance();
  // Set before the component is added, since its first state comes from the level it finds on
  // waking.
  quality.SetQuality(0);
  auto* adjust = cameraObject->AddComponent<ColorAdjustEffect>();
  adjust->shader = engine::Shader::Register("Hidden/ColorAdjust");
  EXPECT_FALSE(adjust->IsEnabled());
  EXPECT_EQ(logs.back(), "Disable color ajust");
  EXPECT_EQ(Registered(Type::ColorAdjust), 1u);

  quality.SetQuality(1);
  EXPECT_TRUE(adjust->IsEnabled());
  EXPECT_EQ(logs.back(), "Enable color ajust");
  adjust->brightness = 1.2f;
  Frame();
  EXPECT_EQ(Passes(), (std::vector<int>{-1}));
  EXPECT_FLOAT_EQ(adjust->_Material()->GetFloat("_Brightness"), 1.2f);
  EXPECT_FLOAT_EQ(adjust->_Material()->GetFloat("_Saturation"), 1.0f);

  // Compared as a difference, so other listeners on the shared manager do not matter.
  const std::size_t listeners = quality.eventDelegates().size();
  engine::DestroyImmediate(adjust);
  EXPECT_EQ(quality.eventDelegates().size(), listeners - 1);
  EXPECT_EQ(Registered(Type::ColorAdjust), 0u);
  quality.SetQuality(0);  // reaches nobody that is gone
}

TEST_F(PostEffectsTest, ImageEffectsChainInComponentOrder) {
  // Not switched on by the test: the quality level it starts with enables it.
  auto* adjust = cameraObject->AddComponent<ColorAdjustEffect>();
  adjust->shader = engine::Shader::Register("Hidden/ColorAdjust");
  auto* wave = cameraObject->AddComponent<WaveEffect>();
  wave->SetAble(true, Use::MainCamera);
  Frame();
  const std::vector<BlitRecord>& blits = Graphics::Blits();
  ASSERT_EQ(blits.size(), 2u);
  EXPECT_EQ(blits[0].material, adjust->_Material());
  EXPECT_EQ(blits[1].material, wave->_Material());
  EXPECT_TRUE(blits[0].destination);
  // Both use the same intermediate texture: the first effect writes it, the second reads it and,
  // being last, writes to the screen.
  EXPECT_EQ(blits[0].destination, blits[1].source);
  EXPECT_FALSE(blits[1].destination);
}

TEST_F(PostEffectsTest, FullWindowPanelsBlurTheMainCameraThroughTheManager) {
  Brimwick::PanelManager::mainCameraBlur.Install(&BlurMainCamera);
  auto* main = cameraObject->AddComponent<GuassBlurEffect>();
  auto* ui = cameraObject->AddComponent<GuassBlurEffect>();
  ui->useType = Use::UICamera;
  // Above the lowest quality, where the manager would drop the request to switch the blur on.
  Config::User_Config::quality = 1;
  Brimwick::PanelManager::mainCameraBlur.Get()(true);
  EXPECT_TRUE(main->IsEnabled());
  EXPECT_FALSE(ui->IsEnabled());
  Brimwick::PanelManager::mainCameraBlur.Get()(false);
  EXPECT_FALSE(main->IsEnabled());

  Config::User_Config::quality = 0;
  Brimwick::PanelManager::mainCameraBlur.Get()(true);
  EXPECT_FALSE(main->IsEnabled());
  // Enabled directly, past the manager, so that the off request has something to switch off.
  main->SetEnabled(true);
  Brimwick::PanelManager::mainCameraBlur.Get()(false);
  EXPECT_FALSE(main->IsEnabled());
}

TEST_F(PostEffectsTest, SceneDataSetsTheFieldsByName) {
  // Looks the type up by name, as scene data does, which needs RegisterScreenTypes() to have run.
  engine::Component* added = cameraObject->AddComponent(*engine::TypeRegistry::Find("ScaleEffect"));
  auto* scale = dynamic_cast<ScaleEffect*>(added);
  ASSERT_TRUE(scale);
  const engine::TypeInfo& type = scale->GetType();
  ASSERT_TRUE(type.FindField("useType"));
  ASSERT_TRUE(type.FindField("SlowScale"));
  EXPECT_TRUE(type.FindField("useType")->set(*scale, engine::Value(3)));
  EXPECT_TRUE(type.FindField("SlowScale")->set(*scale, engine::Value(0.5f)));
  // 3 is the number behind WaveCamera; the setter turns the plain integer into the enum.
  EXPECT_EQ(scale->useType, Use::WaveCamera);
  EXPECT_FLOAT_EQ(scale->SlowScale, 0.5f);
}

}  // namespace
