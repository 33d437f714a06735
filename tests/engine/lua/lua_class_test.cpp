#include "engine/lua/lua_class.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/lua/lua_state.h"
#include "support/lua_eval.h"

namespace {

using engine::LuaState;
using zr5::test::ErrorOf;
using zr5::test::Eval;

enum class Mode { Off = 0, On = 1, Auto = 7 };

// A plain class with overloads, out results, fields, properties and a failing call.
struct Counter {
  Counter() = default;
  explicit Counter(int start) : value(start) {}
  Counter(std::string_view label, int start) : label(label), value(start) {}

  int Add(int d) { return value += d; }
  std::string Add(std::string_view text) { return label += text; }
  int Add(int a, int b) { return value += a + b; }
  // The found value through an out parameter; the result says whether it was found.
  bool TryGet(std::string_view key, int& out, std::string& note) const {
    if (key != "value") return false;
    out = value;
    note = "found";
    return true;
  }
  void Fail() const { throw engine::FormatError("counter text is not a number"); }
  Mode GetMode() const { return mode; }
  void SetMode(Mode m) { mode = m; }
  int Twice() const { return value * 2; }
  static int Sum(int a, int b) { return a + b; }

  std::string label;
  int value = 0;
  const int limit = 10;
  Mode mode = Mode::Off;
};

struct Shape {
  virtual ~Shape() = default;
  virtual double Area() const { return 0; }
  std::string Kind() const { return "shape"; }
  std::string name = "plain";
};

struct Square : Shape {
  explicit Square(double side) : side(side) {}
  double Area() const override { return side * side; }
  double side;
};

struct Tile : Square {
  Tile() : Square(1) {}
};

int destroyedTracked = 0;
struct Tracked {
  ~Tracked() { ++destroyedTracked; }
  int id = 3;
};

// An object that keeps a megabyte outside its userdata, and says so to the collector.
int liveBulky = 0;
struct Bulky {
  Bulky() { ++liveBulky; }
  ~Bulky() { --liveBulky; }
};
std::size_t LuaExternalBytes(const Bulky&) {
  return 1u << 20;
}

std::shared_ptr<Tracked> keptByCpp;
void Keep(std::shared_ptr<Tracked> t) {
  keptByCpp = std::move(t);
}

// Engine objects: a described component and one derived from it.
class Spinner : public engine::Component {
  ZR5_TYPE(Spinner, engine::Component, "Demo.Spinner")

 public:
  static void Describe(engine::TypeBuilder<Spinner>& t) {
    t.Field("speed", &Spinner::speed).Method("Spin", &Spinner::Spin).Method("Spin", &Spinner::SpinBy);
  }
  void Spin() { ++turns; }
  void SpinBy(int n) { turns += n; }
  float speed = 1.5f;
  int turns = 0;
};

class FastSpinner : public Spinner {
  ZR5_TYPE(FastSpinner, Spinner, "Demo.FastSpinner")

 public:
  static void Describe(engine::TypeBuilder<FastSpinner>& t) { t.Field("boost", &FastSpinner::boost); }
  int boost = 2;
};

// Derives a described class without describing itself.
class Undescribed : public Spinner {};

// An engine object that is not a component: C++ and scripts share it.
class Note : public engine::Object {
  ZR5_TYPE(Note, engine::Object, "Demo.Note")

 public:
  static void Describe(engine::TypeBuilder<Note>& t) { t.Field("text", &Note::text); }
  ~Note() override { ++destroyed; }
  std::string text = "note";
  static inline int destroyed = 0;
};
std::shared_ptr<Note> noteKeptByCpp;

class LuaClassTest : public ::testing::Test {
 protected:
  LuaClassTest() {
    engine::LuaClass<Counter>(lua, "Demo.Counter")
        .Constructor<>()
        .Constructor<int>()
        .Constructor<std::string_view, int>()
        .Method("Add", engine::LuaOverload<int>(&Counter::Add))
        .Method("Add", engine::LuaOverload<std::string_view>(&Counter::Add))
        .Method("Add", engine::LuaOverload<int, int>(&Counter::Add))
        .Method("TryGet", &Counter::TryGet)
        .Method("Fail", &Counter::Fail)
        .Method("Triple", [](const Counter& c) { return c.value * 3; })
        .Static("Sum", &Counter::Sum)
        .Field("value", &Counter::value)
        .Field("label", &Counter::label)
        .Field("limit", &Counter::limit)
        .Property("twice", &Counter::Twice)
        .Property("mode", &Counter::GetMode, &Counter::SetMode)
        .StaticField("created", &created)
        .StaticProperty("version", [] { return std::string("1.2"); });
    engine::LuaEnum<Mode>(lua, "Demo.Mode")
        .Value("Off", Mode::Off)
        .Value("On", Mode::On)
        .Value("Auto", Mode::Auto);
    engine::LuaClass<Shape>(lua, "Demo.Shape")
        .Method("Area", &Shape::Area)
        .Method("Kind", &Shape::Kind)
        .Field("name", &Shape::name);
    engine::LuaClass<Square>(lua, "Demo.Square")
        .Base<Shape>()
        .Constructor<double>()
        .Field("side", &Square::side);
    engine::LuaClass<Tracked>(lua, "Demo.Tracked")
        .Constructor<>()
        .Field("id", &Tracked::id)
        .Static("Keep", &Keep);
    engine::LuaClass<Spinner>(lua).Method("Turns", [](const Spinner& s) { return s.turns; });
    engine::LuaClass<Note>(lua)
        .Static("New", [] { return std::make_shared<Note>(); })
        .Static("Keep", [](std::shared_ptr<Note> n) { noteKeptByCpp = std::move(n); })
        .Static("Borrowed", [] { return noteKeptByCpp.get(); });
  }
  ~LuaClassTest() override {
    lua.Close();
    engine::Engine::Reset();
  }

  static inline int created = 0;
  LuaState lua;
};

TEST_F(LuaClassTest, ConstructorsAndOverloadsAreChosenByCountAndLuaType) {
  struct Case {
    const char* expr;
    const char* expected;
  } cases[] = {
      {"Demo.Counter.New().value", "0"},       {"Demo.Counter.New(5).value", "5"},
      {"Demo.Counter.New('x', 2).label", "x"}, {"Demo.Counter.New(1):Add(2)", "3"},  // (int)
      {"Demo.Counter.New(1):Add('ab')", "ab"},  // (string_view), same count as (int)
      {"Demo.Counter.New(1):Add(2, 3)", "6"},   // (int, int)
      {"Demo.Counter.Sum(2, 40)", "42"},       {"Demo.Counter.New(4):Triple()", "12"},  // a lambda method
  };
  for (const Case& c : cases)
    EXPECT_EQ(Eval<std::string>(lua, "tostring(" + std::string(c.expr) + ")"), c.expected) << c.expr;

  EXPECT_EQ(ErrorOf(lua, "Demo.Counter.New(1):Add(true)"),
            "test:1: no overload of 'Demo.Counter.Add' takes (Demo.Counter, boolean)");
  EXPECT_EQ(ErrorOf(lua, "Demo.Counter.Sum(1)"), "test:1: 'Demo.Counter.Sum' takes 2 arguments, got 1");
  EXPECT_EQ(
      ErrorOf(lua, "Demo.Counter.Sum(1, 'x')"),
      "test:1: bad argument #2 to 'Demo.Counter.Sum' (number from -2147483648 to 2147483647 expected, got "
      "string)");
  EXPECT_EQ(
      ErrorOf(lua, "Demo.Counter.Sum(1, 2^40)"),
      "test:1: bad argument #2 to 'Demo.Counter.Sum' (number from -2147483648 to 2147483647 expected, got "
      "number)");
  // A method called with "." gets no object.
  EXPECT_EQ(ErrorOf(lua, "local c = Demo.Counter.New(1); c.Triple(2)"),
            "test:1: bad argument #1 to 'Demo.Counter.Triple' (Demo.Counter expected, got number)");
}

// Each set is bound twice, in binding order and reversed; both must choose the same overload for every call:
// exact types before the ones that also take nil, and those before catch-alls.
TEST_F(LuaClassTest, OverloadsAreRankedExactTypesFirstWhateverTheBindingOrder) {
  using engine::LuaRef;
  using Bind = std::function<void(engine::LuaClass<Counter>&, std::string_view name)>;
  auto overload = [](auto f) -> Bind {
    return [f](engine::LuaClass<Counter>& c, std::string_view n) { c.Static(n, f); };
  };
  struct Call {
    const char* args;
    const char* chosen;
  };
  struct Set {
    const char* name;
    std::vector<Bind> overloads;
    std::vector<Call> calls;
  };
  const std::vector<Set> sets = {
      {"stringOrAny",
       {overload([](LuaRef) { return std::string("any"); }),
        overload([](std::string_view) { return std::string("string"); })},
       {{"'abc'", "string"}, {"5", "any"}, {"nil", "any"}}},
      {"optionalOrNumber",
       {overload([](std::optional<int>) { return std::string("optional"); }),
        overload([](int) { return std::string("int"); })},
       {{"3", "int"}, {"nil", "optional"}}},
      {"sharedOrAny",
       {overload([](LuaRef) { return std::string("any"); }),
        overload([](std::shared_ptr<Tracked>) { return std::string("shared"); })},
       {{"Demo.Tracked.New()", "shared"}, {"nil", "shared"}, {"'x'", "any"}}},
      {"valueOrBoolean",
       {overload([](engine::Value) { return std::string("value"); }),
        overload([](bool) { return std::string("bool"); })},
       {{"true", "bool"}, {"'x'", "value"}}},
      {"functionOrAny",
       {overload([](LuaRef) { return std::string("any"); }),
        overload([](engine::LuaFunction) { return std::string("function"); })},
       {{"print", "function"}, {"{}", "any"}}},
      {"twoParameters",
       {overload([](LuaRef, LuaRef) { return std::string("any,any"); }),
        overload([](LuaRef, int) { return std::string("any,int"); }),
        overload([](std::optional<int>, int) { return std::string("optional,int"); }),
        overload([](std::string_view, int) { return std::string("string,int"); })},
       {{"'a', 1", "string,int"},
        {"2, 1", "optional,int"},
        {"true, 1", "any,int"},
        {"true, 'b'", "any,any"}}},
  };
  engine::LuaClass<Counter> binder(lua, "Demo.Counter");
  for (const Set& set : sets) {
    const std::string forward = std::string(set.name) + "Forward";
    const std::string reversed = std::string(set.name) + "Reversed";
    for (const Bind& bind : set.overloads) bind(binder, forward);
    for (auto it = set.overloads.rbegin(); it != set.overloads.rend(); ++it) (*it)(binder, reversed);
    for (const Call& call : set.calls) {
      for (const std::string& name : {forward, reversed}) {
        const std::string expr = "Demo.Counter." + name + "(" + call.args + ")";
        EXPECT_EQ(Eval<std::string>(lua, expr), call.chosen) << expr;
      }
    }
  }
}

TEST_F(LuaClassTest, DelegatesAndSharedObjectsPassBehindConstReferences) {
  std::shared_ptr<Tracked> seen;
  int called = 0;
  engine::LuaClass<Counter>(lua, "Demo.Counter")
      .Static("Hold", [&](const std::shared_ptr<Tracked>& t) { seen = t; })
      .Static("Run", [&](const std::function<void(int)>& f) {
        if (f) f(7);
        ++called;
      });
  lua.DoString(
      "local t = Demo.Tracked.New() t.id = 9 Demo.Counter.Hold(t) "
      "Demo.Counter.Run(function(n) got = n end) Demo.Counter.Run(nil)");
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->id, 9);
  EXPECT_EQ(called, 2);
  EXPECT_EQ(Eval<int>(lua, "got"), 7);
}

// A C++ function handed to scripts keeps its name for its errors after other delegates came and went.
TEST_F(LuaClassTest, DelegatesHandedToScriptsNameThemselvesInErrors) {
  lua.DoString("function take(f) held = f end function drop(f) end");
  lua.GetFunction("take").Call(std::function<int(int)>([](int v) { return v + 1; }));
  for (int i = 0; i < 50; ++i) lua.GetFunction("drop").Call(std::function<void()>([] {}));
  lua.Collect();
  EXPECT_EQ(Eval<int>(lua, "held(2)"), 3);
  EXPECT_EQ(ErrorOf(lua, "held()"), "test:1: 'delegate' takes 1 argument, got 0");
  EXPECT_EQ(ErrorOf(lua, "held('x')"),
            "test:1: bad argument #1 to 'delegate' (number from -2147483648 to 2147483647 expected, got "
            "string)");
}

TEST_F(LuaClassTest, OutParametersFollowTheResult) {
  lua.DoString(R"(
    local c = Demo.Counter.New(9)
    found, value, note = c:TryGet("value")
    missed, zero, empty = c:TryGet("other")
  )");
  EXPECT_TRUE(Eval<bool>(lua, "found"));
  EXPECT_EQ(Eval<int>(lua, "value"), 9);
  EXPECT_EQ(Eval<std::string>(lua, "note"), "found");
  EXPECT_FALSE(Eval<bool>(lua, "missed"));
  EXPECT_EQ(Eval<int>(lua, "zero"), 0);
  EXPECT_EQ(Eval<std::string>(lua, "empty"), "");
  // Out parameters are not passed by scripts.
  EXPECT_EQ(ErrorOf(lua, "Demo.Counter.New(1):TryGet('value', 1, 'x')"),
            "test:1: 'Demo.Counter.TryGet' takes 2 arguments, got 4");
}

TEST_F(LuaClassTest, EnumsAreNumbersUnderTheirNames) {
  EXPECT_EQ(Eval<int>(lua, "Demo.Mode.Auto"), 7);
  lua.DoString("c = Demo.Counter.New(); c.mode = Demo.Mode.On");
  EXPECT_EQ(Eval<Mode>(lua, "c.mode"), Mode::On);
  EXPECT_TRUE(Eval<bool>(lua, "c.mode == Demo.Mode.On"));
}

TEST_F(LuaClassTest, FieldsAndPropertiesReadAndWriteThroughTheObject) {
  lua.DoString("c = Demo.Counter.New(3); c.value = c.value + 4; c.label = 'n'");
  EXPECT_EQ(Eval<int>(lua, "c.value"), 7);
  EXPECT_EQ(Eval<int>(lua, "c.twice"), 14);
  EXPECT_EQ(Eval<std::string>(lua, "c.label"), "n");
  EXPECT_EQ(Eval<int>(lua, "c.limit"), 10);
  EXPECT_EQ(ErrorOf(lua, "c.limit = 1"), "test:1: 'Demo.Counter.limit' is read-only");
  EXPECT_EQ(ErrorOf(lua, "c.twice = 1"), "test:1: 'Demo.Counter.twice' is read-only");
  EXPECT_EQ(ErrorOf(lua, "c.other = 1"), "test:1: 'Demo.Counter' has no member 'other'");
  EXPECT_EQ(
      ErrorOf(lua, "c.value = 'x'"),
      "test:1: bad argument #2 to 'Demo.Counter.value' (number from -2147483648 to 2147483647 expected, got "
      "string)");
  EXPECT_TRUE(Eval<bool>(lua, "c.missing == nil"));

  // Static members live on the class table and reach the C++ statics.
  lua.DoString("Demo.Counter.created = 5");
  EXPECT_EQ(created, 5);
  created = 6;
  EXPECT_EQ(Eval<int>(lua, "Demo.Counter.created"), 6);
  EXPECT_EQ(Eval<std::string>(lua, "Demo.Counter.version"), "1.2");
  EXPECT_EQ(ErrorOf(lua, "Demo.Counter.version = '2'"), "test:1: 'version' is read-only");
  // Other names may be added to a class table by scripts.
  lua.DoString("Demo.Counter.helper = 1");
  EXPECT_EQ(Eval<int>(lua, "Demo.Counter.helper"), 1);
}

TEST_F(LuaClassTest, ExceptionsInBoundCallsBecomeLuaErrorsWithTheirMessage) {
  EXPECT_EQ(ErrorOf(lua, "Demo.Counter.New(1):Fail()"), "test:1: counter text is not a number");
  // pcall sees the same message, and the state goes on working.
  lua.DoString("ok, message = pcall(function() Demo.Counter.New():Fail() end)");
  EXPECT_FALSE(Eval<bool>(lua, "ok"));
  EXPECT_EQ(Eval<std::string>(lua, "message"), "chunk:1: counter text is not a number");
  EXPECT_EQ(Eval<int>(lua, "Demo.Counter.New(2):Add(2)"), 4);
}

TEST_F(LuaClassTest, DerivedObjectsHaveTheirBasesMembers) {
  lua.DoString("s = Demo.Square.New(3)");
  EXPECT_DOUBLE_EQ(Eval<double>(lua, "s:Area()"), 9.0);  // virtual: the derived override
  EXPECT_EQ(Eval<std::string>(lua, "s:Kind()"), "shape");
  EXPECT_EQ(Eval<std::string>(lua, "s.name"), "plain");
  EXPECT_DOUBLE_EQ(Eval<double>(lua, "s.side"), 3.0);
  // A derived object is taken where the base is expected, not the other way round.
  Square* square = nullptr;
  lua.DoString("s.name = 'sq'");
  EXPECT_EQ(Eval<Shape*>(lua, "s")->name, "sq");
  square = Eval<Square*>(lua, "s");
  EXPECT_DOUBLE_EQ(square->side, 3.0);
  EXPECT_EQ(ErrorOf(lua, "Demo.Square.New(1).Kind(Demo.Counter.New())"),
            "test:1: bad argument #1 to 'Demo.Shape.Kind' (Demo.Shape expected, got Demo.Counter)");
}

TEST_F(LuaClassTest, ObjectsMadeByScriptsBelongToThemUnlessCppSharesThem) {
  destroyedTracked = 0;
  lua.DoString("local a = Demo.Tracked.New(); local b = Demo.Tracked.New(); Demo.Tracked.Keep(b)");
  lua.Collect();
  EXPECT_EQ(destroyedTracked, 1);
  ASSERT_TRUE(keptByCpp);
  EXPECT_EQ(keptByCpp->id, 3);
  keptByCpp.reset();
  EXPECT_EQ(destroyedTracked, 2);
}

// Objects handed to scripts that keep much outside their small userdata pace the collector by what they
// keep: scripts that drop them do not pile them up until a collection the boxes alone would not cause.
TEST_F(LuaClassTest, ObjectsKeepingBytesOutsideTheirBoxesAreCollectedAtTheirPace) {
  engine::LuaClass<Bulky>(lua, "Demo.Bulky");
  lua.DoString("function Drop(b) local kept = b end");
  engine::LuaFunction drop = lua.GetFunction("Drop");
  int most = 0;
  for (int i = 0; i < 2000; ++i) {
    drop.Call(std::make_shared<Bulky>());
    most = std::max(most, liveBulky);
  }
  EXPECT_LT(most, 64) << "megabytes kept alive at once by dropped objects";
  lua.Collect();
  EXPECT_EQ(liveBulky, 0);
}

TEST_F(LuaClassTest, EngineObjectsBringTheirDescriptionAndBases) {
  engine::SceneObject* object = engine::SceneObject::Create("wheel");
  auto* fast = object->AddComponent<FastSpinner>();
  lua.DoString("function take(s) spinner = s end");
  lua.GetFunction("take").Call(static_cast<engine::Component*>(fast));

  // Pushed as a Component, seen as its most derived class: the description's fields and methods, its
  // base's, and the ones the binder added to the base.
  EXPECT_EQ(Eval<std::string>(lua, "tostring(spinner)"), "wheel (Demo.FastSpinner)");
  EXPECT_EQ(Eval<int>(lua, "spinner.boost"), 2);
  EXPECT_FLOAT_EQ(Eval<float>(lua, "spinner.speed"), 1.5f);
  lua.DoString("spinner.speed = 4; spinner:Spin(); spinner:Spin(3)");
  EXPECT_FLOAT_EQ(fast->speed, 4.0f);
  EXPECT_EQ(fast->turns, 4);
  EXPECT_EQ(Eval<int>(lua, "spinner:Turns()"), 4);
  EXPECT_TRUE(Eval<bool>(lua, "spinner:IsAlive()"));
  EXPECT_EQ(Eval<int>(lua, "spinner:GetInstanceID()"), fast->GetInstanceID());
  EXPECT_EQ(ErrorOf(lua, "spinner.speed = 'fast'"), "test:1: cannot set 'Demo.Spinner.speed' to a string");
  // The class tables sit at the described names.
  EXPECT_EQ(Eval<std::string>(lua, "type(Demo.FastSpinner)"), "table");
  // A class without a description of its own would be taken for its base.
  EXPECT_THROW(engine::LuaClass<Undescribed>{lua}, engine::ArgumentError);
}

TEST_F(LuaClassTest, EngineObjectsAreOneUserdataAndReadNilOnceDestroyed) {
  engine::SceneObject* object = engine::SceneObject::Create("wheel");
  auto* spinner = object->AddComponent<Spinner>();
  lua.DoString("function take(s) if first then second = s else first = s end end");
  lua.GetFunction("take").Call(spinner);
  lua.GetFunction("take").Call(engine::Handle<engine::Component>(spinner));
  EXPECT_TRUE(Eval<bool>(lua, "rawequal(first, second)"));
  EXPECT_TRUE(Eval<bool>(lua, "first == second"));

  const engine::Handle<Spinner> handle(spinner);
  engine::Destroy(object);
  EXPECT_TRUE(Eval<bool>(lua, "first:IsAlive()"));  // until the end of the frame
  engine::Engine::Get().Step(0.02f);

  EXPECT_FALSE(Eval<bool>(lua, "first:IsAlive()"));
  EXPECT_TRUE(Eval<bool>(lua, "first.speed == nil"));
  EXPECT_EQ(Eval<std::string>(lua, "tostring(first)"), "destroyed Demo.Spinner");
  EXPECT_EQ(Eval<Spinner*>(lua, "first"), nullptr);
  EXPECT_EQ(Eval<engine::Handle<Spinner>>(lua, "first").Get(), nullptr);
  EXPECT_EQ(
      ErrorOf(lua, "first:Turns()"),
      "test:1: bad argument #1 to 'Demo.Spinner.Turns' (Demo.Spinner expected, got destroyed Demo.Spinner)");
  EXPECT_EQ(ErrorOf(lua, "first:Spin()"),
            "test:1: no overload of 'Demo.Spinner.Spin' takes (destroyed Demo.Spinner)");
  EXPECT_EQ(ErrorOf(lua, "first.speed = 2"), "test:1: cannot set 'speed' of a destroyed Demo.Spinner");
  // C++ handing a destroyed object to scripts hands nil.
  lua.DoString("function isNil(s) return s == nil end");
  EXPECT_TRUE(lua.GetFunction("isNil").Call<bool>(handle));
}

TEST_F(LuaClassTest, SharedEngineObjectsLiveWhileScriptsOrCppHoldThem) {
  Note::destroyed = 0;
  lua.DoString("local a = Demo.Note.New(); kept = Demo.Note.New(); kept.text = 'kept'");
  lua.Collect();
  EXPECT_EQ(Note::destroyed, 1) << "the object nobody holds goes with its userdata";
  EXPECT_EQ(Eval<std::string>(lua, "kept.text"), "kept");

  // Shared with C++, the object outlives the script's userdata, and comes back as the same userdata while
  // that lives, however C++ hands it out.
  lua.DoString("Demo.Note.Keep(kept)");
  ASSERT_TRUE(noteKeptByCpp);
  EXPECT_TRUE(Eval<bool>(lua, "rawequal(Demo.Note.Borrowed(), kept)"));
  const engine::Handle<Note> handle(noteKeptByCpp.get());
  lua.DoString("kept = nil");
  lua.Collect();
  EXPECT_EQ(Note::destroyed, 1);
  EXPECT_EQ(Eval<std::string>(lua, "Demo.Note.Borrowed().text"), "kept");
  noteKeptByCpp.reset();
  EXPECT_EQ(Note::destroyed, 2);
  EXPECT_FALSE(handle);

  // Only objects that scripts share can be handed over as shared; a borrowed one cannot.
  auto cppOnly = std::make_shared<Note>();
  lua.DoString("function take(n) borrowed = n end");
  lua.GetFunction("take").Call(cppOnly.get());
  EXPECT_NE(ErrorOf(lua, "Demo.Note.Keep(borrowed)").find("bad argument #1 to 'Demo.Note.Keep'"),
            std::string::npos);
  // Handed over shared later, the same userdata takes its share.
  lua.GetFunction("take").Call(std::shared_ptr<Note>(cppOnly));
  cppOnly.reset();
  EXPECT_EQ(Note::destroyed, 2);
  EXPECT_EQ(Eval<std::string>(lua, "borrowed.text"), "note");
}

// A function scripts took before more overloads were bound, or before a bound method replaced a described
// one, calls what is bound now.
TEST_F(LuaClassTest, FunctionsTakenEarlierFollowTheOverloadsBoundSince) {
  lua.DoString("sum = Demo.Counter.Sum");
  engine::LuaClass<Counter>(lua, "Demo.Counter").Static("Sum", [](std::string_view a, std::string_view b) {
    return std::string(a) + std::string(b);
  });
  EXPECT_EQ(Eval<int>(lua, "sum(2, 3)"), 5);
  EXPECT_EQ(Eval<std::string>(lua, "sum('a', 'b')"), "ab");
  EXPECT_TRUE(Eval<bool>(lua, "rawequal(sum, Demo.Counter.Sum)"));
  EXPECT_EQ(ErrorOf(lua, "sum(true, 1)"),
            "test:1: no overload of 'Demo.Counter.Sum' takes (boolean, number)");

  engine::SceneObject* object = engine::SceneObject::Create("wheel");
  auto* spinner = object->AddComponent<Spinner>();
  lua.DoString("function take(s) spinner = s; spin = s.Spin end");
  lua.GetFunction("take").Call(spinner);
  engine::LuaClass<Spinner>(lua).Method("Spin", [](Spinner& s, int n) { s.turns += 10 * n; });
  lua.DoString("spin(spinner, 2); spinner:Spin(1)");
  EXPECT_EQ(spinner->turns, 30);
  EXPECT_EQ(ErrorOf(lua, "spin(spinner)"), "test:1: 'Demo.Spinner.Spin' takes 2 arguments, got 1");
  EXPECT_EQ(ErrorOf(lua, "spin(1, 2)"),
            "test:1: bad argument #1 to 'Demo.Spinner.Spin' (Demo.Spinner expected, got number)");
}

// Objects that have called many methods look them up in a table of their own; they keep every member's
// behaviour, and follow methods bound since in their class or a base between them and the method's.
TEST_F(LuaClassTest, ObjectsThatCalledManyMethodsKeepTheirMembersBehaviour) {
  constexpr const char* kMany = "for i = 1, 40 do c:Add(0); c:Triple() end";
  lua.DoString(std::string("c = Demo.Counter.New(3); ") + kMany);
  EXPECT_EQ(Eval<int>(lua, "c:Add(1)"), 4);
  EXPECT_EQ(Eval<std::string>(lua, "c:Add('x')"), "x");
  EXPECT_EQ(Eval<int>(lua, "c:Add(1, 2)"), 7);
  EXPECT_EQ(Eval<int>(lua, "c.value"), 7);
  EXPECT_EQ(Eval<int>(lua, "c.twice"), 14);
  lua.DoString("c.value = 2");
  EXPECT_EQ(Eval<int>(lua, "c:Triple()"), 6);
  EXPECT_TRUE(Eval<bool>(lua, "c.missing == nil and c.__index == nil and c.__gc == nil and c[1] == nil"));
  EXPECT_EQ(ErrorOf(lua, "c.limit = 1"), "test:1: 'Demo.Counter.limit' is read-only");
  EXPECT_EQ(ErrorOf(lua, "c.other = 1"), "test:1: 'Demo.Counter' has no member 'other'");
  EXPECT_EQ(ErrorOf(lua, "c:Add(true)"),
            "test:1: no overload of 'Demo.Counter.Add' takes (Demo.Counter, boolean)");
  EXPECT_TRUE(Eval<bool>(lua, "c == c and tostring(c):find('^Demo.Counter: ') ~= nil"));
  EXPECT_EQ(Eval<Counter*>(lua, "c")->value, 2);

  destroyedTracked = 0;
  engine::LuaClass<Tracked>(lua, "Demo.Tracked").Method("Id", [](const Tracked& t) { return t.id; });
  lua.DoString("local a = Demo.Tracked.New(); local b = Demo.Tracked.New(); for i = 1, 40 do b:Id() end");
  lua.Collect();
  lua.Collect();
  EXPECT_EQ(destroyedTracked, 2) << "objects with tables of their own are collected";

  // A destroyed engine object that has its own table reads nil and refuses calls and writes.
  engine::SceneObject* object = engine::SceneObject::Create("wheel");
  auto* spinner = object->AddComponent<Spinner>();
  lua.DoString("function take(s) first = s; for i = 1, 40 do s:Spin(); s:Turns() end end");
  lua.GetFunction("take").Call(spinner);
  EXPECT_EQ(spinner->turns, 40);
  engine::Destroy(object);
  engine::Engine::Get().Step(0.02f);
  EXPECT_TRUE(Eval<bool>(lua, "first.speed == nil"));
  EXPECT_EQ(
      ErrorOf(lua, "first:Turns()"),
      "test:1: bad argument #1 to 'Demo.Spinner.Turns' (Demo.Spinner expected, got destroyed Demo.Spinner)");
  EXPECT_EQ(ErrorOf(lua, "first.speed = 2"), "test:1: cannot set 'speed' of a destroyed Demo.Spinner");

  // A method bound in the class, or in a class between it and the base whose method it used, is the one
  // called since.
  engine::LuaClass<Tile>(lua, "Demo.Tile").Base<Square>().Constructor<>();
  lua.DoString("s = Demo.Square.New(2); t = Demo.Tile.New(); for i = 1, 40 do s:Kind(); t:Kind() end");
  engine::LuaClass<Square>(lua, "Demo.Square").Method("Kind", [](const Square&) {
    return std::string("square");
  });
  EXPECT_EQ(Eval<std::string>(lua, "s:Kind() .. ' ' .. t:Kind() .. ' ' .. t.name"), "square square plain");
  engine::LuaClass<Tile>(lua, "Demo.Tile").Method("Kind", [](const Tile&) { return std::string("tile"); });
  EXPECT_EQ(Eval<std::string>(lua, "s:Kind() .. ' ' .. t:Kind()"), "square tile");
}

// Bound functions find their overloads through a process-wide table of a fixed size: past its size they
// work the same, states free their entries when they close, and states on other threads keep their own.
TEST_F(LuaClassTest, ManyBoundFunctionsAndStatesOnThreadsEachCallTheirOwn) {
  constexpr int kMany = 5000;  // more than the table holds
  struct Many {};
  for (int i = 0; i < kMany; ++i)
    engine::LuaClass<Many>(lua, "Demo.Many").Static("F" + std::to_string(i), [i] { return i; });
  for (int i : {0, 1, 4095, 4096, kMany - 1})
    EXPECT_EQ(Eval<int>(lua, "Demo.Many.F" + std::to_string(i) + "()"), i);
  EXPECT_EQ(ErrorOf(lua, "Demo.Many.F4999(1)"), "test:1: 'Demo.Many.F4999' takes 0 arguments, got 1");

  // Each thread opens and closes states that bind their own functions under the same names.
  auto run = [](int thread, std::vector<std::string>& failures) {
    for (int round = 0; round < 3; ++round) {
      LuaState state;
      struct Local {};
      for (int i = 0; i < 300; ++i)
        engine::LuaClass<Local>(state, "T").Static("F" + std::to_string(i), [thread, i] {
          return thread * 1000 + i;
        });
      state.DoString(
          "function check(n) for i = 0, 299 do if T['F' .. i]() ~= n * 1000 + i then return i end end return "
          "-1 end");
      for (int k = 0; k < 20; ++k)
        if (const int bad = state.GetFunction("check").Call<int>(thread); bad >= 0)
          failures.push_back("thread " + std::to_string(thread) + " got another's T.F" + std::to_string(bad));
    }
  };
  std::vector<std::vector<std::string>> failures(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(run, t, std::ref(failures[static_cast<std::size_t>(t)]));
  for (std::thread& t : threads) t.join();
  for (const auto& f : failures) EXPECT_TRUE(f.empty()) << f.front();
}

}  // namespace
