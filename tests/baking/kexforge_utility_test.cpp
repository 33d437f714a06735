/*
 * Checks the static helpers of KexforgeUtility on small meshes, scene objects and textures built
 * in memory, with no asset loaded. The mesh tests cover UV bounds and submeshes that share
 * geometry; for the latter, a plain nested scan serves as reference and is compared with the
 * helper on many pseudo-random meshes. The object tests cover the material, mesh, renderer and
 * bounds lookups, including what they return and log when a component or the object is absent.
 * LogCapture collects the messages written during its lifetime, so the expected counts depend on
 * where a capture is opened and on the order of the calls after it.
 */
#include "baking/kexforge_utility.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "support/images.h"

namespace {

using engine::LogLevel;
using engine::Rect;
using engine::Vector2;
using Quillmore::Vorn::Core::KexforgeUtility;
using Quillmore::Vorn::Core::MeshAnalysisResult;

// Every vertex stays at the origin because only the UVs matter to these tests. Only channel 0 is
// filled, so a test can ask for another channel to get an empty one, and a caller that needs
// submeshes must add the triangles itself.
std::shared_ptr<engine::Mesh> MeshWithUvs(std::vector<Vector2> uvs) {
  auto mesh = std::make_shared<engine::Mesh>();
  // The size must be read before the move in the next statement, which leaves uvs without its
  // elements.
  mesh->vertices.assign(uvs.size(), engine::Vector3());
  mesh->uv[0] = std::move(uvs);
  return mesh;
}

TEST(KexforgeUtilityTest, UvBoundsOfTheWholeMesh) {
  struct Case {
    std::vector<Vector2> uvs;
    bool out;
  };
  // Both limits are inclusive: 0 and 1 still count as inside. A step of 0.0001 beyond either
  // limit, on either axis, is enough to be reported, so the check has no tolerance that wide.
  const Case cases[] = {
      {{{0, 0}, {1, 1}, {0.5f, 0.25f}}, false},
      {{{0, 0}, {1.0001f, 0.5f}}, true},
      {{{0.5f, -0.0001f}, {0.5f, 0.5f}}, true},
      {{{-0.0001f, 0.5f}}, true},
      {{{0.5f, 1.0001f}}, true},
  };
  for (const Case& c : cases) {
    Rect r;
    EXPECT_EQ(KexforgeUtility::hasOutOfBoundsUVs(*MeshWithUvs(c.uvs), r), c.out) << c.uvs[0].x;
  }
  Rect r;
  // The rect holds the smallest corner and then the size, not the largest corner: from (0.5, 0.5)
  // to (2, 3) gives a width of 1.5 and a height of 2.5. The point inside the unit square counts
  // towards it too.
  EXPECT_TRUE(KexforgeUtility::hasOutOfBoundsUVs(*MeshWithUvs({{0.5f, 0.5f}, {2, 3}}), r));
  EXPECT_EQ(r, Rect(0.5f, 0.5f, 1.5f, 2.5f));
}

TEST(KexforgeUtilityTest, UvBoundsOfOneSubmesh) {
  // Vertices 3 and 4 lie outside the unit square and only submesh 2 names them. Submesh 0 can
  // therefore answer false only if the check reads UVs through that submesh's own indices instead
  // of over the whole mesh.
  auto mesh = MeshWithUvs({{0, 0}, {0.5f, 0.5f}, {1, 1}, {3, 3}, {-1, 0}});
  mesh->SetSubMeshCount(3);
  mesh->SetTriangles({0, 1, 2, 1, 2, 1}, 0);
  mesh->SetTriangles({}, 1);
  mesh->SetTriangles({3, 4, 0}, 2);
  MeshAnalysisResult result;
  // A marker value, checked after the calls below, that shows the overload writes its UV fields
  // without resetting the whole result.
  result.submeshArea = 7;
  EXPECT_FALSE(KexforgeUtility::hasOutOfBoundsUVs(mesh.get(), result, 0));
  EXPECT_EQ(result.uvRect, Rect(0, 0, 1, 1));
  EXPECT_TRUE(KexforgeUtility::hasOutOfBoundsUVs(mesh.get(), result, 2));
  // Submesh 2 uses (3, 3), (-1, 0) and (0, 0): the smallest corner is (-1, 0) and the size 4 by 3.
  EXPECT_EQ(result.uvRect, Rect(-1, 0, 4, 3));
  EXPECT_EQ(result.submeshArea, 7);  // the other fields keep their values

  // No triangles, an index at the submesh count, the second channel empty, a channel that is none.
  for (auto [submesh, channel] : {std::pair{1, 0}, {3, 0}, {0, 1}, {0, 2}}) {
    // Stale values go in before every call, so the checks prove that the early exits reset both
    // the rect and the flag. Otherwise a caller that reuses one result would read the answer for
    // the submesh before.
    result.uvRect = Rect(9, 9, 9, 9);
    result.hasOutOfBoundsUVs = true;
    EXPECT_FALSE(KexforgeUtility::hasOutOfBoundsUVs(mesh.get(), result, submesh, channel));
    EXPECT_EQ(result.uvRect, Rect()) << submesh << " " << channel;
    EXPECT_FALSE(result.hasOutOfBoundsUVs);
  }
  result.hasOutOfBoundsUVs = true;
  EXPECT_FALSE(KexforgeUtility::hasOutOfBoundsUVs(nullptr, result, 0));
  EXPECT_FALSE(result.hasOutOfBoundsUVs);
}

// The answer is 0 when nothing is shared, 1 when only vertices are, and 2 when a whole triangle
// is. The flags in the result have to agree with it.
TEST(KexforgeUtilityTest, SubmeshesThatShareVerticesOrTriangles) {
  engine::Mesh mesh(2);
  // The highest index used below is 22, so 23 vertices keep every triangle list within range.
  mesh.vertices.resize(23);
  MeshAnalysisResult result;
  mesh.SetTriangles({0, 1, 2}, 0);
  mesh.SetTriangles({3, 4, 5}, 1);
  EXPECT_EQ(KexforgeUtility::doSubmeshesShareVertsOrTris(mesh, result), 0);
  EXPECT_FALSE(result.hasOverlappingSubmeshVerts);

  // Vertex 2 is now in both submeshes, but the triangles {0, 1, 2} and {2, 7, 8} differ, so only
  // the vertex flag is set.
  mesh.SetTriangles({2, 7, 8}, 1);
  EXPECT_EQ(KexforgeUtility::doSubmeshesShareVertsOrTris(mesh, result), 1);
  EXPECT_TRUE(result.hasOverlappingSubmeshVerts);
  EXPECT_FALSE(result.hasOverlappingSubmeshTris);

  mesh.SetSubMeshCount(3);
  // Submesh 0 holds {4, 5, 6} and submesh 1 holds {6, 4, 5}: the same corners, turned. They count
  // as one triangle, so the comparison must not depend on which corner comes first.
  mesh.SetTriangles({0, 1, 2, 4, 5, 6}, 0);
  mesh.SetTriangles({9, 10, 11, 6, 4, 5}, 1);
  mesh.SetTriangles({20, 21, 22}, 2);
  EXPECT_EQ(KexforgeUtility::doSubmeshesShareVertsOrTris(mesh, result), 2);
  EXPECT_TRUE(result.hasOverlappingSubmeshVerts);
  EXPECT_TRUE(result.hasOverlappingSubmeshTris);

  // The scan of a later submesh stops at its first triangle that shares a vertex: a triangle both hold
  // counts as shared only when no earlier triangle of that submesh touches it.
  mesh.SetSubMeshCount(2);
  mesh.SetTriangles({1, 2, 3}, 0);
  // The triangle {3, 7, 8} shares vertex 3 with {1, 2, 3} and ends the scan with 1, although the
  // next one, {2, 3, 1}, is the same triangle.
  mesh.SetTriangles({3, 7, 8, 2, 3, 1}, 1);
  EXPECT_EQ(KexforgeUtility::doSubmeshesShareVertsOrTris(mesh, result), 1);
  // Here {9, 7, 8} touches nothing in submesh 0, so the scan goes on to {2, 3, 1} and finds the
  // same triangle: 2.
  mesh.SetTriangles({9, 7, 8, 2, 3, 1, 3, 7, 8}, 1);
  EXPECT_EQ(KexforgeUtility::doSubmeshesShareVertsOrTris(mesh, result), 2);
}

// The rule as it reads: every triangle against the later submeshes' triangles in order.
int SharedByScanning(const engine::Mesh& m) {
  using Tri = KexforgeUtility::KX_Triangle;
  std::vector<std::vector<Tri>> subs(static_cast<std::size_t>(m.SubMeshCount()));
  for (std::size_t s = 0; s < subs.size(); ++s) {
    const std::vector<int>& ts = m.GetTriangles(static_cast<int>(s));
    // Steps through whole triangles; the bound i + 2 keeps an incomplete group at the end of a
    // list from being read past its end.
    for (std::size_t i = 0; i + 2 < ts.size(); i += 3) {
      Tri t;
      t.Initialize(ts, i, static_cast<std::int32_t>(s));
      subs[s].push_back(t);
    }
  }
  bool verts = false, tris = false;
  for (std::size_t a = 0; a < subs.size(); ++a)
    for (std::size_t b = a + 1; b < subs.size(); ++b)
      for (const Tri& t : subs[a])
        for (const Tri& u : subs[b]) {
          // Sameness has to be asked first: two equal triangles also share their vertices and
          // would otherwise be taken for the weaker case. The break leaves only the innermost
          // loop, so the same t is still compared with the submeshes after b.
          if (t.isSame(u)) {
            tris = true;
            break;
          }
          if (t.sharesVerts(u)) {
            verts = true;
            break;
          }
        }
  // A shared triangle outranks shared vertices, wherever in the mesh each was found.
  return tris ? 2 : verts ? 1 : 0;
}

TEST(KexforgeUtilityTest, TheSharedSubmeshCheckAnswersAsTheFullScanDoes) {
  struct Shape {
    int submeshes, trianglesEach, vertices;
  };
  // Few vertices make shared vertices likely, repeated triangles possible; many make both rare.
  const Shape shapes[] = {{2, 6, 8}, {3, 10, 12}, {4, 5, 40}, {2, 3, 600}, {3, 2, 1000}, {5, 3, 6}};
  // Counts how often each answer came up, indexed by the answer itself.
  int answers[3] = {0, 0, 0};
  // The seed is fixed, so every run builds the same meshes and a failure returns at the same shape
  // and round.
  std::uint32_t seed = 12345;
  // A linear congruential generator; unsigned overflow wraps by definition, which it relies on.
  // The low bits of such a generator repeat after short periods, so eight of them are shifted out
  // before the remainder is taken. The result lies in 0 to n - 1, and n must be above zero.
  auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  for (const Shape& shape : shapes)
    for (int round = 0; round < 200; ++round) {
      engine::Mesh mesh(shape.submeshes);
      mesh.vertices.resize(static_cast<std::size_t>(shape.vertices));
      std::vector<std::vector<int>> lists(static_cast<std::size_t>(shape.submeshes));
      for (std::vector<int>& list : lists)
        for (int t = 0; t < shape.trianglesEach; ++t) {
          // Now and then a triangle of an earlier submesh again, its corners turned.
          const std::vector<int>& earlier = lists[0];
          // Comparing addresses tells whether this is the first list, which has no earlier submesh
          // to copy from. For the others, about one triangle in four is a copy.
          if (&list != &lists[0] && !earlier.empty() && next(4) == 0) {
            // Picks a triangle number and then scales it to its first index: a list of 18 indices
            // holds 6 triangles, and number 2 starts at index 6. Picking an index directly could
            // straddle two triangles.
            const std::size_t at = static_cast<std::size_t>(next(static_cast<int>(earlier.size()) / 3)) * 3;
            list.insert(list.end(), {earlier[at + 2], earlier[at], earlier[at + 1]});
          } else {
            for (int c = 0; c < 3; ++c) list.push_back(next(shape.vertices));
          }
        }
      for (std::size_t s = 0; s < lists.size(); ++s)
        ASSERT_TRUE(mesh.SetTriangles(lists[s], static_cast<int>(s)));
      MeshAnalysisResult result;
      const int expected = SharedByScanning(mesh);
      ASSERT_EQ(KexforgeUtility::doSubmeshesShareVertsOrTris(mesh, result), expected)
          << shape.submeshes << " " << shape.vertices << " round " << round;
      EXPECT_EQ(result.hasOverlappingSubmeshTris, expected == 2);
      // Answer 2 sets the vertex flag as well, since a shared triangle brings its vertices along.
      EXPECT_EQ(result.hasOverlappingSubmeshVerts, expected >= 1);
      ++answers[expected];
    }
  // The meshes reach every answer, so the comparison covers each.
  EXPECT_GT(answers[0], 0);
  EXPECT_GT(answers[1], 0);
  EXPECT_GT(answers[2], 0);
}

TEST(KexforgeUtilityTest, MaterialsMeshAndRendererOfAnObject) {
  auto a = std::make_shared<engine::Material>(), b = std::make_shared<engine::Material>(),
       c = std::make_shared<engine::Material>();
  engine::SceneObject* go = engine::SceneObject::Create("crate");
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterials({a, b, c});
  // A mesh renderer without a mesh filter is a setup error and throws, whereas an object with no
  // renderer at all, further down, gets an empty list.
  EXPECT_THROW(KexforgeUtility::GetGOMaterials(go), engine::ArgumentError);

  auto mesh = std::make_shared<engine::Mesh>(2);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  {
    // The inner scope ends the capture, so the warning count belongs to this one call.
    engine::LogCapture log;
    // The list is cut to the submesh count: with 2 submeshes the third material is dropped and
    // only a warning tells of it.
    EXPECT_EQ(KexforgeUtility::GetGOMaterials(go), (std::vector{a, b}));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "has only 2 submeshes and has 3 materials. Extra materials do nothing."));
  }
  EXPECT_EQ(KexforgeUtility::GetMesh(go), mesh);
  EXPECT_EQ(KexforgeUtility::GetRenderer(go), renderer);
  KexforgeUtility::DisableRendererInSource(go);
  EXPECT_FALSE(renderer->IsEnabled());

  // The missing filter is an error before a skinned renderer is looked at.
  engine::SceneObject* both = engine::SceneObject::Create("both");
  both->AddComponent<engine::MeshRenderer>();
  both->AddComponent<engine::SkinnedMeshRenderer>()->sharedMesh = mesh;
  EXPECT_THROW(KexforgeUtility::GetGOMaterials(both), engine::ArgumentError);

  engine::SceneObject* skinned = engine::SceneObject::Create("skinned");
  auto* smr = skinned->AddComponent<engine::SkinnedMeshRenderer>();
  smr->SetSharedMaterials({a});
  {
    engine::LogCapture log;
    EXPECT_TRUE(KexforgeUtility::GetGOMaterials(skinned).empty());  // no mesh
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  }
  // For a skinned object the mesh is set on the renderer itself, so the lookup that failed above
  // now succeeds.
  KexforgeUtility::SetMesh(skinned, mesh);
  EXPECT_EQ(KexforgeUtility::GetGOMaterials(skinned), std::vector{a});
  EXPECT_EQ(KexforgeUtility::GetMesh(skinned), mesh);
  EXPECT_EQ(KexforgeUtility::GetRenderer(skinned), smr);

  engine::SceneObject* bare = engine::SceneObject::Create("bare");
  engine::LogCapture log;
  EXPECT_TRUE(KexforgeUtility::GetGOMaterials(bare).empty());
  EXPECT_EQ(KexforgeUtility::GetMesh(bare), nullptr);
  EXPECT_EQ(KexforgeUtility::GetRenderer(bare), nullptr);
  // Three lookups but two errors: one of them reports the absence of a renderer or mesh only
  // through its return value.
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(KexforgeUtility::GetGOMaterials(nullptr).empty());
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);  // none asks nothing

  EXPECT_TRUE(KexforgeUtility::AreAllSharedMaterialsDistinct({a, b, c}));
  EXPECT_FALSE(KexforgeUtility::AreAllSharedMaterialsDistinct({a, b, a}));
  EXPECT_TRUE(KexforgeUtility::ArrayBIsSubsetOfA<engine::Material>({a.get(), b.get()}, {}));
  // Repeats in the second list do not matter; it is compared as a set. An empty one, as above, is
  // a subset of anything.
  EXPECT_TRUE(KexforgeUtility::ArrayBIsSubsetOfA<engine::Material>({a.get(), b.get()}, {b.get(), b.get()}));
  EXPECT_FALSE(KexforgeUtility::ArrayBIsSubsetOfA<engine::Material>({a.get()}, {a.get(), c.get()}));
}

TEST(KexforgeUtilityTest, WorldBoundsOfTheRenderer) {
  engine::SceneObject* go = engine::SceneObject::Create("box");
  go->GetTransform()->SetPosition(engine::Vector3(10, 0, 0));
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->vertices = {{-1, -1, -1}, {1, 2, 3}};
  // The vertices were assigned directly to the field, so the bounds have to be computed before
  // anything reads them.
  mesh->RecalculateBounds();
  go->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  go->AddComponent<engine::MeshRenderer>();
  engine::Bounds b;
  ASSERT_TRUE(KexforgeUtility::GetBounds(go, b));
  // Local x runs from -1 to 1 and the object stands at x = 10, which gives 9 to 11; y and z stay
  // as they were.
  EXPECT_EQ(b.Min(), engine::Vector3(9, -1, -1));
  EXPECT_EQ(b.Max(), engine::Vector3(11, 2, 3));

  engine::LogCapture log;
  EXPECT_FALSE(KexforgeUtility::GetBounds(engine::SceneObject::Create("empty"), b));
  // The failed call also clears the output, which still held the bounds of the box.
  EXPECT_EQ(b.Size(), engine::Vector3());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "GetBounds must be called on an object with a Renderer"));
  EXPECT_FALSE(KexforgeUtility::GetBounds(nullptr, b));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "go paramater was null"));
}

TEST(KexforgeUtilityTest, CopyFillAndResampleTextures) {
  engine::Texture2D source(8, 2, engine::TextureFormat::RGBA32);
  // Red rises by 30 per column, from 0 to 210, and is the same in both rows. Each column can be
  // told by its value, and a blend of two neighbours is easy to work out.
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 2; ++y)
      source.SetPixel32(x, y, engine::Color32(static_cast<std::uint8_t>(x * 30), 0, 0, 255));
  source.Apply();

  auto copy = KexforgeUtility::createTextureCopy(source);
  EXPECT_EQ(copy->Format(), engine::TextureFormat::ARGB32);
  EXPECT_TRUE(copy->HasMipChain());
  EXPECT_TRUE(copy->HasUnappliedChanges());  // the caller uploads
  EXPECT_EQ(copy->GetPixels(), source.GetPixels());

  KexforgeUtility::setSolidColor(*copy, engine::Color::Blue);
  // Unlike the copy above, the fill uploads its own changes, so no Apply is needed after it.
  EXPECT_FALSE(copy->HasUnappliedChanges());
  EXPECT_EQ(copy->GetPixel32(3, 1), engine::Color32(0, 0, 255, 255));

  // Width 8 to 4 samples across at 0, 0.25, 0.5 and 0.75 of the source.
  auto half = KexforgeUtility::resampleTexture(source, 4, 2);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->Format(), engine::TextureFormat::ARGB32);
  EXPECT_FALSE(half->HasUnappliedChanges());
  for (int x = 0; x < 4; ++x) {
    const float u = static_cast<float>(x) / 4.0f;
    EXPECT_EQ(half->GetPixel(x, 0), source.GetPixelBilinear(u, 0.0f)) << x;
  }
  EXPECT_EQ(half->GetPixel32(0, 0).r, 0);    // clamped at the left edge
  // Texel centres lie half a texel in: u = 0.25 of width 8 is 2.0, less 0.5 is 1.5, halfway
  // between columns 1 (30) and 2 (60), hence 45. For x = 3, 6.0 less 0.5 is 5.5, halfway between
  // 150 and 180.
  EXPECT_EQ(half->GetPixel32(1, 0).r, 45);   // between source columns 1 and 2
  EXPECT_EQ(half->GetPixel32(3, 0).r, 165);  // between 5 and 6

  engine::LogCapture log;
  engine::Texture2D dxt5(4, 4, engine::TextureFormat::DXT5);
  EXPECT_EQ(KexforgeUtility::resampleTexture(dxt5, 2, 2), nullptr);
  EXPECT_TRUE(log.Contains(
      LogLevel::Error, "Can only resize textures in formats ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT"));
  // A target width of zero is refused with an error and a null result, like a wrong format.
  EXPECT_EQ(KexforgeUtility::resampleTexture(source, 0, 2), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);

  // DXT1 passes the format check but has no pixels to sample; a non-readable texture neither.
  engine::Texture2D dxt1(4, 4, engine::TextureFormat::DXT1);
  dxt1.SetName("armour");
  EXPECT_EQ(KexforgeUtility::resampleTexture(dxt1, 2, 2), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Texture armour (DXT1) has no pixels that can be read"));
  engine::Texture2D hidden(2, 2);
  ASSERT_TRUE(hidden.LoadImage(zr5::test::MakePng(2, 2, 3), /*markNonReadable=*/true));
  EXPECT_EQ(KexforgeUtility::resampleTexture(hidden, 2, 2), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 4u);
}

TEST(KexforgeUtilityTest, DestroyEndsATextureMadeByCodeAtTheFramesEnd) {
  // The shared pointer keeps the C++ object in memory after the engine has destroyed it, which is
  // what makes the checks after the step valid.
  auto texture = std::make_shared<engine::Texture2D>(16, 16, engine::TextureFormat::RGB24);
  engine::Handle<engine::Texture2D> handle(texture.get());
  KexforgeUtility::Destroy(texture.get());
  // Destruction is deferred, so a frame has to pass first. After it the handle tests false and the
  // pixels are released, though the shared pointer still holds the object.
  engine::Engine::Get().Step(1.0f / 30);
  EXPECT_FALSE(texture->IsAlive());
  EXPECT_FALSE(handle);
  EXPECT_TRUE(texture->Pixels().empty());
}

}  // namespace
