#pragma once
// Object templates: our own format for trees of scene objects, a JSON text (docs/templates.md) that names
// each object's name, tag, layer, active flag, transform and components with their described fields, and its
// children. Building a template makes its prototype tree (inert, never found, kept by scene loads) once;
// Instantiate (engine/core/scene_object.h) makes live copies of the prototype.
//
// Templates come from text so that any container can carry them: the built-in resources
// (BuiltinResources::LoadTemplate) and bundles (TemplateAsset, an entry of type "template").

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/asset/asset.h"
#include "engine/core/object.h"

namespace engine {

class SceneObject;

class ObjectTemplate {
 public:
  // Finds the asset a field names with {"asset": name}: the asset, or none when there is no such asset.
  using AssetResolver = std::function<std::shared_ptr<Asset>(std::string_view name)>;

  // Parses a template. Throws FormatError, naming the template and the object, when the text is not JSON or
  // does not have the template's shape (an unknown key, a transform value of the wrong length, a reference
  // without its path, ...). Unknown component types and fields and values that do not fit are not errors
  // here: building logs each with the template's name and skips it, and so is an asset reference that
  // `assets` does not resolve (without a resolver, none does).
  static ObjectTemplate FromText(std::string name, std::string_view json, AssetResolver assets = {});
  // FromText for a text already parsed (a root of a scene entry, say), taken over without a copy.
  static ObjectTemplate FromJson(std::string name, nlohmann::json root, AssetResolver assets = {});

  ObjectTemplate(ObjectTemplate&&) noexcept;
  ObjectTemplate& operator=(ObjectTemplate&&) noexcept;
  ~ObjectTemplate();

  const std::string& Name() const { return name_; }

  // The prototype tree: built on the first call (main thread only) and returned again while it lives; built
  // anew once it has been destroyed (by an engine reset). Never none.
  SceneObject* Prototype();

 private:
  struct Tree;
  ObjectTemplate(std::string name, std::unique_ptr<Tree> tree, AssetResolver assets);

  std::string name_;
  std::unique_ptr<Tree> tree_;
  AssetResolver assets_;
};

// A template entry of a bundle. Decoding checks the text and builds the prototype, whose root is named
// like the entry's file ("assets/res/ui/Login.prefab" gives "Login") unless the text names it; asset
// references name assets of the same bundle (by the bundle's lookup rules). Unloading the bundle with its
// assets destroys the prototype; copies made from it live on.
class TemplateAsset final : public Asset {
  ZR5_TYPE(TemplateAsset, Asset, "Engine.TemplateAsset")

 public:
  explicit TemplateAsset(ObjectTemplate objectTemplate);

  // The prototype; none once the asset was unloaded. Main thread only.
  SceneObject* Prototype();

  // The template stays while its bundle is loaded: prototypes are held by pointer (pools, loaders), which
  // no count sees, so an unused-asset sweep never takes it.
  bool IsReferenced() const override { return true; }

 protected:
  void ReleaseContent() override;

 private:
  ObjectTemplate template_;
  Handle<SceneObject> built_;
};

}  // namespace engine
