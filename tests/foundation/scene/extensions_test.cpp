/*
 * Checks the Extensions helpers for text, parsing, text forms, time, object trees, coroutines and
 * sequences, mostly by looping over tables of inputs and expected results. Lazy sequences are
 * drained into vectors by one helper, and an enumerator that counts its steps shows how far a
 * source was really advanced. Parsing tests preset the output with a value that no case expects or
 * that differs from the failure value, so an output left untouched is noticed. Tests that create
 * scene objects use a fixture that resets the engine afterwards; the others need no engine state.
 */
#include "foundation/scene/extensions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <limits>
#include <list>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

using engine::Color;
using engine::SceneObject;
using engine::Transform;

namespace {

// Runs one full walk and copies what it yields. It takes the sequence by const reference, so a
// test can walk the same one twice; an endless sequence would keep it from returning.
template <typename T>
std::vector<T> Walk(const foundation::Sequence<T>& sequence) {
  std::vector<T> out;
  for (const T& x : sequence) out.push_back(x);
  return out;
}

class ExtensionsTest : public ::testing::Test {
 protected:
  // Runs after each test of this fixture, so tests need not clean up the objects they create.
  void TearDown() override { engine::Engine::Reset(); }
};

// ---- Text tests ----

TEST(ExtensionsTextTest, PrefixAndSuffixInEitherOrder) {
  struct Case {
    const char* a;
    const char* b;
    // Both functions are symmetric: the result is true when either text is a prefix, or suffix, of
    // the other.
    bool startsWith, endsWith;
  };
  // Only the length of the shorter text is compared, so an empty text matches everything.
  // "file.ab" and ".bin" already differ in the last character, b against n.
  const Case cases[] = {
      {"UI", "UIPanel", true, false},
      {"UIPanel", "UI", true, false},
      {"", "anything", true, true},
      {"anything", "", true, true},
      {"", "", true, true},
      {"b", ".ab", false, true},
      {".ab", "b", false, true},
      {"file.ab", ".bin", false, false},
      {"file.ab", ".ab", false, true},
      {"atlas/icons", "atlas/", true, false},
      {"http://host", "http", true, false},
      {"https", "http", true, false},
      {"abc", "abd", false, false},
      {"same", "same", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Extensions::CustomStartsWith(c.a, c.b), c.startsWith) << c.a << " / " << c.b;
    EXPECT_EQ(Extensions::CustomEndsWith(c.a, c.b), c.endsWith) << c.a << " / " << c.b;
  }
}

TEST(ExtensionsTextTest, ContainsUnderAComparison) {
  using Mode = Extensions::StringComparison;
  // Here the order matters, unlike in the prefix test: text is searched in source, so "disk ful"
  // does not contain the longer "disk full".
  struct Case {
    const char* source;
    const char* text;
    Mode mode;
    bool found;
  };
  // An empty text is found in any source, even in an empty one. Ordinal compares case exactly;
  // OrdinalIgnoreCase finds "disk full" in "Disk Full".
  const Case cases[] = {
      {"IOException: Disk Full (28)", "disk full", Mode::OrdinalIgnoreCase, true},
      {"IOException: Disk Full (28)", "disk full", Mode::Ordinal, false},
      {"IOException: Disk Full (28)", "Disk Full", Mode::Ordinal, true},
      {"disk ful", "disk full", Mode::OrdinalIgnoreCase, false},
      {"", "", Mode::OrdinalIgnoreCase, true},
      {"abc", "", Mode::Ordinal, true},
  };
  for (const Case& c : cases) EXPECT_EQ(Extensions::Contains(c.source, c.text, c.mode), c.found) << c.source;
}

// ---- Parsing ----

TEST(ExtensionsParseTest, Integers) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  };
  // Blanks around the number are skipped and one sign is allowed, but the rest must be decimal
  // digits only. 2147483648 is one above the int32 maximum and fails instead of wrapping.
  const Case cases[] = {
      {"42", true, 42},
      {"  -17\t", true, -17},
      {"+5", true, 5},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
      {"2147483648", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"12a", false, 0},
      {"1.5", false, 0},
      {"--1", false, 0},
      {"+-1", false, 0},
      {"0x10", false, 0},
      {"1 2", false, 0},
  };
  for (const Case& c : cases) {
    // The start value 99 shows that a failed parse writes 0 to the output instead of leaving it
    // alone.
    std::int32_t value = 99;
    EXPECT_EQ(Extensions::TryParse(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    // The typed fallback selects the overload. -7 differs from the 0 that TryParse writes on
    // failure, so Parse must hand back the fallback and not that output.
    EXPECT_EQ(Extensions::Parse(c.text, std::int32_t{-7}), c.ok ? c.value : -7) << c.text;
  }

  std::uint32_t u = 0;
  EXPECT_TRUE(Extensions::TryParse("4294967295", u));
  EXPECT_EQ(u, 4294967295u);
  EXPECT_FALSE(Extensions::TryParse("4294967296", u));
  // A minus sign alone does not decide for unsigned types: -1 is out of range, while -0 has the
  // value 0 and is accepted.
  EXPECT_FALSE(Extensions::TryParse("-1", u));
  EXPECT_TRUE(Extensions::TryParse("-0", u));
  EXPECT_EQ(Extensions::Parse("x", 3u), 3u);
  std::uint64_t big = 0;
  // This is 2^64 - 1, the largest value that fits; the text one higher fails below.
  EXPECT_TRUE(Extensions::TryParse("18446744073709551615", big));
  EXPECT_EQ(big, std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(Extensions::TryParse("18446744073709551616", big));
  EXPECT_EQ(Extensions::Parse("12", std::uint64_t{1}), 12u);
}

TEST(ExtensionsParseTest, FloatsAndBooleans) {
  struct Case {
    const char* text;
    bool ok;
    float value;
  };
  // Only a point separates decimals, and digits may be absent on one side of it. The suffix f and
  // the comma are refused, and 1e99 fails because it lies beyond the float range of about 3.4e38.
  const Case cases[] = {
      {"1.5", true, 1.5f},   {" -0.25 ", true, -0.25f}, {"+3", true, 3.0f},   {"1e3", true, 1000.0f},
      {".5", true, 0.5f},    {"5.", true, 5.0f},        {"abc", false, 0.0f}, {"", false, 0.0f},
      {"1.5f", false, 0.0f}, {"1,5", false, 0.0f},      {"+-2", false, 0.0f}, {"1e99", false, 0.0f},
  };
  for (const Case& c : cases) {
    float value = 9.0f;
    EXPECT_EQ(Extensions::TryParse(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  float inf = 0.0f;
  // Infinity is accepted as a word, although a number too large for float is a failure and does
  // not turn into infinity.
  EXPECT_TRUE(Extensions::TryParse("-Infinity", inf));
  EXPECT_EQ(inf, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(Extensions::Parse("oops", 2.5f), 2.5f);

  struct BoolCase {
    const char* text;
    bool ok, value;
  };
  // Case and surrounding blanks do not matter, but only the words true and false count; "1" and
  // "yes" are failures.
  const BoolCase bools[] = {{"true", true, true},  {"False", true, false}, {" TRUE ", true, true},
                            {"yes", false, false}, {"1", false, false},    {"", false, false}};
  for (const BoolCase& c : bools) {
    // Starts as true, so a failed parse must actively write false.
    bool value = true;
    EXPECT_EQ(Extensions::TryParse(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  // The failed parse itself yields false, so true can only come from the fallback.
  EXPECT_TRUE(Extensions::Parse("nope", true));
}

TEST(ExtensionsParseTest, Colours) {
  // Close to 1/255. The expected colours are products with this same factor, so that they match
  // the parser's arithmetic instead of a division by 255.
  const float byte = 0.003921569f;
  struct Case {
    const char* text;
    bool ok;
    Color color;
  };
  // After "#" come three, six or eight hex digits. With three, each digit is a channel and F means
  // 1.0; without an alpha pair alpha is 1; in "#FF000080" the last pair gives 128 * byte, about
  // 0.5. Any other length, a blank or a sign fails and gives white.
  const Case cases[] = {
      {"#F00", true, {1.0f, 0.0f, 0.0f, 1.0f}},
      {"#FF000080", true, {1.0f, 0.0f, 0.0f, 128 * byte}},
      {"#00ff00", true, {0.0f, 1.0f, 0.0f, 1.0f}},
      {"#12345678", true, {0x12 * byte, 0x34 * byte, 0x56 * byte, 0x78 * byte}},
      {"#FF00", false, Color::White},  // four digits
      {"#", false, Color::White},
      {"#GG0000", false, Color::White},
      {"# F00", false, Color::White},
      {"#+F00", false, Color::White},
      {"Red", false, Color::White},  // names are lower case
      {"red", true, {1.0f, 0.0f, 0.0f, 1.0f}},
      {"yellow", true, {1.0f, 0.9215686f, 0.01568628f, 1.0f}},
      {"grey", true, {0.5f, 0.5f, 0.5f, 1.0f}},
      {"clear", true, {0.0f, 0.0f, 0.0f, 0.0f}},
      {"", false, Color::White},
      {"purple", false, Color::White},
  };
  for (const Case& c : cases) {
    // Not white and not one of the expected colours, so the check sees whether the output was
    // written.
    Color color(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(Extensions::TryParse(c.text, color), c.ok) << c.text;
    EXPECT_EQ(color, c.color) << c.text << " " << color.ToString();
    // Differs from the white that a failed TryParse leaves, so the two ways of failing are told
    // apart.
    const Color fallback(0.0f, 0.0f, 0.0f, 0.5f);
    EXPECT_EQ(Extensions::Parse(c.text, fallback), c.ok ? c.color : fallback) << c.text;
  }
  // The byte factor is applied as written.
  Color exact;
  // Takes the digits without "#". ASSERT ends the test here on failure, since the channel check
  // below would have no parsed colour to look at.
  ASSERT_TRUE(Extensions::TryParseColorFromRGBA("80808080", exact));
  EXPECT_EQ(exact.r, 128.0f * 0.003921569f);
  // Red is in the highest byte and alpha in the lowest: FF 00 00 FF. The value does not fit a
  // positive int, so the cast makes it negative, and the function must still read its top byte as
  // 255.
  EXPECT_EQ(Extensions::IntToColor(static_cast<int>(0xFF0000FFu)), Color(1.0f, 0.0f, 0.0f, 1.0f));
}

// ---- Text forms ----

TEST(ExtensionsFormTest, BitStringsLeastSignificantByteFirst) {
  // Within a byte the highest bit comes first, so 5 = 4 + 1 reads 00000101; only the order of the
  // bytes is reversed.
  EXPECT_EQ(Extensions::ToBitString(std::uint8_t{5}), "00000101");
  EXPECT_EQ(Extensions::ToBitString(std::uint8_t{0x80}), "10000000");
  // The low byte 02 comes first as 00000010, then the high byte 01 as 00000001.
  EXPECT_EQ(Extensions::ToBitString(std::int16_t{0x0102}), "00000010 00000001");
  EXPECT_EQ(Extensions::ToBitString(std::uint16_t{0xFF00}), "00000000 11111111");
  EXPECT_EQ(Extensions::ToBitString(std::int32_t{1}), "00000001 00000000 00000000 00000000");
  EXPECT_EQ(Extensions::ToBitString(std::int32_t{-1}), "11111111 11111111 11111111 11111111");
  EXPECT_EQ(Extensions::ToBitString(std::uint32_t{0x80000000u}), "00000000 00000000 00000000 10000000");
  EXPECT_EQ(Extensions::ToBitString(std::int64_t{2}),
            "00000010 00000000 00000000 00000000 00000000 00000000 00000000 00000000");
  // The braces make the operand 64 bits wide before the shift; an int shifted by 56 would be
  // undefined. The FF lands in the top byte, which is printed last.
  EXPECT_EQ(Extensions::ToBitString(std::uint64_t{0xFF} << 56),
            "00000000 00000000 00000000 00000000 00000000 00000000 00000000 11111111");
}

class Described : public engine::Component {
  ZR5_TYPE(Described, engine::Component, "Test.Described")

 public:
  // Dump shows the fields in the order of this chain and under these texts, so a reordering here
  // changes the expected strings below.
  static void Describe(engine::TypeBuilder<Described>& t) {
    t.Field("speed", &Described::speed)
        .Field("label", &Described::label)
        .Field("count", &Described::count)
        .Field("on", &Described::on)
        .Field("offset", &Described::offset)
        .Field("target", &Described::target);
  }
  float speed = 0.1f;
  std::string label = "hero";
  int count = -3;
  bool on = true;
  engine::Vector3 offset{1.0f, 2.5f, 0.0f};
  // Stays empty until a test sets it; an empty handle is dumped as nothing after the equals sign.
  engine::Handle<SceneObject> target;
};

TEST_F(ExtensionsTest, DumpListsTheDescribedFields) {
  Described* d = SceneObject::Create("o")->AddComponent<Described>();
  // Inside an object dump a bool is written as True and vector parts keep one decimal, as in (1.0,
  // 2.5, 0.0). The float 0.1f appears in short form.
  EXPECT_EQ(Extensions::Dump(*d),
            "{ speed=0.1, label=hero, count=-3, on=True, offset=(1.0, 2.5, 0.0), target= }");
  // The second dump reads the fields afresh and shows a live object as its name followed by its
  // type name.
  d->target = SceneObject::Create("Boss");
  EXPECT_EQ(Extensions::Dump(*d),
            "{ speed=0.1, label=hero, count=-3, on=True, offset=(1.0, 2.5, 0.0), target=Boss "
            "(Engine.SceneObject) }");
  // An object whose type describes no fields.
  EXPECT_EQ(Extensions::Dump(*SceneObject::Create("plain")), "{  }");
}

TEST(ExtensionsFormTest, DumpOfVectors) {
  // Dumped directly, a vector drops needless decimals: 1 and not 1.0, unlike a vector field inside
  // an object dump.
  EXPECT_EQ(Extensions::Dump(engine::Vector2(1.0f, 0.5f)), "(1, 0.5)");
  EXPECT_EQ(Extensions::Dump(engine::Vector3(0.1f, -2.0f, 3.25f)), "(0.1, -2, 3.25)");
  EXPECT_EQ(Extensions::Dump(engine::Vector4(1.0f, 2.0f, 3.0f, 4.0f)), "(1, 2, 3, 4)");
  const std::vector<engine::Vector3> path{{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.5f}};
  EXPECT_EQ(Extensions::Dump(path), "{(1, 2, 3), (4, 5, 6.5)}");
  // An empty list gives "{}", while an object without fields gives braces with two blanks between
  // them.
  EXPECT_EQ(Extensions::Dump(std::span<const engine::Vector3>()), "{}");
}

// ---- Time ----

TEST(ExtensionsTimeTest, UnixTime) {
  using namespace std::chrono;
  EXPECT_EQ(Extensions::ToUnixTime(Extensions::UnixBase + seconds(100)), 100u);  // 1970-01-01 00:01:40
  EXPECT_EQ(Extensions::ToDateTime(0), Extensions::UnixBase);
  // 4000000000 is above the int32 maximum of 2147483647, so the round trip only works if the count
  // stays unsigned.
  EXPECT_EQ(Extensions::ToUnixTime(Extensions::ToDateTime(4000000000u)), 4000000000u);
  // 86400 = 24 * 60 * 60 seconds, exactly one day after the base.
  EXPECT_EQ(Extensions::ToDateTime(86400), local_days{year{1970} / 1 / 2});
  // The fraction is dropped, also before 1970, where the count wraps to 32 bits.
  EXPECT_EQ(Extensions::ToUnixTime(local_time<milliseconds>(milliseconds(100999))), 100u);
  // -100.5 s is cut towards zero to -100, and 2^32 - 100 = 4294967196. Rounding down to -101 would
  // give 4294967195.
  EXPECT_EQ(Extensions::ToUnixTime(local_time<milliseconds>(milliseconds(-100500))), 4294967196u);
  // 30 years with 7 leap days are 10957 days, and 10957 * 86400 = 946684800.
  EXPECT_EQ(Extensions::ToUnixTime(local_days{year{2000} / 1 / 1}), 946684800u);
  // No time zone is applied to a system clock reading either.
  EXPECT_EQ(Extensions::ToUnixTime(sys_days{year{2000} / 1 / 1}), 946684800u);
}

// ---- Hierarchy and components ----

class Marker : public engine::Component {
  // Has no data, so tests tell markers apart by pointer and by count.
  ZR5_TYPE(Marker, engine::Component, "Test.Marker")
};

TEST_F(ExtensionsTest, GetOrAddComponentAddsOnlyWhenMissing) {
  SceneObject* o = SceneObject::Create("o");
  // Asks through the transform first and through the object next; both must lead to the same
  // component.
  Marker* added = Extensions::GetOrAddComponent<Marker>(o->GetTransform());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(Extensions::GetOrAddComponent<Marker>(o), added);
  EXPECT_EQ(o->GetComponents<Marker>().size(), 1u);
  // The pointer added dangles after the destruction, so the handle is what proves that the
  // component is gone.
  engine::Handle<Marker> old(added);
  engine::DestroyImmediate(added);
  ASSERT_FALSE(old);
  // Must create a new component, since the earlier one was destroyed; the count of 1 below shows
  // that nothing of it remains listed.
  Marker* again = Extensions::GetOrAddComponent<Marker>(o->GetTransform());
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->IsAlive());
  EXPECT_EQ(o->GetComponents<Marker>().size(), 1u);
  // The casts choose between the object and component overloads, which a bare nullptr could not
  // do. Null in gives null out.
  EXPECT_EQ(Extensions::GetOrAddComponent<Marker>(static_cast<SceneObject*>(nullptr)), nullptr);
  EXPECT_EQ(Extensions::GetOrAddComponent<Marker>(static_cast<engine::Component*>(nullptr)), nullptr);
}

TEST_F(ExtensionsTest, Paths) {
  Transform* a = SceneObject::Create("A")->GetTransform();
  Transform* b = SceneObject::Create("B", a)->GetTransform();
  Transform* c = SceneObject::Create("C", b)->GetTransform();
  // The path begins with a slash and includes the root, so the root alone is "/A".
  EXPECT_EQ(Extensions::GetPath(c), "/A/B/C");
  EXPECT_EQ(Extensions::GetPath(a), "/A");
  Marker* m = c->GetSceneObject()->AddComponent<Marker>();
  // The cast selects the component overload, which appends a colon and the registered type name to
  // the path of the object.
  EXPECT_EQ(Extensions::GetPath(static_cast<engine::Component*>(m)), "/A/B/C:Test.Marker");
  EXPECT_EQ(Extensions::GetPath(static_cast<const Transform*>(nullptr)), "");
  EXPECT_EQ(Extensions::GetPath(static_cast<const engine::Component*>(nullptr)), "");
}

TEST_F(ExtensionsTest, GetAllChildrenReadsTheCountAtEachStep) {
  Transform* root = SceneObject::Create("root")->GetTransform();
  Transform* x = SceneObject::Create("x", root)->GetTransform();
  Transform* y = SceneObject::Create("y", root)->GetTransform();
  Transform* deep = SceneObject::Create("deep", x)->GetTransform();
  EXPECT_EQ(Walk(Extensions::GetAllChildren(root)), (std::vector<Transform*>{x, y}));  // not deeper
  EXPECT_EQ(Walk(Extensions::GetAllChildren(deep)), std::vector<Transform*>());
  EXPECT_EQ(Walk(Extensions::GetAllChildren(nullptr)), std::vector<Transform*>());
  // A child added during the walk is reached; the sequence itself is lazy.
  auto children = Extensions::GetAllChildren(root);
  Transform* z = nullptr;
  std::vector<Transform*> seen;
  for (Transform* t : children) {
    seen.push_back(t);
    // Creates z just once, during the visit to x. Without the condition every step would add a
    // child and the walk would not end, because the count is read anew each time.
    if (!z) z = SceneObject::Create("z", root)->GetTransform();
  }
  EXPECT_EQ(seen, (std::vector<Transform*>{x, y, z}));
}

TEST_F(ExtensionsTest, DestroyAllChildrenAtTheEndOfTheFrame) {
  Transform* root = SceneObject::Create("root")->GetTransform();
  engine::Handle<SceneObject> x(SceneObject::Create("x", root));
  engine::Handle<SceneObject> y(SceneObject::Create("y", root));
  engine::Handle<SceneObject> grandchild(SceneObject::Create("g", x->GetTransform()));
  // Only requests the destruction. After the frame step the children are gone, and the grandchild
  // with its parent x.
  Extensions::DestroyAllChildren(root);
  EXPECT_TRUE(x && y);  // requested, not yet done
  engine::Engine::Get().Step(0.02f);
  EXPECT_FALSE(x);
  EXPECT_FALSE(y);
  EXPECT_FALSE(grandchild);
  EXPECT_EQ(root->ChildCount(), 0);
  Extensions::DestroyAllChildren(nullptr);
}

TEST_F(ExtensionsTest, ComponentsDescendantInPreOrder) {
  // A has the children B and D, and C is under B. Pre-order is therefore A, B, C, D; B carries no
  // marker and is passed through.
  SceneObject* a = SceneObject::Create("A");
  SceneObject* b = SceneObject::Create("B", a->GetTransform());
  SceneObject* c = SceneObject::Create("C", b->GetTransform());
  SceneObject* d = SceneObject::Create("D", a->GetTransform());
  Marker* a1 = a->AddComponent<Marker>();
  Marker* a2 = a->AddComponent<Marker>();
  Marker* c1 = c->AddComponent<Marker>();
  Marker* d1 = d->AddComponent<Marker>();
  d->SetActive(false);  // inactive objects are walked too
  EXPECT_EQ(Walk(Extensions::GetComponentsDescendant<Marker>(a)), (std::vector<Marker*>{a1, a2, c1, d1}));
  EXPECT_EQ(Walk(Extensions::GetComponentsDescendant<Marker>(b->GetTransform())), (std::vector<Marker*>{c1}));
  // Started from a component, the walk begins at the object that carries it, so d1 finds itself.
  EXPECT_EQ(Walk(Extensions::GetComponentsDescendant<Marker>(static_cast<engine::Component*>(d1))),
            (std::vector<Marker*>{d1}));
  EXPECT_EQ(Walk(Extensions::GetComponentsDescendant<Marker>(static_cast<SceneObject*>(nullptr))),
            std::vector<Marker*>());
  // Transforms are components too.
  EXPECT_EQ(Walk(Extensions::GetComponentsDescendant<Transform>(b)),
            (std::vector<Transform*>{b->GetTransform(), c->GetTransform()}));
  // What is destroyed while the walk is under way is not handed out.
  std::vector<Marker*> seen;
  for (Marker* m : Extensions::GetComponentsDescendant<Marker>(a)) {
    seen.push_back(m);
    // At the first marker its neighbour a2 and the whole object C are destroyed. The walk must
    // check each component just before yielding it: a2 and c1 drop out, and d1 still follows.
    if (m == a1) {
      engine::DestroyImmediate(a2);
      engine::DestroyImmediate(c);
    }
  }
  EXPECT_EQ(seen, (std::vector<Marker*>{a1, d1}));
}

TEST_F(ExtensionsTest, StartCoroutineRunsTheActionInItsOnlyStep) {
  Marker* m = SceneObject::Create("o")->AddComponent<Marker>();
  int calls = 0;
  // The action runs inside this call, before it returns: calls is 1 at once and the handle no
  // longer runs. The frame step below adds no second call.
  engine::RoutineHandle handle = Extensions::StartCoroutine(m, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(handle.IsRunning());
  engine::Engine::Get().Step(0.02f);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(Extensions::StartCoroutine(m, nullptr).IsRunning());  // no action: an empty step
  // Without a component to run on, the action is not called at all, so calls stays 1.
  EXPECT_FALSE(Extensions::StartCoroutine(nullptr, [&] { ++calls; }).IsRunning());
  EXPECT_EQ(calls, 1);
}

// ---- Random picks and sequences ----

TEST(ExtensionsSequenceTest, RandomPicksFromTheList) {
  // An empty list gives the default value of the element type: 0, an empty string or a null
  // pointer.
  EXPECT_EQ(Extensions::Random(std::vector<int>()), 0);
  EXPECT_EQ(Extensions::Random(std::vector<std::string>()), "");
  EXPECT_EQ(Extensions::Random(std::vector<Marker*>()), nullptr);
  Extensions::random().InitState(7);
  const std::vector<int> list{10, 20, 30};
  std::map<int, int> counts;
  // Each value is expected about 100 times in 300 draws; the bound of 60 leaves wide room. Three
  // distinct keys show that the first and last elements can both be picked.
  for (int i = 0; i < 300; ++i) ++counts[Extensions::Random(list)];
  EXPECT_EQ(counts.size(), 3u);
  for (auto [value, count] : counts) EXPECT_GT(count, 60) << value;
}

TEST(ExtensionsSequenceTest, NextSucceedsBelowTheRate) {
  engine::Random generator(42);
  int hits = 0;
  // At a rate of 0.25 about 250 of 1000 draws succeed, and the fixed seed keeps the number the
  // same in every run.
  for (int i = 0; i < 1000; ++i) hits += Extensions::Next(generator, 0.25) ? 1 : 0;
  EXPECT_GT(hits, 200);
  EXPECT_LT(hits, 300);
  for (int i = 0; i < 100; ++i) {
    // Rate 0 must fail even for a draw of exactly 0, so the comparison has to be strict; rate 1
    // succeeds because draws stay below 1.
    EXPECT_FALSE(Extensions::Next(generator, 0.0));
    EXPECT_TRUE(Extensions::Next(generator, 1.0));
  }
}

// An enumerator over 1..n that counts its steps.
struct Counter {
  int n = 0;
  // 0 means before the first element, so MoveNext has to be called before Current gives a valid
  // value.
  int value = 0;
  int moves = 0;
  bool MoveNext() {
    // Counted before the end check, so a call that finds nothing more is counted too. The tests
    // rely on this to notice one advance too many.
    ++moves;
    if (value >= n) return false;
    ++value;
    return true;
  }
  int Current() const { return value; }
};

TEST(ExtensionsSequenceTest, AsEnumerableGoesOnWhereItStopped) {
  // The test and the sequence share this enumerator, and the position lives in it, not in the
  // sequence.
  auto counter = std::make_shared<Counter>();
  counter->n = 5;
  auto sequence = Extensions::AsEnumerable(counter);
  std::vector<int> first;
  for (int x : sequence) {
    first.push_back(x);
    // Leaves the enumerator at 2. The next walk begins with 3, which works only if the sequence
    // does not fetch a value ahead of the loop body.
    if (x == 2) break;
  }
  EXPECT_EQ(first, (std::vector<int>{1, 2}));
  EXPECT_EQ(Walk(sequence), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(Walk(sequence), std::vector<int>());
  EXPECT_EQ(Walk(Extensions::AsEnumerable(std::shared_ptr<Counter>())), std::vector<int>());
}

TEST(ExtensionsSequenceTest, ConcatAppendsOneElement) {
  const std::vector<int> list{1, 2};
  auto joined = Extensions::Concat(list, 3);
  EXPECT_EQ(Walk(joined), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Walk(joined), (std::vector<int>{1, 2, 3}));  // a second walk starts again
  EXPECT_EQ(Walk(Extensions::Concat(std::vector<int>(), 7)), std::vector<int>{7});
  // Chained, and over an rvalue that the sequence keeps.
  EXPECT_EQ(Walk(Extensions::Concat(Extensions::Concat(std::vector<std::string>{"a"}, "b"), "c")),
            (std::vector<std::string>{"a", "b", "c"}));
  // Lazy: a list changed before the walk is walked as it is then.
  std::vector<int> growing{1};
  // The named list is held by reference, so it must outlive the sequence. As push_back may move
  // the elements, iterators may only be taken when the walk starts.
  auto later = Extensions::Concat(growing, 9);
  growing.push_back(2);
  EXPECT_EQ(Walk(later), (std::vector<int>{1, 2, 9}));
}

TEST(ExtensionsSequenceTest, ZipStopsAtTheShorterAndAdvancesTheFirstFirst) {
  const std::vector<int> numbers{1, 2, 3};
  const std::list<std::string> names{"one", "two"};
  EXPECT_EQ(Walk(Extensions::Zip(numbers, names,
                                 [](int n, const std::string& s) { return s + std::to_string(n); })),
            (std::vector<std::string>{"one1", "two2"}));
  // Without a function the elements come out as pairs; the ASSERT below guards the access to index
  // 1.
  auto pairs = Walk(Extensions::Zip(numbers, names));
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].ToString(), "{2, two}");

  // When the first ends, the second is not advanced again.
  auto counter = std::make_shared<Counter>();
  counter->n = 10;
  auto walked = Walk(Extensions::Zip(std::vector<int>{7, 8}, Extensions::AsEnumerable(counter),
                                     [](int a, int b) { return a * 100 + b; }));
  // 7 * 100 + 1 = 701 and 8 * 100 + 2 = 802.
  EXPECT_EQ(walked, (std::vector<int>{701, 802}));
  // The third step finds the vector at its end and stops there. Had the counter been advanced
  // first, moves would be 3.
  EXPECT_EQ(counter->moves, 2);
  // An empty first never starts the second.
  Walk(Extensions::Zip(std::vector<int>(), Extensions::AsEnumerable(counter)));
  EXPECT_EQ(counter->moves, 2);
}

TEST(ExtensionsSequenceTest, TakeWhileYieldsExactlyCount) {
  const std::vector<int> two{5, 6};
  int made = 0;
  // Returns 100, 101 and so on, so the values show how often and in which order it was called. The
  // count carries over between the calls below.
  auto factory = [&] { return 100 + made++; };
  // Two elements come from the list and two are made. With count 1 the list suffices, and without
  // a factory the gap is filled with 0.
  EXPECT_EQ(Walk(Extensions::TakeWhile(two, 4, factory)), (std::vector<int>{5, 6, 100, 101}));
  EXPECT_EQ(Walk(Extensions::TakeWhile(two, 1, factory)), std::vector<int>{5});
  EXPECT_EQ(Walk(Extensions::TakeWhile(two, 3)), (std::vector<int>{5, 6, 0}));
  EXPECT_EQ(Walk(Extensions::TakeWhile(two, 0, factory)), std::vector<int>());
  EXPECT_EQ(Walk(Extensions::TakeWhile(two, -2, factory)), std::vector<int>());
  // The source is not advanced beyond what is taken.
  auto counter = std::make_shared<Counter>();
  counter->n = 10;
  EXPECT_EQ(Walk(Extensions::TakeWhile(Extensions::AsEnumerable(counter), 2)), (std::vector<int>{1, 2}));
  // A third MoveNext just to learn that the count is reached would already lose an element for the
  // next reader.
  EXPECT_EQ(counter->moves, 2);
}

TEST(ExtensionsSequenceTest, ResizeGrowsWithFactoryValuesAndShrinksFromTheEnd) {
  std::vector<std::string> list{"a", "b", "c"};
  // The same list comes back by reference, which allows chaining; comparing addresses rules out a
  // copy.
  EXPECT_EQ(&Extensions::Resize(list, 1), &list);
  EXPECT_EQ(list, std::vector<std::string>{"a"});
  int made = 0;
  // Growing from 1 to 3 calls the factory once for each new element, which gives new0 and then
  // new1.
  Extensions::Resize(list, 3, [&] { return "new" + std::to_string(made++); });
  EXPECT_EQ(list, (std::vector<std::string>{"a", "new0", "new1"}));
  std::vector<int> numbers{1, 2, 3};
  Extensions::Resize(numbers, 5);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 0, 0}));
  std::deque<int> queue{1, 2, 3};
  Extensions::Resize(queue, 0);
  EXPECT_TRUE(queue.empty());
  // A negative size is refused before the list is touched, so it still has its 5 elements
  // afterwards.
  EXPECT_THROW(Extensions::Resize(numbers, -1), engine::ArgumentError);
  EXPECT_EQ(numbers.size(), 5u);
}

TEST(ExtensionsSequenceTest, AddRangeStopsAtADuplicateKey) {
  std::unordered_map<std::string, int> dictionary{{"b", 0}};
  const std::vector<std::pair<std::string, int>> pairs{{"a", 1}, {"b", 2}, {"c", 3}};
  // Pairs are added in order: a goes in, b already exists and throws, c is not reached. What was
  // added before stays, and b keeps its old value 0.
  EXPECT_THROW(Extensions::AddRange(dictionary, pairs), engine::DuplicateKeyError);
  EXPECT_EQ(dictionary, (std::unordered_map<std::string, int>{{"a", 1}, {"b", 0}}));
  std::map<int, std::string> ordered;
  Extensions::AddRange(ordered, std::map<int, std::string>{{1, "x"}, {2, "y"}});
  EXPECT_EQ(ordered.size(), 2u);
}

TEST(ExtensionsStreamTest, ReadAllBytesFillsTheStreamsLength) {
  // The explicit length sets the size to 4 bytes. The byte ff must come out as 255, neither as a
  // negative char nor as an end mark.
  std::istringstream whole(std::string("\x01\x02\x03\xff", 4));
  EXPECT_EQ(Extensions::ReadAllBytes(whole), (std::vector<std::uint8_t>{1, 2, 3, 255}));
  std::istringstream empty("");
  EXPECT_EQ(Extensions::ReadAllBytes(empty), std::vector<std::uint8_t>());
  // From a position past the start the stream ends before the array of its whole length is full.
  std::istringstream moved("abcdef");
  // The whole length is 6, but from position 2 only 4 bytes are left, so the call throws instead
  // of returning a partly filled array.
  moved.seekg(2);
  EXPECT_THROW(Extensions::ReadAllBytes(moved), Extensions::EndOfStreamError);
}

}  // namespace
