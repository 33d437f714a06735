#pragma once
// Described fields set from JSON values: shared by the object templates and the data assets, so both read
// numbers, texts, tuples, lists and references the same way (docs/templates.md, "Field values").

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/core/value.h"

namespace engine::detail {

// Thrown by a reference resolver for a reference it cannot resolve; the field is skipped with `why`.
struct UnresolvedReference {
  std::string why;
};

class JsonFields {
 public:
  // Turns `{"ref": ..., "component": ...}` into a value, or throws UnresolvedReference.
  using Resolver = std::function<Value(const nlohmann::json& reference)>;
  // Receives one line per field that is skipped.
  using Reporter = std::function<void(const std::string& what)>;

  JsonFields(Resolver resolver, Reporter reporter)
      : resolver_(std::move(resolver)), reporter_(std::move(reporter)) {}

  // Sets the fields of `target` named in the JSON object `fields`, in the order of the type's description
  // with base types first, whatever the order of the keys. Fields that do not exist, cannot be set or do
  // not take the value are reported and skipped.
  void Apply(Object& target, const nlohmann::json& fields);

 private:
  void ApplyField(Object& target, const FieldInfo& field, const nlohmann::json& json);

  Resolver resolver_;
  Reporter reporter_;
};

}  // namespace engine::detail
