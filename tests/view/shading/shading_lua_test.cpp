/*
 * Drives the shader manager from one Lua function that takes assets and materials as arguments,
 * then checks the materials in C++. It covers lists passed from Lua tables, nested fields read
 * back by scripts, the enum tables and both forms of SetMaterialProperty.
 */
#include "view/shading/shading_lua.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "shading_fixture.h"
#include "support/lua_eval.h"
#include "view/shading/shader_manager.h"

namespace {

using zr5::test::Eval;
using zr5::test::MakeShaderAsset;
using zr5::test::ShaderSet;

TEST(ShadingLuaTest, ScriptsLoadSetsAndDressMaterialsByKind) {
  engine::LuaState lua;
  engine::BindEngine(lua);
  BindShading(lua);
  engine::Shader::Register("Custom/Monster", {"_Gloss", "_Rim"});
  engine::Shader::Register("Custom/Pet", {"_Gloss"});
  auto monsters = MakeShaderAsset({ShaderSet({4}, "Custom/Monster", {{"_Gloss", 1, "0.5"}})});
  auto pets = MakeShaderAsset({ShaderSet({5, 4}, "Custom/Pet", {{"_Gloss", 1, "0.25"}})});
  // Both materials start without a shader, so the names checked at the end come from the sets.
  auto monster = std::make_shared<engine::Material>();
  auto pet = std::make_shared<engine::Material>();
  // The colon form passes the manager and looks a kind up in its map; the dot form takes a set
  // directly. Lists count from 1 in Lua, so Propertys[1] is element 0 in C++.
  lua.DoString(R"(
    function dress(monsters, pets, monster, pet)
      local m = ShaderManager.Instance
      same = m == ShaderManager.Instance
      m:LoadPropertys({monsters, pets})
      -- pets' second set names monsters too, and wins; load only the first asset again.
      m:LoadPropertys({monsters})
      m:SetMaterialProperty(monster, ShaderAsset.EntityType.Monster)
      local set = pets.Propertys[1]
      kinds = #set.EntityType
      shaderName = set.Elements[1].ShaderName
      firstValue = set.Elements[1].Propertys[1].Value
      ShaderManager.SetMaterialProperty(set, pet)
      m:SetMaterialProperty(pet, ShaderAsset.EntityType.Pet)
    end)");
  engine::LogCapture log;
  lua.GetFunction("dress").Call(monsters, pets, monster, pet);
  EXPECT_TRUE(Eval<bool>(lua, "same"));
  EXPECT_EQ(Eval<int>(lua, "kinds"), 2);
  EXPECT_EQ(Eval<std::string>(lua, "shaderName"), "Custom/Pet");
  EXPECT_EQ(Eval<std::string>(lua, "firstValue"), "0.25");
  EXPECT_EQ(Eval<int>(lua, "ShaderAsset.EntityType.Self"), 1);
  EXPECT_EQ(Eval<int>(lua, "ShaderAsset.PropertyType.Vector"), 3);
  // After the first load kind 4 belongs to the pets asset. The second load rebuilds the map from
  // monsters alone, which is why this is not Custom/Pet with 0.25.
  EXPECT_EQ(monster->GetShader()->Name(), "Custom/Monster");
  EXPECT_FLOAT_EQ(monster->GetFloat("_Gloss"), 0.5f);
  // Set by the dot form. The lookup by kind that follows finds no Pet and leaves the material as
  // it was.
  EXPECT_EQ(pet->GetShader()->Name(), "Custom/Pet");
  EXPECT_FLOAT_EQ(pet->GetFloat("_Gloss"), 0.25f);
  // The first load also logs an error for kind 4 being named twice, so the log holds more than
  // this message.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Property shader manager Cant find Pet"));
  EXPECT_EQ(ShaderManager::Instance()->entityPropertys.size(), 1u);
  lua.Close();
}

}  // namespace
