#include "engine/asset/object_template.h"

#include <fmt/format.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/ui/ui_types.h"

namespace engine {

using Json = nlohmann::json;

struct ObjectTemplate::Tree {
  Json root;
  Handle<SceneObject> prototype;
};

namespace {

// The engine's own types can always be named, whether or not the program refers to them elsewhere.
void RegisterEngineTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    TypeRegistry::Register<Transform>();
    RegisterUiTypes();
  });
}

std::string PathText(const std::string& path) {
  return path.empty() ? "(root)" : path;
}

std::string ChildPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

// ---- Shape check: everything but type and field names is fixed when the text is read ----

class ShapeCheck {
 public:
  explicit ShapeCheck(const std::string& templateName) : name_(templateName) {}

  void Object(const Json& node, const std::string& path) {
    if (!node.is_object()) Fail(path, "an object must be a JSON object");
    for (const auto& [key, value] : node.items()) {
      if (key == "name" || key == "tag") {
        if (!value.is_string()) Fail(path, fmt::format("\"{}\" must be a string", key));
      } else if (key == "layer") {
        if (!value.is_string() && !value.is_number_integer())
          Fail(path, "\"layer\" must be a number or a layer name");
      } else if (key == "active") {
        if (!value.is_boolean()) Fail(path, "\"active\" must be true or false");
      } else if (key == "transform") {
        TransformNode(value, path);
      } else if (key == "components") {
        if (!value.is_array()) Fail(path, "\"components\" must be an array");
        for (const Json& c : value) Component(c, path);
      } else if (key == "children") {
        if (!value.is_array()) Fail(path, "\"children\" must be an array");
      } else {
        Fail(path, fmt::format("unknown key \"{}\"", key));
      }
    }
    if (auto it = node.find("children"); it != node.end()) {
      for (const Json& child : *it) {
        const std::string childName = child.is_object() && child.contains("name") && child["name"].is_string()
                                          ? child["name"].get<std::string>()
                                          : std::string("New Object");
        Object(child, ChildPath(path, childName));
      }
    }
  }

 private:
  void TransformNode(const Json& t, const std::string& path) {
    if (!t.is_object()) Fail(path, "\"transform\" must be an object");
    for (const auto& [key, value] : t.items()) {
      if (key == "type") {
        if (!value.is_string()) Fail(path, "the transform's \"type\" must be a string");
      } else if (key == "localPosition" || key == "localEulerAngles" || key == "localScale") {
        Numbers(value, 3, path, key);
      } else if (key == "localRotation") {
        Numbers(value, 4, path, key);
      } else if (key == "fields") {
        Fields(value, path);
      } else {
        Fail(path, fmt::format("unknown transform key \"{}\"", key));
      }
    }
    if (t.contains("localRotation") && t.contains("localEulerAngles"))
      Fail(path, "a transform takes \"localRotation\" or \"localEulerAngles\", not both");
  }

  void Component(const Json& c, const std::string& path) {
    if (!c.is_object()) Fail(path, "a component must be a JSON object");
    auto type = c.find("type");
    if (type == c.end() || !type->is_string()) Fail(path, "a component needs its \"type\" as a string");
    for (const auto& [key, value] : c.items()) {
      if (key == "type") continue;
      if (key == "enabled") {
        if (!value.is_boolean()) Fail(path, "\"enabled\" must be true or false");
      } else if (key == "fields") {
        Fields(value, path);
      } else {
        Fail(path, fmt::format("unknown component key \"{}\" (fields go under \"fields\")", key));
      }
    }
  }

  void Fields(const Json& fields, const std::string& path) {
    if (!fields.is_object()) Fail(path, "\"fields\" must be an object");
    for (const auto& [key, value] : fields.items()) FieldValue(value, path, key);
  }

  // An object as a value is a reference and nothing else.
  void FieldValue(const Json& v, const std::string& path, const std::string& field) {
    if (v.is_array()) {
      for (const Json& e : v) FieldValue(e, path, field);
    } else if (v.is_object()) {
      auto ref = v.find("ref");
      if (ref == v.end() || !ref->is_string())
        Fail(path, fmt::format("field \"{}\": an object value is a reference and needs \"ref\" as a string",
                               field));
      for (const auto& [key, value] : v.items()) {
        if (key == "ref") continue;
        if (key != "component" || !value.is_string())
          Fail(path, fmt::format("field \"{}\": a reference takes only \"ref\" and \"component\" (strings)",
                                 field));
      }
    }
  }

  void Numbers(const Json& v, std::size_t count, const std::string& path, const std::string& key) {
    if (!v.is_array() || v.size() != count) Fail(path, fmt::format("\"{}\" must be {} numbers", key, count));
    for (const Json& e : v)
      if (!e.is_number()) Fail(path, fmt::format("\"{}\" must be {} numbers", key, count));
  }

  [[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw FormatError(fmt::format("Template \"{}\": {}: {}", name_, PathText(path), what));
  }

  const std::string& name_;
};

// ---- Building ----

float Number(const Json& v) {
  return v.get<float>();
}

Vector3 ToVector3(const Json& v) {
  return {Number(v[0]), Number(v[1]), Number(v[2])};
}

bool IsNumberTuple(const Json& v) {
  if (!v.is_array() || v.size() < 2 || v.size() > 4) return false;
  for (const Json& e : v)
    if (!e.is_number()) return false;
  return true;
}

// A tuple of 2 to 4 numbers as the math value `kind` names ("Vector3", "Color", ...); none when it does not
// fit.
std::optional<Value> Tuple(const Json& v, std::string_view kind) {
  const std::size_t n = v.size();
  auto at = [&](std::size_t i) { return Number(v[i]); };
  if (kind == "Vector2" && n == 2) return Value(Vector2(at(0), at(1)));
  if (kind == "Vector3" && n == 3) return Value(Vector3(at(0), at(1), at(2)));
  if (kind == "Vector4" && n == 4) return Value(Vector4(at(0), at(1), at(2), at(3)));
  if (kind == "Quaternion" && n == 4) return Value(Quaternion(at(0), at(1), at(2), at(3)));
  if (kind == "Color" && (n == 3 || n == 4)) return Value(Color(at(0), at(1), at(2), n == 4 ? at(3) : 1.0f));
  return std::nullopt;
}

constexpr std::string_view kTupleKinds[] = {"Vector2", "Vector3", "Vector4", "Color", "Quaternion"};

struct Unresolved {
  std::string why;
};

class Builder {
 public:
  explicit Builder(const std::string& templateName) : name_(templateName) {}

  SceneObject* Build(const Json& rootNode) {
    RegisterEngineTypes();
    root_ = SceneObject::CreatePrototype(rootNode.value("name", name_));
    Setup(root_, rootNode, "");
    // Fields once every object and component exists, parents first, so references resolve anywhere.
    for (const Pending& p : pending_) ApplyFields(*p.target, *p.fields, p.path);
    return root_;
  }

 private:
  struct Pending {
    Object* target;
    const Json* fields;
    std::string path;
  };

  void Setup(SceneObject* object, const Json& node, const std::string& path) {
    if (auto it = node.find("tag"); it != node.end()) object->SetTag(it->get<std::string>());
    if (auto it = node.find("layer"); it != node.end()) {
      const std::int64_t layer =
          it->is_string() ? Layers::NameToLayer(it->get<std::string>()) : it->get<std::int64_t>();
      if (layer < 0 || layer >= Layers::kCount)
        Report(path, fmt::format("layer {} is not a layer, skipped", it->dump()));
      else
        object->SetLayer(static_cast<int>(layer));
    }
    if (auto it = node.find("active"); it != node.end()) object->SetActive(it->get<bool>());
    if (auto it = node.find("transform"); it != node.end()) SetupTransform(object, *it, path);
    if (auto it = node.find("components"); it != node.end())
      for (const Json& c : *it) AddComponent(object, c, path);
    if (auto it = node.find("children"); it != node.end()) {
      for (const Json& childNode : *it) {
        const std::string childName = childNode.value("name", std::string("New Object"));
        SceneObject* child = SceneObject::Create(childName, object->GetTransform());
        Setup(child, childNode, ChildPath(path, childName));
      }
    }
  }

  void SetupTransform(SceneObject* object, const Json& t, const std::string& path) {
    if (auto it = t.find("type"); it != t.end()) {
      const std::string typeName = it->get<std::string>();
      const TypeInfo* type = TypeRegistry::Find(typeName);
      if (!type)
        Report(path, fmt::format("unknown transform type \"{}\", skipped", typeName));
      else if (!type->IsA(Transform::StaticType()))
        Report(path, fmt::format("\"{}\" is not a transform type, skipped", typeName));
      else if (type != &Transform::StaticType() && !object->AddComponent(*type))
        Report(path, fmt::format("transform type \"{}\" cannot be made, skipped", typeName));
    }
    Transform* transform = object->GetTransform();
    if (auto it = t.find("localPosition"); it != t.end()) transform->SetLocalPosition(ToVector3(*it));
    if (auto it = t.find("localEulerAngles"); it != t.end()) transform->SetLocalEulerAngles(ToVector3(*it));
    if (auto it = t.find("localRotation"); it != t.end()) {
      const Json& q = *it;
      transform->SetLocalRotation(Quaternion(Number(q[0]), Number(q[1]), Number(q[2]), Number(q[3])));
    }
    if (auto it = t.find("localScale"); it != t.end()) transform->SetLocalScale(ToVector3(*it));
    if (auto it = t.find("fields"); it != t.end()) pending_.push_back({transform, &*it, path});
  }

  void AddComponent(SceneObject* object, const Json& c, const std::string& path) {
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
    if (auto it = c.find("fields"); it != c.end()) pending_.push_back({component, &*it, path});
  }

  // Fields in the order of the type's description, base types first, so a field that depends on another
  // (an anchored position on the anchors) is set after it whatever the text's key order.
  void ApplyFields(Object& target, const Json& fields, const std::string& path) {
    const TypeInfo& type = target.GetType();
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = &type; t; t = t->Base()) chain.insert(chain.begin(), t);
    for (const TypeInfo* t : chain)
      for (const FieldInfo& field : t->Fields())
        if (auto it = fields.find(field.name); it != fields.end() && type.FindField(field.name) == &field)
          ApplyField(target, field, *it, path);
    for (const auto& [key, value] : fields.items())
      if (!type.FindField(key))
        Report(path, fmt::format("{} has no field \"{}\", skipped", type.FullName(), key));
  }

  void ApplyField(Object& target, const FieldInfo& field, const Json& json, const std::string& path) {
    const std::string where = fmt::format("{}.{}", target.GetType().FullName(), field.name);
    if (!field.set) return Report(path, fmt::format("{} cannot be set, skipped", where));
    const Value current = field.get(target);
    try {
      for (const Value& candidate : Candidates(json, &current))
        if (field.set(target, candidate)) return;
      Report(path, fmt::format("{} (a {}) does not take the value {}, skipped", where, current.TypeName(),
                               json.dump()));
    } catch (const Unresolved& u) {
      Report(path, fmt::format("{}: {}, skipped", where, u.why));
    }
  }

  // The values a JSON value may stand for, the likeliest first; `hint` is the field's current value, whose
  // kind says what an array of numbers means.
  std::vector<Value> Candidates(const Json& v, const Value* hint) {
    switch (v.type()) {
      case Json::value_t::null:
        return {Value()};
      case Json::value_t::boolean:
        return {Value(v.get<bool>())};
      case Json::value_t::number_integer:
        return {Value(v.get<std::int64_t>())};
      case Json::value_t::number_unsigned:
        return {Value(static_cast<std::int64_t>(v.get<std::uint64_t>()))};
      case Json::value_t::number_float:
        return {Value(v.get<double>())};
      case Json::value_t::string:
        return {Value(v.get<std::string>())};
      case Json::value_t::object:
        return {Resolve(v)};
      case Json::value_t::array:
        return ArrayCandidates(v, hint);
      default:
        return {Value()};
    }
  }

  // An array is a math value (a tuple of 2 to 4 numbers) or a list. Setting a field fails for a kind that
  // does not fit, so the order only decides between kinds that all fit: the field's current kind first.
  std::vector<Value> ArrayCandidates(const Json& v, const Value* hint) {
    std::vector<Value> out;
    const bool tuple = IsNumberTuple(v);
    if (tuple && hint)
      if (auto t = Tuple(v, hint->TypeName())) out.push_back(*t);
    const Value::List* hintList = hint ? hint->AsList() : nullptr;
    // Elements without a hint of their own read as tuples before lists.
    if (tuple && !hintList) AppendTuples(v, out);
    const Value* elementHint = hintList && !hintList->empty() ? &hintList->front() : nullptr;
    Value::List likely;
    for (const Json& e : v) likely.push_back(Candidates(e, elementHint).front());
    out.push_back(Value(std::move(likely)));
    // The same list with every tuple element read as one math kind, for lists whose current value is empty.
    for (std::string_view kind : kTupleKinds) {
      Value::List list;
      bool fits = true;
      for (const Json& e : v) {
        if (!IsNumberTuple(e)) {
          list.push_back(Candidates(e, nullptr).front());
        } else if (auto t = Tuple(e, kind)) {
          list.push_back(*t);
        } else {
          fits = false;
          break;
        }
      }
      if (fits) out.push_back(Value(std::move(list)));
    }
    if (tuple && hintList) AppendTuples(v, out);
    return out;
  }

  static void AppendTuples(const Json& v, std::vector<Value>& out) {
    for (std::string_view kind : kTupleKinds)
      if (auto t = Tuple(v, kind)) out.push_back(*t);
  }

  Value Resolve(const Json& ref) {
    const std::string path = ref["ref"].get<std::string>();
    Transform* found = path.empty() ? root_->GetTransform() : root_->GetTransform()->Find(path);
    if (!found) throw Unresolved{fmt::format("no object at \"{}\" below the template's root", path)};
    SceneObject* object = found->GetSceneObject();
    auto component = ref.find("component");
    if (component == ref.end()) return Value(Handle<SceneObject>(object));
    const std::string typeName = component->get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) throw Unresolved{fmt::format("unknown component type \"{}\" in a reference", typeName)};
    Component* c = object->GetComponent(*type);
    if (!c) throw Unresolved{fmt::format("\"{}\" has no {}", path, typeName)};
    return Value(Handle<Component>(c));
  }

  void Report(const std::string& path, const std::string& what) {
    Log::Error("Template \"{}\": {}: {}", name_, PathText(path), what);
  }

  const std::string& name_;
  SceneObject* root_ = nullptr;
  std::vector<Pending> pending_;
};

}  // namespace

ObjectTemplate::ObjectTemplate(std::string name, std::unique_ptr<Tree> tree)
    : name_(std::move(name)), tree_(std::move(tree)) {}
ObjectTemplate::ObjectTemplate(ObjectTemplate&&) noexcept = default;
ObjectTemplate& ObjectTemplate::operator=(ObjectTemplate&&) noexcept = default;
ObjectTemplate::~ObjectTemplate() = default;

ObjectTemplate ObjectTemplate::FromText(std::string name, std::string_view json) {
  auto tree = std::make_unique<Tree>();
  try {
    tree->root = Json::parse(json);
  } catch (const Json::parse_error& e) {
    throw FormatError(fmt::format("Template \"{}\" is not JSON: {}", name, e.what()));
  }
  if (!tree->root.is_object())
    throw FormatError(fmt::format("Template \"{}\": the root must be an object", name));
  ShapeCheck(name).Object(tree->root, "");
  return ObjectTemplate(std::move(name), std::move(tree));
}

SceneObject* ObjectTemplate::Prototype() {
  if (SceneObject* built = tree_->prototype.Get()) return built;
  SceneObject* built = Builder(name_).Build(tree_->root);
  tree_->prototype = built;
  return built;
}

}  // namespace engine
