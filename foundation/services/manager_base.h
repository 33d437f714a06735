#pragma once
// Tagged-class registries: classes marked with a tag attribute are recorded under their integer or text
// tag, found by tag later and instantiated from an argument list. The classes, their attributes and their
// constructors come from the one type description of each class (engine/core/type_info.h):
//
//   class SkillEvent_Shake : public engine::Object {
//     ZR5_TYPE(SkillEvent_Shake, engine::Object, "Zal.Skill.SkillEvent_Shake")
//    public:
//     static void Describe(engine::TypeBuilder<SkillEvent_Shake>& t) {
//       t.Attribute(SkillEventAttribute("Shake")).Constructor<engine::Handle<G_SkillEvent>>();
//     }
//     ...
//   };
//   SkillEventManager::Inst().CheckType(SkillEvent_Shake::StaticType());
//
// Only attributes declared on the class itself count, never a base's. Main thread only. Not visible to
// scripts.

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/core/value.h"
#include "engine/log/log.h"

namespace ZAL::Mgr {

// The tag attribute: an integer tag (-1 for none) or a text tag (none when not set; an empty text is set).
class ManagerAtrribute : public engine::TypeAttribute {
 public:
  explicit ManagerAtrribute(int intTag) : IntTag(intTag) {}
  explicit ManagerAtrribute(std::string tag) : Tag(std::move(tag)) {}
  explicit ManagerAtrribute(const char* tag) : Tag(std::string(tag)) {}

  int IntTag = -1;
  std::optional<std::string> Tag;
};

// A registered class: its description and the attribute found on it (both live for the run).
struct ClassData {
  const engine::TypeInfo* Type = nullptr;
  const ManagerAtrribute* Attribute = nullptr;
};

// The registry interface.
class IMgr {
 public:
  virtual ~IMgr() = default;
  virtual void Init() = 0;
  virtual void Start() = 0;
  virtual void CheckType(const engine::TypeInfo& type) = 0;
  virtual std::unique_ptr<engine::Object> CreateInstance(int tag, std::span<const engine::Value> args) = 0;
  virtual std::optional<ClassData> GetClassData(int tag) const = 0;
};

// The registry base: T the concrete registry (deriving from this), V its attribute type (ManagerAtrribute or
// a subclass).
template <typename T, typename V>
class ManagerBase : public IMgr {
  static_assert(std::is_base_of_v<ManagerAtrribute, V>);

 public:
  // The registry, made with T's parameterless constructor on first access.
  static T& Inst() {
    static T instance;
    return instance;
  }

  // Hooks for subclasses; nothing calls them here.
  void Init() override {}
  void Start() override {}

  // Records the class when it declares an attribute of kind V itself: under the first such attribute's
  // integer tag when that is not -1, else under its text tag when set, else not at all. A later class
  // with the same tag replaces the earlier one.
  void CheckType(const engine::TypeInfo& type) override {
    const std::vector<const V*> attributes = type.GetAttributes<V>();
    if (attributes.empty()) return;
    const V* attribute = attributes.front();
    const ClassData record{&type, attribute};
    if (attribute->IntTag != -1)
      SaveAttribute(attribute->IntTag, record);
    else if (attribute->Tag)
      SaveAttribute(*attribute->Tag, record);
  }

  std::optional<ClassData> GetClassData(int tag) const final { return Lookup(ClassDataMap_IntKey, tag); }
  std::optional<ClassData> GetClassData(std::string_view tag) const {
    return Lookup(ClassDataMap_StringKey, tag);
  }
  // The first record of GetAllClassDatas for the class: only the integer-tagged classes are searched
  // whenever there is one.
  std::optional<ClassData> GetClassData(const engine::TypeInfo& type) const {
    for (const ClassData& record : GetAllClassDatas())
      if (record.Type == &type) return record;
    return std::nullopt;
  }
  template <typename TN>
  std::optional<ClassData> GetClassData() const {
    return GetClassData(TN::StaticType());
  }

  // The integer-tagged records when there are any, else the text-tagged ones, in tag order.
  std::vector<ClassData> GetAllClassDatas() const {
    std::vector<ClassData> out;
    if (!ClassDataMap_IntKey.empty()) {
      for (const auto& entry : ClassDataMap_IntKey) out.push_back(entry.second);
    } else {
      for (const auto& entry : ClassDataMap_StringKey) out.push_back(entry.second);
    }
    return out;
  }

  void SaveAttribute(int tag, const ClassData& record) { ClassDataMap_IntKey[tag] = record; }
  void SaveAttribute(std::string_view tag, const ClassData& record) {
    ClassDataMap_StringKey.insert_or_assign(std::string(tag), record);
  }

  // A new instance of the record's class, made with the constructor that takes the arguments (the
  // parameterless one for none). None when the record has no class or the instance is no T2; none with an
  // error line when no constructor takes the arguments.
  template <typename T2>
  std::unique_ptr<T2> CreateInstance(const ClassData& record, std::span<const engine::Value> args) const {
    if (!record.Type) return nullptr;
    std::unique_ptr<engine::Object> made = record.Type->Create(args);
    if (!made) {
      LogNoConstructor(record, args);
      return nullptr;
    }
    if (!dynamic_cast<T2*>(made.get())) return nullptr;
    return std::unique_ptr<T2>(dynamic_cast<T2*>(made.release()));
  }
  // The same instance made shared, in one allocation with its count (for the registries that share their
  // instances out and make one often).
  template <typename T2>
  std::shared_ptr<T2> CreateShared(const ClassData& record, std::span<const engine::Value> args) const {
    if (!record.Type) return nullptr;
    std::shared_ptr<engine::Object> made = record.Type->CreateShared(args);
    if (!made) {
      LogNoConstructor(record, args);
      return nullptr;
    }
    T2* typed = dynamic_cast<T2*>(made.get());
    if (!typed) return nullptr;
    return std::shared_ptr<T2>(std::move(made), typed);
  }
  // The same for the class under the tag; an unknown tag logs "没有找到:" + tag + " -" + T2's short name.
  template <typename T2>
  std::unique_ptr<T2> CreateInstance(int tag, std::span<const engine::Value> args) const {
    return CreateByTag<T2>(GetClassData(tag), std::to_string(tag), args);
  }
  template <typename T2>
  std::unique_ptr<T2> CreateInstance(std::string_view tag, std::span<const engine::Value> args) const {
    return CreateByTag<T2>(GetClassData(tag), std::string(tag), args);
  }
  std::unique_ptr<engine::Object> CreateInstance(int tag, std::span<const engine::Value> args) final {
    return CreateInstance<engine::Object>(tag, args);
  }

  std::map<int, ClassData> ClassDataMap_IntKey;
  std::map<std::string, ClassData, std::less<>> ClassDataMap_StringKey;

 protected:
  ManagerBase() = default;

 private:
  template <typename M, typename K>
  static std::optional<ClassData> Lookup(const M& map, const K& key) {
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
  }

  static void LogNoConstructor(const ClassData& record, std::span<const engine::Value> args) {
    engine::Log::Error("CreateInstance: {} has no constructor that takes these {} arguments",
                       record.Type->FullName(), args.size());
  }

  template <typename T2>
  std::unique_ptr<T2> CreateByTag(const std::optional<ClassData>& record, const std::string& tag,
                                  std::span<const engine::Value> args) const {
    if (!record) {
      engine::Log::Error("没有找到:{} -{}", tag, T2::StaticType().Name());
      return nullptr;
    }
    return CreateInstance<T2>(*record, args);
  }
};

}  // namespace ZAL::Mgr
