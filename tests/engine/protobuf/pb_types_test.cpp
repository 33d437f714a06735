// Descriptor sets load whole or not at all, in any order of their imports; a file loaded again replaces
// itself; a pool in use outlives a load or a clear; plans find fields by number.

#include "engine/protobuf/pb_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "support/pb_fixture.h"

namespace engine {
namespace {

namespace gpb = google::protobuf;

// Parses the fixture afresh on each call and returns it by value, so a test may edit its set
// without touching another's. EXPECT_TRUE stands here because gtest's ASSERT macros return without
// a value and do not compile in a function that returns one.
gpb::FileDescriptorSet FixtureSet() {
  gpb::FileDescriptorSet set;
  EXPECT_TRUE(set.ParseFromString(zr5::test::FixtureDescriptorSet()));
  return set;
}

// Points into `set`, so an edit through the result is in the bytes serialized from that set later.
// With a name listed twice the first entry is returned; AFailedLoadChangesNothing uses that to
// change one of two copies.
gpb::FileDescriptorProto* FileNamed(gpb::FileDescriptorSet& set, const std::string& name) {
  for (auto& file : *set.mutable_file())
    if (file.name() == name) return &file;
  ADD_FAILURE() << "no " << name;
  return nullptr;
}

// Builds a new set in the order of `names`, not in the order of `from`. A name given twice is
// copied twice, and a name that `from` lacks is skipped without a failure.
gpb::FileDescriptorSet Only(const gpb::FileDescriptorSet& from, std::initializer_list<const char*> names) {
  gpb::FileDescriptorSet set;
  for (const char* name : names)
    for (const auto& file : from.file())
      if (file.name() == name) *set.add_file() = file;
  return set;
}

TEST(PbTypesTest, LoadsTheFixtureAndFindsTypesWithOrWithoutTheLeadingDot) {
  PbTypes types;
  EXPECT_EQ(types.Load(zr5::test::FixtureDescriptorSet()), std::nullopt);
  PbPool& pool = *types.Current();
  const PbMessagePlan* reply = pool.FindMessage("game.LoginReply");
  // Stops the test here on null, since the lines below dereference `reply`.
  ASSERT_NE(reply, nullptr);
  // The same pointer, not an equal copy: both spellings lead to one plan.
  EXPECT_EQ(pool.FindMessage(".game.LoginReply"), reply);
  EXPECT_EQ(reply->fullName, "game.LoginReply");
  // The package is part of the name; a bare type name is not searched for across packages.
  EXPECT_EQ(pool.FindMessage("LoginReply"), nullptr);
  // An enum nested in a message is found under the message's full name.
  EXPECT_NE(pool.FindEnum(".game.LoginRequest.Platform"), nullptr);
  // game.Hero exists as a message, so the enum lookup must not answer for it.
  EXPECT_EQ(pool.FindEnum("game.Hero"), nullptr);

  // Fields in number order, each with what the codec needs.
  std::vector<std::uint32_t> numbers;
  for (const PbFieldPlan& f : reply->fields) numbers.push_back(f.number);
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  const PbFieldPlan* hero = reply->Find(3);
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->name, "hero");
  EXPECT_EQ(hero->kind, PbKind::Message);
  // The field's type is the plan that the pool itself hands out, so a codec can follow the pointer
  // without a lookup by name.
  EXPECT_EQ(hero->message, pool.FindMessage("game.Hero"));
  EXPECT_TRUE(hero->presence);
  EXPECT_FALSE(reply->Find(1)->presence);     // proto3 int32
  EXPECT_TRUE(reply->Find(9)->presence);      // proto3 optional
  EXPECT_EQ(reply->Find(9)->oneof, nullptr);  // its synthetic oneof is not a real one
  EXPECT_NE(reply->Find(7)->oneof, nullptr);  // text, in "notice"
  EXPECT_TRUE(reply->Find(5)->map);
  // A map field is a repeated message of generated entries, each with a key (field 1) and a value
  // (field 2).
  EXPECT_EQ(reply->Find(5)->message->fields.size(), 2u);
  // One number below the first field and one above the last: both ends of the lookup answer null,
  // not a neighbour.
  EXPECT_EQ(reply->Find(0), nullptr);
  EXPECT_EQ(reply->Find(10), nullptr);

  const PbMessagePlan* scalars = pool.FindMessage("game.Scalars");
  EXPECT_TRUE(scalars->Find(17)->packed);   // proto3 packs repeated numbers
  EXPECT_FALSE(scalars->Find(29)->packed);  // unless told not to
  const PbMessagePlan* old = pool.FindMessage("legacy.Old");
  EXPECT_FALSE(old->Find(4)->packed);
  EXPECT_TRUE(old->Find(5)->packed);
  // A group has a kind of its own though it carries fields like a message, because on the wire it
  // runs from a start tag to an end tag and has no length prefix.
  EXPECT_EQ(old->Find(7)->kind, PbKind::Group);
  EXPECT_EQ(old->Find(7)->wireType, kPbStartGroup);
}

TEST(PbTypesTest, ARecursiveTypeHasOnePlan) {
  PbTypes types;
  ASSERT_EQ(types.Load(zr5::test::FixtureDescriptorSet()), std::nullopt);
  const PbMessagePlan* node = types.Current()->FindMessage("game.Node");
  // Comparing pointers shows the plan leads back to itself. A fresh plan for each reference would
  // never end on such a type.
  EXPECT_EQ(node->Find(1)->message, node);
  EXPECT_EQ(node->Find(3)->message->Find(2)->message, node);  // the map's value
}

TEST(PbTypesTest, FieldNumbersBeyondTheDirectTableAreSearched) {
  gpb::FileDescriptorSet set;
  gpb::FileDescriptorProto& file = *set.add_file();
  file.set_name("sparse.proto");
  file.set_syntax("proto3");
  gpb::DescriptorProto& message = *file.add_message_type();
  message.set_name("Sparse");
  // 536870911 is 2^29 - 1, the highest field number protobuf allows. The numbers are added out of
  // order, so the plan cannot rely on the order of declaration.
  for (int number : {536870911, 3, 5000, 1}) {
    gpb::FieldDescriptorProto& f = *message.add_field();
    f.set_name("f" + std::to_string(number));
    f.set_number(number);
    f.set_type(gpb::FieldDescriptorProto::TYPE_INT32);
    f.set_label(gpb::FieldDescriptorProto::LABEL_OPTIONAL);
  }
  PbTypes types;
  ASSERT_EQ(types.Load(set.SerializeAsString()), std::nullopt);
  const PbMessagePlan* sparse = types.Current()->FindMessage("Sparse");
  for (std::uint32_t number : {1u, 3u, 5000u, 536870911u}) {
    // A miss stops the test before the next line dereferences the result.
    ASSERT_NE(sparse->Find(number), nullptr) << number;
    EXPECT_EQ(sparse->Find(number)->number, number);
  }
  // Gaps and close neighbours: 4999 and 5001 lie on either side of 5000, and 536870910 is one
  // below the highest. A search that returned the nearest field would fail here.
  for (std::uint32_t number : {2u, 4u, 4999u, 5001u, 536870910u})
    EXPECT_EQ(sparse->Find(number), nullptr) << number;
}

TEST(PbTypesTest, FilesLoadInAnyOrderOfTheirImports) {
  gpb::FileDescriptorSet set = Only(FixtureSet(), {"game.proto", "legacy.proto", "common.proto"});
  // Guards the setup: Only drops an unknown name silently, and a smaller set could pass for
  // another reason.
  ASSERT_EQ(set.file_size(), 3);
  PbTypes types;
  EXPECT_EQ(types.Load(set.SerializeAsString()), std::nullopt);
  EXPECT_NE(types.Current()->FindMessage("game.Hero"), nullptr);

  // And across loads: the imported file first, the importing one later.
  PbTypes split;
  EXPECT_EQ(split.Load(Only(FixtureSet(), {"common.proto"}).SerializeAsString()), std::nullopt);
  // This set holds game.proto alone, so its import has to be resolved from the load before.
  EXPECT_EQ(split.Load(Only(FixtureSet(), {"game.proto"}).SerializeAsString()), std::nullopt);
  // Item comes from the first load and Hero from the second, yet both ends meet in one plan of the
  // current pool.
  EXPECT_EQ(split.Current()->FindMessage("game.Hero")->Find(7)->message,
            split.Current()->FindMessage("game.Item"));
}

TEST(PbTypesTest, AFailedLoadChangesNothing) {
  PbTypes types;
  // legacy.proto is left out of the starting state, so finding legacy.Old after a failed case
  // would show that part of a set was kept.
  ASSERT_EQ(types.Load(Only(FixtureSet(), {"common.proto"}).SerializeAsString()), std::nullopt);
  // Holding the pool also keeps its address from being reused, so the pointer comparison in the
  // loop cannot match a new pool by chance.
  const std::shared_ptr<PbPool> before = types.Current();
  const std::uint64_t generation = types.Generation();

  gpb::FileDescriptorSet clash = Only(FixtureSet(), {"legacy.proto"});
  // A second file defining game.Item: the legacy file builds, the clash does not, so neither stays.
  gpb::FileDescriptorProto& other = *clash.add_file();
  other.set_name("other.proto");
  other.set_package("game");
  other.add_message_type()->set_name("Item");

  gpb::FileDescriptorSet cycle;
  gpb::FileDescriptorProto& a = *cycle.add_file();
  a.set_name("a.proto");
  a.add_dependency("b.proto");
  gpb::FileDescriptorProto& b = *cycle.add_file();
  b.set_name("b.proto");
  b.add_dependency("a.proto");

  gpb::FileDescriptorSet lonely;
  lonely.add_file()->set_name("lonely.proto");
  lonely.mutable_file(0)->add_dependency("nowhere.proto");

  // Two copies of one file; the next line changes the package of the first, so their contents
  // differ.
  gpb::FileDescriptorSet twice = Only(FixtureSet(), {"legacy.proto", "legacy.proto"});
  FileNamed(twice, "legacy.proto")->set_package("changed");

  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"garbage", "\x0a\x05\x0a\x01", "not a descriptor set"},
      {"a missing import", lonely.SerializeAsString(),
       "\"lonely.proto\" imports \"nowhere.proto\", which is not loaded"},
      {"a clash", clash.SerializeAsString(), "\"other.proto\", game.Item: \"game.Item\" is already defined"},
      {"a cycle", cycle.SerializeAsString(),
       "\"a.proto\" imports \"b.proto\", which is not loaded (or imports it back)"},
      {"a file twice", twice.SerializeAsString(),
       "\"legacy.proto\" appears twice in the set, with different content"},
  };
  // The cases share one `types`, so whatever a failed load left behind would also be there for the
  // cases after it.
  for (const Case& c : cases) {
    // Load returns the error text, and nullopt on success; a value therefore means failure.
    std::optional<std::string> error = types.Load(c.bytes);
    ASSERT_TRUE(error) << c.what;
    EXPECT_NE(error->find(c.error), std::string::npos) << c.what << ": " << *error;
    EXPECT_EQ(types.Current(), before) << c.what;
    EXPECT_EQ(types.Generation(), generation) << c.what;
    EXPECT_EQ(types.Current()->FindMessage("legacy.Old"), nullptr) << c.what;
  }
}

TEST(PbTypesTest, AFileLoadedAgainReplacesItselfAndTheSameBytesChangeNothing) {
  PbTypes types;
  const std::string fixture = zr5::test::FixtureDescriptorSet();
  ASSERT_EQ(types.Load(fixture), std::nullopt);
  const std::uint64_t generation = types.Generation();
  const std::shared_ptr<PbPool> first = types.Current();
  EXPECT_EQ(types.Load(fixture), std::nullopt);
  // Neither a new pool nor a new generation: anything cached by generation stays valid when a set
  // is loaded twice.
  EXPECT_EQ(types.Current(), first);
  EXPECT_EQ(types.Generation(), generation);

  // A hot update of common.proto: Item gains a field; game.proto, built again on it, sees the new Item.
  gpb::FileDescriptorSet update = Only(FixtureSet(), {"common.proto"});
  // Edits the first message of common.proto; the lookups of field 9 below hold only if that
  // message is Item.
  gpb::FieldDescriptorProto& added = *FileNamed(update, "common.proto")->mutable_message_type(0)->add_field();
  added.set_name("bound");
  added.set_number(9);
  added.set_type(gpb::FieldDescriptorProto::TYPE_BOOL);
  added.set_label(gpb::FieldDescriptorProto::LABEL_OPTIONAL);
  ASSERT_EQ(types.Load(update.SerializeAsString()), std::nullopt);
  EXPECT_NE(types.Generation(), generation);
  const PbMessagePlan* item = types.Current()->FindMessage("game.Item");
  ASSERT_NE(item->Find(9), nullptr);
  // Hero was not in the update. Had its file kept the old build, field 7 would still point to the
  // Item without field 9.
  EXPECT_EQ(types.Current()->FindMessage("game.Hero")->Find(7)->message, item);
  // The pool held before still answers with the old types.
  EXPECT_EQ(first->FindMessage("game.Item")->Find(9), nullptr);
}

TEST(PbTypesTest, ClearForgetsEveryTypeButAHeldPoolStaysWhole) {
  PbTypes types;
  ASSERT_EQ(types.Load(zr5::test::FixtureDescriptorSet()), std::nullopt);
  const std::shared_ptr<PbPool> held = types.Current();
  const std::uint64_t generation = types.Generation();
  types.Clear();
  EXPECT_NE(types.Generation(), generation);
  // After Clear, Current() still gives a pool to ask, one that knows no types, so callers need no
  // null check here.
  EXPECT_EQ(types.Current()->FindMessage("game.Hero"), nullptr);
  ASSERT_NE(held->FindMessage("game.Hero"), nullptr);
  // Reads a string inside the plan, not just the pointer, to show that the held pool's contents
  // are still alive.
  EXPECT_EQ(held->FindMessage("game.Hero")->Find(2)->name, "level");
  // And the fixture loads again from nothing, imports and all.
  EXPECT_EQ(types.Load(zr5::test::FixtureDescriptorSet()), std::nullopt);
  EXPECT_NE(types.Current()->FindMessage("game.Hero"), nullptr);
}

TEST(PbTypesTest, MutatedDescriptorSetsLoadOrFailWithoutHarm) {
  const std::string valid = zr5::test::FixtureDescriptorSet();
  // A fixed seed makes the same 300 mutations in each run, so a failure can be repeated.
  std::mt19937 random(7);
  int loaded = 0;
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 300; ++i) {
    std::string bytes = valid;
    for (int e = 0; e < 3; ++e) {
      const std::size_t at = random() % bytes.size();
      // About one edit in three cuts the set short and the others overwrite one byte. The cut
      // keeps at least one byte, since an empty string would make the next edit's `% bytes.size()`
      // a division by zero.
      if (random() % 3 == 0)
        bytes.resize(std::max<std::size_t>(at, 1));
      else
        bytes[at] = static_cast<char>(random());
    }
    PbTypes types;
    // An error came back. `types` is new in this round, so its pool must still be empty.
    if (types.Load(bytes)) {
      EXPECT_EQ(types.Current()->FindMessage("game.Item"), nullptr);
      continue;
    }
    ++loaded;
    // Whatever built is a consistent pool: every message type found has its plan.
    for (const char* name : {"game.LoginReply", "game.Node", "legacy.Old"}) {
      const PbMessagePlan* plan = types.Current()->FindMessage(name);
      // A mutation may have renamed or removed a type, so null is accepted; a plan under the wrong
      // name is not.
      EXPECT_TRUE(!plan || plan->fullName == name) << name;
    }
  }
  // The library's own complaints stay out of the output.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // Without one successful load the consistency check above would never have run.
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace engine
