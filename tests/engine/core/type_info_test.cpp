#include "engine/core/type_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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
  Made(float f, std::string t) : value(static_cast<int>(f * 10)), text(std::move(t)) {}
  explicit Made(engine::Vector3 v) : value(static_cast<int>(v.x)) {}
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
  explicit Picky(int v) {
    if (v < 0) throw engine::ArgumentError("Picky: negative");
  }
  static void Describe(engine::TypeBuilder<Picky>& t) { t.Constructor<int>(); }
};

}  // namespace Demo

namespace engine {
namespace {

TEST(TypeInfoTest, AttributesAreTheTypesOwnInDeclarationOrder) {
  const TypeInfo& made = Demo::Made::StaticType();
  EXPECT_EQ(made.Attributes().size(), 3u);
  const std::vector<const Demo::Mark*> marks = made.GetAttributes<Demo::Mark>();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0]->text, "first");
  EXPECT_EQ(marks[1]->text, "second");
  EXPECT_EQ(made.GetAttributes<TypeAttribute>().size(), 3u);
  EXPECT_TRUE(Demo::FromMade::StaticType().Attributes().empty());
  EXPECT_TRUE(Demo::FromMade::StaticType().Constructors().empty());
}

TEST(TypeInfoTest, ConstructionFromAnArgumentList) {
  const TypeInfo& made = Demo::Made::StaticType();
  auto as = [](std::unique_ptr<Object> o) {
    return std::unique_ptr<Demo::Made>(static_cast<Demo::Made*>(o.release()));
  };

  EXPECT_EQ(as(made.Create(std::vector<Value>{}))->value, -1) << "no arguments: the factory";
  // The first constructor of that many parameters to which the arguments convert.
  EXPECT_EQ(as(made.Create(std::vector<Value>{Value(7)}))->value, 7);
  EXPECT_EQ(as(made.Create(std::vector<Value>{Value(Vector3(3, 0, 0))}))->value, 3);
  auto two = as(made.Create(std::vector<Value>{Value(1.5), Value("t")}));
  EXPECT_EQ(two->value, 15);
  EXPECT_EQ(two->text, "t");

  EXPECT_EQ(made.Create(std::vector<Value>{Value("x")}), nullptr);
  EXPECT_EQ(made.Create(std::vector<Value>{Value(1), Value(2), Value(3)}), nullptr);
  EXPECT_EQ(Demo::Picky::StaticType().Create(std::vector<Value>{}), nullptr)
      << "no parameterless constructor";
  EXPECT_THROW(Demo::Picky::StaticType().Create(std::vector<Value>{Value(-1)}), ArgumentError)
      << "the constructor's own error reaches the caller";
  EXPECT_NE(Demo::Picky::StaticType().Create(std::vector<Value>{Value(1)}), nullptr);

  const MethodInfo* add = made.FindMethod("Add");
  ASSERT_NE(add, nullptr);
  ASSERT_EQ(add->parameters.size(), 2u);
  EXPECT_EQ(*add->parameters[0], typeid(int));
  EXPECT_EQ(*add->parameters[1], typeid(float));
}

}  // namespace
}  // namespace engine
