/*
 * Attaches an attribute in a component's type description and reads it back by attribute type.
 */
#include "foundation/scene/markers.h"

#include <gtest/gtest.h>

#include "engine/core/component.h"

namespace {

class Marked : public engine::Component {
  ZR5_TYPE(Marked, engine::Component, "Demo.Marked")

 public:
  static void Describe(engine::TypeBuilder<Marked>& t) { t.Attribute(ExposePropertyAttribute()); }
};

TEST(MarkersTest, TheExposeAttributeIsReadBackByItsKind) {
  EXPECT_EQ(Marked::StaticType().GetAttributes<ExposePropertyAttribute>().size(), 1u);
  // What a derived type attaches must not show up on its base.
  EXPECT_TRUE(engine::Component::StaticType().GetAttributes<ExposePropertyAttribute>().empty());
}

}  // namespace
