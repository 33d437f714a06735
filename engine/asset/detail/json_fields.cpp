#include "engine/asset/detail/json_fields.h"

#include <fmt/format.h>

#include <optional>
#include <vector>

#include "engine/core/type_info.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine::detail {
namespace {

using Json = nlohmann::json;

float Number(const Json& v) {
  return v.get<float>();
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

void AppendTuples(const Json& v, std::vector<Value>& out) {
  for (std::string_view kind : kTupleKinds)
    if (auto t = Tuple(v, kind)) out.push_back(*t);
}

class Candidates {
 public:
  explicit Candidates(const JsonFields::Resolver& resolver) : resolver_(resolver) {}

  // The values a JSON value may stand for, the likeliest first; `hint` is the field's current value, whose
  // kind says what an array of numbers means.
  std::vector<Value> Of(const Json& v, const Value* hint) {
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
        return {resolver_(v)};
      case Json::value_t::array:
        return OfArray(v, hint);
      default:
        return {Value()};
    }
  }

 private:
  // An array is a math value (a tuple of 2 to 4 numbers) or a list. Setting a field fails for a kind that
  // does not fit, so the order only decides between kinds that all fit: the field's current kind first.
  std::vector<Value> OfArray(const Json& v, const Value* hint) {
    std::vector<Value> out;
    const bool tuple = IsNumberTuple(v);
    if (tuple && hint)
      if (auto t = Tuple(v, hint->TypeName())) out.push_back(*t);
    const Value::List* hintList = hint ? hint->AsList() : nullptr;
    // Elements without a hint of their own read as tuples before lists.
    if (tuple && !hintList) AppendTuples(v, out);
    const Value* elementHint = hintList && !hintList->empty() ? &hintList->front() : nullptr;
    // Each element is read once without a hint (and once more with one): reading it again for every kind
    // below would cost six times as much at every level of nested arrays.
    Value::List plain;
    Value::List likely;
    for (const Json& e : v) {
      plain.push_back(Of(e, nullptr).front());
      likely.push_back(elementHint ? Of(e, elementHint).front() : plain.back());
    }
    out.push_back(Value(std::move(likely)));
    // The same list with every tuple element read as one math kind, for lists whose current value is empty.
    for (std::string_view kind : kTupleKinds) {
      Value::List list;
      bool fits = true;
      for (std::size_t i = 0; i < v.size(); ++i) {
        const Json& e = v[i];
        if (!IsNumberTuple(e)) {
          list.push_back(plain[i]);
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

  const JsonFields::Resolver& resolver_;
};

}  // namespace

void JsonFields::Apply(Object& target, const Json& fields) {
  const TypeInfo& type = target.GetType();
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = &type; t; t = t->Base()) chain.insert(chain.begin(), t);
  for (const TypeInfo* t : chain)
    for (const FieldInfo& field : t->Fields())
      if (auto it = fields.find(field.name); it != fields.end() && type.FindField(field.name) == &field)
        ApplyField(target, field, *it);
  for (const auto& [key, value] : fields.items())
    if (!type.FindField(key)) reporter_(fmt::format("{} has no field \"{}\", skipped", type.FullName(), key));
}

void JsonFields::ApplyField(Object& target, const FieldInfo& field, const Json& json) {
  const std::string where = fmt::format("{}.{}", target.GetType().FullName(), field.name);
  if (!field.set) return reporter_(fmt::format("{} cannot be set, skipped", where));
  const Value current = field.get(target);
  try {
    for (const Value& candidate : Candidates(resolver_).Of(json, &current))
      if (field.set(target, candidate)) return;
    reporter_(
        fmt::format("{} (a {}) does not take the value {}, skipped", where, current.TypeName(), json.dump()));
  } catch (const UnresolvedReference& u) {
    reporter_(fmt::format("{}: {}, skipped", where, u.why));
  }
}

}  // namespace engine::detail
