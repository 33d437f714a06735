/*
 * Checks the shader registry, which maps exact, case-sensitive names to one shader each.
 * Registering a known name returns the existing shader, merges in its new property names and
 * leaves its queue alone.
 */
#include "engine/render/shader.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ShaderTest, FindGivesOnlyRegisteredShaders) {
  EXPECT_EQ(Shader::Find("Custom/Unknown"), nullptr);
  Shader* toon = Shader::Register("Toon/Lite", {"_MainColor", "_MainTex"});
  ASSERT_NE(toon, nullptr);
  EXPECT_EQ(Shader::Find("Toon/Lite"), toon);
  EXPECT_EQ(toon->Name(), "Toon/Lite");
  // No queue was passed, so the geometry queue is the default.
  EXPECT_EQ(toon->RenderQueue(), Shader::kGeometryQueue);
  EXPECT_EQ(Shader::Find("toon/lite"), nullptr) << "names are exact";
}

TEST(ShaderTest, RegisteringAgainKeepsTheShaderAndAddsItsNewPropertyNames) {
  Shader* first = Shader::Register("Fx/Additive", {"_TintColor", "_MainTex"}, 3000);
  // "_MainTex" is already known and is not listed twice; "_Cutoff" goes to the end, so the order
  // of first declaration is kept.
  Shader* again = Shader::Register("Fx/Additive", {"_MainTex", "_Cutoff"}, 2450);
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->PropertyNames(), (std::vector<std::string>{"_TintColor", "_MainTex", "_Cutoff"}));
  EXPECT_TRUE(first->HasProperty("_Cutoff"));
  EXPECT_FALSE(first->HasProperty("_Other"));
  EXPECT_EQ(first->RenderQueue(), 3000) << "the first registration's queue holds";
  // A user that needs only the name does not wipe what others declared.
  Shader::Register("Fx/Additive");
  EXPECT_EQ(first->PropertyNames().size(), 3u);
}

}  // namespace
}  // namespace engine
