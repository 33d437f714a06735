/*
 * Turns the bytes of descriptor sets into a descriptor pool, and the pool's messages and enums
 * into flat plans that an encoder or decoder can follow without asking the descriptors again.
 * Loading parses a set, merges its files with those already held, builds them all into a new pool
 * and only then swaps it in and raises the generation. Plans are made on the first look-up of a
 * message name, together with those of the types it reaches, and belong to their pool. Whoever
 * uses a plan must therefore hold the shared pointer to that pool, and anything cached from plans
 * is valid for one generation.
 */
#include "engine/protobuf/pb_types.h"

#include <algorithm>
#include <climits>
#include <map>

#include <google/protobuf/stubs/logging.h>

namespace engine {
namespace {

namespace gpb = google::protobuf;

// Field numbers up to this are found by a table look-up; the rest by a search.
constexpr std::uint32_t kDirectNumbers = 1024;

PbKind KindOf(const gpb::FieldDescriptor* field) {
  using F = gpb::FieldDescriptor;
  switch (field->type()) {
    case F::TYPE_INT32:
      return PbKind::Int32;
    case F::TYPE_INT64:
      return PbKind::Int64;
    case F::TYPE_UINT32:
      return PbKind::UInt32;
    case F::TYPE_UINT64:
      return PbKind::UInt64;
    case F::TYPE_SINT32:
      return PbKind::SInt32;
    case F::TYPE_SINT64:
      return PbKind::SInt64;
    case F::TYPE_FIXED32:
      return PbKind::Fixed32;
    case F::TYPE_FIXED64:
      return PbKind::Fixed64;
    case F::TYPE_SFIXED32:
      return PbKind::SFixed32;
    case F::TYPE_SFIXED64:
      return PbKind::SFixed64;
    case F::TYPE_FLOAT:
      return PbKind::Float;
    case F::TYPE_DOUBLE:
      return PbKind::Double;
    case F::TYPE_BOOL:
      return PbKind::Bool;
    case F::TYPE_ENUM:
      return PbKind::Enum;
    case F::TYPE_STRING:
      return PbKind::String;
    case F::TYPE_BYTES:
      return PbKind::Bytes;
    case F::TYPE_MESSAGE:
      return PbKind::Message;
    case F::TYPE_GROUP:
      return PbKind::Group;
  }
  // Reached only by a type outside the switch; the cases above cover the library's field types.
  return PbKind::Int32;
}

// The wire type of one value on its own; a packed field's tag says length-delimited instead, which
// PlanOf settles when it makes the tag. The default takes the integers, bools and enums, which go
// as varints.
PbWireType WireTypeOf(PbKind kind) {
  switch (kind) {
    case PbKind::Fixed64:
    case PbKind::SFixed64:
    case PbKind::Double:
      return kPbFixed64;
    case PbKind::Fixed32:
    case PbKind::SFixed32:
    case PbKind::Float:
      return kPbFixed32;
    case PbKind::String:
    case PbKind::Bytes:
    case PbKind::Message:
      return kPbLength;
    case PbKind::Group:
      return kPbStartGroup;
    default:
      return kPbVarint;
  }
}

// Drops a single leading dot, so ".a.B" and "a.B" name the same type. The result points into the
// caller's text.
std::string_view WithoutDot(std::string_view name) {
  return !name.empty() && name.front() == '.' ? name.substr(1) : name;
}

// Keeps the first error alone, as later ones often follow from it.
class Collector : public gpb::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& filename, const std::string& element, const gpb::Message*, ErrorLocation,
                const std::string& message) override {
    if (first.empty()) first = "\"" + filename + "\", " + (element.empty() ? "" : element + ": ") + message;
  }
  std::string first;
};

// Builds the files into `pool`, each after the files it imports, whatever their order.
std::optional<std::string> BuildAll(gpb::DescriptorPool& pool,
                                    const std::vector<gpb::FileDescriptorProto>& files,
                                    std::vector<gpb::FileDescriptorProto>& built) {
  // Goes over the pending files in rounds. With a importing b and the order a, b, the first round
  // skips a and builds b, and the second builds a.
  std::vector<const gpb::FileDescriptorProto*> pending;
  pending.reserve(files.size());
  for (const auto& file : files) pending.push_back(&file);
  while (!pending.empty()) {
    bool progress = false;
    for (auto it = pending.begin(); it != pending.end();) {
      const gpb::FileDescriptorProto& file = **it;
      const bool ready = std::all_of(file.dependency().begin(), file.dependency().end(),
                                     [&](const std::string& d) { return pool.FindFileByName(d) != nullptr; });
      if (!ready) {
        ++it;
        continue;
      }
      Collector errors;
      // A failure leaves the pool partly filled, so the caller has to drop it.
      if (!pool.BuildFileCollectingErrors(file, &errors))
        return errors.first.empty() ? "\"" + file.name() + "\" does not build" : errors.first;
      built.push_back(file);
      it = pending.erase(it);
      progress = true;
    }
    // A round that built nothing would repeat forever. Each file left then has an import the pool
    // lacks, so the loop below finds one to name and returns.
    if (!progress) {
      const gpb::FileDescriptorProto& file = *pending.front();
      for (const std::string& d : file.dependency())
        if (!pool.FindFileByName(d))
          return "\"" + file.name() + "\" imports \"" + d + "\", which is not loaded (or imports it back)";
    }
  }
  return std::nullopt;
}

}  // namespace

const PbFieldPlan* PbMessagePlan::Find(std::uint32_t number) const {
  // Entries are positions plus one, with 0 for a number no field has. Fields 1 and 5 give the
  // table 0, 1, 0, 0, 0, 2, so number 5 leads to fields[1].
  if (number < byNumber.size()) {
    const std::uint16_t at = byNumber[number];
    return at ? &fields[at - 1] : nullptr;
  }
  // Relies on PlanOf having sorted the fields by number. Numbers past the table's end come here
  // too and find nothing.
  auto it = std::lower_bound(fields.begin(), fields.end(), number,
                             [](const PbFieldPlan& f, std::uint32_t n) { return f.number < n; });
  return it != fields.end() && it->number == number ? &*it : nullptr;
}

const std::string* PbEnumPlan::NameOf(std::int32_t number) const {
  const gpb::EnumValueDescriptor* value = descriptor->FindValueByNumber(number);
  return value ? &value->name() : nullptr;
}

const PbMessagePlan* PbPool::FindMessage(std::string_view name) {
  name = WithoutDot(name);
  if (auto it = byName_.find(name); it != byName_.end()) return it->second;
  const gpb::Descriptor* message = descriptors_.FindMessageTypeByName(std::string(name));
  if (!message) return nullptr;
  const PbMessagePlan* plan = &PlanOf(message);
  // Stored without the dot, so both spellings share the entry. Unknown names are not stored, which
  // keeps a script from growing the map with them.
  byName_.emplace(std::string(name), plan);
  return plan;
}

const gpb::EnumDescriptor* PbPool::FindEnum(std::string_view name) const {
  return descriptors_.FindEnumTypeByName(std::string(WithoutDot(name)));
}

const PbMessagePlan& PbPool::PlanOf(const gpb::Descriptor* message) {
  auto& slot = messages_[message];
  if (slot) return *slot;
  // Entered in the map before it is filled, so a type that contains itself finds this plan instead
  // of starting another. Plans sit behind pointers, so their addresses hold while the map grows.
  slot = std::make_unique<PbMessagePlan>();
  PbMessagePlan& plan = *slot;
  plan.id = ++lastId_;
  plan.descriptor = message;
  plan.fullName = message->full_name();
  // The plans of the types it refers to are made as they are met, from a list rather than by recursion,
  // so a long chain of types costs no stack.
  std::vector<PbMessagePlan*> unfilled{&plan};
  while (!unfilled.empty()) {
    PbMessagePlan* next = unfilled.back();
    unfilled.pop_back();
    for (int i = 0; i < next->descriptor->field_count(); ++i) {
      const gpb::FieldDescriptor* field = next->descriptor->field(i);
      PbFieldPlan f;
      f.field = field;
      f.name = field->name();
      f.number = static_cast<std::uint32_t>(field->number());
      f.kind = KindOf(field);
      f.wireType = WireTypeOf(f.kind);
      f.repeated = field->is_repeated();
      f.map = field->is_map();
      f.packed = field->is_packed();
      f.presence = field->has_presence();
      f.oneof = field->real_containing_oneof();
      // The tag as a varint, low seven bits first. Field 1 as a string gives 1 << 3 | 2 = 10, one
      // byte; field 16 as a varint gives 128, the bytes 0x80 0x01.
      std::uint64_t tag = (std::uint64_t{f.number} << 3) | (f.packed ? kPbLength : f.wireType);
      while (tag >= 0x80) {
        f.tagBytes[f.tagSize++] = static_cast<std::uint8_t>(tag | 0x80);
        tag >>= 7;
      }
      f.tagBytes[f.tagSize++] = static_cast<std::uint8_t>(tag);
      if (field->message_type()) {
        auto& nested = messages_[field->message_type()];
        if (!nested) {
          nested = std::make_unique<PbMessagePlan>();
          nested->id = ++lastId_;
          nested->descriptor = field->message_type();
          nested->fullName = field->message_type()->full_name();
          unfilled.push_back(nested.get());
        }
        // The nested plan may still be empty here; it is filled before the outer loop ends.
        f.message = nested.get();
      }
      if (field->enum_type()) f.enumType = &PlanOf(field->enum_type());
      next->fields.push_back(f);
    }
    std::sort(next->fields.begin(), next->fields.end(),
              [](const PbFieldPlan& a, const PbFieldPlan& b) { return a.number < b.number; });
    // Set after the sort, since the index is the position in number order, not in declaration
    // order.
    for (std::size_t k = 0; k < next->fields.size(); ++k)
      next->fields[k].index = static_cast<std::uint32_t>(k);
    if (!next->fields.empty()) {
      const std::uint32_t highest = next->fields.back().number;
      // One field at or above the bound leaves the whole message to the search. Below it,
      // positions plus one stay under 1024 and fit 16 bits.
      if (highest < kDirectNumbers) {
        next->byNumber.assign(highest + 1, 0);
        for (std::size_t k = 0; k < next->fields.size(); ++k)
          next->byNumber[next->fields[k].number] = static_cast<std::uint16_t>(k + 1);
      }
    }
  }
  return plan;
}

const PbEnumPlan& PbPool::PlanOf(const gpb::EnumDescriptor* enumType) {
  auto& slot = enums_[enumType];
  if (slot) return *slot;
  slot = std::make_unique<PbEnumPlan>();
  slot->descriptor = enumType;
  // A field without a value reads as the first value (in proto3 it is 0).
  slot->defaultName = enumType->value(0)->name();
  for (int i = 0; i < enumType->value_count(); ++i)
    slot->byName.emplace(enumType->value(i)->name(), enumType->value(i)->number());
  return *slot;
}

PbTypes::PbTypes() : pool_(std::make_shared<PbPool>()) {}

// All or nothing: the work is done on copies, and an error returns with the files, pool and
// generation as they were.
std::optional<std::string> PbTypes::Load(std::string_view descriptorSet) {
  // The library would write its own complaints about hostile bytes to stderr; the result says what failed.
  const gpb::LogSilencer quiet;
  gpb::FileDescriptorSet set;
  // The size is checked first because the parser takes an int.
  if (descriptorSet.size() > INT_MAX ||
      !set.ParseFromArray(descriptorSet.data(), static_cast<int>(descriptorSet.size())))
    return "not a descriptor set (the bytes of a FileDescriptorSet, as protoc --descriptor_set_out writes)";

  std::vector<gpb::FileDescriptorProto> files = files_;
  std::map<std::string, std::size_t> byName;
  // Indices rather than pointers, as adding files may move the vector's elements.
  for (std::size_t i = 0; i < files.size(); ++i) byName[files[i].name()] = i;
  std::map<std::string, const gpb::FileDescriptorProto*> inSet;
  bool changed = false;
  for (const gpb::FileDescriptorProto& file : set.file()) {
    auto [seen, fresh] = inSet.emplace(file.name(), &file);
    if (!fresh) {
      if (seen->second->SerializeAsString() != file.SerializeAsString())
        return "\"" + file.name() + "\" appears twice in the set, with different content";
      continue;
    }
    auto at = byName.find(file.name());
    if (at == byName.end()) {
      byName[file.name()] = files.size();
      files.push_back(file);
      changed = true;
    } else if (files[at->second].SerializeAsString() != file.SerializeAsString()) {
      files[at->second] = file;
      changed = true;
    }
  }
  // Loading the same content again keeps the pool and the generation, and with them the plans and
  // the caches made from them.
  if (!changed) return std::nullopt;

  // A pool cannot replace a file it has built, so a changed set needs a new one with every file
  // built again.
  auto pool = std::make_shared<PbPool>();
  std::vector<gpb::FileDescriptorProto> built;
  if (auto error = BuildAll(pool->Descriptors(), files, built)) return error;
  // Kept in build order, so each file already stands after its imports at the next load.
  files_ = std::move(built);
  pool_ = std::move(pool);
  ++generation_;
  return std::nullopt;
}

// Puts a new pool in place instead of emptying the old one, which lives on for calls still holding
// it.
void PbTypes::Clear() {
  files_.clear();
  pool_ = std::make_shared<PbPool>();
  ++generation_;
}

}  // namespace engine
