/*
 * Builds a manifest from a table, turns it into text with ToText and reads that back with
 * FromText, so the two directions must agree. The queries for direct and complete dependencies
 * then run on the parsed result, and malformed texts must be refused with FormatError.
 */
#include "engine/asset/bundle_manifest.h"

#include <gtest/gtest.h>

#include "engine/log/error.h"

namespace engine {
namespace {

using Strings = std::vector<std::string>;

TEST(BundleManifestTest, AllDependenciesComeDepthFirstOnceEachWithoutTheBundleItself) {
  auto m = BundleManifest::FromText(BundleManifest::ToText({{"ui.ab", {"common.ab", "font.ab"}},
                                                            {"common.ab", {"font.ab", "shader.ab"}},
                                                            {"font.ab", {}},
                                                            {"shader.ab", {}},
                                                            {"loop_a.ab", {"loop_b.ab"}},
                                                            {"loop_b.ab", {"loop_a.ab", "tmp/x.ab"}}}),
                                    "manifest");
  EXPECT_EQ(m->GetAllAssetBundles(),
            (Strings{"ui.ab", "common.ab", "font.ab", "shader.ab", "loop_a.ab", "loop_b.ab"}));
  // A bundle comes after what it needs: ui.ab leads to common.ab, which yields font.ab and
  // shader.ab before itself. The direct font.ab that follows is already in the result and is not
  // repeated.
  EXPECT_EQ(m->GetAllDependencies("ui.ab"), (Strings{"font.ab", "shader.ab", "common.ab"}));
  EXPECT_EQ(m->GetDirectDependencies("ui.ab"), (Strings{"common.ab", "font.ab"}));
  // loop_a.ab reaches loop_b.ab, whose way back to loop_a.ab is cut, so tmp/x.ab is added first
  // and loop_b.ab after it.
  EXPECT_EQ(m->GetAllDependencies("loop_a.ab"), (Strings{"tmp/x.ab", "loop_b.ab"})) << "cycles end";
  EXPECT_EQ(m->GetAllDependencies("font.ab"), Strings{});
  EXPECT_EQ(m->GetAllDependencies("absent.ab"), Strings{});
  EXPECT_TRUE(m->Contains("shader.ab"));
  EXPECT_FALSE(m->Contains("tmp/x.ab")) << "a dependency need not be listed itself";
}

TEST(BundleManifestTest, RefusesOtherShapesAndRepeatedNames) {
  for (const char* text :
       {"", "[]", R"({"bundles": {}})", R"({"bundles": [], "more": 1})",
        R"({"bundles": [{"dependencies": []}]})", R"({"bundles": [{"name": "a", "deps": []}]})",
        R"({"bundles": [{"name": "a", "dependencies": [1]}]})", R"({"bundles": [{"name": ""}]})",
        R"({"bundles": [{"name": "a"}, {"name": "a"}]})"})
    EXPECT_THROW(BundleManifest::FromText(text, "manifest"), FormatError) << text;
}

}  // namespace
}  // namespace engine
