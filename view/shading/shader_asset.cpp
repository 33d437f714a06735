/*
 * Decodes the JSON fields of a shader property asset into nested sets: entity kinds, shader
 * elements and their properties. ReadFields walks the tree through Reader, whose helpers treat a
 * missing or null key as empty and throw a FormatError, prefixed with the asset's description, for
 * a value of the wrong kind. Property values stay text here and are parsed only when applied to a
 * material.
 */
#include "view/shading/shader_asset.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/json.h"
#include "engine/log/error.h"

namespace {

using Json = nlohmann::json;

// Holds the description by reference, so a Reader must not outlive the string it was built from.
class Reader {
 public:
  explicit Reader(const std::string& what) : what_(what) {}

  engine::FormatError Fail(std::string_view why) const {
    return engine::FormatError(fmt::format("{}: {}", what_, why));
  }
  // The array under `key`, or none when the key is missing or null.
  const Json* List(const Json& object, const char* key) const {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    if (!it->is_array()) throw Fail(fmt::format("\"{}\" must be a list", key));
    return &*it;
  }
  std::string Text(const Json& object, const char* key) const {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (!it->is_string()) throw Fail(fmt::format("\"{}\" must be a text", key));
    return it->get<std::string>();
  }
  std::int32_t Integer(const Json& value, const char* key) const {
    // The kind is tested first, because get on a text would throw the JSON library's own error
    // instead of the one naming the key. 2147483648 is refused rather than wrapped to a negative
    // number.
    if (!value.is_number_integer() || value.get<std::int64_t>() < INT32_MIN ||
        value.get<std::int64_t>() > INT32_MAX)
      throw Fail(fmt::format("\"{}\" must be a 32-bit integer", key));
    return static_cast<std::int32_t>(value.get<std::int64_t>());
  }
  const Json& Object(const Json& value, const char* what) const {
    // Without this test a number or text in the list would pass as an entry with every key left
    // out, since find on a non-object finds nothing.
    if (!value.is_object()) throw Fail(fmt::format("each of \"{}\" must be an object", what));
    return value;
  }

 private:
  const std::string& what_;
};

}  // namespace

std::string ShaderAsset::EntityTypeName(ShaderAsset::EntityType type) {
  switch (type) {
    case EntityType::Self:
      return "Self";
    case EntityType::Role:
      return "Role";
    case EntityType::NPC:
      return "NPC";
    case EntityType::Monster:
      return "Monster";
    case EntityType::Pet:
      return "Pet";
  }
  return std::to_string(static_cast<std::int32_t>(type));
}

void ShaderAsset::ReadFields(std::string_view fieldsJson, const std::string& what) {
  const Reader r(what);
  const Json root = engine::ParseJson(fieldsJson, what);
  // Filled locally and moved into the member at the end, so an error halfway leaves the asset's
  // earlier sets untouched.
  std::vector<EntityShader> sets;
  if (const Json* list = r.List(root, "Propertys")) {
    for (const Json& s : *list) {
      EntityShader set;
      r.Object(s, "Propertys");
      // The integer is cast without a check against the enumeration: a 7 is stored as it is, and
      // EntityTypeName later prints it as "7".
      if (const Json* kinds = r.List(s, "EntityType"))
        for (const Json& kind : *kinds)
          set.EntityType.push_back(static_cast<EntityType>(r.Integer(kind, "EntityType")));
      if (const Json* elements = r.List(s, "Elements")) {
        for (const Json& e : *elements) {
          r.Object(e, "Elements");
          ShaderElement element{r.Text(e, "ShaderName"), {}};
          if (const Json* properties = r.List(e, "Propertys")) {
            for (const Json& p : *properties) {
              r.Object(p, "Propertys");
              ShaderProperty property{r.Text(p, "Property"), PropertyType::Int, r.Text(p, "Value")};
              if (auto type = p.find("Type"); type != p.end() && !type->is_null())
                property.Type = static_cast<PropertyType>(r.Integer(*type, "Type"));
              element.Propertys.push_back(std::move(property));
            }
          }
          set.Elements.push_back(std::move(element));
        }
      }
      sets.push_back(std::move(set));
    }
  }
  Propertys = std::move(sets);
}
