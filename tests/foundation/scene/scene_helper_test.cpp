/*
 * Exercises scene helpers against small scenes built in each test: ground lookup, level listing,
 * camera capture, culling masks, colour parsing, sort orders and type reflection. A test sets up
 * objects or files, calls a helper, and reads back the result, the engine's state or the log.
 * Several helpers depend on process-wide state, so the fixture resets the layers, the bundle mode
 * and the engine after each test. Much of the checking concerns fallbacks: null cameras, unknown
 * layers, a missing folder, malformed text.
 */
#include "foundation/scene/scene_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/physics.h"
#include "engine/scene/scenes.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "foundation/config/app_const.h"
#include "foundation/paths/util.h"
#include "support/temp_package.h"
#include "support/vector_expect.h"

namespace Demo {

// Sample type for the two reflection tests, with a member of each described kind. Two differently
// named functions are registered as "Scale", so a lookup has to tell them apart by parameter
// types; only the first of them fires the event.
class Described : public engine::Component {
  ZR5_TYPE(Described, engine::Component, "Demo.Described")

 public:
  static void Describe(engine::TypeBuilder<Described>& t) {
    t.Field("speed", &Described::speed)
        .Property("double", [](const Described& d) { return d.speed * 2; })
        .Method("Scale", &Described::Scale)
        .Method("Scale", &Described::ScaleBoth)
        .Event("scaled", &Described::scaled);
  }
  float speed = 1;
  engine::Event<float, const std::string&> scaled;
  void Scale(float f) {
    speed *= f;
    scaled.Invoke(speed, "once");
  }
  void ScaleBoth(float f, int times) { speed *= f * static_cast<float>(times); }
};

}  // namespace Demo

namespace {

using engine::SceneObject;
using engine::Vector3;

class SceneHelperTest : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT cut the test short, and restores the global settings a test may
  // have changed. `package` is destroyed after this body, so it outlasts the engine reset.
  ~SceneHelperTest() override {
    Brimwick::AppConst::AssetBundleMode = true;
    engine::Layers::Reset();
    engine::Engine::Reset();
  }

  engine::Camera* MakeCamera(const char* name) {
    return SceneObject::Create(name)->AddComponent<engine::Camera>();
  }

  zr5::test::TempPackage package;
};

TEST_F(SceneHelperTest, GroundPointsComeFromTheNavMeshLayerWithinReach) {
  engine::Layers::SetName(8, "NavMesh");
  SceneObject* ground = SceneObject::Create("ground");
  ground->SetLayer(8);
  auto* box = ground->AddComponent<engine::BoxCollider>();
  // A box 1 high centred at -0.5 has its top at y = 0. For the point at height 2 the ray starts 3
  // above it, at 5, and reaches down to -1, so it meets the ground.
  box->center = Vector3(0, -0.5f, 0);
  box->size = Vector3(100, 1, 100);
  // A collider on another layer above the ground is not seen.
  SceneObject* roof = SceneObject::Create("roof");
  // The roof lies at y = 1, between the ray's start and the ground; a ray that ignored layers
  // would return a height near 1.
  roof->AddComponent<engine::BoxCollider>()->size = Vector3(100, 0.1f, 100);
  roof->GetTransform()->SetPosition(Vector3(0, 1, 0));

  zr5::test::ExpectVectorNear(SceneHelper::GetPosToPlane(Vector3(1, 2, 1)), Vector3(1, 0, 1), 1e-4f);
  // The ray starts 7 units above the ground and reaches 6 down: nothing within reach.
  zr5::test::ExpectVectorNear(SceneHelper::GetPosToPlane(Vector3(1, 4, 1)), Vector3(1, 4, 1), 0);
  // The box spans x from -50 to 50, so 200 is beside it. A miss returns the input itself, hence
  // the tolerance of 0.
  zr5::test::ExpectVectorNear(SceneHelper::GetPosToPlane(Vector3(200, 2, 0)), Vector3(200, 2, 0), 0);

  engine::Layers::Reset();  // no layer named "NavMesh": nothing is hit
  zr5::test::ExpectVectorNear(SceneHelper::GetPosToPlane(Vector3(1, 2, 1)), Vector3(1, 2, 1), 0);
  zr5::test::ExpectVectorNear(SceneHelper::rayOffset, Vector3(0, 3, 0), 0);
}

TEST_F(SceneHelperTest, TheSceneNameInLowerCase) {
  engine::Scenes::Register("BattleScene_01", [] { SceneObject::Create("x"); });
  ASSERT_TRUE(engine::Scenes::Load("BattleScene_01"));
  engine::Engine::Get().Step(0.02f);
  EXPECT_EQ(SceneHelper::GetCurrentSceneName(), "battlescene_01");
}

TEST_F(SceneHelperTest, LevelScenesInListingOrderWithTheFixedIds) {
  namespace fs = std::filesystem;
  const fs::path level = Brimwick::Util::GetAssetDirectory("scenes/level");
  EXPECT_EQ(SceneHelper::GetSceneFileList(), (std::vector<std::string>{"10001", "10000"})) << "no folder yet";

  for (const char* name : {"20001_a.ab", "20001_b.ab", "10000.ab", "notes.txt", "sub/30000.ab"})
    package.Folder().Write(fs::relative(level / name, package.Folder().Path()).string(), "x");
  fs::create_directories(level / "40000.ab");  // a folder, not a file

  // The file system's own order, whatever it is.
  std::vector<std::string> listed;
  for (const fs::directory_entry& e : fs::directory_iterator(level))
    if (e.is_regular_file() && e.path().extension() == ".ab")
      listed.push_back(e.path().stem().string().substr(0, 5));
  ASSERT_EQ(listed.size(), 3u);
  std::vector<std::string> expected = listed;
  // An id is the first five characters of the file stem: 20001_a and 20001_b both give 20001. The
  // fixed 10001 follows the files, and 10000 appears once, from its own file.
  expected.push_back("10001");
  EXPECT_EQ(SceneHelper::GetSceneFileList(), expected);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), "20001"), 2) << "not de-duplicated";

  // Once this hook answers true, 10002 is put in front of the list.
  SceneHelper::finishedBackgroundDownloading.Install([] { return true; });
  std::vector<std::string> finished{"10002"};
  finished.insert(finished.end(), expected.begin(), expected.end());
  EXPECT_EQ(SceneHelper::GetSceneFileList(), finished);

  Brimwick::AppConst::AssetBundleMode = false;
  EXPECT_TRUE(SceneHelper::GetSceneFileList().empty());
}

TEST_F(SceneHelperTest, TheParticleSwitchGoesToItsInstaller) {
  SceneHelper::SetParticleActiveMgrEnable(true);  // nobody installed: nothing happens
  std::vector<bool> got;
  SceneHelper::particleActiveMgrSwitch.Install([&](bool on) { got.push_back(on); });
  SceneHelper::SetParticleActiveMgrEnable(false);
  SceneHelper::SetParticleActiveMgrEnable(true);
  EXPECT_EQ(got, (std::vector<bool>{false, true}));
}

TEST_F(SceneHelperTest, ACaptureRendersBothCamerasAndLeavesNothingBehind) {
  engine::Camera* first = MakeCamera("first");
  engine::Camera* second = MakeCamera("second");
  engine::RenderTexture own(64, 64, 16);
  // Given a target of its own to show what the capture does with it: the field is empty
  // afterwards, not set back to `own`.
  first->targetTexture = &own;

  std::shared_ptr<engine::Texture2D> shot =
      SceneHelper::CaptureCamera(first, engine::Rect(10.7f, 0, 100.9f, 50.2f), second);
  ASSERT_TRUE(shot);
  // The rectangle's size is cut to whole pixels, not rounded: 100.9 gives 100 and 50.2 gives 50.
  EXPECT_EQ(shot->Width(), 100);
  EXPECT_EQ(shot->Height(), 50);
  EXPECT_EQ(shot->Format(), engine::TextureFormat::RGB24);
  EXPECT_FALSE(shot->HasMipChain());
  for (engine::Camera* cam : {first, second}) {
    EXPECT_EQ(cam->RenderCount(), 1);
    EXPECT_FALSE(cam->targetTexture);
    EXPECT_FALSE(cam->LastRenderTarget()) << "rendered into the capture texture, which is gone";
  }
  EXPECT_EQ(engine::RenderTexture::GetActive(), nullptr);

  std::shared_ptr<engine::Texture2D> alone = SceneHelper::CaptureCamera(first, engine::Rect(0, 0, 4, 4));
  EXPECT_EQ(first->RenderCount(), 2);
  EXPECT_EQ(second->RenderCount(), 1);

  // Bad input changes nothing.
  EXPECT_THROW(SceneHelper::CaptureCamera(nullptr, engine::Rect(0, 0, 4, 4)), engine::ArgumentError);
  first->targetTexture = &own;
  // A width of 0.5 is cut to 0 and refused. The check comes before any rendering or change to the
  // camera, so the count stays 2 and the target stays `own`.
  EXPECT_THROW(SceneHelper::CaptureCamera(first, engine::Rect(0, 0, 0.5f, 4)), engine::ArgumentError);
  EXPECT_EQ(first->RenderCount(), 2);
  EXPECT_EQ(first->targetTexture.Get(), &own);
}

TEST_F(SceneHelperTest, CullingMaskBits) {
  engine::Layers::SetName(9, "Hero");
  engine::Camera* cam = MakeCamera("cam");
  cam->cullingMask = 0;
  CameraUtil::ShowLayerIndex(cam, 31);
  EXPECT_TRUE(CameraUtil::IsLayerIndex(cam, 31));
  EXPECT_EQ(static_cast<unsigned>(cam->cullingMask), 0x80000000u);
  // The unknown name gives -1, whose low five bits are 31, so this toggle clears the bit set
  // above; the toggle by index -1 then sets it again.
  CameraUtil::ToggleLayerName(cam, "no such layer");  // -1 selects bit 31
  EXPECT_EQ(cam->cullingMask, 0);
  CameraUtil::ToggleLayerIndex(cam, -1);
  EXPECT_TRUE(CameraUtil::IsLayerIndex(cam, 31));
  CameraUtil::ShowLayerIndex(cam, 33);  // modulo 32
  EXPECT_TRUE(CameraUtil::IsLayerIndex(cam, 1));

  const std::vector<std::string> names{"Hero", "UI"};
  CameraUtil::ShowLayerName(cam, names);
  EXPECT_TRUE(CameraUtil::IsLayerName(cam, "Hero"));
  EXPECT_TRUE(CameraUtil::IsLayerIndex(cam, 5));
  CameraUtil::HideLayerName(cam, names);
  EXPECT_FALSE(CameraUtil::IsLayerName(cam, "UI"));
  CameraUtil::HideLayerIndex(cam, 1);
  // Bits 9, 5 and 1 are gone again; bit 31, which no hide call named, remains.
  EXPECT_EQ(static_cast<unsigned>(cam->cullingMask), 0x80000000u);
  EXPECT_FALSE(CameraUtil::IsLayerIndex(nullptr, 0));
  CameraUtil::ShowLayerIndex(nullptr, 0);

  // The main camera: none yet, so nothing happens and the test is false.
  CameraUtil::ShowMainCameraLayer("Hero");
  EXPECT_FALSE(CameraUtil::IsMainCameraLayer("Hero"));
  cam->GetSceneObject()->SetTag("MainCamera");
  CameraUtil::ShowMainCameraLayer("Hero");
  EXPECT_TRUE(CameraUtil::IsMainCameraLayer("Hero"));
  CameraUtil::HideMainCameraLayer("Hero");
  EXPECT_FALSE(CameraUtil::IsLayerIndex(cam, 9));
}

TEST_F(SceneHelperTest, ColourTexts) {
  engine::LogCapture log;
  // The first character, # or x, is not read as a digit. Two hex digits each then give red, green,
  // blue and alpha: 80 is 128 of 255, EA is 234.
  EXPECT_EQ(CommonTools::ConvertStringToColor("#ff000080"), engine::Color(1, 0, 0, 128.0f / 255));
  EXPECT_EQ(CommonTools::ConvertStringToColor("xFFEA09FF"), engine::Color(1, 234.0f / 255, 9.0f / 255, 1));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
  for (const char* text : {"#f00", "", "#ff00008000"}) {
    // Cleared for each text so that an earlier warning cannot satisfy the check. A text of the
    // wrong length gives white and a warning, not an exception.
    log.Clear();
    EXPECT_EQ(CommonTools::ConvertStringToColor(text), engine::Color::White) << text;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "颜色码位数不对")) << text;
  }
  // These have the right nine characters, so they pass the length check and fail on a digit. A
  // blank or a sign is refused too, though common number parsers accept them.
  for (const char* text : {"#ff00zz80", "#ff0000 8", "#-f000080"})
    EXPECT_THROW(CommonTools::ConvertStringToColor(text), engine::FormatError) << text;
}

TEST_F(SceneHelperTest, ShapesActionNamesAndSortOrders) {
  // For 5, a non-zero third argument replaces the first and a 0 keeps it; 2010019 stays as it is
  // even with 7 given.
  EXPECT_EQ(CommonTools::GetPlayerShape(2010019, 0, 7), 2010019);
  EXPECT_EQ(CommonTools::GetPlayerShape(5, 0, 7), 7);
  EXPECT_EQ(CommonTools::GetPlayerShape(5, 3, 0), 5);

  const char* names[] = {"",    "idle",     "attack1", "attack2", "attack3", "hurt",
                         "die", "entrance", "revive",  "show",    "victory"};
  // The array index is the id, so a shifted table fails at the first wrong id. The ids 11 and -1,
  // just outside the table, give an empty text as 0 does.
  for (int id = 0; id <= 10; ++id) EXPECT_EQ(ActionTypes::GetActionName(id), names[id]) << id;
  EXPECT_EQ(ActionTypes::GetActionName(11), "");
  EXPECT_EQ(ActionTypes::GetActionName(-1), "");
  EXPECT_EQ(ActionTypes::GetActionName(static_cast<int>(ActionTypes::Action::Action_Victory)), "victory");

  SceneObject* root = SceneObject::Create("root");
  auto* own = root->AddComponent<engine::MeshRenderer>();
  SceneObject* shown = SceneObject::Create("shown", root->GetTransform());
  auto* shownRenderer = shown->AddComponent<engine::MeshRenderer>();
  SceneObject* hidden = SceneObject::Create("hidden", root->GetTransform());
  auto* hiddenRenderer = hidden->AddComponent<engine::MeshRenderer>();
  hidden->SetActive(false);
  // Reaches the object's own renderer and the active child's. The inactive child keeps 0, so an
  // object switched on later still needs its order set.
  CommonTools::SetGameObjectSortOrder(root, 12);
  EXPECT_EQ(own->sortingOrder, 12);
  EXPECT_EQ(shownRenderer->sortingOrder, 12);
  EXPECT_EQ(hiddenRenderer->sortingOrder, 0);
  CommonTools::SetGameObjectSortOrder(nullptr, 1);
}

TEST_F(SceneHelperTest, ReflectionOverTheDescription) {
  const engine::TypeInfo& type = Demo::Described::StaticType();
  ASSERT_NE(Quillmore::Reflection::GetRuntimeField(type, "speed"), nullptr);
  EXPECT_EQ(Quillmore::Reflection::GetRuntimeField(type, "double"), nullptr) << "a property is no field";
  ASSERT_NE(Quillmore::Reflection::GetRuntimeProperty(type, "double"), nullptr);
  EXPECT_EQ(Quillmore::Reflection::GetRuntimeField(type, "missing"), nullptr);
  // The base's members come too (the component's "enabled", say), after the type's own.
  const auto properties = Quillmore::Reflection::GetRuntimeProperties(type);
  ASSERT_FALSE(properties.empty());
  EXPECT_EQ(properties.front()->name, "double");

  // Parameter types must match exactly and in order: (float) and (float, int) each select one
  // overload, while (int, float) finds nothing although C++ could convert the arguments.
  const std::type_info* oneFloat[] = {&typeid(float)};
  const std::type_info* floatInt[] = {&typeid(float), &typeid(int)};
  const std::type_info* intFloat[] = {&typeid(int), &typeid(float)};
  const engine::MethodInfo* one = Quillmore::Reflection::GetRuntimeMethod(type, "Scale", oneFloat);
  const engine::MethodInfo* two = Quillmore::Reflection::GetRuntimeMethod(type, "Scale", floatInt);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->arity, 1);
  EXPECT_EQ(two->arity, 2);
  EXPECT_EQ(Quillmore::Reflection::GetRuntimeMethod(type, "Scale", intFloat), nullptr);
  const auto methods = Quillmore::Reflection::GetRuntimeMethods(type);
  EXPECT_EQ(std::count_if(methods.begin(), methods.end(), [](const auto* m) { return m->name == "Scale"; }),
            2);
}

TEST_F(SceneHelperTest, ReflectionFindsEventsAndTheirHandlersHearTheArguments) {
  const engine::TypeInfo& type = Demo::Described::StaticType();
  const engine::EventInfo* scaled = Quillmore::Reflection::GetRuntimeEvent(type, "scaled");
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(Quillmore::Reflection::GetRuntimeEvent(type, "speed"), nullptr) << "a field is no event";
  EXPECT_EQ(Quillmore::Reflection::GetRuntimeEvent(type, "missing"), nullptr);
  ASSERT_EQ(scaled->parameters.size(), 2u);
  EXPECT_TRUE(*scaled->parameters[1] == typeid(std::string)) << "references and const are dropped";

  auto* d = SceneObject::Create("d")->AddComponent<Demo::Described>();
  std::vector<std::string> heard;
  // The event description belongs to the type, so the object is passed along. The returned token
  // is what detaches this handler again.
  const std::uint64_t token = scaled->add(*d, [&](std::span<const engine::Value> args) {
    heard.push_back(std::to_string(args.size()) + " " + std::to_string(*args[0].AsNumber()) + " " +
                    *args[1].To<std::string>());
  });
  d->Scale(2);
  scaled->remove(*d, token);
  d->Scale(2);
  // The first call takes speed from 1 to 2 and is heard with two arguments; the second takes it to
  // 4 after the removal and is not heard. std::to_string prints six decimals.
  EXPECT_EQ(heard, std::vector<std::string>{"2 2.000000 once"});

  // The engine's controls describe theirs; an input field has two, found through its base chain's lookup.
  const engine::EventInfo* slider =
      Quillmore::Reflection::GetRuntimeEvent(engine::Slider::StaticType(), "onValueChanged");
  ASSERT_NE(slider, nullptr);
  auto* s = SceneObject::Create("s")->AddComponent<engine::Slider>();
  float value = -1;
  slider->add(*s,
              [&](std::span<const engine::Value> args) { value = static_cast<float>(*args[0].AsNumber()); });
  s->SetValue(0.5f);
  EXPECT_FLOAT_EQ(value, 0.5f);
  std::vector<std::string> names;
  for (const engine::EventInfo* e : Quillmore::Reflection::GetRuntimeEvents(engine::InputField::StaticType()))
    names.push_back(e->name);
  EXPECT_EQ(names, (std::vector<std::string>{"onValueChanged", "onEndEdit"}));
}

TEST_F(SceneHelperTest, OnDestroyActionRunsOnce) {
  int calls = 0;
  SceneObject* o = SceneObject::Create("o");
  o->AddComponent<OnDestroyAction>()->Action = [&] { ++calls; };
  SceneObject::Create("quiet")->AddComponent<OnDestroyAction>();  // no action: nothing to run
  engine::Destroy(o);
  engine::Engine::Get().Step(0.02f);
  // A second step would show an action that runs again for an object already destroyed.
  engine::Engine::Get().Step(0.02f);
  EXPECT_EQ(calls, 1);
  ItemPrefabConfData record;
  EXPECT_FALSE(record.mItemPrefab);
  EXPECT_EQ(record.mInitCreateCount, 0);
}

}  // namespace
