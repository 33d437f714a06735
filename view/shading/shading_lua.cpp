/*
 * Exposes the shader property data and ShaderManager to Lua. The data classes have getters only,
 * so scripts can inspect sets but not edit them, while the manager's overloads are registered
 * under shared names and told apart by their arguments. A script can load sets by asset name or
 * from assets it already holds, then dress a material either by entity kind or with a set it read
 * from an asset.
 */
#include "view/shading/shading_lua.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/lua/lua_state.h"
#include "engine/render/material.h"
#include "view/shading/shader_asset.h"
#include "view/shading/shader_manager.h"

void BindShading(engine::LuaState& lua) {
  using EntityType = ShaderAsset::EntityType;
  using PropertyType = ShaderAsset::PropertyType;
  // Scripts pass materials they got from renderers; the class needs no members of its own here.
  engine::LuaClass<engine::Material>{lua};
  // The lambda's return type is a value, so the getter hands out a copy of the list and changes to
  // it do not reach the asset. The list getters of ShaderElement and EntityShader below work the
  // same way.
  engine::LuaClass<ShaderAsset>(lua).Property("Propertys", [](const ShaderAsset& a) { return a.Propertys; });
  engine::LuaClass<ShaderAsset::ShaderProperty>(lua, "ShaderAsset.ShaderProperty")
      .Property("Property", [](const ShaderAsset::ShaderProperty& p) { return p.Property; })
      .Property("Type", [](const ShaderAsset::ShaderProperty& p) { return p.Type; })
      .Property("Value", [](const ShaderAsset::ShaderProperty& p) { return p.Value; });
  engine::LuaClass<ShaderAsset::ShaderElement>(lua, "ShaderAsset.ShaderElement")
      .Property("ShaderName", [](const ShaderAsset::ShaderElement& e) { return e.ShaderName; })
      .Property("Propertys", [](const ShaderAsset::ShaderElement& e) { return e.Propertys; });
  engine::LuaClass<ShaderAsset::EntityShader>(lua, "ShaderAsset.EntityShader")
      .Property("EntityType", [](const ShaderAsset::EntityShader& s) { return s.EntityType; })
      .Property("Elements", [](const ShaderAsset::EntityShader& s) { return s.Elements; });
  // The names are listed by hand: a new enumerator in ShaderAsset needs its own line here before
  // scripts can use it by name. The same holds for PropertyType below.
  engine::LuaEnum<EntityType>(lua, "ShaderAsset.EntityType")
      .Value("Self", EntityType::Self)
      .Value("Role", EntityType::Role)
      .Value("NPC", EntityType::NPC)
      .Value("Monster", EntityType::Monster)
      .Value("Pet", EntityType::Pet);
  engine::LuaEnum<PropertyType>(lua, "ShaderAsset.PropertyType")
      .Value("Int", PropertyType::Int)
      .Value("Float", PropertyType::Float)
      .Value("Color", PropertyType::Color)
      .Value("Vector", PropertyType::Vector);

  using Assets = std::vector<std::shared_ptr<ShaderAsset>>;
  // LoadPropertys takes a list of names or a list of assets; the lambdas select the C++ overload
  // by parameter type.
  engine::LuaClass<ShaderManager>(lua, "ShaderManager")
      .StaticProperty("Instance", [] { return ShaderManager::Instance(); })
      .Method("LoadPropertys",
              [](ShaderManager& m, const std::vector<std::string>& names) { m.LoadPropertys(names); })
      .Method("LoadPropertys", [](ShaderManager& m, const Assets& assets) { m.LoadPropertys(assets); })
      .Method("SetMaterialProperty", [](ShaderManager& m, const std::shared_ptr<engine::Material>& material,
                                        EntityType kind) { m.SetMaterialProperty(material.get(), kind); })
      .Static("SetMaterialProperty",
              [](const ShaderAsset::EntityShader& set, const std::shared_ptr<engine::Material>& material) {
                // The static form takes the set first and the material second, the reverse of the
                // method's material and kind. The shared pointer keeps the material alive during
                // the call.
                ShaderManager::SetMaterialProperty(set, material.get());
              });
}
