// The texture baker front object, and the whole pipeline: part files, atlases, bake results, a combine of
// real meshes and its apply, compared numerically with the sources.
#include "baking/front/texture_baker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baking/front/kexforge.h"
#include "baking/front/native_image_load.h"
#include "baking/mesh/mesh_fixture.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/render/shader.h"
#include "support/part_textures.h"
#include "support/vector_expect.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using Quillmore::Vorn::AtlasesAndRects;
using Quillmore::Vorn::Kexforge;
using Quillmore::Vorn::MultiMaterial;
using Quillmore::Vorn::TextureBaker;
using Quillmore::Vorn::TextureBakeResults;
using Quillmore::Vorn::Core::SceneObjectList;
using zr5::test::CoordinatePartFile;
using zr5::test::Grid;
using zr5::test::MeshObject;
using zr5::test::Objects;
using zr5::test::PartTextureFolder;
using zr5::test::Sphere;

using Material = std::shared_ptr<engine::Material>;

// The name matters as much as the shader: the baker finds a part's pixels by the material's name,
// so abcdefg_chest goes with the file abcdefg_chest.bytes.
Material PartMaterial(const std::string& name) {
  auto m =
      std::make_shared<engine::Material>(engine::Shader::Register("Test/Part", {"_MainTex", "_BumpMap"}));
  m->SetName(name);
  return m;
}

// Has the same property names as the part materials, so an atlas baked from their _MainTex can be
// set on it under that name.
Material ResultMaterial(const std::string& name = "combined") {
  auto m =
      std::make_shared<engine::Material>(engine::Shader::Register("Test/Result", {"_MainTex", "_BumpMap"}));
  m->SetName(name);
  return m;
}

// Part files of three parts, each pixel encoding its coordinates and a tag: chest 512 (tag 1), head 256
// (tag 3), face 128 (tag 5).
class TextureBakerTest : public ::testing::Test {
 protected:
  PartTextureFolder folder;
  Material chest = PartMaterial("abcdefg_chest"), head = PartMaterial("abcdefg_head"),
           face = PartMaterial("abcdefg_face");

  // Three sizes and three tags let a decoded pixel tell which part it came from as well as where
  // it lay there.
  void SetUp() override {
    folder.Write("abcdefg_chest.bytes", CoordinatePartFile(512, 1));
    folder.Write("abcdefg_head.bytes", CoordinatePartFile(256, 3));
    folder.Write("abcdefg_face.bytes", CoordinatePartFile(128, 5));
  }

  // The bake fills a result that already exists, so an empty one is put in first; without it
  // CreateAtlases fails, as a later test shows. The log level is kept to errors.
  static void Setup(TextureBaker& baker, const SceneObjectList& objects) {
    baker.textureBakeResults(std::make_shared<TextureBakeResults>());
    baker.resultMaterial(ResultMaterial());
    baker.LOG_LEVEL = Quillmore::Vorn::Core::KXLogLevel::error;
    *baker.GetObjectsToCombine() = objects;
  }
};

TEST_F(TextureBakerTest, TheWholePipelinePlacesEverySourceVertexAndUvWhereItsSourceSaysItIs) {
  // 20 objects: grids and spheres over three materials, one mirrored, one rotated and scaled.
  const Material materials[] = {chest, head, face};
  std::vector<engine::SceneObject*> objects;
  // The index picks everything: even ones are grids and odd ones spheres, and the three materials
  // take turns. Object 7 is thus a mirrored sphere using head, object 12 a rotated and scaled grid
  // using chest.
  for (int i = 0; i < 20; ++i) {
    Vector3 euler, scale(1, 1, 1);
    if (i == 7) scale = Vector3(-1, 1, 1);
    if (i == 12) euler = Vector3(30, 45, 60), scale = Vector3(2, 0.5f, 3);
    auto mesh = i % 2 == 0 ? Grid(4 + i % 3, 3 + i % 4) : Sphere(6 + i % 3, 8 + i % 5);
    objects.push_back(MeshObject("o" + std::to_string(i), mesh, {materials[i % 3]},
                                 Vector3(static_cast<float>(i) * 3.0f, static_cast<float>(i % 4), 0), euler,
                                 scale));
  }
  SceneObjectList list;
  for (engine::SceneObject* o : objects) list.push_back(o);
  TextureBaker baker;
  Setup(baker, list);
  Kexforge kexforge;
  // Must be registered before the bake. A successful CreateAtlases then gives the front object
  // both the result and the baker itself, and through the baker the list of objects combined
  // below.
  baker.bakerCommons.push_back(&kexforge);
  const std::vector<AtlasesAndRects>* atlases = baker.CreateAtlases();
  ASSERT_NE(atlases, nullptr);
  ASSERT_EQ(atlases->size(), 1u);
  EXPECT_EQ(kexforge.textureBakeResults(), baker.textureBakeResults())
      << "the registered front object gets the result";
  EXPECT_EQ(kexforge.GetTextureBaker(), &baker);
  // One entry per material, not per object: twenty objects share three.
  ASSERT_EQ(baker.textureBakeResults()->materialsAndUVRects.size(), 3u);

  // The front object combines the baker's own list.
  ASSERT_TRUE(kexforge.AddDeleteSceneObjects(kexforge.GetObjectsToCombine(), nullptr, true));
  // Writes the combined data to the mesh, so the mesh is read only after this.
  kexforge.Apply();
  auto& combiner = kexforge.singleCombiner();
  const engine::Mesh& out = *combiner.GetMesh();
  const std::shared_ptr<engine::Texture2D> atlas = (*atlases)[0].atlases[0];
  ASSERT_NE(atlas, nullptr);
  // Read once for all vertices, as three bytes per pixel.
  const std::vector<std::uint8_t> raw = atlas->GetRawTextureData();
  const int W = atlas->Width(), H = atlas->Height();

  std::size_t sourceIndexes = 0;
  // The object is taken from the combiner, not from the test's own list. The check for index 7
  // below therefore also needs the combiner to keep the order in which the objects were given.
  for (std::size_t r = 0; r < objects.size(); ++r) {
    SCOPED_TRACE(r);
    engine::SceneObject* go = combiner.objectsInCombinedMesh[r].Get();
    const auto& dgo = *combiner.mbDynamicObjectsInCombinedMesh[r];
    const engine::Mesh& source = *go->GetComponent<engine::MeshFilter>()->sharedMesh;
    const engine::Matrix4x4 M = go->GetTransform()->LocalToWorldMatrix();
    const int size = go->GetComponent<engine::MeshRenderer>()->GetSharedMaterial() == chest  ? 512
                     : go->GetComponent<engine::MeshRenderer>()->GetSharedMaterial() == head ? 256
                                                                                             : 128;
    // Must match the tags written in SetUp, where the size alone identifies the part.
    const int tag = size == 512 ? 1 : size == 256 ? 3 : 5;
    for (std::size_t v = 0; v < source.vertices.size(); ++v) {
      // An object's vertices lie in one run in their source order, so vertex v of an object
      // starting at 100 is found at 100 + v.
      const std::size_t at = static_cast<std::size_t>(dgo.vertIdx) + v;
      zr5::test::ExpectVectorNear(out.vertices[at], M.MultiplyPoint3x4(source.vertices[v]), 1e-5f);
      zr5::test::ExpectVectorNear(out.normals[at], M.MultiplyVector(source.normals[v]).Normalized(), 1e-5f);
      // The atlas pixel at the remapped UV is the source pixel at the original UV, within one pixel.
      const Vector2 uv = source.uv[0][v], mapped = out.uv[0][at];
      // A coordinate of exactly 1 would give the column W, one past the end, so it is held at W -
      // 1.
      const int ax = std::min(static_cast<int>(mapped.x * static_cast<float>(W)), W - 1);
      const int ay = std::min(static_cast<int>(mapped.y * static_cast<float>(H)), H - 1);
      // Rows follow each other without gaps, so the pixel starts at 3·(ay·W + ax).
      const std::uint8_t* p = &raw[3 * (static_cast<std::size_t>(ay) * static_cast<std::size_t>(W) +
                                        static_cast<std::size_t>(ax))];
      const zr5::test::Coordinate c = zr5::test::DecodeCoordinate(p[0], p[1], p[2]);
      const int sx = std::min(static_cast<int>(uv.x * static_cast<float>(size)), size - 1);
      // The part file counts its rows from the top and v runs from the bottom, so the row is
      // turned over: at size 128, v=0 is row 127 and v=1 is row 0.
      const int sy = size - 1 - std::min(static_cast<int>(uv.y * static_cast<float>(size)), size - 1);
      // The tag has no tolerance: a pixel from a neighbouring part is wrong even if its
      // coordinates happen to agree.
      EXPECT_EQ(c.tag, tag) << uv.x << " " << uv.y;
      // Source and atlas coordinates are truncated separately, so the two may land on neighbouring
      // pixels.
      EXPECT_LE(std::abs(c.x - sx), 1) << uv.x << " " << uv.y;
      EXPECT_LE(std::abs(c.y - sy), 1) << uv.x << " " << uv.y;
    }
    // The source's triangles, offset to its vertices; the mirrored one's first two indexes swapped.
    std::vector<int> expected = source.GetTriangles(0);
    // Source indexes count from the object's own first vertex. With a start of 100, the triangle
    // 0, 1, 2 becomes 100, 101, 102.
    for (int& i : expected) i += dgo.vertIdx;
    // A negative scale on one axis turns the winding round, which would make the faces point
    // inwards. Swapping two indexes, 0, 1, 2 to 1, 0, 2, turns it back.
    if (r == 7)
      for (std::size_t t = 0; t < expected.size(); t += 3) std::swap(expected[t], expected[t + 1]);
    EXPECT_EQ(dgo.invertTriangles, r == 7);
    const std::vector<int>& tris = out.GetTriangles(0);
    // Both values count indexes, not triangles: the range from the start over that length is
    // compared with the whole index list of the source.
    EXPECT_EQ(std::vector<int>(tris.begin() + dgo.submeshTriIdxs[0],
                               tris.begin() + dgo.submeshTriIdxs[0] + dgo.submeshNumTris[0]),
              expected);
    sourceIndexes += source.GetTriangles(0).size();
    EXPECT_FALSE(go->GetComponent<engine::MeshRenderer>()->IsEnabled()) << "the source renderer is off";
  }
  // Together with the ranges compared above, the equal total shows that no further triangles were
  // added.
  EXPECT_EQ(out.GetTriangles(0).size(), sourceIndexes);
  EXPECT_EQ(out.Fault(), "");
  auto* target = combiner.targetRenderer();
  EXPECT_EQ(target->GetSharedMaterial(), baker.resultMaterial());
  // The bake itself sets the atlas on the result material, and the combined renderer uses that
  // same material, so nothing has to be assigned by hand.
  EXPECT_EQ(baker.resultMaterial()->GetTexture("_MainTex"), atlas);
}

TEST_F(TextureBakerTest, MultiMaterialBakesOneAtlasSetPerMappingInMappingOrder) {
  TextureBaker baker;
  Setup(baker, Objects({MeshObject("a", Grid(1, 1), {chest}), MeshObject("b", Grid(1, 1), {head}),
                        MeshObject("c", Grid(1, 1), {face})}));
  baker.doMultiMaterial(true);
  // The mapping starts with head and face although the first object uses chest. The order found
  // below can therefore come only from the mapping, not from the objects.
  baker.resultMaterials = {MultiMaterial{ResultMaterial("r0"), {head, face}},
                           MultiMaterial{ResultMaterial("r1"), {chest}}};
  int built = 0;
  // Set before the bake, as it is called during it. The count shows one call for the whole bake,
  // not one for each of the two mappings.
  baker.onBuiltAtlasesSuccess = [&](TextureBaker& b) {
    ++built;
    EXPECT_EQ(&b, &baker);
  };
  const std::vector<AtlasesAndRects>* atlases = baker.CreateAtlases();
  ASSERT_NE(atlases, nullptr);
  EXPECT_EQ(built, 1) << "called once, before CreateAtlases returns";
  ASSERT_EQ(atlases->size(), 2u);
  // Each set holds the rectangles of its own sources alone: two for the first mapping, one for the
  // second.
  ASSERT_EQ((*atlases)[0].mat2rect_map.size(), 2u);
  ASSERT_EQ((*atlases)[1].mat2rect_map.size(), 1u);
  EXPECT_EQ((*atlases)[1].mat2rect_map[0].material, chest);
  const auto& tbr = *baker.textureBakeResults();
  // The bake result joins the sets into one list, 2 + 1 entries, with the first mapping's
  // materials ahead of the second's.
  ASSERT_EQ(tbr.materialsAndUVRects.size(), 3u);
  EXPECT_EQ(tbr.materialsAndUVRects[0].material, head);
  EXPECT_EQ(tbr.materialsAndUVRects[1].material, face);
  EXPECT_EQ(tbr.materialsAndUVRects[2].material, chest);
  EXPECT_EQ(tbr.materials, (std::vector<Material>{head, face, chest}));
  EXPECT_TRUE(tbr.doMultiMaterial);
  ASSERT_EQ(tbr.resultMaterials.size(), 2u);
}

TEST_F(TextureBakerTest, TheMappingMustCoverTheObjectsMaterials) {
  TextureBaker baker;
  Setup(baker, Objects({MeshObject("a", Grid(1, 1), {chest}), MeshObject("b", Grid(1, 1), {head})}));
  baker.doMultiMaterial(true);
  // No object uses this material. A mapping may name such extras without failing.
  const Material extra = PartMaterial("hijklmn_chest");
  // A null log means that no message is looked for. Leaving out head fails when chest is the one
  // source, but passes with a log entry when extra stands beside it. Repeated and null sources
  // fail.
  struct Case {
    std::vector<Material> sources;
    bool passes;
    const char* log;
  } cases[] = {
      {{chest, head}, true, nullptr},
      {{chest, head, extra}, true, nullptr},
      {{chest},
       false,
       "There are materials on the objects to combine that are not in the mapping: abcdefg_head (Material),"},
      {{chest, extra}, true, "will be missing from every atlas: abcdefg_head (Material),"},
      {{chest, chest}, false, "appears more than once in the list of source materials"},
      {{chest, nullptr}, false, "There are null entries in the list of Source Materials"},
  };
  for (const Case& c : cases) {
    baker.resultMaterials = {MultiMaterial{ResultMaterial(), c.sources}};
    LogCapture log;
    EXPECT_EQ(baker._ValidateResultMaterials(), c.passes) << c.sources.size();
    if (c.log) {
      EXPECT_TRUE(log.Contains(c.log)) << c.log;
    }
  }
  // The sources cover both objects here, so the missing result material is the one reason left to
  // fail.
  baker.resultMaterials = {MultiMaterial{nullptr, {chest, head}}};
  EXPECT_FALSE(baker._ValidateResultMaterials());
}

TEST_F(TextureBakerTest, FailedBakesGiveNoneAndLeaveTheResultAndFrontObjectsAsTheyWere) {
  engine::SceneObject* a = MeshObject("a", Grid(1, 1), {chest});
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to plain function pointers and the table needs
    // no other storage.
    void (*spoil)(TextureBaker&);
    const char* error;
  } cases[] = {
      {"no bake result", [](TextureBaker& b) { b.textureBakeResults(nullptr); },
       "Need to set Material Bake Result on"},
      {"no result material", [](TextureBaker& b) { b.resultMaterial(nullptr); },
       "Combined Material is null please create and assign a result material."},
      {"a tiling bake size too large", [](TextureBaker& b) { b.maxTilingBakeSize(5000); },
       "Invalid value for max tiling bake size."},
      {"a none material",
       [](TextureBaker& b) {
         (*b.GetObjectsToCombine())[0]->GetComponent<engine::MeshRenderer>()->SetSharedMaterials({nullptr});
       },
       "has a null material. Can't build atlases"},
  };
  for (const Case& c : cases) {
    // The object is shared by all the cases and one of them takes its material away, so it is put
    // back before each bake.
    a->GetComponent<engine::MeshRenderer>()->SetSharedMaterials({chest});
    TextureBaker baker;
    Setup(baker, Objects({a}));
    Kexforge front;
    // Registered as for a successful bake, so the null checks below show that a failed one hands
    // over neither the result nor the baker.
    baker.bakerCommons.push_back(&front);
    const auto before = baker.textureBakeResults();
    bool built = false;
    baker.onBuiltAtlasesSuccess = [&](TextureBaker&) { built = true; };
    // Comes after the set-up, so each case breaks one thing in a baker that is otherwise ready.
    c.spoil(baker);
    LogCapture log;
    EXPECT_EQ(baker.CreateAtlases(), nullptr) << c.what;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << c.what;
    EXPECT_FALSE(built) << c.what;
    EXPECT_EQ(front.textureBakeResults(), nullptr) << c.what;
    EXPECT_EQ(front.GetTextureBaker(), nullptr) << c.what;
    // The first case takes the result away altogether, so there is nothing to look into. In the
    // others it must still be as empty as it was set up.
    if (baker.textureBakeResults()) {
      EXPECT_TRUE(baker.textureBakeResults()->materialsAndUVRects.empty()) << c.what;
    }
  }
  // An error the combiner raises (a part file that is missing) is caught and logged.
  TextureBaker baker;
  // SetUp writes no file for this name, so the failure comes while the pixels are being read, past
  // the checks the cases above stop at.
  Setup(baker, Objects({MeshObject("m", Grid(1, 1), {PartMaterial("zzzzzzz_chest")})}));
  LogCapture log;
  EXPECT_EQ(baker.CreateAtlases(), nullptr);
  EXPECT_GT(log.Count(LogLevel::Error), 0u);
}

TEST(NativeImageLoadTest, TheLibraryIsOpenedFromAnAbsolutePathOnly) {
  using Quillmore::Vorn::Core::NativeImageLoad;
  // The values are only there to be passed: the library fails to load before any of them could be
  // filled in.
  std::int32_t w = 0, h = 0, size = 0;
  std::intptr_t buffer = 0;
  // Headless there is no such library: the first call reports the load error.
  EXPECT_THROW(NativeImageLoad::LoadPixels(nullptr, 0, buffer, 0, w, h, size), engine::FileNotFoundError);
  // The default path has to be checked before the calls below, because the path is static and they
  // replace it.
  EXPECT_TRUE(NativeImageLoad::LibraryPath().ends_with("/lib/libnativeimage.so"));
  EXPECT_EQ(NativeImageLoad::LibraryPath().front(), '/');
  // Setting the path checks nothing yet; the next call into the library does. The error is about
  // the argument, not a file not found, so the path is refused before it is opened.
  NativeImageLoad::SetLibraryPath("libnativeimage.so");
  EXPECT_THROW(NativeImageLoad::Destory(), engine::ArgumentError) << "a bare name is never searched for";
  // A slash alone is not enough: this path would depend on the working directory, so it is refused
  // as well.
  NativeImageLoad::SetLibraryPath("lib/libnativeimage.so");
  EXPECT_THROW(NativeImageLoad::Destory(), engine::ArgumentError);
}

}  // namespace
