// Atlas and lightmap UVs of the single combiner.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "baking/mesh/mesh_combiner_single.h"
#include "baking/mesh/mesh_fixture.h"
#include "engine/log/log.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using Quillmore::Vorn::Core::KX2_LightmapOptions;
using Quillmore::Vorn::Core::MeshCombinerSingle;
using Quillmore::Vorn::Core::SceneObjectList;
using zr5::test::BakeResult;
using zr5::test::Grid;
using zr5::test::MeshObject;
using zr5::test::NamedMaterial;
using zr5::test::Objects;

// Each test gets its own fixture object, so combiner starts empty and a and b are new materials.
// The tests hand these same pointers to BakeResult and to MeshObject, which ties an object's
// submeshes to their atlas rectangles.
class MeshCombinerSingleUvsTest : public ::testing::Test {
 protected:
  std::shared_ptr<engine::Material> a = NamedMaterial("a");
  std::shared_ptr<engine::Material> b = NamedMaterial("b");
  MeshCombinerSingle combiner;

  // The call takes the list's address, so a temporary from Objects can be passed here: it lives
  // until the full expression ends. A test with a combiner of its own needs a named list for the
  // same call. The null means that nothing is deleted.
  bool Add(const SceneObjectList& gos) { return combiner.AddDeleteSceneObjects(&gos, nullptr, false); }
};

TEST_F(MeshCombinerSingleUvsTest, FirstUvsMoveIntoTheirMaterialsAtlasRectangle) {
  // Every rectangle whole: copied bit for bit.
  combiner.textureBakeResults(BakeResult({{a, Rect(0, 0, 1, 1)}}));
  auto mesh = Grid(3, 2);
  // Vertex 1 of this grid would have UV (1/3, 0). The irregular value shows that the UVs are taken
  // from the mesh.
  mesh->uv[0][1] = Vector2(0.1f, 0.7f);
  ASSERT_TRUE(Add(Objects({MeshObject("whole", mesh, {a})})));
  EXPECT_EQ(combiner.uvs, mesh->uv[0]);

  // (0.5, 0, 0.5, 0.5) with identity tiling and encapsulating rectangle: (1, 1) -> (1, 0.5), (0, 0) -> (0.5,
  // 0).
  MeshCombinerSingle placed;
  placed.textureBakeResults(BakeResult({{a, Rect(0.5f, 0, 0.5f, 0.5f)}}));
  // Grid(1, 1) numbers its corners row by row, with UVs (0, 0), (1, 0), (0, 1) and (1, 1), so
  // indices 0 and 3 are opposite corners of the rectangle.
  const SceneObjectList list = Objects({MeshObject("placed", Grid(1, 1), {a})});
  ASSERT_TRUE(placed.AddDeleteSceneObjects(&list, nullptr, false));
  EXPECT_EQ(placed.uvs[0], Vector2(0.5f, 0));
  EXPECT_EQ(placed.uvs[3], Vector2(1, 0.5f));
}

TEST_F(MeshCombinerSingleUvsTest, TheSamplingRectangleAndTilingOfAMaterialAreUndoneAndApplied) {
  // F maps p to A(E^-1(T(p))): tiling (0, 0, 2, 2) and sampling rectangle (0, 0, 2, 2) cancel, so UVs land in
  // the atlas rectangle as if untiled.
  auto tbr = BakeResult({{a, Rect(0.25f, 0.25f, 0.5f, 0.5f)}});
  tbr->materialsAndUVRects[0].sourceMaterialTiling = Rect(0, 0, 2, 2);
  tbr->materialsAndUVRects[0].samplingEncapsulatinRect = Rect(0, 0, 2, 2);
  combiner.textureBakeResults(tbr);
  ASSERT_TRUE(Add(Objects({MeshObject("tiled", Grid(1, 1), {a})})));
  EXPECT_EQ(combiner.uvs[0], Vector2(0.25f, 0.25f));
  // Corner (1, 1) is tiled to (2, 2), divided by the sampling size 2 back to (1, 1), then placed
  // at 0.25 + 1 * 0.5 = 0.75 on both axes.
  EXPECT_EQ(combiner.uvs[3], Vector2(0.75f, 0.75f));

  // A sampling rectangle without size cannot be inverted: the submesh keeps its UVs, with an error.
  tbr->materialsAndUVRects[0].samplingEncapsulatinRect = Rect(0, 0, 0, 1);
  // The bake result is edited in place and not set again, so the combiner has to read the shared
  // object during the add. Clearing first drops the four vertices of "tiled"; otherwise uvs would
  // hold eight entries and could not equal the new mesh's four.
  combiner.ClearBuffers();
  LogCapture log;
  auto mesh = Grid(1, 1);
  ASSERT_TRUE(Add(Objects({MeshObject("flat", mesh, {a})})));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "sampling rectangle has no size"));
  EXPECT_EQ(combiner.uvs, mesh->uv[0]);
}

TEST_F(MeshCombinerSingleUvsTest, AVertexSharedBySubmeshesKeepsTheLowerSubmeshsMapping) {
  combiner.textureBakeResults(BakeResult({{a, Rect(0, 0, 0.5f, 1)}, {b, Rect(0.5f, 0, 0.5f, 1)}}));
  // Two rows, one submesh each: the middle row of vertices belongs to both.
  engine::SceneObject* go = MeshObject("split", Grid(1, 2, 2), {a, b});
  LogCapture log;
  ASSERT_TRUE(Add(Objects({go})));
  // Vertices 2 and 3 are both shared, but one warning covers the object.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "has submeshes which share verticies."));
  // Vertex 2 has mesh UV (0, 0.5). The left half of material a keeps it there, whereas the right
  // half of b would give (0.5, 0.5), so the check tells the two mappings apart.
  EXPECT_EQ(combiner.uvs[2], Vector2(0, 0.5f)) << "the middle row: submesh 0's rectangle";
  EXPECT_EQ(combiner.uvs[5], Vector2(1, 1)) << "the top row: submesh 1's rectangle";
}

TEST_F(MeshCombinerSingleUvsTest, PreservedLightmapsAreShiftedByTheRenderersScaleAndOffset) {
  combiner.textureBakeResults(BakeResult({{a, Rect(0, 0, 1, 1)}}));
  combiner.lightmapOption(KX2_LightmapOptions::preserve_current_lightmapping);
  auto mesh = Grid(1, 1);
  mesh->uv[1] = {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)};
  engine::SceneObject* go = MeshObject("lit", mesh, {a});
  auto* renderer = go->GetComponent<engine::MeshRenderer>();
  renderer->lightmapIndex = 2;
  // The first two numbers scale and the last two shift: (1, 1) becomes (0.5 + 0.25, 0.5 + 0) =
  // (0.75, 0.5), and (0, 0) becomes the bare offset (0.25, 0).
  renderer->lightmapScaleOffset = engine::Vector4(0.5f, 0.5f, 0.25f, 0);
  ASSERT_TRUE(Add(Objects({go})));
  EXPECT_EQ(combiner.uv2s[3], Vector2(0.75f, 0.5f));
  EXPECT_EQ(combiner.uv2s[0], Vector2(0.25f, 0));
  EXPECT_EQ(combiner.GetLightmapIndex(), 2);
}

TEST_F(MeshCombinerSingleUvsTest, SeparateLightmapRectanglesNeverOverlap) {
  combiner.textureBakeResults(BakeResult({{a, Rect(0, 0, 1, 1)}}));
  combiner.lightmapOption(KX2_LightmapOptions::copy_UV2_unchanged_to_separate_rects);
  // One object: a square of side 1000, its second UVs stretched over the rectangle the packer gives it.
  ASSERT_TRUE(Add(Objects({MeshObject("one", Grid(2, 2), {a}, Vector3(), Vector3(), Vector3(3, 1, 3))})));
  // The limits start at the opposite ends of 0..1, so UVs in that range pull them apart. The
  // grid's own second UVs span 0.5, so a spread above 0.9 shows the stretching.
  float minU = 1, maxU = 0;
  for (const Vector2& uv : combiner.uv2s) minU = std::min(minU, uv.x), maxU = std::max(maxU, uv.x);
  EXPECT_GT(maxU - minU, 0.9f);

  // Objects of many sizes, added over two calls: every object's area stays its own.
  std::vector<engine::SceneObject*> more;
  // Footprints run from 1 by 2 units for o0 up to 18 by 12 for o5, whose 3 by 2 cells are scaled
  // by 6.
  for (int i = 0; i < 7; ++i)
    more.push_back(MeshObject("o" + std::to_string(i), Grid(1 + i % 3, 2), {a},
                              Vector3(static_cast<float>(i * 10), 0, 0), Vector3(),
                              Vector3(1.0f + static_cast<float>(i), 1, 1.0f + static_cast<float>(i))));
  ASSERT_TRUE(Add(Objects({more[0], more[1], more[2]})));
  ASSERT_TRUE(Add(Objects({more[3], more[4], more[5], more[6]})));
  std::vector<Rect> areas;
  for (const auto& dgo : combiner.mbDynamicObjectsInCombinedMesh) {
    // An object's vertices lie together, numVerts entries from vertIdx on. The box starts at the
    // first of them, so it needs no start value from outside the data.
    Vector2 mn = combiner.uv2s[static_cast<std::size_t>(dgo->vertIdx)], mx = mn;
    for (int v = 0; v < dgo->numVerts; ++v) {
      const Vector2 uv = combiner.uv2s[static_cast<std::size_t>(dgo->vertIdx + v)];
      mn = Vector2(std::min(mn.x, uv.x), std::min(mn.y, uv.y));
      mx = Vector2(std::max(mx.x, uv.x), std::max(mx.y, uv.y));
    }
    EXPECT_GE(mn.x, 0.0f);
    EXPECT_LE(mx.y, 1.0f);
    areas.push_back(Rect::MinMaxRect(mn.x, mn.y, mx.x, mx.y));
  }
  // One object from the first add, then three and four more.
  ASSERT_EQ(areas.size(), 8u);
  for (std::size_t i = 0; i < areas.size(); ++i)
    for (std::size_t j = i + 1; j < areas.size(); ++j)
      EXPECT_FALSE(areas[i].Overlaps(areas[j])) << i << " " << j;
}

TEST_F(MeshCombinerSingleUvsTest, SeparateRectanglesOfObjectsWithoutSizeOrExtentStayFinite) {
  combiner.textureBakeResults(BakeResult({{a, Rect(0, 0, 1, 1)}}));
  combiner.lightmapOption(KX2_LightmapOptions::copy_UV2_unchanged_to_separate_rects);
  auto flat = Grid(1, 1);
  // One entry for each of the grid's four vertices. With equal UVs the extent is 0, and dividing
  // by it would give NaN or infinity, which the isfinite checks catch.
  flat->uv[1].assign(4, Vector2(0.3f, 0.3f));
  LogCapture log;
  // Scale zero: bounds of no size; second UVs all equal: no extent.
  ASSERT_TRUE(Add(Objects({MeshObject("nothing", flat, {a}, Vector3(), Vector3(), Vector3(0, 0, 0))})));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "bounds of no size"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "without extent"));
  for (const Vector2& uv : combiner.uv2s) {
    EXPECT_TRUE(std::isfinite(uv.x));
    EXPECT_TRUE(std::isfinite(uv.y));
  }
}

TEST_F(MeshCombinerSingleUvsTest, OutOfBoundsUvsPickTheTiledLineThatHoldsThem) {
  // With out-of-bounds fixing, a submesh whose UVs span 0..2 needs a line whose sampling rectangle holds
  // the doubled extent; the second line of the material does.
  auto tbr = BakeResult({{a, Rect(0, 0, 0.5f, 1)}, {a, Rect(0.5f, 0, 0.5f, 1)}});
  tbr->fixOutOfBoundsUVs = true;
  // BakeResult gives both lines the unit sampling rectangle. Widening the second alone leaves it
  // the one line that can hold 0..2.
  tbr->materialsAndUVRects[1].samplingEncapsulatinRect = Rect(0, 0, 2, 2);
  combiner.textureBakeResults(tbr);
  auto mesh = Grid(1, 1);
  for (Vector2& uv : mesh->uv[0]) uv = uv * 2.0f;
  ASSERT_TRUE(Add(Objects({MeshObject("tiled", mesh, {a})})));
  EXPECT_EQ(combiner.mbDynamicObjectsInCombinedMesh[0]->uvRects[0], Rect(0.5f, 0, 0.5f, 1));
  EXPECT_EQ(combiner.mbDynamicObjectsInCombinedMesh[0]->obUVRects[0], Rect(0, 0, 2, 2));
  EXPECT_EQ(combiner.uvs[3], Vector2(1, 1)) << "(2, 2) is the far corner of the line's atlas rectangle";
  EXPECT_EQ(combiner.uvs[0], Vector2(0.5f, 0));
}

}  // namespace
