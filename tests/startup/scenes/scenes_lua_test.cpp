/*
 * Checks from the Lua side that scripts can reach the running update scene and its pictures
 * through the bound classes. The fixture prepares resources and a Lua state with the bindings
 * installed; the test then builds the scene natively, runs one script against it, and compares the
 * globals the script leaves behind with what the native objects should show.
 */
#include "startup/scenes/scenes_lua.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/lua/lua_state.h"
#include "foundation/config/user_config.h"
#include "startup/lua_bindings.h"
#include "startup/scenes/external_texture_reader.h"
#include "startup/scenes/scene_test_support.h"
#include "startup/scenes/update_scene.h"
#include "support/images.h"
#include "support/lua_eval.h"

namespace Brimwick {
namespace {

class ScenesLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zr5::test::WriteStartUpResources(package);
    Config::User_Config::channel = "Tavrin";
    Config::User_Config::internal_sdk = 1;  // the controller waits for an SDK that never answers
    BindAll(lua);
  }
  void TearDown() override {
    // The script leaves engine objects in its globals, so the state is closed while the engine
    // still exists.
    lua.Close();
    engine::Engine::Reset();
  }
  zr5::test::TempPackage package;
  engine::LuaState lua;
};

TEST_F(ScenesLuaTest, ScriptsReachTheUpdateSceneAndThePictures) {
  package.Folder().Write("persistent/zr5/loading/bg.png", zr5::test::AsText(zr5::test::MakePng(4, 2)));
  engine::SceneObject* host = engine::SceneObject::Create("UpdateScene");
  UpdateScene* scene = host->AddComponent<UpdateScene>();
  // A zero-length step gives the new component a frame without moving the clock.
  engine::Engine::Get().Step(0.0f);
  lua.DoString(R"(
    scene = UpdateScene.Instance
    canName = scene.can.name
    hasBackground = scene.bgFarImg ~= nil and scene.bgMidImg == nil
    scene:HideLogo()
    logoShown = scene.logImg.sceneObject.activeSelf
    scene:OnBackgroundClicked()
    reader = ExternalTextureReader.GetInstance()
    hasPicture = reader.bgTexture ~= nil
    reader:Clear()
    noPreLogin = PreLoginScene.Instance == nil
  )");
  EXPECT_EQ(zr5::test::Eval<std::string>(lua, "canName"), "UpdateCanvas(Clone)");
  EXPECT_TRUE(zr5::test::Eval<bool>(lua, "hasBackground"));
  EXPECT_FALSE(zr5::test::Eval<bool>(lua, "logoShown"));
  EXPECT_TRUE(zr5::test::Eval<bool>(lua, "hasPicture"));
  EXPECT_TRUE(zr5::test::Eval<bool>(lua, "noPreLogin"));
  // Read natively, to show that HideLogo() changed the object itself and not just what the script
  // sees.
  EXPECT_FALSE(scene->logImg->GetSceneObject()->ActiveSelf());
}

}  // namespace
}  // namespace Brimwick
