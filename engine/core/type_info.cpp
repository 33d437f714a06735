/*
 * Builds and searches the runtime descriptions of object types. Each TypeInfo points to its
 * base's, and lookups walk that chain from the most derived type up to a root made by MakeRoot.
 * The registry finds descriptions by name under one mutex and holds bare pointers, so a registered
 * TypeInfo must outlive its use there.
 */
#include "engine/core/type_info.h"

#include <mutex>

namespace engine {

const TypeInfo& Object::StaticType() {
  static const TypeInfo info = TypeInfo::MakeRoot("Engine.Object", typeid(Object));
  return info;
}

const TypeInfo& Object::GetType() const {
  return StaticType();
}

TypeInfo TypeInfo::MakeRoot(std::string fullName, const std::type_info& cppType) {
  TypeInfo info;
  info.cppType_ = &cppType;
  auto dot = fullName.rfind('.');
  // "Engine.Object" gives "Object"; a name without a dot is kept whole. This must come before
  // fullName is moved from.
  info.name_ = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
  info.fullName_ = std::move(fullName);
  return info;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    if (t == &other) return true;
  return false;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (const auto& f : t->fields_)
      if (f.name == name) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name, int arity) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (const auto& m : t->methods_)
      if (m.name == name && (arity < 0 || m.arity == arity)) return &m;
  return nullptr;
}

std::unique_ptr<Object> TypeInfo::Create(std::span<const Value> args) const {
  if (args.empty()) return Create();
  for (const ConstructorInfo& c : constructors_) {
    if (c.arity != static_cast<int>(args.size())) continue;
    // A null result means an argument did not convert, so the next constructor of the same arity
    // gets its turn.
    if (std::unique_ptr<Object> made = c.invoke(args)) return made;
  }
  return nullptr;
}

std::shared_ptr<Object> TypeInfo::CreateShared(std::span<const Value> args) const {
  if (args.empty()) return sharedFactory_ ? sharedFactory_() : nullptr;
  for (const ConstructorInfo& c : constructors_) {
    if (c.arity != static_cast<int>(args.size())) continue;
    if (std::shared_ptr<Object> made = c.share(args)) return made;
  }
  return nullptr;
}

// Both objects must be of this type, since the copiers cast without a check. Properties have no
// copier and are skipped.
void TypeInfo::CopyFields(Object& dst, const Object& src, const CloneMap& map) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    for (const auto& f : t->fields_)
      if (f.copy) f.copy(dst, src, map);
}

namespace {
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, const TypeInfo*> byFullName;
  std::unordered_multimap<std::string, const TypeInfo*> bySimpleName;
  std::vector<const TypeInfo*> inOrder;
};
Registry& GetRegistry() {
  static Registry r;
  return r;
}
}  // namespace

void TypeRegistry::Register(const TypeInfo& type) {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  // The first registration of a full name wins; a repeat adds nothing to the other two lists,
  // which keeps All() free of duplicates.
  if (r.byFullName.emplace(type.FullName(), &type).second) {
    r.bySimpleName.emplace(type.Name(), &type);
    r.inOrder.push_back(&type);
  }
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  return r.inOrder;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  std::string key(name);
  if (auto it = r.byFullName.find(key); it != r.byFullName.end()) return it->second;
  auto [first, last] = r.bySimpleName.equal_range(key);
  // A simple name counts only when its range holds one entry: with "A.Door" and "B.Door"
  // registered, "Door" finds nothing.
  if (first != last && std::next(first) == last) return first->second;
  return nullptr;
}

}  // namespace engine
