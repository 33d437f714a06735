/*
 * Publishes the start-up scenes and the external picture reader to Lua, with one class binding per
 * type built inside a single call. Static fields are bound by address and the singletons through
 * small getters that run at each access, so scripts work on the C++ state itself.
 */
#include "startup/scenes/scenes_lua.h"

#include "engine/lua/lua_state.h"
#include "foundation/services/singleton_lua.h"
#include "startup/scenes/external_texture_reader.h"
#include "startup/scenes/pre_loading_scene.h"
#include "startup/scenes/update_scene.h"

namespace Brimwick {

void BindScenes(engine::LuaState& lua) {
  // The described fields and methods (camera, OnBackgroundClicked, HideLogo) come with the types.
  engine::LuaClass<UpdateScene>(lua)
      .StaticProperty(
          "Instance", [] { return UpdateScene::Instance(); },
          [](UpdateScene* scene) { UpdateScene::SetInstance(scene); })
      .Field("can", &UpdateScene::can)
      .Field("bgFarImg", &UpdateScene::bgFarImg)
      .Field("bgMidImg", &UpdateScene::bgMidImg)
      .Field("bgNearImg", &UpdateScene::bgNearImg)
      .Field("logImg", &UpdateScene::logImg);

  // Instance has a getter and no setter here, unlike UpdateScene's, so scripts can read the login
  // scene but not replace it.
  engine::LuaClass<PreLoginScene>(lua)
      .StaticProperty("Instance", [] { return PreLoginScene::Instance(); })
      .Field("logImg", &PreLoginScene::logImg);

  // The scene fields (loadingCanvas, backImage, canvas, logo18Image) come with the type's description.
  engine::LuaClass<PreLoadingScene>(lua)
      .StaticField("inPreloading", &PreLoadingScene::inPreloading)
      .StaticField("prealoadingTips", &PreLoadingScene::prealoadingTips)
      .StaticField("loadingPanel", &PreLoadingScene::loadingPanel)
      .Static("DestroySelf", &PreLoadingScene::DestroySelf)
      .Field("processAction", &PreLoadingScene::processAction);

  engine::LuaClass<ExternalTextureReader> reader(lua);
  // The singleton binding is added to the class object first and the rest is chained onto its
  // result. Both picture properties give out the bare pointer from get(), so a script that stores
  // one has no share in its lifetime.
  Quillmore::BindSingleton(reader)
      .Static("GetInstance", [] { return ExternalTextureReader::GetInstance(); })
      .Method("Clear", &ExternalTextureReader::Clear)
      .Property("bgTexture", [](ExternalTextureReader& r) -> engine::Texture* { return r.bgTexture().get(); })
      .Property("logoSprite",
                [](ExternalTextureReader& r) -> engine::Sprite* { return r.logoSprite().get(); });
}

}  // namespace Brimwick
