#pragma once
// Template skills in real LuaJIT: the facade's script manager with the engine's, the fight's and the
// template skills' bindings, a Main.lua of the test's own, and helpers to run and evaluate script text.

#include <gtest/gtest.h>

#include <string>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/lua/engine_lua.h"
#include "fight/fight_lua.h"
#include "skill/template/template_lua.h"
#include "support/lua_eval.h"
#include "template_skill_fixture.h"

namespace zr5::test {

class TemplateScriptTest : public TemplateSkillTest {
 protected:
  // Starts the script host on `scripts` (the text of Main.lua, which defines Main).
  void StartScripts(const std::string& scripts) {
    Brimwick::AppConst::LuaBundleMode = false;
    Brimwick::LuaManager::stateHooks.Install({[](engine::LuaState& l) {
      engine::BindEngine(l);
      Brimwick::BindFight(l);
      Brimwick::BindSkillTemplate(l);
    }});
    package_.Folder().Write("package/Brimwick/Lua/Main.lua", scripts);
    lua = Brimwick::AppFacade::Instance().AddManager<Brimwick::LuaManager>();
    lua->InitStart(nullptr);
    ASSERT_NE(lua->mainLua(), nullptr);
  }
  void TearDown() override {
    Brimwick::LuaManager::stateHooks.Reset();
    TemplateSkillTest::TearDown();
  }
  engine::LuaState& L() { return *lua->mainLua(); }
  void Run(const std::string& code) { L().DoString(code, "=test"); }
  template <typename T>
  T Get(const std::string& expr) {
    return Eval<T>(L(), expr);
  }

  Brimwick::LuaManager* lua = nullptr;
};

}  // namespace zr5::test
