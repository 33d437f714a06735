/*
 * Compares the text that FloatText, DoubleText and the overloaded TextForm give for numbers, plain
 * values, holders and engine objects with literal strings, so spacing, letter case and decimals
 * count too. The first two tests work on values alone. The last one creates a scene object, reads
 * it through a raw pointer and through a handle, and resets the engine at its end.
 */
#include "foundation/text/text_form.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector.h"

namespace foundation {
namespace {

TEST(TextFormTest, NumbersInTheirShortestExactForm) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {{0.1f, "0.1"},    {1.0f, "1"},           {-2.5f, "-2.5"},
                        {1e-5f, "1e-05"}, {123456.0f, "123456"}, {0.3333333f, "0.3333333"}};
  for (const Case& c : cases) EXPECT_EQ(FloatText(c.value), c.text);
  EXPECT_EQ(FloatText(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(FloatText(std::numeric_limits<float>::infinity()), "Infinity");
  EXPECT_EQ(FloatText(-std::numeric_limits<float>::infinity()), "-Infinity");
  EXPECT_EQ(DoubleText(0.1), "0.1");
  // Widening 0.1f to double keeps the float's rounding error, so seventeen digits are needed here
  // where 0.1 itself needs one.
  EXPECT_EQ(DoubleText(static_cast<double>(0.1f)), "0.10000000149011612");
}

TEST(TextFormTest, EveryKindOfValue) {
  EXPECT_EQ(TextForm(true), "True");
  EXPECT_EQ(TextForm(false), "False");
  EXPECT_EQ(TextForm(42), "42");
  EXPECT_EQ(TextForm(std::uint64_t{18446744073709551615u}), "18446744073709551615");
  EXPECT_EQ(TextForm('q'), "q");
  EXPECT_EQ(TextForm(std::string("text")), "text");
  EXPECT_EQ(TextForm("literal"), "literal");
  EXPECT_EQ(TextForm(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(TextForm(std::optional<int>()), "");
  EXPECT_EQ(TextForm(std::optional<int>(3)), "3");
  EXPECT_EQ(TextForm(std::make_shared<int>(9)), "9");
  EXPECT_EQ(TextForm(std::shared_ptr<int>()), "");
  EXPECT_EQ(TextForm(nullptr), "");
  // Vector components keep one decimal, 1.0, although FloatText gives 1 for the same number.
  EXPECT_EQ(TextForm(engine::Vector2(1, 2)), "(1.0, 2.0)");
}

TEST(TextFormTest, EngineObjectsByNameAndType) {
  engine::SceneObject* hero = engine::SceneObject::Create("Hero");
  engine::Handle<engine::SceneObject> handle(hero);
  EXPECT_EQ(TextForm(hero), "Hero (Engine.SceneObject)");
  EXPECT_EQ(TextForm(handle), "Hero (Engine.SceneObject)");
  engine::DestroyImmediate(hero);
  // The handle outlives its object, so this text is read through it and no longer through hero.
  EXPECT_EQ(TextForm(handle), "");
  engine::Engine::Reset();
}

}  // namespace
}  // namespace foundation
