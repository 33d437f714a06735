/*
 * Checks registries that map a tag to a class and build instances of that class from a list of
 * values. CheckType reads the attribute a class declares for itself and files a record under its
 * integer tag, or under its text tag when it has no integer one. GetClassData finds the record;
 * CreateInstance and CreateShared choose a constructor by the arguments and return an owned or a
 * shared object. The Demo classes provide the tagging and construction cases, and apart from the
 * singleton test each test fills a local registry, so registrations do not leak between them.
 */
#include "foundation/services/manager_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/value.h"
#include "engine/log/log.h"

namespace Demo {

using ZAL::Mgr::ManagerAtrribute;

// A registry's own attribute kind, as the skill-event attribute is.
class EventAttribute : public ManagerAtrribute {
 public:
  // Sets only the text tag through the base, so classes with this attribute are filed by text.
  EventAttribute(std::string tag, std::string description)
      : ManagerAtrribute(std::move(tag)), description(std::move(description)) {}
  std::string description;
};

// Common result type of the creation tests. The two fields show which constructor ran: 0 and an
// empty text mean the parameterless one.
class Handler : public engine::Object {
  ZR5_TYPE(Handler, engine::Object, "Demo.Handler")

 public:
  Handler() = default;
  explicit Handler(int v) : value(v) {}
  Handler(std::string t, int v) : value(v), text(std::move(t)) {}
  int value = 0;
  std::string text;
};

// Integer tag 5 and text tag "x": the integer wins.
class Both : public Handler {
  ZR5_TYPE(Both, Handler, "Demo.Both")

 public:
  static void Describe(engine::TypeBuilder<Both>& t) {
    ManagerAtrribute a(5);
    // The constructor sets the integer tag only; the text tag is added afterwards so that the
    // attribute carries both.
    a.Tag = "x";
    t.Attribute(a);
  }
};

// Shares its tag with SecondDup, so registering both shows which record survives.
class FirstDup : public Handler {
  ZR5_TYPE(FirstDup, Handler, "Demo.FirstDup")

 public:
  static void Describe(engine::TypeBuilder<FirstDup>& t) { t.Attribute(ManagerAtrribute("dup")); }
};

class SecondDup : public Handler {
  ZR5_TYPE(SecondDup, Handler, "Demo.SecondDup")

 public:
  static void Describe(engine::TypeBuilder<SecondDup>& t) { t.Attribute(ManagerAtrribute("dup")); }
};

class Untagged : public Handler {
  ZR5_TYPE(Untagged, Handler, "Demo.Untagged")
};

// Has an attribute, but with integer -1 and no text, which gives the registry no key; it is
// ignored like a class without an attribute.
class NeitherTag : public Handler {
  ZR5_TYPE(NeitherTag, Handler, "Demo.NeitherTag")

 public:
  static void Describe(engine::TypeBuilder<NeitherTag>& t) { t.Attribute(ManagerAtrribute(-1)); }
};

// Exists to give FromTaggedBase a base with a tag of its own.
class TaggedBase : public Handler {
  ZR5_TYPE(TaggedBase, Handler, "Demo.TaggedBase")

 public:
  static void Describe(engine::TypeBuilder<TaggedBase>& t) { t.Attribute(ManagerAtrribute("base")); }
};

// Carries no attribute itself; its base's does not count.
class FromTaggedBase : public TaggedBase {
  ZR5_TYPE(FromTaggedBase, TaggedBase, "Demo.FromTaggedBase")
};

class Seven : public Handler {
  ZR5_TYPE(Seven, Handler, "Demo.Seven")

 public:
  Seven() = default;
  explicit Seven(int v) : Handler(v) {}
  Seven(std::string t, int v) : Handler(std::move(t), v) {}
  static void Describe(engine::TypeBuilder<Seven>& t) {
    // Only the constructors with parameters are listed. The parameterless one can be used without
    // being named here, as the instance tests show with empty arguments.
    t.Attribute(ManagerAtrribute(7)).Constructor<int>().Constructor<std::string, int>();
  }
};

class Shake : public Handler {
  ZR5_TYPE(Shake, Handler, "Demo.Shake")

 public:
  static void Describe(engine::TypeBuilder<Shake>& t) {
    t.Attribute(EventAttribute("Shake", "camera shake"));
  }
};

// Only constructible with an argument; its tag is a plain attribute, unlike Shake.
class NeedsArgument : public Handler {
  ZR5_TYPE(NeedsArgument, Handler, "Demo.NeedsArgument")

 public:
  // Declaring this constructor suppresses the implicit parameterless one, so creation with empty
  // arguments has to fail.
  explicit NeedsArgument(int v) : Handler(v) {}
  static void Describe(engine::TypeBuilder<NeedsArgument>& t) {
    t.Attribute(ManagerAtrribute("needs")).Constructor<int>();
  }
};

// Not a Handler: CreateInstance<Handler> yields none for it.
class Stranger : public engine::Object {
  ZR5_TYPE(Stranger, engine::Object, "Demo.Stranger")

 public:
  static void Describe(engine::TypeBuilder<Stranger>& t) { t.Attribute(ManagerAtrribute(8)); }
};

// The first parameter is the registry class itself, which gives each registry its own singleton;
// the second is the attribute kind it accepts.
class Registry : public ZAL::Mgr::ManagerBase<Registry, ManagerAtrribute> {};
class EventRegistry : public ZAL::Mgr::ManagerBase<EventRegistry, EventAttribute> {};

}  // namespace Demo

namespace ZAL::Mgr {
namespace {

using Args = std::vector<engine::Value>;

TEST(ManagerBaseTest, TagsChooseTheKey) {
  Demo::Registry r;
  r.CheckType(Demo::Both::StaticType());
  ASSERT_TRUE(r.GetClassData(5));
  EXPECT_EQ(r.GetClassData(5)->Type, &Demo::Both::StaticType());
  EXPECT_EQ(r.GetClassData(5)->Attribute->Tag, "x");
  EXPECT_FALSE(r.GetClassData("x")) << "the integer tag takes precedence";

  r.CheckType(Demo::FirstDup::StaticType());
  r.CheckType(Demo::SecondDup::StaticType());
  // Passing the same class again replaces its record, so the text map still holds one entry for
  // the three calls.
  r.CheckType(Demo::SecondDup::StaticType());
  ASSERT_TRUE(r.GetClassData("dup"));
  EXPECT_EQ(r.GetClassData("dup")->Type, &Demo::SecondDup::StaticType()) << "the last one passed wins";
  EXPECT_EQ(r.ClassDataMap_StringKey.size(), 1u);
  // The single integer entry is Both, filed under 5.
  EXPECT_EQ(r.ClassDataMap_IntKey.size(), 1u);
}

TEST(ManagerBaseTest, ClassesWithoutTheirOwnTagAreIgnored) {
  Demo::Registry r;
  // Three ways to have no key: no attribute at all, an attribute without a usable tag, and an
  // attribute found only on the base class.
  for (const engine::TypeInfo* type :
       {&Demo::Untagged::StaticType(), &Demo::NeitherTag::StaticType(), &Demo::FromTaggedBase::StaticType()})
    r.CheckType(*type);
  EXPECT_TRUE(r.ClassDataMap_IntKey.empty());
  EXPECT_TRUE(r.ClassDataMap_StringKey.empty());
  EXPECT_TRUE(r.GetAllClassDatas().empty());
}

TEST(ManagerBaseTest, ARegistryOfASubclassAttributeSeesOnlyThatKind) {
  Demo::EventRegistry events;
  events.CheckType(Demo::Shake::StaticType());
  events.CheckType(Demo::FirstDup::StaticType());  // a plain tag attribute is no EventAttribute
  ASSERT_TRUE(events.GetClassData("Shake"));
  // The downcast is valid because this registry files a class only if its attribute is an
  // EventAttribute; the record exposes it through the base type.
  EXPECT_EQ(static_cast<const Demo::EventAttribute*>(events.GetClassData("Shake")->Attribute)->description,
            "camera shake");
  EXPECT_FALSE(events.GetClassData("dup"));

  // And a registry of the base kind takes the subclass attribute too.
  Demo::Registry plain;
  plain.CheckType(Demo::Shake::StaticType());
  EXPECT_TRUE(plain.GetClassData("Shake"));
}

TEST(ManagerBaseTest, LookupByClassSearchesTheIntegerTaggedOnesWhenThereAreAny) {
  Demo::Registry r;
  r.CheckType(Demo::FirstDup::StaticType());
  // With no integer-tagged class registered, the lookup by class searches the text-tagged ones.
  EXPECT_TRUE(r.GetClassData<Demo::FirstDup>());
  r.CheckType(Demo::Seven::StaticType());
  // Registering Seven under 7 switches the search to the integer map, so FirstDup is no longer
  // found by class. GetAllClassDatas follows the same choice and returns one record, not two.
  EXPECT_FALSE(r.GetClassData<Demo::FirstDup>());
  EXPECT_TRUE(r.GetClassData<Demo::Seven>());
  ASSERT_EQ(r.GetAllClassDatas().size(), 1u);
  EXPECT_EQ(r.GetAllClassDatas()[0].Type, &Demo::Seven::StaticType());
}

TEST(ManagerBaseTest, InstancesByTagAndArguments) {
  engine::LogCapture log;
  Demo::Registry r;
  r.CheckType(Demo::Seven::StaticType());
  r.CheckType(Demo::NeedsArgument::StaticType());
  r.CheckType(Demo::Stranger::StaticType());

  std::unique_ptr<Demo::Handler> plain = r.CreateInstance<Demo::Handler>(7, Args{});
  ASSERT_TRUE(plain);
  // Type descriptions are compared by address, which shows that the object is a Seven and not
  // merely some Handler.
  EXPECT_EQ(&plain->GetType(), &Demo::Seven::StaticType());
  EXPECT_EQ(plain->value, 0) << "no arguments: the parameterless constructor";
  std::unique_ptr<Demo::Handler> one = r.CreateInstance<Demo::Handler>(7, Args{engine::Value(3)});
  ASSERT_TRUE(one);
  EXPECT_EQ(one->value, 3);
  std::unique_ptr<Demo::Handler> two =
      r.CreateInstance<Demo::Handler>(7, Args{engine::Value("t"), engine::Value(4)});
  ASSERT_TRUE(two);
  EXPECT_EQ(two->text, "t");
  EXPECT_EQ(two->value, 4);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);

  // Through the interface, with the integer tag.
  IMgr& asInterface = r;
  EXPECT_TRUE(asInterface.CreateInstance(7, Args{}));

  // Not a Handler: none, quietly.
  EXPECT_FALSE(r.CreateInstance<Demo::Handler>(8, Args{}));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  // A default record names no class, so there is nothing to build.
  EXPECT_FALSE(r.CreateInstance<Demo::Handler>(ClassData{}, Args{}));

  // Unknown tags name themselves and the result type.
  EXPECT_FALSE(r.CreateInstance<Demo::Handler>(70, Args{}));
  // The message joins the tag and the result type's short name, without its namespace.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "没有找到:70 -Handler"));
  EXPECT_FALSE(r.CreateInstance<Demo::Handler>("nothing", Args{}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "没有找到:nothing -Handler"));
}

TEST(ManagerBaseTest, AConstructorMismatchGivesNoneAndALogLine) {
  engine::LogCapture log;
  Demo::Registry r;
  r.CheckType(Demo::Seven::StaticType());
  r.CheckType(Demo::NeedsArgument::StaticType());
  struct Case {
    const char* what;
    // Holds either kind of tag, since the integer and text lookups are separate overloads; the
    // loop picks the overload by the alternative held.
    std::variant<int, std::string> tag;
    Args args;
  } cases[] = {
      {"too many", 7, Args{engine::Value(1), engine::Value(2), engine::Value(3)}},
      {"wrong kind", 7, Args{engine::Value(engine::Vector3::One)}},
      {"swapped", 7, Args{engine::Value(4), engine::Value("t")}},
      {"no parameterless constructor", std::string("needs"), Args{}},
  };
  for (const Case& c : cases) {
    // Cleared before each attempt so that the count of one belongs to that attempt alone.
    log.Clear();
    std::unique_ptr<Demo::Handler> made =
        std::holds_alternative<int>(c.tag)
            ? r.CreateInstance<Demo::Handler>(std::get<int>(c.tag), c.args)
            : r.CreateInstance<Demo::Handler>(std::get<std::string>(c.tag), c.args);
    EXPECT_FALSE(made) << c.what;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << c.what;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no constructor that takes these")) << c.what;

    // Made shared, the same.
    log.Clear();
    // CreateShared is given a record, not a tag, so the record is looked up first. It must exist,
    // or the failure would not be about the constructor.
    const std::optional<ClassData> record = std::holds_alternative<int>(c.tag)
                                                ? r.GetClassData(std::get<int>(c.tag))
                                                : r.GetClassData(std::get<std::string>(c.tag));
    ASSERT_TRUE(record) << c.what;
    EXPECT_FALSE(r.CreateShared<Demo::Handler>(*record, c.args)) << c.what;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << c.what;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no constructor that takes these")) << c.what;
  }
  // The class that failed with empty arguments works with one integer, so the failure came from
  // the arguments and not from the registration.
  std::unique_ptr<Demo::Handler> made = r.CreateInstance<Demo::Handler>("needs", Args{engine::Value(9)});
  ASSERT_TRUE(made);
  EXPECT_EQ(made->value, 9);
}

TEST(ManagerBaseTest, SharedInstancesAreTheSameAsOwnedOnes) {
  engine::LogCapture log;
  Demo::Registry r;
  r.CheckType(Demo::Seven::StaticType());
  r.CheckType(Demo::Stranger::StaticType());
  // A copy of the record, so it can be used for several calls without another lookup.
  const ClassData seven = *r.GetClassData(7);

  std::shared_ptr<Demo::Handler> two =
      r.CreateShared<Demo::Handler>(seven, Args{engine::Value("t"), engine::Value(4)});
  ASSERT_TRUE(two);
  EXPECT_EQ(&two->GetType(), &Demo::Seven::StaticType());
  EXPECT_EQ(two->text, "t");
  EXPECT_EQ(two->value, 4);
  EXPECT_EQ(r.CreateShared<Demo::Handler>(seven, Args{})->value, 0) << "the parameterless constructor";
  std::weak_ptr<Demo::Handler> watched = two;
  two.reset();
  // Once the caller lets go the object is gone, so the registry keeps no shared owner of what it
  // creates.
  EXPECT_TRUE(watched.expired()) << "the caller's is the only owner";

  // Not a Handler: none, quietly; no class: none.
  EXPECT_FALSE(r.CreateShared<Demo::Handler>(*r.GetClassData(8), Args{}));
  EXPECT_FALSE(r.CreateShared<Demo::Handler>(ClassData{}, Args{}));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST(ManagerBaseTest, TheSingletonIsMadeOnce) {
  // This instance lives until the program ends, so tag 7 stays registered in it.
  Demo::Registry& a = Demo::Registry::Inst();
  a.CheckType(Demo::Seven::StaticType());
  EXPECT_EQ(&Demo::Registry::Inst(), &a);
  EXPECT_TRUE(Demo::Registry::Inst().GetClassData(7));
  // The two registries are unrelated types, so their addresses are compared as void pointers.
  EXPECT_NE(static_cast<void*>(&Demo::EventRegistry::Inst()), static_cast<void*>(&a));
}

}  // namespace
}  // namespace ZAL::Mgr
