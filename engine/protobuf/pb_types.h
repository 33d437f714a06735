#pragma once
// The message types the scripts' codecs know: descriptor sets (what `protoc --descriptor_set_out` writes, a
// serialized FileDescriptorSet) loaded at run time into one descriptor pool, and the field tables the codec
// reads, made once per message type. Main thread only.
//
//   engine::PbTypes types;
//   if (auto error = types.Load(bytes)) Log::Warning("{}", *error);
//   std::shared_ptr<engine::PbPool> pool = types.Current();
//   const engine::PbMessagePlan* login = pool->FindMessage("game.LoginRequest");
//
// A load builds a new pool from every file loaded so far plus the new ones and replaces the old pool only
// when all of them build, so a failed load changes nothing. A call that encodes or decodes holds the pool
// it started with: a load or a clear meanwhile (from a finalizer, say) never pulls a type from under it.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// How the codec writes and reads one value.
enum class PbKind : std::uint8_t {
  Int32,
  Int64,
  UInt32,
  UInt64,
  SInt32,
  SInt64,
  Fixed32,
  Fixed64,
  SFixed32,
  SFixed64,
  Float,
  Double,
  Bool,
  Enum,
  String,
  Bytes,
  Message,
  Group,
};

inline bool PbIsMessage(PbKind kind) {
  return kind == PbKind::Message || kind == PbKind::Group;
}

// The wire types of the encoding.
enum PbWireType : std::uint8_t {
  kPbVarint = 0,
  kPbFixed64 = 1,
  kPbLength = 2,
  kPbStartGroup = 3,
  kPbEndGroup = 4,
  kPbFixed32 = 5,
};

struct PbMessagePlan;
struct PbEnumPlan;

struct PbFieldPlan {
  const google::protobuf::FieldDescriptor* field = nullptr;
  std::string_view name;  // the descriptor's own text, alive with the pool
  std::uint32_t number = 0;
  std::uint32_t index = 0;  // in its message's `fields`
  PbKind kind = PbKind::Int32;
  PbWireType wireType = kPbVarint;  // of one value
  bool repeated = false;
  bool map = false;     // a repeated map entry message: key is field 1, value field 2
  bool packed = false;  // written packed
  // False for singular proto3 fields without `optional`: they have no "absent", so encode leaves their
  // zero value out and decode fills it in.
  bool presence = true;
  // The tag the encoder writes before the field's value (before the whole run when packed): its varint
  // bytes and their count.
  std::uint8_t tagBytes[8] = {};
  std::uint8_t tagSize = 0;
  const PbMessagePlan* message = nullptr;                    // Message, Group and map entries
  const PbEnumPlan* enumType = nullptr;                      // Enum
  const google::protobuf::OneofDescriptor* oneof = nullptr;  // a real oneof, not proto3 `optional`
};

struct PbMessagePlan {
  const google::protobuf::Descriptor* descriptor = nullptr;
  int id = 0;  // 1, 2, ... in the order its pool made it: the codec's key for its field names
  std::string_view fullName;
  std::vector<PbFieldPlan> fields;  // by field number
  // Field numbers below its size: index + 1 in `fields`, 0 for none. Larger numbers are searched.
  std::vector<std::uint16_t> byNumber;

  const PbFieldPlan* Find(std::uint32_t number) const;
};

struct PbEnumPlan {
  const google::protobuf::EnumDescriptor* descriptor = nullptr;
  std::string_view defaultName;  // what a field without a value reads as: the first value
  // The value's number by its name; the name of a number through the descriptor.
  std::unordered_map<std::string_view, std::int32_t> byName;

  // The value's name, or null for a number the enum does not define.
  const std::string* NameOf(std::int32_t number) const;
};

// One built pool and the plans made from it. Plans are made on first use and live as long as the pool.
class PbPool {
 public:
  PbPool() = default;
  PbPool(const PbPool&) = delete;
  PbPool& operator=(const PbPool&) = delete;

  google::protobuf::DescriptorPool& Descriptors() { return descriptors_; }

  // A message type by its full name, with or without the leading "." ("game.Hero", ".game.Hero"); null when
  // none is loaded.
  const PbMessagePlan* FindMessage(std::string_view name);
  const google::protobuf::EnumDescriptor* FindEnum(std::string_view name) const;

  const PbMessagePlan& PlanOf(const google::protobuf::Descriptor* message);
  const PbEnumPlan& PlanOf(const google::protobuf::EnumDescriptor* enumType);

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  void Fill(PbMessagePlan& plan);

  google::protobuf::DescriptorPool descriptors_;
  std::unordered_map<const google::protobuf::Descriptor*, std::unique_ptr<PbMessagePlan>> messages_;
  std::unordered_map<const google::protobuf::EnumDescriptor*, std::unique_ptr<PbEnumPlan>> enums_;
  std::unordered_map<std::string, const PbMessagePlan*, NameHash, std::equal_to<>> byName_;
  int lastId_ = 0;
};

class PbTypes {
 public:
  PbTypes();

  // Adds the files of a serialized FileDescriptorSet, in any order of their imports. A file named like one
  // loaded before replaces it (the same bytes again change nothing). Either every file builds, together with
  // those loaded before, or nothing changes: the result is then the reason, naming the file and the element.
  std::optional<std::string> Load(std::string_view descriptorSet);
  // Forgets every type.
  void Clear();

  // The pool of the types loaded now; the same object until the next load or clear.
  const std::shared_ptr<PbPool>& Current() const { return pool_; }
  // Changes with every load that changes something and with every clear.
  std::uint64_t Generation() const { return generation_; }

 private:
  std::vector<google::protobuf::FileDescriptorProto> files_;  // every file loaded, in build order
  std::shared_ptr<PbPool> pool_;
  std::uint64_t generation_ = 0;
};

}  // namespace engine
