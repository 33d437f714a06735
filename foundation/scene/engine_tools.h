#pragma once
// Helpers over scene objects and cameras: children, layers, activation, destruction, hierarchy texts, the
// side midpoints and corners of a camera's view, hexadecimal colour fields in texts, rounding, premultiplied
// alpha, the screen size and the clipboard. Script-visible (as EngineTools) unless a member says otherwise.
//
// None arguments are ignored (nothing happens, false or none comes back) unless a member says otherwise.
// Hexadecimal digits are read with EngineMath::HexToDecimal, under which every character that is not a
// digit counts as 15: the colour readers never fail on content, only on a text too short for the digits
// they read (engine::ArgumentError).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {
class Camera;
}

class EngineTools {
 public:
  EngineTools() = delete;

  using Points = std::array<engine::Vector3, 4>;

  // min when min equals max; otherwise a uniform integer between them, both included (either order).
  static int RandomRange(int min, int max);
  // The names from the root down to the object joined by "\"; empty for none.
  static std::string GetHierarchy(const engine::SceneObject* obj);
  // "Null" for none; otherwise the object's full class name, without a leading "UI" or "Engine.".
  static std::string GetTypeName(const engine::Object* obj);
  // The same for the described class T. Not script-visible.
  template <typename T>
  static std::string GetTypeName() {
    return ShortTypeName(T::StaticType().FullName());
  }
  // Editor hooks: they do nothing.
  static void RegisterUndo(const engine::Object* obj, std::string_view name);
  static void SetDirty(const engine::Object* obj);

  // A new empty object; with a parent it becomes the parent's child with the local pose reset (position
  // zero, rotation identity, scale one) and the parent's layer. The undo flag has no effect.
  static engine::SceneObject* AddChild(engine::SceneObject* parent);
  static engine::SceneObject* AddChild(engine::SceneObject* parent, bool undo);
  // A copy of `prefab` (none for none), placed under the parent the same way.
  static engine::SceneObject* AddChild(engine::SceneObject* parent, const engine::SceneObject* prefab);
  // AddChild with the new object named GetTypeName<T>() and a T added to it. Not script-visible.
  template <typename T>
  static T* AddChild(engine::SceneObject* parent, bool undo = false) {
    engine::SceneObject* go = AddChild(parent, undo);
    go->SetName(GetTypeName<T>());
    return go->AddComponent<T>();
  }
  // The object's T, added when missing. Not script-visible.
  template <typename T>
  static T* AddMissingComponent(engine::SceneObject* go) {
    return go ? go->GetOrAddComponent<T>() : nullptr;
  }

  // Makes obj the parent's child with the local pose reset; it and all its descendants take the parent's
  // layer.
  static void SetParent(engine::SceneObject* obj, engine::SceneObject* parent);
  // The layer of every descendant of t (children in index order, depth first), not t's own object.
  static void SetChildLayer(engine::Transform* t, int layer);
  // The layer of the object and all its descendants.
  static void SetLayer(engine::SceneObject* go, int layer);
  // The top-most ancestor, or the object itself.
  static engine::SceneObject* GetRoot(engine::SceneObject* go);
  // A scene object (a transform stands for its object) leaves its parent at once and is destroyed at the
  // end of the frame; anything else is destroyed at the end of the frame.
  static void Destroy(engine::Object* obj);
  // Destroyed at the end of the frame (at once only in an editor, which this never is).
  static void DestroyImmediate(engine::Object* obj);
  // True when parent is child itself or one of its ancestors.
  static bool IsChild(const engine::Transform* parent, const engine::Transform* child);

  // Sets t's object active; with the compatibility flag, when no direct child is active by itself,
  // activates every child the same way (down to the first level that has an active child). Not
  // script-visible.
  static void Activate(engine::Transform* t, bool compatibilityMode = false);
  // Sets t's object inactive. Not script-visible.
  static void Deactivate(engine::Transform* t);
  // Activate(transform, compatibilityMode) or Deactivate; nothing for a none or destroyed object.
  static void SetActive(engine::SceneObject* go, bool state, bool compatibilityMode = true);
  // The object's own active state only.
  static void SetActiveSelf(engine::SceneObject* go, bool state);
  // Activate (without compatibility) or Deactivate every direct child.
  static void SetActiveChildren(engine::SceneObject* go, bool state);
  // The component exists, is enabled and its object is active in the hierarchy. IsActive is not
  // script-visible.
  static bool IsActive(const engine::Component* mb);
  static bool GetActive(const engine::Component* mb);
  // The object exists and is active in the hierarchy.
  static bool GetActive(const engine::SceneObject* go);

  // Each component to the nearest integer, halves to the even neighbour.
  static engine::Vector3 Round(engine::Vector3 v);
  // Unchanged when alpha is exactly 1; otherwise (r·a, g·a, b·a, a).
  static engine::Color ApplyPMA(engine::Color c);

  // The system clipboard's text (the `clipboard` property).
  static std::string GetClipboard();
  static void SetClipboard(std::string text);
  // The screen's width and height in pixels (the `screenSize` property).
  static engine::Vector2 screenSize();

  // The midpoints of the view's left, top, right and bottom edges at `depth` in front of the camera (the
  // middle of the clip range without one), in world space or in `relativeTo`'s local space. Every call
  // fills and returns the same array. A none camera throws engine::ArgumentError.
  static const Points& GetSides(const engine::Camera* cam);
  static const Points& GetSides(const engine::Camera* cam, float depth);
  static const Points& GetSides(const engine::Camera* cam, const engine::Transform* relativeTo);
  static const Points& GetSides(const engine::Camera* cam, float depth, const engine::Transform* relativeTo);
  // The view's bottom-left, top-left, top-right and bottom-right corners, with the same forms.
  static const Points& GetWorldCorners(const engine::Camera* cam);
  static const Points& GetWorldCorners(const engine::Camera* cam, float depth);
  static const Points& GetWorldCorners(const engine::Camera* cam, const engine::Transform* relativeTo);
  static const Points& GetWorldCorners(const engine::Camera* cam, float depth,
                                       const engine::Transform* relativeTo);

  // "<null>" for none; otherwise the object's full class name (cut after its last "/" when that is not
  // the first character), then "/" and the method name unless that is empty.
  static std::string GetFuncName(const engine::Object* obj, std::string_view method);

  // The two digits at index + 1 and index + 2 as one byte over 255, clamped to 0..1.
  static float ParseAlpha(std::string_view text, int index);
  // ParseColor24.
  static engine::Color ParseColor(std::string_view text, int offset);
  // RRGGBB from the offset, each byte times 0.003921569; alpha 1.
  static engine::Color ParseColor24(std::string_view text, int offset);
  // RRGGBBAA from the offset, each byte times 0.003921569.
  static engine::Color ParseColor32(std::string_view text, int offset);

  // Calls the described method `funcName` without arguments on every T of the object that has one, in
  // component order. Not script-visible.
  template <typename T>
  static void Execute(engine::SceneObject* go, std::string_view funcName) {
    if (!go) return;
    for (T* component : go->GetComponents<T>()) CallByName(*component, funcName);
  }
  // Execute on the root, then on each child's subtree in index order. Not script-visible.
  template <typename T>
  static void ExecuteAll(engine::SceneObject* root, std::string_view funcName) {
    if (!root) return;
    Execute<T>(root, funcName);
    // A copy: a called method may change the children.
    const std::vector<engine::Transform*> children = root->GetTransform()->Children();
    for (engine::Transform* child : children) ExecuteAll<T>(child->GetSceneObject(), funcName);
  }

 private:
  static std::string ShortTypeName(std::string_view fullName);
  static void CallByName(engine::Object& obj, std::string_view funcName);
  static const Points& Sides(const engine::Camera* cam, const float* depth,
                             const engine::Transform* relativeTo, bool corners);
};
