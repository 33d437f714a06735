/*
 * The tests fill a bake result by hand, or have one made from scene objects, and check which atlas
 * rectangle a material on a submesh is mapped to. The mapping tests set up the list of lines
 * first, build a mapper on that result and then ask it submesh by submesh. The caller owns the
 * channel cache and the mesh analysis and passes both to each call, so work done for one submesh
 * can serve the next. A refused mapping shows in three ways: a false return, a message in `error`
 * and zero rectangles.
 */
#include "baking/texture_bake_results.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baking/mesh/mesh_fixture.h"
#include "engine/log/log.h"
#include "engine/render/shader.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Rect;
using engine::Vector2;
using Quillmore::Vorn::MaterialAndUVRect;
using Quillmore::Vorn::TextureBakeResults;
using Quillmore::Vorn::Core::MeshCombinerSingle;
using zr5::test::Grid;
using zr5::test::MeshObject;
using zr5::test::NamedMaterial;
using zr5::test::Objects;

// The whole texture in UV units, as x, y, width and height; the value for a rectangle that neither
// crops nor tiles.
const Rect kUnit(0, 0, 1, 1);

TEST(TextureBakeResultsTest, TheSubstituteMapsEveryMaterialToItsWholeTexture) {
  auto wood = NamedMaterial("wood"), stone = NamedMaterial("stone"), glass = NamedMaterial("glass");
  {
    // Two objects of one material: one line, one result material.
    const auto tbr = TextureBakeResults::CreateForMaterialsOnRenderer(
        Objects({MeshObject("a", Grid(1, 1), {wood}), MeshObject("b", Grid(1, 1), {wood})}));
    ASSERT_NE(tbr, nullptr);
    EXPECT_FALSE(tbr->doMultiMaterial);
    ASSERT_EQ(tbr->materialsAndUVRects.size(), 1u);
    const MaterialAndUVRect& line = tbr->materialsAndUVRects[0];
    EXPECT_EQ(line.material, wood);
    EXPECT_EQ(line.atlasRect, kUnit);
    EXPECT_EQ(line.samplingEncapsulatinRect, kUnit);
    EXPECT_EQ(line.sourceMaterialTiling, kUnit);
    EXPECT_EQ(line.srcObjName, "");
    EXPECT_EQ(tbr->resultMaterial, wood);
    // With this flag off a mapper goes by the material alone and does not look at the extent of
    // the mesh's UVs.
    EXPECT_FALSE(tbr->fixOutOfBoundsUVs);
  }
  {
    // Three distinct materials, first seen first: three lines and three result materials.
    const auto tbr = TextureBakeResults::CreateForMaterialsOnRenderer(
        Objects({MeshObject("a", Grid(2, 2, 2), {stone, wood}), MeshObject("b", Grid(1, 1), {glass})}));
    ASSERT_NE(tbr, nullptr);
    EXPECT_TRUE(tbr->doMultiMaterial);
    ASSERT_EQ(tbr->resultMaterials.size(), 3u);
    // Lines and result materials share one index: stone is 0 and wood 1, both from the first
    // object's two submeshes, and glass from the second object is 2.
    EXPECT_EQ(tbr->materialsAndUVRects[0].material, stone);
    EXPECT_EQ(tbr->materialsAndUVRects[2].material, glass);
    EXPECT_EQ(tbr->resultMaterials[1].combinedMaterial, wood);
    EXPECT_EQ(tbr->resultMaterials[1].sourceMaterials, std::vector<std::shared_ptr<engine::Material>>{wood});
  }
  for (auto objects : {Objects({nullptr}), Objects({engine::SceneObject::Create("bare")}),
                       Objects({MeshObject("none", Grid(1, 1), {nullptr})}),
                       Objects({MeshObject("empty", Grid(1, 1), {})})}) {
    // A none object, one without renderer, and objects whose only material is none or that have none: there
    // is no first line to take the result material from.
    LogCapture log;
    // The capture is opened anew for each case, so every kind of unusable input has to log an
    // error of its own besides returning null.
    EXPECT_EQ(TextureBakeResults::CreateForMaterialsOnRenderer(objects), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error) > 0, true);
  }
}

TEST(TextureBakeResultsTest, AnOlderResultIsCompletedFromItsRectangleList) {
  auto a = NamedMaterial("a"), b = NamedMaterial("b");
  TextureBakeResults tbr;
  // The two lists are parallel: `prefabUVRects[i]` belongs to `materials[i]`, so b gets the right
  // half of the atlas.
  tbr.materials = {a, b};
  tbr.prefabUVRects = {Rect(0, 0, 0.5f, 1), Rect(0.5f, 0, 0.5f, 1)};
  // This query is also what fills `materialsAndUVRects`; nothing before it has written a line
  // there.
  EXPECT_TRUE(tbr.ContainsMaterial(b.get()));
  ASSERT_EQ(tbr.materialsAndUVRects.size(), 2u);
  EXPECT_EQ(tbr.materialsAndUVRects[1].atlasRect, Rect(0.5f, 0, 0.5f, 1));
  // The older form holds no sampling rectangle, so the completed line falls back to the whole
  // texture.
  EXPECT_EQ(tbr.materialsAndUVRects[1].samplingEncapsulatinRect, kUnit);

  // Fewer rectangles than materials: refused, and the mapper then asks for a new bake.
  TextureBakeResults short_;
  short_.materials = {a, b};
  short_.prefabUVRects = {kUnit};
  // Opened before the mapper is made, because its constructor already tries the completion and
  // logs the refusal.
  LogCapture log;
  TextureBakeResults::Material2AtlasRectangleMapper mapper(short_);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "has 2 materials but only 1 atlas rectangles"));
  // The refusal is all or nothing: a is not added although there is a rectangle for it.
  EXPECT_TRUE(short_.materialsAndUVRects.empty());
  MeshCombinerSingle owner;
  MeshCombinerSingle::MeshChannelsCache cache(owner);
  TextureBakeResults::MeshAnalysisCache analysis;
  // `r1` starts with values no mapping would give, so finding `Rect()` in it later proves that the
  // failing call wrote to it.
  Rect r1(9, 9, 9, 9), r2, r3;
  std::string error;
  auto mesh = Grid(1, 1);
  EXPECT_FALSE(mapper.TryMapMaterialToUVRect(a.get(), *mesh, 0, cache, analysis, r1, r2, r3, error,
                                             Quillmore::Vorn::Core::KXLogLevel::info));
  EXPECT_TRUE(error.starts_with("The 'Material Bake Result' needs to be re-baked"));
  EXPECT_EQ(r1, Rect());
}

TEST(TextureBakeResultsTest, ThePlainRuleAnswersTheFirstLineAndTheChecksComeBeforeTheSearch) {
  auto a = NamedMaterial("a"), b = NamedMaterial("b");
  TextureBakeResults tbr;
  tbr.materialsAndUVRects = {
      MaterialAndUVRect(a, Rect(0, 0, 0.5f, 1), kUnit, kUnit, kUnit, ""),
      MaterialAndUVRect(b, Rect(0.5f, 0, 0.5f, 1), kUnit, kUnit, kUnit, ""),
      MaterialAndUVRect(a, Rect(0, 0, 0.1f, 0.1f), kUnit, kUnit, Rect(0, 0, 2, 2), "")};
  TextureBakeResults::Material2AtlasRectangleMapper mapper(tbr);
  // There is one count per line, not per material: a is counted twice and shows that on both of
  // its lines, b once, which gives 2, 1, 2.
  EXPECT_EQ(mapper.numTimesMatAppearsInAtlas(), (std::vector<int>{2, 1, 2}));
  MeshCombinerSingle owner;
  MeshCombinerSingle::MeshChannelsCache cache(owner);
  TextureBakeResults::MeshAnalysisCache analysis;
  // The third argument is the number of submeshes, so 0 and 1 are valid below and 2 is the first
  // index out of range.
  auto mesh = Grid(1, 2, 2);
  Rect atlas, enc, tiling;
  std::string error;
  const auto map = [&](const engine::Material* m, int submesh) {
    // Cleared so that each message checked below comes from its own call. The rectangles are left
    // as they are, so the zero `atlas` at the end is the work of a refusal and not of this helper.
    error.clear();
    return mapper.TryMapMaterialToUVRect(m, *mesh, submesh, cache, analysis, atlas, enc, tiling, error,
                                         Quillmore::Vorn::Core::KXLogLevel::info);
  };
  // The second round shows that the error about a repeated material is not held back after its
  // first report. It does not fail the call either: the first line is still the answer.
  for (int call = 0; call < 2; ++call) {
    LogCapture log;
    EXPECT_TRUE(map(a.get(), 0));
    EXPECT_EQ(atlas, Rect(0, 0, 0.5f, 1));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "one error per call for a repeated material";
  }
  EXPECT_TRUE(map(b.get(), 1));
  EXPECT_EQ(atlas, Rect(0.5f, 0, 0.5f, 1));
  // b is in the result, so only the submesh index can be the reason for this refusal. The null
  // material after it has a valid submesh, and the stranger passes both checks and fails in the
  // search itself.
  EXPECT_FALSE(map(b.get(), 2));
  EXPECT_EQ(error, "Submesh index is greater than the number of submeshes");
  EXPECT_FALSE(map(nullptr, 0));
  EXPECT_EQ(error, "Mesh grid Had no material on submesh 0 cannot map to a material in the atlas");
  EXPECT_FALSE(map(NamedMaterial("stranger").get(), 0));
  EXPECT_EQ(error, "Material stranger could not be found in the Material Bake Result");
  EXPECT_EQ(atlas, Rect()) << "a refusal gives zero rectangles";
}

TEST(TextureBakeResultsTest, TheTiledRuleNeedsALineWhoseSamplingRectangleHoldsTheTiledExtent) {
  auto a = NamedMaterial("a");
  TextureBakeResults tbr;
  // This switches the mapper from the first line of a material to the first one whose sampling
  // rectangle is large enough for the mesh's UVs.
  tbr.fixOutOfBoundsUVs = true;
  // The first line holds one tile, the second 2 by 2 moved by whole units (canonical position 0, 0).
  tbr.materialsAndUVRects = {
      MaterialAndUVRect(a, Rect(0, 0, 0.5f, 1), kUnit, kUnit, kUnit, ""),
      MaterialAndUVRect(a, Rect(0.5f, 0, 0.5f, 1), kUnit, kUnit, Rect(3, -2, 2, 2), "")};
  TextureBakeResults::Material2AtlasRectangleMapper mapper(tbr);
  MeshCombinerSingle owner;
  MeshCombinerSingle::MeshChannelsCache cache(owner);
  TextureBakeResults::MeshAnalysisCache analysis;
  // `span` is the number of tiles the UVs cover in each direction. 1 fits the first line, 2 is too
  // large for it but fits the 2 by 2 line, and 2.5 fits neither and is refused.
  struct Case {
    float span;
    bool found;
    Rect atlas;
  } cases[] = {
      {1.0f, true, Rect(0, 0, 0.5f, 1)}, {2.0f, true, Rect(0.5f, 0, 0.5f, 1)}, {2.5f, false, Rect()}};
  for (const Case& c : cases) {
    // Each case needs a mesh of its own: the analysis is kept under the instance id, so rescaling
    // one mesh would be answered from the extent measured before.
    auto mesh = Grid(1, 1);
    for (Vector2& uv : mesh->uv[0]) uv = uv * c.span;
    Rect atlas, enc, tiling;
    std::string error;
    EXPECT_EQ(mapper.TryMapMaterialToUVRect(a.get(), *mesh, 0, cache, analysis, atlas, enc, tiling, error,
                                            Quillmore::Vorn::Core::KXLogLevel::info),
              c.found)
        << c.span;
    EXPECT_EQ(atlas, c.atlas) << c.span;
    if (c.found && c.span == 2.0f) {
      EXPECT_EQ(enc, Rect(3, -2, 2, 2)) << "the stored rectangle, not the canonical one";
    }
    if (!c.found) {
      EXPECT_TRUE(error.starts_with("Could not find a tiled rectangle in the atlas")) << error;
    }
  }
  // The analysis of a mesh is made once per cache, under the mesh's instance id.
  auto twoSubmeshes = Grid(1, 2, 2);
  Rect atlas, enc, tiling;
  std::string error;
  mapper.TryMapMaterialToUVRect(a.get(), *twoSubmeshes, 0, cache, analysis, atlas, enc, tiling, error,
                                Quillmore::Vorn::Core::KXLogLevel::info);
  ASSERT_TRUE(analysis.contains(twoSubmeshes->GetInstanceID()));
  // The address of the stored analysis is its mark of identity. The next call asks for the other
  // submesh and must leave the same storage in place, so one entry serves both.
  const auto* made = analysis.at(twoSubmeshes->GetInstanceID()).data();
  mapper.TryMapMaterialToUVRect(a.get(), *twoSubmeshes, 1, cache, analysis, atlas, enc, tiling, error,
                                Quillmore::Vorn::Core::KXLogLevel::info);
  EXPECT_EQ(analysis.at(twoSubmeshes->GetInstanceID()).data(), made);
}

TEST(TextureBakeResultsTest, TheDescriptionListsShadersOnceAndEveryMaterial) {
  // Both materials use this one shader, so its name may appear only once in the text.
  engine::Shader* lit = engine::Shader::Register("Test/Lit");
  auto a = std::make_shared<engine::Material>(lit), b = std::make_shared<engine::Material>(lit);
  a->SetName("a");
  b->SetName("b");
  TextureBakeResults tbr;
  tbr.materialsAndUVRects = {MaterialAndUVRect(a, kUnit, kUnit, kUnit, kUnit, ""),
                             MaterialAndUVRect(b, kUnit, kUnit, kUnit, kUnit, ""),
                             MaterialAndUVRect(a, kUnit, kUnit, kUnit, Rect(0, 0, 2, 2), ""),
                             MaterialAndUVRect(nullptr, kUnit, kUnit, kUnit, kUnit, "")};
  // Materials are listed per line and not made unique, hence a twice, while the line with the null
  // material adds nothing.
  EXPECT_EQ(tbr.GetDescription(), "Shaders:\n  Test/Lit\nMaterials:\n  a\n  b\n  a\n");
}

}  // namespace
