/*
 * Describes the engine's core classes to a script state, with a chain of builder calls per class
 * that turns C++ accessors into script properties, methods and static functions. A property given
 * one accessor can only be read. The Lua chunk at the end copies class tables out of `Engine`, so
 * it has to run after the classes are bound.
 */
#include "engine/lua/engine_lua.h"

#include "engine/asset/asset.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/lua/lua_state.h"
#include "engine/lua/script_log.h"

namespace engine {

// A second call on the same state would not replace the methods: AddFunction finds the existing
// set and appends each callable as one more overload.
void BindEngine(LuaState& lua) {
  // For `c.transform = t` no setter is found but a getter is, so the write raises
  // "'Engine.Component.transform' is read-only".
  LuaClass<Component>(lua)
      .Property("sceneObject", &Component::GetSceneObject)
      .Property("transform", &Component::GetTransform)
      .Property("name", [](const Component& c) { return c.Name(); })
      .Property("enabled", &Component::IsEnabled, &Component::SetEnabled)
      .Property("isActiveAndEnabled", &Component::IsActiveAndEnabled);

  // The two SetParent entries share one overload set and are told apart by argument count, the
  // object included: `t:SetParent(p)` passes 2 and gets the `true` given here, `t:SetParent(p,
  // false)` passes 3.
  LuaClass<Transform>(lua)
      .Property("parent", &Transform::Parent)
      .Property("childCount", &Transform::ChildCount)
      .Property("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
      .Property("position", &Transform::Position, &Transform::SetPosition)
      .Property("localRotation", &Transform::LocalRotation, &Transform::SetLocalRotation)
      .Property("rotation", &Transform::Rotation, &Transform::SetRotation)
      .Property("localEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("eulerAngles", &Transform::EulerAngles, &Transform::SetEulerAngles)
      .Property("localScale", &Transform::LocalScale, &Transform::SetLocalScale)
      .Method("GetChild", &Transform::GetChild)
      .Method("Find", &Transform::Find)
      .Method("SetParent", [](Transform& t, Transform* parent) { t.SetParent(parent, true); })
      .Method("SetParent", [](Transform& t, Transform* parent, bool keep) { t.SetParent(parent, keep); })
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex);

  // Instantiate tests its argument before dereferencing it, so a null source gives a null result.
  LuaClass<SceneObject>(lua)
      .Static("Find", [](std::string_view name) { return SceneObject::Find(name); })
      .Static("Create", [](std::string name) { return SceneObject::Create(std::move(name)); })
      .Static("Destroy", [](Object* o) { Destroy(o); })
      .Static("KeepAcrossLoads", [](SceneObject* o) { KeepAcrossLoads(o); })
      .Static("Instantiate", [](SceneObject* o) { return o ? Instantiate(*o) : nullptr; })
      .Property(
          "name", [](const SceneObject& o) { return o.Name(); },
          [](SceneObject& o, std::string name) { o.SetName(std::move(name)); })
      .Property("transform", &SceneObject::GetTransform)
      .Property(
          "tag", [](const SceneObject& o) { return o.Tag(); },
          [](SceneObject& o, std::string tag) { o.SetTag(std::move(tag)); })
      .Property("layer", &SceneObject::Layer, &SceneObject::SetLayer)
      .Property("activeSelf", &SceneObject::ActiveSelf)
      .Property("activeInHierarchy", &SceneObject::ActiveInHierarchy)
      .Method("SetActive", &SceneObject::SetActive)
      .Method("CompareTag", &SceneObject::CompareTag)
      // Components by their described type name ("Engine.Camera", or a unique simple name).
      .Method("GetComponent", [](const SceneObject& o, std::string_view type) -> Component* {
        const TypeInfo* info = TypeRegistry::Find(type);
        // A type name that the registry does not find gives null, not an error, so a misspelt name
        // goes unreported here.
        return info ? o.GetComponent(*info) : nullptr;
      });

  // Assets: a name; text assets their text and bytes (byte strings in Lua).
  LuaClass<Asset>(lua).Property("name", [](const Asset& a) { return a.Name(); });
  LuaClass<TextAsset>(lua).Property("text", &TextAsset::Text).Property("bytes", [](const TextAsset& t) {
    return t.Bytes();
  });

  // The script side's log switch.
  LuaClass<ScriptLog>(lua, "Engine.ScriptLog")
      .StaticProperty("enabled", &ScriptLog::Enabled, &ScriptLog::SetEnabled);

  // `or` keeps a global that already holds a value, so an earlier definition of a short name wins.
  // The leading `=` makes Lua show the chunk name as it stands in error messages.
  lua.DoString(
      "SceneObject = SceneObject or Engine.SceneObject\n"
      "Transform = Transform or Engine.Transform\n"
      "Component = Component or Engine.Component\n"
      "ScriptLog = ScriptLog or Engine.ScriptLog\n",
      "=engine bindings");
}

}  // namespace engine
