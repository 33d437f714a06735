#pragma once
// Object templates: our own format for trees of scene objects, a JSON text (docs/templates.md) that names
// each object's name, tag, layer, active flag, transform and components with their described fields, and its
// children. Building a template makes its prototype tree (inert, never found, kept by scene loads) once;
// Instantiate (engine/core/scene_object.h) makes live copies of the prototype.
//
// Templates come from text so that any container can carry them: the built-in resources
// (BuiltinResources::LoadTemplate) and, later, bundles.

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class SceneObject;

class ObjectTemplate {
 public:
  // Parses a template. Throws FormatError, naming the template and the object, when the text is not JSON or
  // does not have the template's shape (an unknown key, a transform value of the wrong length, a reference
  // without its path, ...). Unknown component types and fields and values that do not fit are not errors
  // here: building logs each with the template's name and skips it.
  static ObjectTemplate FromText(std::string name, std::string_view json);

  ObjectTemplate(ObjectTemplate&&) noexcept;
  ObjectTemplate& operator=(ObjectTemplate&&) noexcept;
  ~ObjectTemplate();

  const std::string& Name() const { return name_; }

  // The prototype tree: built on the first call (main thread only) and returned again while it lives; built
  // anew once it has been destroyed (by an engine reset). Never none.
  SceneObject* Prototype();

 private:
  struct Tree;
  ObjectTemplate(std::string name, std::unique_ptr<Tree> tree);

  std::string name_;
  std::unique_ptr<Tree> tree_;
};

}  // namespace engine
