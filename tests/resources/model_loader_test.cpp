/*
 * Drives a ModelLoader against a fake holder and a fake pose player that write the calls they get
 * into one shared list, so order is checked as well as effect. LoadModel reaches the holder; the
 * test then calls Attach, which builds a model and runs the finish callback, and the loader
 * applies the requests it has kept. The other tests cover the hurt sequence, recycling and the
 * same path driven from Lua. The list is global: SetUp clears it, and tests clear it again to look
 * at one phase alone.
 */
#include "resources/model_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "resources/resource_types.h"
#include "resources/resources_lua.h"

namespace Quillmore::Resources {
namespace {

// What the loader asked of the pose player and the holder, in order.
std::vector<std::string> calls;

// A component, so that it can sit on the model and be found there by type, and a pose player that
// plays nothing.
class FakePosePlayer : public engine::Component, public IPosePlayer {
  ZR5_TYPE(FakePosePlayer, engine::Component, "FakePosePlayer")

 public:
  void Play(std::string_view clipName) override { calls.push_back("play " + std::string(clipName)); }
  void SetDefaultAnimation(std::string name) override { calls.push_back("default " + name); }
  void StartAnimation() override { calls.push_back("start"); }
  void StopAnimation() override { calls.push_back("stop"); }
  void _OnUpdate() override { calls.push_back("step"); }
  void AddPlayEndListener(std::string_view clip, engine::Listener<int> action) override {
    calls.push_back("listen " + std::string(clip));
    // Kept so that the test can report the end of a clip itself by calling the listener.
    ends.push_back(std::move(action));
  }
  void RemovePlayEndListener(std::string_view clip, const engine::Listener<int>& action) override {
    calls.push_back("unlisten " + std::string(clip));
    // Removes listeners that compare equal to the one given, so the loader has to pass an equal
    // listener to both calls. The call is logged even when nothing matches.
    std::erase(ends, action);
  }
  std::vector<engine::Listener<int>> ends;
};

// A holder whose model attaches when the test says so, as a model that has finished loading.
class FakeHolder : public engine::Component, public ICharacterModelHolder {
  ZR5_TYPE(FakeHolder, engine::Component, "FakeHolder")

 public:
  // The model goes back to a pool: it lives on, no longer held.
  void Clear() override {
    calls.push_back("clear");
    model = nullptr;
  }
  void OnLoad(std::string path) override { calls.push_back("load " + path); }
  // Null until Attach, and null again after Clear.
  engine::Transform* MeshRoot() const override { return model.Get(); }
  bool SetOrderInLayer(int index) override {
    calls.push_back("order " + std::to_string(index));
    return model != nullptr;
  }
  void SetLoadFinished(std::function<void()> action) override { finished = std::move(action); }

  // Builds a model under the holder and reports it as loaded. It starts in a state the loader has
  // to change: position (1, 2, 3) must become zero and the disabled pose player must be enabled.
  // The field model is set before finished runs, because MeshRoot and SetOrderInLayer answer from
  // it.
  void Attach() {
    engine::SceneObject* go = engine::SceneObject::Create("model", GetTransform());
    go->GetTransform()->SetLocalPosition(engine::Vector3(1, 2, 3));
    go->AddComponent<FakePosePlayer>()->SetEnabled(false);
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterials({std::make_shared<engine::Material>(nullptr)});
    model = go->GetTransform();
    if (finished) finished();
  }
  // Needs an attached model, since it goes through the handle without a check.
  FakePosePlayer* Pose() const { return model->GetSceneObject()->GetComponent<FakePosePlayer>(); }

  engine::Handle<engine::Transform> model;
  std::function<void()> finished;
};

class ModelLoaderTest : public ::testing::Test {
 protected:
  // Builds ui > loader > holder. Layer 5 is set on the first two but not on the holder, so finding
  // 5 there later shows that the loader passed it down.
  void SetUp() override {
    calls.clear();
    engine::SceneObject* root = engine::SceneObject::Create("ui");
    root->SetLayer(5);
    engine::SceneObject* loaderObject = engine::SceneObject::Create("loader", root->GetTransform());
    loaderObject->SetLayer(5);
    loader = loaderObject->AddComponent<ModelLoader>();
    holder = engine::SceneObject::Create("holder", loaderObject->GetTransform())->AddComponent<FakeHolder>();
    loader->normalEntity = holder;
  }
  // Lua is closed before the engine is reset, so the script state does not outlive the objects it
  // worked on.
  void TearDown() override {
    lua.Close();
    engine::Engine::Reset();
  }
  // Reads the first material through holder->model, so it fails once Clear has dropped that link;
  // the recycling test keeps its own pointer for this reason.
  int Queue() const {
    return holder->model->GetSceneObject()
        ->GetComponent<engine::MeshRenderer>()
        ->GetMaterials()[0]
        ->RenderQueue();
  }

  engine::LuaState lua;
  ModelLoader* loader = nullptr;
  FakeHolder* holder = nullptr;
};

TEST_F(ModelLoaderTest, RequestsBeforeTheLoadAreKeptAndAppliedWhenTheModelArrives) {
  int loaded = 0;
  loader->loadCallBack = [&] { ++loaded; };
  loader->LoadModel("RoleModels/Char/1001", 0);
  loader->PlayAnimation("attack1");
  loader->SetOrderInLayer(7);
  loader->SetModelGray(true);
  // Stopping and the hurt sequence are dropped before the load, not kept: neither leaves an entry
  // in the list after Attach.
  loader->StopAnimation(true);
  loader->PlayGuaJiHurtAnimation();
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "load RoleModels/Char/1001"}));
  EXPECT_FALSE(loader->isGray) << "grey shading before the load is ignored";
  calls.clear();
  holder->Attach();
  EXPECT_TRUE(loader->modelLoadFinish);
  // A short name gets the suffix .QVAni, so "attack1" is played as "attack1.QVAni". The idle clip
  // is set as the default before the play, and the order is applied after it.
  EXPECT_EQ(calls, (std::vector<std::string>{"default idle.QVAni", "play attack1.QVAni", "order 7"}));
  EXPECT_TRUE(holder->Pose()->IsEnabled());
  EXPECT_EQ(holder->GetSceneObject()->Layer(), 5) << "the holder takes its parent's layer";
  EXPECT_EQ(holder->model->GetSceneObject()->Layer(), 5);
  EXPECT_EQ(holder->model->LocalPosition(), engine::Vector3::Zero);
  EXPECT_EQ(Queue(), ModelLoader::kShownRenderQueue);
  EXPECT_EQ(loaded, 1);
  calls.clear();
  loader->PlayAnimation("victory");
  EXPECT_EQ(calls, (std::vector<std::string>{"default idle.QVAni", "play victory.QVAni"}))
      << "after: at once";
}

TEST_F(ModelLoaderTest, TheIdleModeHitFallsToDeathAndHidesTheLoader) {
  loader->LoadModel("RoleModels/Char/1001", 0);
  holder->Attach();
  calls.clear();
  // With true the pose is stepped once and then stopped, giving "step" and "stop"; with false it
  // is started again.
  loader->StopAnimation(true);
  loader->StopAnimation(false);
  loader->PlayGuaJiHurtAnimation();
  // The default becomes the death clip before hurt is played, and the listener waits for the end
  // of death, not of hurt.
  EXPECT_EQ(calls, (std::vector<std::string>{"step", "stop", "start", "default die.QVAni", "play hurt.QVAni",
                                             "listen die.QVAni"}));
  ASSERT_EQ(holder->Pose()->ends.size(), 1u);
  // Reports the end of the death clip by hand; the loader then hides its own object and takes its
  // listener off.
  holder->Pose()->ends.front()(3);
  EXPECT_FALSE(loader->GetSceneObject()->ActiveSelf());
  EXPECT_TRUE(holder->Pose()->ends.empty());
}

TEST_F(ModelLoaderTest, RecyclingReturnsOrDestroysTheHolderAndLaterLoadsOnlyStoreTheOffset) {
  loader->LoadModel("RoleModels/Char/1001", 0.5f);
  holder->Attach();
  loader->SetModelGray(true);
  EXPECT_TRUE(loader->isGray);
  // Taken before recycling, because Clear makes the holder forget the model while the model itself
  // lives on.
  engine::Transform* model = holder->model.Get();
  calls.clear();
  loader->Recyle(1);
  // The listener is taken off although no hurt sequence ran, and this still reaches the pose
  // player after the holder was cleared.
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "unlisten die.QVAni"}));
  EXPECT_FALSE(loader->isGray);
  EXPECT_EQ(model->GetSceneObject()->GetComponent<engine::MeshRenderer>()->GetMaterials()[0]->RenderQueue(),
            ModelLoader::kRecycledRenderQueue);
  EXPECT_EQ(loader->normalEntity, nullptr);
  EXPECT_TRUE(holder->GetSceneObject()->ActiveSelf()) << "mode 1 keeps the holder's object";
  EXPECT_FALSE(loader->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(loader->particleScaleOffset, 0);
  calls.clear();
  // Recycling left normalEntity null, so there is no holder to pass the path to and the offset 2
  // is all that is stored.
  loader->LoadModel("RoleModels/Char/1002", 2);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(loader->particleScaleOffset, 2);

  // Mode 0 destroys the holder's object.
  auto* other = engine::SceneObject::Create("holder2", loader->GetTransform())->AddComponent<FakeHolder>();
  // A handle reads as none once its object is destroyed, which a plain pointer could not show.
  const engine::Handle<engine::SceneObject> otherObject(other->GetSceneObject());
  loader->normalEntity = other;
  loader->Recyle(0);
  EXPECT_FALSE(otherObject);
}

TEST_F(ModelLoaderTest, ScriptsDriveTheLoaderThroughItsMembers) {
  RegisterTypes();
  engine::BindEngine(lua);
  Brimwick::BindResources(lua);
  // Split into two functions so that the test can attach the model between them: the first makes
  // requests to be kept, the second acts on a loaded model.
  lua.DoString(R"(
    loaded = 0
    function drive(m)
      m.loadCallBack = function() loaded = loaded + 1 end
      m:LoadModel("RoleModels/Char/1001", 0)
      m:PlayAnimation("show")
      m:SetOrderInLayer(3)
    end
    function after(m)
      m:SetModelGray(true)
      m:StopAnimation(true)
      m:PlayGuaJiHurtAnimation()
      m:Recyle(1)
      return m.particleScaleOffset
    end)");
  lua.GetFunction("drive").Call(loader);
  holder->Attach();
  lua.DoString("assert(loaded == 1, 'the script callback ran once')");
  EXPECT_EQ(lua.GetFunction("after").Call<float>(loader), 0);
  // The list is not cleared in between, so it shows the whole run. No clip end is reported here;
  // the closing "unlisten" comes from Recyle.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"clear", "load RoleModels/Char/1001", "default idle.QVAni",
                                      "play show.QVAni", "order 3", "step", "stop", "default die.QVAni",
                                      "play hurt.QVAni", "listen die.QVAni", "clear", "unlisten die.QVAni"}));
}

}  // namespace
}  // namespace Quillmore::Resources
