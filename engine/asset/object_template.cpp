#include "engine/asset/object_template.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/asset/asset_types.h"
#include "engine/asset/detail/json_fields.h"
#include "engine/core/json.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace engine {

using Json = nlohmann::json;

struct ObjectTemplate::Tree {
  Json root;
  Handle<SceneObject> prototype;
};

namespace {

// A path as reports show it: "(root)" for the root; a long one by its last part, so that a report's length
// does not grow with the depth of a hostile template.
std::string PathText(std::string_view path) {
  constexpr std::size_t kShown = 240;
  if (path.empty()) return "(root)";
  if (path.size() <= kShown) return std::string(path);
  std::size_t from = path.size() - kShown;
  while (from < path.size() && (static_cast<unsigned char>(path[from]) & 0xC0) == 0x80) ++from;
  return "..." + std::string(path.substr(from));
}

std::string ChildName(const Json& child) {
  if (child.is_object())
    if (auto it = child.find("name"); it != child.end() && it->is_string()) return it->get<std::string>();
  return "New Object";
}

// The path of the object whose nodes are being read, grown and cut back as the walk goes down and up, so
// that no level copies the path above it. A template's depth is bounded by the JSON depth bound its text is
// read under (an object and its "children" array are two levels).
class PathBuilder {
 public:
  // Appends a child's name for the lifetime of the returned guard.
  class Level {
   public:
    Level(PathBuilder& path, std::string_view name) : path_(path), size_(path.text_.size()) {
      if (!path.text_.empty()) path.text_ += '/';
      path.text_ += name;
    }
    ~Level() { path_.text_.resize(size_); }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    PathBuilder& path_;
    std::size_t size_;
  };

  std::string_view Text() const { return text_; }

 private:
  std::string text_;
};

// ---- Shape check: everything but type and field names is fixed when the text is read ----

class ShapeCheck {
 public:
  explicit ShapeCheck(const std::string& templateName) : name_(templateName) {}

  void Object(const Json& node) {
    if (!node.is_object()) Fail("an object must be a JSON object");
    for (const auto& [key, value] : node.items()) {
      if (key == "name" || key == "tag") {
        if (!value.is_string()) Fail(fmt::format("\"{}\" must be a string", key));
      } else if (key == "layer") {
        if (!value.is_string() && !value.is_number_integer())
          Fail("\"layer\" must be a number or a layer name");
      } else if (key == "active") {
        if (!value.is_boolean()) Fail("\"active\" must be true or false");
      } else if (key == "transform") {
        TransformNode(value);
      } else if (key == "components") {
        if (!value.is_array()) Fail("\"components\" must be an array");
        for (const Json& c : value) Component(c);
      } else if (key == "children") {
        if (!value.is_array()) Fail("\"children\" must be an array");
      } else {
        Fail(fmt::format("unknown key \"{}\"", key));
      }
    }
    if (auto it = node.find("children"); it != node.end()) {
      for (const Json& child : *it) {
        const PathBuilder::Level level(path_, ChildName(child));
        Object(child);
      }
    }
  }

 private:
  void TransformNode(const Json& t) {
    if (!t.is_object()) Fail("\"transform\" must be an object");
    for (const auto& [key, value] : t.items()) {
      if (key == "type") {
        if (!value.is_string()) Fail("the transform's \"type\" must be a string");
      } else if (key == "localPosition" || key == "localEulerAngles" || key == "localScale") {
        Numbers(value, 3, key);
      } else if (key == "localRotation") {
        Numbers(value, 4, key);
      } else if (key == "fields") {
        Fields(value);
      } else {
        Fail(fmt::format("unknown transform key \"{}\"", key));
      }
    }
    if (t.contains("localRotation") && t.contains("localEulerAngles"))
      Fail("a transform takes \"localRotation\" or \"localEulerAngles\", not both");
  }

  void Component(const Json& c) {
    if (!c.is_object()) Fail("a component must be a JSON object");
    auto type = c.find("type");
    if (type == c.end() || !type->is_string()) Fail("a component needs its \"type\" as a string");
    for (const auto& [key, value] : c.items()) {
      if (key == "type") continue;
      if (key == "enabled") {
        if (!value.is_boolean()) Fail("\"enabled\" must be true or false");
      } else if (key == "fields") {
        Fields(value);
      } else {
        Fail(fmt::format("unknown component key \"{}\" (fields go under \"fields\")", key));
      }
    }
  }

  void Fields(const Json& fields) {
    if (!fields.is_object()) Fail("\"fields\" must be an object");
    for (const auto& [key, value] : fields.items()) FieldValue(value, key);
  }

  // An object as a value is a reference to an object of the tree or to an asset, and nothing else.
  void FieldValue(const Json& v, const std::string& field) {
    if (v.is_array()) {
      for (const Json& e : v) FieldValue(e, field);
    } else if (v.is_object() && v.contains("asset")) {
      if (v.size() != 1 || !v["asset"].is_string())
        Fail(fmt::format("field \"{}\": an asset reference is {{\"asset\": \"<name>\"}}", field));
    } else if (v.is_object()) {
      auto ref = v.find("ref");
      if (ref == v.end() || !ref->is_string())
        Fail(
            fmt::format("field \"{}\": an object value is a reference and needs \"ref\" as a string", field));
      for (const auto& [key, value] : v.items()) {
        if (key == "ref") continue;
        if (key != "component" || !value.is_string())
          Fail(
              fmt::format("field \"{}\": a reference takes only \"ref\" and \"component\" (strings)", field));
      }
    }
  }

  void Numbers(const Json& v, std::size_t count, const std::string& key) {
    if (!v.is_array() || v.size() != count) Fail(fmt::format("\"{}\" must be {} numbers", key, count));
    for (const Json& e : v)
      if (!e.is_number()) Fail(fmt::format("\"{}\" must be {} numbers", key, count));
  }

  [[noreturn]] void Fail(const std::string& what) {
    throw FormatError(fmt::format("Template \"{}\": {}: {}", name_, PathText(path_.Text()), what));
  }

  const std::string& name_;
  PathBuilder path_;
};

// ---- Building ----

float Number(const Json& v) {
  return v.get<float>();
}

Vector3 ToVector3(const Json& v) {
  return {Number(v[0]), Number(v[1]), Number(v[2])};
}

class Builder {
 public:
  Builder(const std::string& templateName, const ObjectTemplate::AssetResolver& assets)
      : name_(templateName), assets_(assets) {}

  SceneObject* Build(const Json& rootNode) {
    RegisterAssetTypes();
    root_ = SceneObject::CreatePrototype(rootNode.value("name", name_));
    Setup(root_, rootNode);
    // Fields once every object and component exists, parents first, so references resolve anywhere.
    for (const Pending& p : pending_) {
      detail::JsonFields fields([this](const Json& ref) { return Resolve(ref); },
                                [&](const std::string& what) { Report(PathOf(p.owner), what); });
      fields.Apply(*p.target, *p.fields);
    }
    return root_;
  }

 private:
  struct Pending {
    Object* target;
    const Json* fields;
    SceneObject* owner;  // its path is made only should a report need it
  };

  void Setup(SceneObject* object, const Json& node) {
    if (auto it = node.find("tag"); it != node.end()) object->SetTag(it->get<std::string>());
    if (auto it = node.find("layer"); it != node.end()) {
      const std::int64_t layer =
          it->is_string() ? Layers::NameToLayer(it->get<std::string>()) : it->get<std::int64_t>();
      if (layer < 0 || layer >= Layers::kCount)
        Report(path_.Text(), fmt::format("layer {} is not a layer, skipped", it->dump()));
      else
        object->SetLayer(static_cast<int>(layer));
    }
    if (auto it = node.find("active"); it != node.end()) object->SetActive(it->get<bool>());
    if (auto it = node.find("transform"); it != node.end()) SetupTransform(object, *it);
    if (auto it = node.find("components"); it != node.end())
      for (const Json& c : *it) AddComponent(object, c);
    if (auto it = node.find("children"); it != node.end()) {
      for (const Json& childNode : *it) {
        std::string childName = ChildName(childNode);
        const PathBuilder::Level level(path_, childName);
        SceneObject* child = SceneObject::Create(std::move(childName), object->GetTransform());
        Setup(child, childNode);
      }
    }
  }

  void SetupTransform(SceneObject* object, const Json& t) {
    if (auto it = t.find("type"); it != t.end()) {
      const std::string typeName = it->get<std::string>();
      const TypeInfo* type = TypeRegistry::Find(typeName);
      if (!type)
        Report(path_.Text(), fmt::format("unknown transform type \"{}\", skipped", typeName));
      else if (!type->IsA(Transform::StaticType()))
        Report(path_.Text(), fmt::format("\"{}\" is not a transform type, skipped", typeName));
      else if (type != &Transform::StaticType() && !object->AddComponent(*type))
        Report(path_.Text(), fmt::format("transform type \"{}\" cannot be made, skipped", typeName));
    }
    Transform* transform = object->GetTransform();
    if (auto it = t.find("localPosition"); it != t.end()) transform->SetLocalPosition(ToVector3(*it));
    if (auto it = t.find("localEulerAngles"); it != t.end()) transform->SetLocalEulerAngles(ToVector3(*it));
    if (auto it = t.find("localRotation"); it != t.end()) {
      const Json& q = *it;
      transform->SetLocalRotation(Quaternion(Number(q[0]), Number(q[1]), Number(q[2]), Number(q[3])));
    }
    if (auto it = t.find("localScale"); it != t.end()) transform->SetLocalScale(ToVector3(*it));
    if (auto it = t.find("fields"); it != t.end()) pending_.push_back({transform, &*it, object});
  }

  void AddComponent(SceneObject* object, const Json& c) {
    const std::string_view path = path_.Text();
    const std::string typeName = c["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) return Report(path, fmt::format("unknown component type \"{}\", skipped", typeName));
    if (type->IsA(Transform::StaticType()))
      return Report(
          path, fmt::format("\"{}\" is a transform: give it as the transform's \"type\"; skipped", typeName));
    if (!type->IsA(Component::StaticType()) || !type->CanCreate())
      return Report(path, fmt::format("\"{}\" is not a component that can be made, skipped", typeName));
    Component* component = object->AddComponent(*type);
    if (!component)
      return Report(path, fmt::format("component \"{}\" could not be added, skipped", typeName));
    if (auto it = c.find("enabled"); it != c.end()) component->SetEnabled(it->get<bool>());
    if (auto it = c.find("fields"); it != c.end()) pending_.push_back({component, &*it, object});
  }

  Value Resolve(const Json& ref) {
    if (auto asset = ref.find("asset"); asset != ref.end()) return ResolveAsset(asset->get<std::string>());
    const std::string path = ref["ref"].get<std::string>();
    Transform* found = path.empty() ? root_->GetTransform() : root_->GetTransform()->Find(path);
    if (!found)
      throw detail::UnresolvedReference{fmt::format("no object at \"{}\" below the template's root", path)};
    SceneObject* object = found->GetSceneObject();
    auto component = ref.find("component");
    if (component == ref.end()) return Value(Handle<SceneObject>(object));
    const std::string typeName = component->get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type)
      throw detail::UnresolvedReference{
          fmt::format("unknown component type \"{}\" in a reference", typeName)};
    Component* c = object->GetComponent(*type);
    if (!c) throw detail::UnresolvedReference{fmt::format("\"{}\" has no {}", path, typeName)};
    return Value(Handle<Component>(c));
  }

  Value ResolveAsset(const std::string& name) {
    std::shared_ptr<Asset> asset = assets_ ? assets_(name) : nullptr;
    if (!asset) throw detail::UnresolvedReference{fmt::format("no asset \"{}\" to refer to", name)};
    return Value(Handle<Asset>(asset.get()));
  }

  // The path of `object` below the root, from the names of the tree built.
  std::string PathOf(SceneObject* object) const {
    std::vector<std::string_view> names;
    for (Transform* at = object->GetTransform(); at && at != root_->GetTransform(); at = at->Parent())
      names.push_back(at->GetSceneObject()->Name());
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
      if (!path.empty()) path += '/';
      path += *it;
    }
    return path;
  }

  void Report(std::string_view path, const std::string& what) {
    Log::Error("Template \"{}\": {}: {}", name_, PathText(path), what);
  }

  const std::string& name_;
  const ObjectTemplate::AssetResolver& assets_;
  SceneObject* root_ = nullptr;
  std::vector<Pending> pending_;
  PathBuilder path_;  // of the object being set up
};

}  // namespace

ObjectTemplate::ObjectTemplate(std::string name, std::unique_ptr<Tree> tree, AssetResolver assets)
    : name_(std::move(name)), tree_(std::move(tree)), assets_(std::move(assets)) {}
ObjectTemplate::ObjectTemplate(ObjectTemplate&&) noexcept = default;
ObjectTemplate& ObjectTemplate::operator=(ObjectTemplate&&) noexcept = default;
ObjectTemplate::~ObjectTemplate() = default;

ObjectTemplate ObjectTemplate::FromText(std::string name, std::string_view json, AssetResolver assets) {
  Json root = ParseJson(json, fmt::format("Template \"{}\"", name));
  return FromJson(std::move(name), std::move(root), std::move(assets));
}

ObjectTemplate ObjectTemplate::FromJson(std::string name, Json root, AssetResolver assets) {
  auto tree = std::make_unique<Tree>();
  tree->root = std::move(root);
  if (!tree->root.is_object())
    throw FormatError(fmt::format("Template \"{}\": the root must be an object", name));
  ShapeCheck(name).Object(tree->root);
  return ObjectTemplate(std::move(name), std::move(tree), std::move(assets));
}

SceneObject* ObjectTemplate::Prototype() {
  if (SceneObject* built = tree_->prototype.Get()) return built;
  SceneObject* built = Builder(name_, assets_).Build(tree_->root);
  tree_->prototype = built;
  return built;
}

TemplateAsset::TemplateAsset(ObjectTemplate objectTemplate) : template_(std::move(objectTemplate)) {
  built_ = template_.Prototype();
}

SceneObject* TemplateAsset::Prototype() {
  if (!IsAlive()) return nullptr;
  SceneObject* prototype = template_.Prototype();
  built_ = prototype;
  return prototype;
}

void TemplateAsset::ReleaseContent() {
  if (SceneObject* prototype = built_.Get()) DestroyImmediate(prototype);
  built_.Reset();
}

}  // namespace engine
