/*
 * Checks run-time type descriptions from both ends: the demo classes state their attributes,
 * constructors, methods and fields in a static Describe, and the tests read these back through
 * StaticType(). Objects are then built from lists of Value with Create or CreateShared, and fields
 * are set and read through what FindField returns. A failed match shows as a null object or a
 * false result, while an error thrown inside a constructor passes through to the caller. The type
 * registry is shared by the whole program, so its test compares against a list taken beforehand
 * instead of expecting an empty start.
 */
#include "engine/core/type_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Demo {

class Mark : public engine::TypeAttribute {
 public:
  explicit Mark(std::string text) : text(std::move(text)) {}
  std::string text;
};
class OtherMark : public engine::TypeAttribute {};

class Made : public engine::Object {
  ZR5_TYPE(Made, engine::Object, "Demo.Made")

 public:
  Made() = default;
  explicit Made(int v) : value(v) {}
  // Keeps one decimal of f in value: 1.5 gives 15, so a float cut to a whole number on the way in
  // would show up as 10.
  Made(float f, std::string t) : value(static_cast<int>(f * 10)), text(std::move(t)) {}
  explicit Made(engine::Vector3 v) : value(static_cast<int>(v.x)) {}
  // The order here is part of what is tested. Attributes are read back in this order, and among
  // constructors with equally many parameters the first whose arguments convert wins, so Vector3
  // is tried before int.
  static void Describe(engine::TypeBuilder<Made>& t) {
    t.Attribute(Mark("first"))
        .Attribute(OtherMark())
        .Attribute(Mark("second"))
        .Constructor<engine::Vector3>()
        .Constructor<int>()
        .Constructor<float, std::string>()
        .Method("Add", &Made::Add);
  }
  int Add(int a, float b) { return a + static_cast<int>(b); }
  // Stays -1 only when the default constructor ran, since the other constructors overwrite it.
  int value = -1;
  std::string text;
};

// Declares nothing itself: its base's attributes and constructors are not its own.
class FromMade : public Made {
  ZR5_TYPE(FromMade, Made, "Demo.FromMade")
};

// Refuses its argument in its own constructor.
class Picky : public engine::Object {
  ZR5_TYPE(Picky, engine::Object, "Demo.Picky")

 public:
  // Throwing for a negative number lets a test tell an error inside a matching constructor from
  // arguments that match no constructor, which give null.
  explicit Picky(int v) {
    if (v < 0) throw engine::ArgumentError("Picky: negative");
  }
  static void Describe(engine::TypeBuilder<Picky>& t) { t.Constructor<int>(); }
};

// A record shared by owning pointer, as constructor arguments and described fields carry it.
class Shared : public engine::Object, public std::enable_shared_from_this<Shared> {
  ZR5_TYPE(Shared, engine::Object, "Demo.Shared")
};

class Holder : public engine::Object {
  ZR5_TYPE(Holder, engine::Object, "Demo.Holder")

 public:
  Holder() = default;
  // Takes a share of the record instead of copying it, so the caller's use count rises by one.
  explicit Holder(std::shared_ptr<Shared> s) : shared(std::move(s)) {}
  static void Describe(engine::TypeBuilder<Holder>& t) {
    t.Constructor<std::shared_ptr<Shared>>().Field("shared", &Holder::shared).Field("box", &Holder::box);
  }
  std::shared_ptr<Shared> shared;
  engine::Bounds box;
};

// Made and dropped in bursts: its shared construction recycles blocks.
class Burst : public engine::Object {
  ZR5_TYPE(Burst, engine::Object, "Demo.Burst")

 public:
  using RecycledObjects = void;
  explicit Burst(int v) : value(v) {}
  static void Describe(engine::TypeBuilder<Burst>& t) { t.Constructor<int>(); }
  int value = 0;
  std::string text = std::string(40, 'b');  // owns memory of its own, freed with it
};

}  // namespace Demo

namespace engine {
namespace {

TEST(TypeInfoTest, AttributesAreTheTypesOwnInDeclarationOrder) {
  const TypeInfo& made = Demo::Made::StaticType();
  EXPECT_EQ(made.Attributes().size(), 3u);
  // The filter by type skips the OtherMark that stands between the two marks and keeps the order
  // of the rest.
  const std::vector<const Demo::Mark*> marks = made.GetAttributes<Demo::Mark>();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0]->text, "first");
  EXPECT_EQ(marks[1]->text, "second");
  // Asking for the base class matches all three attributes, because the match includes derived
  // classes.
  EXPECT_EQ(made.GetAttributes<TypeAttribute>().size(), 3u);
  EXPECT_TRUE(Demo::FromMade::StaticType().Attributes().empty());
  EXPECT_TRUE(Demo::FromMade::StaticType().Constructors().empty());
}

TEST(TypeInfoTest, ObjectsOfARecycledTypeReuseTheBlocksOfThoseDropped) {
  const TypeInfo& burst = Demo::Burst::StaticType();
  // The argument array lives until the call has returned. The cast yields null if nothing was made
  // or the object is of another class.
  auto make = [&](int v) {
    const Value args[] = {Value(v)};
    return std::dynamic_pointer_cast<Demo::Burst>(burst.CreateShared(args));
  };
  std::vector<std::shared_ptr<Demo::Burst>> first;
  // Addresses only, for comparison after the objects are gone; they must not be dereferenced.
  std::vector<const void*> blocks;
  // All eight objects stay alive together, so eight different blocks are in use before any is
  // dropped.
  for (int i = 0; i < 8; ++i) {
    first.push_back(make(i));
    blocks.push_back(first.back().get());
  }
  std::weak_ptr<Demo::Burst> watched = first[3];
  first.clear();
  EXPECT_TRUE(watched.expired()) << "dropped objects are destroyed, only their blocks are kept";
  watched.reset();  // a block is given back once no weak pointer holds it either
  for (int i = 0; i < 8; ++i) {
    std::shared_ptr<Demo::Burst> again = make(100 + i);
    ASSERT_NE(again, nullptr);
    // The second round uses 100 to 107 where the first used 0 to 7, so a value left over in a
    // reused block would be noticed.
    EXPECT_EQ(again->value, 100 + i) << "a reused block holds a whole new object";
    EXPECT_EQ(again->text, std::string(40, 'b'));
    // Addresses are compared only if the allocator keeps blocks at all; with kKept at 0 a new
    // object may lie anywhere.
    if (RecyclingAllocator<Demo::Burst>::kKept > 0) {
      EXPECT_NE(std::find(blocks.begin(), blocks.end(), again.get()), blocks.end()) << i;
    }
    // Holding on to each new object forces the next one into a different block.
    first.push_back(std::move(again));
  }
  // A block freed on another thread joins that thread's blocks; the object is whole there too.
  std::thread([moved = std::move(first)]() mutable { moved.clear(); }).join();
  // This thread can still make whole objects after its earlier ones were freed elsewhere.
  EXPECT_EQ(make(7)->value, 7);
}

TEST(TypeInfoTest, ConstructionFromAnArgumentList) {
  const TypeInfo& made = Demo::Made::StaticType();
  // Made owned alone and made shared: the same constructor is chosen, the same errors reach the caller.
  struct Form {
    const char* what;
    // Both forms return a shared_ptr to Object, so one set of checks serves them. Create's result
    // is converted to shared ownership afterwards, and a null result stays null.
    std::function<std::shared_ptr<Object>(const TypeInfo&, const std::vector<Value>&)> make;
  } forms[] = {
      {"Create",
       [](const TypeInfo& t, const std::vector<Value>& a) { return std::shared_ptr<Object>(t.Create(a)); }},
      {"CreateShared", [](const TypeInfo& t, const std::vector<Value>& a) { return t.CreateShared(a); }},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    auto as = [&](const std::vector<Value>& args) {
      return std::dynamic_pointer_cast<Demo::Made>(form.make(made, args));
    };
    EXPECT_EQ(as({})->value, -1) << "no arguments: the factory";
    // The first constructor of that many parameters to which the arguments convert.
    EXPECT_EQ(as({Value(7)})->value, 7);
    // Matches the Vector3 constructor, which keeps x, here 3.
    EXPECT_EQ(as({Value(Vector3(3, 0, 0))})->value, 3);
    auto two = as({Value(1.5), Value("t")});
    EXPECT_EQ(two->value, 15);
    EXPECT_EQ(two->text, "t");

    // Text converts to neither Vector3 nor int, and no constructor takes three arguments: both
    // cases give null and throw nothing.
    EXPECT_EQ(form.make(made, {Value("x")}), nullptr);
    EXPECT_EQ(form.make(made, {Value(1), Value(2), Value(3)}), nullptr);
    const TypeInfo& picky = Demo::Picky::StaticType();
    EXPECT_EQ(form.make(picky, {}), nullptr) << "no parameterless constructor";
    EXPECT_THROW(form.make(picky, {Value(-1)}), ArgumentError)
        << "the constructor's own error reaches the caller";
    EXPECT_NE(form.make(picky, {Value(1)}), nullptr);
  }
  // Made shared as its own class, one that shares itself out can do so from its first moment.
  auto self = std::dynamic_pointer_cast<Demo::Shared>(Demo::Shared::StaticType().CreateShared({}));
  ASSERT_NE(self, nullptr);
  // shared_from_this throws std::bad_weak_ptr when no shared pointer has been tied to the object,
  // so equality here also proves that tie.
  EXPECT_EQ(self->shared_from_this(), self);

  const MethodInfo* add = made.FindMethod("Add");
  ASSERT_NE(add, nullptr);
  ASSERT_EQ(add->parameters.size(), 2u);
  // The entries are pointers to type descriptions, so they are dereferenced to compare the types
  // and not the addresses.
  EXPECT_EQ(*add->parameters[0], typeid(int));
  EXPECT_EQ(*add->parameters[1], typeid(float));
}

TEST(TypeInfoTest, SharedRecordsTravelAsHandlesAndBackAsTheirOwners) {
  auto shared = std::make_shared<Demo::Shared>();
  auto made =
      Demo::Holder::StaticType().Create(std::vector<Value>{Value(Handle<Demo::Shared>(shared.get()))});
  ASSERT_NE(made, nullptr);
  // The downcast is valid because Create was called on Holder's own type. The pointer is borrowed
  // and lasts only as long as made.
  auto* holder = static_cast<Demo::Holder*>(made.get());
  EXPECT_EQ(holder->shared, shared) << "the owner, not a copy";
  // One owner is the local variable and the other is the holder's field; the handle and the
  // argument list leave no share behind.
  EXPECT_EQ(shared.use_count(), 2);

  Demo::Shared unowned;  // no shared pointer owns it: it does not convert
  // The only described constructor takes a shared pointer, and no owner can be found for this
  // object, so nothing is made.
  EXPECT_EQ(Demo::Holder::StaticType().Create(std::vector<Value>{Value(Handle<Demo::Shared>(&unowned))}),
            nullptr);
  const FieldInfo* field = Demo::Holder::StaticType().FindField("shared");
  // The result of set tells whether the value converted. An empty Value does convert, and clears
  // the pointer.
  EXPECT_TRUE(field->set(*holder, Value()));
  EXPECT_EQ(holder->shared, nullptr) << "nil is none";
  // A Holder is an Object but not a Shared, so the handle is refused.
  EXPECT_FALSE(field->set(*holder, Value(Handle<Object>(holder)))) << "another kind of object";

  const FieldInfo* box = Demo::Holder::StaticType().FindField("box");
  // A box travels as a list of two vectors, first the center and then the extents, and get returns
  // a list of the same length.
  EXPECT_TRUE(box->set(*holder, Value(Value::List{Value(Vector3(1, 2, 3)), Value(Vector3(4, 5, 6))})));
  EXPECT_EQ(holder->box.center, Vector3(1, 2, 3));
  EXPECT_EQ(holder->box.extents, Vector3(4, 5, 6));
  const Value back = box->get(*holder);
  ASSERT_NE(back.AsList(), nullptr);
  EXPECT_EQ(back.AsList()->size(), 2u);
  EXPECT_FALSE(box->set(*holder, Value(Value::List{Value(Vector3(1, 2, 3))}))) << "a box is two vectors";
}

TEST(TypeInfoTest, TheRegistryListsEveryTypeOnceInRegistrationOrder) {
  // Other cases of this program may have registered them already: order only binds new registrations.
  const std::vector<const TypeInfo*> before = TypeRegistry::All();
  auto in = [](const std::vector<const TypeInfo*>& list, const TypeInfo* t) {
    return std::count(list.begin(), list.end(), t);
  };
  // True only if neither type was in the list taken before the Register calls below; the exact
  // positions can be checked only then.
  const bool fresh =
      in(before, &Demo::Holder::StaticType()) == 0 && in(before, &Demo::Shared::StaticType()) == 0;
  TypeRegistry::Register<Demo::Holder>();
  TypeRegistry::Register<Demo::Shared>();
  // Registering Holder a second time must add no entry, so its count stays at 1.
  TypeRegistry::Register<Demo::Holder>();
  const std::vector<const TypeInfo*> all = TypeRegistry::All();
  EXPECT_EQ(in(all, &Demo::Holder::StaticType()), 1);
  EXPECT_EQ(in(all, &Demo::Shared::StaticType()), 1);
  if (fresh) {
    // New types go to the end: with n entries before, Holder lands at index n and Shared at n + 1.
    ASSERT_EQ(all.size(), before.size() + 2);
    EXPECT_EQ(all[before.size()], &Demo::Holder::StaticType());
    EXPECT_EQ(all[before.size() + 1], &Demo::Shared::StaticType());
  } else {
    EXPECT_EQ(all.size(), before.size());
  }
}

}  // namespace
}  // namespace engine
