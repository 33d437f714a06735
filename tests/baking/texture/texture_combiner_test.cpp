// The byte-buffer texture combiner's bake: real part files in a data folder of the test's own, atlases out,
// compared numerically with references computed here.
#include "baking/texture/texture_combiner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baking/atlas/kx_texture_packer.h"
#include "engine/core/scene_object.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/render/image_file.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "support/part_textures.h"

#include <stb_image.h>

namespace {

using engine::LogLevel;
using engine::Rect;
using Quillmore::Vorn::AtlasesAndRects;
using Quillmore::Vorn::Core::CombineTexturesIntoAtlasesResult;
using Quillmore::Vorn::Core::DRect;
using Quillmore::Vorn::Core::KXLogLevel;
using Quillmore::Vorn::Core::KXTexturePacker;
using Quillmore::Vorn::Core::ShaderTextureProperty;
using Quillmore::Vorn::Core::TextureCombiner;
using Quillmore::Vorn::Core::TextureData;
using zr5::test::Bytes;
using zr5::test::CoordinateJpeg;
using zr5::test::CoordinatePng;
using zr5::test::PartFile;
using zr5::test::PartTextureFolder;
using zr5::test::SlotReading;

using Material = std::shared_ptr<engine::Material>;

// Source materials and the result material draw with shaders that declare the properties baked.
Material SourceMaterial(const std::string& name, bool withBumpMap = true) {
  // Without the bump map the material's shader doesn't declare _BumpMap at all, which gives a set
  // that lacks the property even though its part file holds two images. The shaders have different
  // names, so the two declarations stay apart.
  engine::Shader* shader = withBumpMap ? engine::Shader::Register("Test/Part", {"_MainTex", "_BumpMap"})
                                       : engine::Shader::Register("Test/PartNoBump", {"_MainTex"});
  auto m = std::make_shared<engine::Material>(shader);
  m->SetName(name);
  return m;
}

Material ResultMaterial(std::vector<std::string> properties = {"_MainTex", "_BumpMap"}) {
  // The property names become part of the shader name, for example Test/Result_MainTex_BumpMap, so
  // result materials with different property lists don't share one registered shader.
  std::string shaderName = "Test/Result";
  for (const std::string& p : properties) shaderName += p;
  auto m = std::make_shared<engine::Material>(engine::Shader::Register(shaderName, properties));
  m->SetName("combined");
  return m;
}

// An object with a mesh of one submesh per material, UVs inside 0..1.
engine::Handle<engine::SceneObject> Part(const std::string& name, std::vector<Material> materials) {
  engine::SceneObject* go = engine::SceneObject::Create(name);
  auto mesh = std::make_shared<engine::Mesh>(static_cast<int>(materials.size()));
  for (std::size_t s = 0; s < materials.size(); ++s) {
    // The vertex count so far is this submesh's first index: 0 for the first material, 3 for the
    // second, 6 for the third.
    const int base = static_cast<int>(mesh->vertices.size());
    mesh->vertices.insert(mesh->vertices.end(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->uv[0].insert(mesh->uv[0].end(), {{0, 0}, {1, 0}, {0, 1}});
    mesh->SetTriangles({base, base + 1, base + 2}, static_cast<int>(s));
  }
  go->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(materials);
  return go;
}

// Holds both things a bake hands back: what it made and how it ended. The combiner fills them
// through references.
struct Bake {
  AtlasesAndRects result;
  CombineTexturesIntoAtlasesResult outcome;
};

// An exception from the bake passes through and takes the local Bake with it. Tests that expect a
// throw therefore call the combiner directly and keep an outcome of their own to look at.
Bake RunBake(TextureCombiner& combiner, engine::Material* result, const TextureCombiner::ObjectList* objects,
             const TextureCombiner::MaterialList* filter = nullptr) {
  Bake bake;
  combiner.CombineTexturesIntoAtlases(bake.result, result, objects, filter, bake.outcome);
  return bake;
}

// Sets the log level to error, and several tests then count errors exactly. An atlas limit of 2048
// leaves room for the part sizes used here.
TextureCombiner Combiner(int padding = 1) {
  TextureCombiner c;
  c.atlasPadding(padding);
  c.maxAtlasSize(2048);
  c.LOG_LEVEL = KXLogLevel::error;
  return c;
}

// The atlas as the Part builds it, written plainly: each rectangle the 16.16 nearest copy of its BGR
// source into RGB, then its frame of `p` pixels repeating the nearest edge and corner pixels.
struct Placed {
  // Not owned: the bytes must outlive the call to ReferenceAtlas. They run from the bottom row up,
  // three bytes a pixel, for a square of `size` pixels a side.
  const Bytes* bgr;
  int size;
  // In fractions of the atlas, as the packer returns it and without the padding frame.
  Rect rect;
};
// Fills each rectangle from its source first and then draws the frame from the pixels just
// written. Rectangles are handled in list order, so a later one overwrites whatever it shares with
// an earlier one.
Bytes ReferenceAtlas(int w, int h, int p, const std::vector<Placed>& placed) {
  // Starts black, so comparing whole atlases also checks that the combiner leaves the space
  // between the rectangles at 0.
  Bytes atlas(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0);
  auto px = [&](int x, int y) { return &atlas[3 * (static_cast<std::size_t>(y) * w + x)]; };
  for (const Placed& s : placed) {
    // Dividing and multiplying by the atlas size as floats can end just below the whole number,
    // such as 509.99997. Rounding to nearest restores 510, where a plain cast would give 509.
    const int tx = static_cast<int>(std::nearbyint(s.rect.x * static_cast<float>(w)));
    const int ty = static_cast<int>(std::nearbyint(s.rect.y * static_cast<float>(h)));
    const int tw = static_cast<int>(std::nearbyint(s.rect.width * static_cast<float>(w)));
    const int th = static_cast<int>(std::nearbyint(s.rect.height * static_cast<float>(h)));
    // The source step per atlas pixel in 16.16 fixed point. For 512 into 510 it is 33554432 / 510
    // = 65793, so column 255 reads source column 255 and column 256 reads 257: source column 256
    // is skipped. The rectangle must be at least one pixel each way, or this divides by zero.
    const int xStep = s.size * 65536 / tw, yStep = s.size * 65536 / th;
    for (int i = 0; i < th; ++i)
      for (int j = 0; j < tw; ++j) {
        // The shift drops the fraction of row and column separately, before they are joined into
        // one index. Shifting the sum would let a fraction of a row leak into the column.
        const int q = ((i * yStep) >> 16) * s.size + ((j * xStep) >> 16);
        const std::uint8_t* from = s.bgr->data() + 3 * q;
        std::uint8_t* to = px(tx + j, ty + i);
        to[0] = from[2], to[1] = from[1], to[2] = from[0];
      }
    // Copies one atlas pixel to another. Only the target is checked against the atlas; the callers
    // take the source from the rectangle, which must lie inside it.
    auto copy = [&](int dx, int dy, int sx, int sy) {
      if (dx < 0 || dy < 0 || dx >= w || dy >= h) return;
      std::copy_n(px(sx, sy), 3, px(dx, dy));
    };
    const int x0 = tx, y0 = ty, x1 = tx + tw - 1, y1 = ty + th - 1;
    // Ring k lies k pixels out, and each ring reads from the rectangle's own edge, so the order of
    // the rings doesn't matter.
    for (int k = 1; k <= p; ++k) {
      for (int x = x0; x <= x1; ++x) copy(x, y0 - k, x, y0), copy(x, y1 + k, x, y1);
      for (int y = y0; y <= y1; ++y) copy(x0 - k, y, x0, y), copy(x1 + k, y, x1, y);
      // Each corner of the frame is a p x p block of the one corner pixel. With p = 1 that is four
      // single pixels.
      for (int k2 = 1; k2 <= p; ++k2) {
        copy(x0 - k, y0 - k2, x0, y0);
        copy(x0 - k, y1 + k2, x0, y1);
        copy(x1 + k, y1 + k2, x1, y1);
        copy(x1 + k, y0 - k2, x1, y0);
      }
    }
  }
  return atlas;
}

// The three-object bake: two chest materials (one set: they share the chest slots) and a head material.
TEST(TextureCombinerTest, ThreeObjectsMakeTwoSetsAndAtlasesEqualToAPlainReference) {
  PartTextureFolder folder;
  // Each image carries a tag of its own, 1 to 6, that can be decoded from its pixels again. The
  // checks further down use it to tell which file a pixel came from.
  const Bytes chestPng = CoordinatePng(512, 512, 1), chestJpeg = CoordinateJpeg(512, 2);
  const Bytes otherChestPng = CoordinatePng(512, 512, 3), otherChestJpeg = CoordinateJpeg(512, 4);
  const Bytes headPng = CoordinatePng(256, 256, 5), headJpeg = CoordinateJpeg(256, 6);
  // A material finds its file by name: the material abcdefg_chest reads abcdefg_chest.bytes.
  folder.Write("abcdefg_chest.bytes", PartFile(chestPng, chestJpeg));
  folder.Write("hijklmn_chest.bytes", PartFile(otherChestPng, otherChestJpeg));
  folder.Write("abcdefg_head.bytes", PartFile(headPng, headJpeg));
  const Material chestA = SourceMaterial("abcdefg_chest"), chestB = SourceMaterial("hijklmn_chest"),
                 head = SourceMaterial("abcdefg_head");
  // The order matters: the two chests come before the head, so their set gets rectangle 0 and the
  // head's set rectangle 1.
  const TextureCombiner::ObjectList objects = {Part("body", {chestA}), Part("armour", {chestB}),
                                               Part("face", {head})};
  const Material result = ResultMaterial();
  // A value other than 1, so that the check for 1 after the bake shows that the bake wrote it.
  result->SetFloat("_BumpScale", 0.25f);

  TextureCombiner combiner = Combiner(1);
  engine::LogCapture log;
  Bake bake = RunBake(combiner, result.get(), &objects);
  ASSERT_TRUE(bake.outcome.success);
  EXPECT_TRUE(bake.outcome.isFinished);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);

  // Two rectangles, three lines; the chest set shows the chest file loaded last.
  ASSERT_EQ(combiner.__createAtlasesKXTexturePacker.size(), 2u);
  ASSERT_EQ(bake.result.mat2rect_map.size(), 3u);
  EXPECT_EQ(bake.result.mat2rect_map[0].material, chestA);
  EXPECT_EQ(bake.result.mat2rect_map[1].material, chestB);
  EXPECT_EQ(bake.result.mat2rect_map[2].material, head);
  EXPECT_EQ(bake.result.mat2rect_map[0].atlasRect, combiner.__createAtlasesKXTexturePacker[0]);
  EXPECT_EQ(bake.result.mat2rect_map[1].atlasRect, combiner.__createAtlasesKXTexturePacker[0]);
  EXPECT_EQ(bake.result.mat2rect_map[2].atlasRect, combiner.__createAtlasesKXTexturePacker[1]);
  EXPECT_EQ(bake.result.mat2rect_map[0].srcObjName, "body");
  EXPECT_EQ(bake.result.mat2rect_map[1].srcObjName, "body") << "the name of the set's first object";
  EXPECT_EQ(bake.result.mat2rect_map[2].samplingEncapsulatinRect, Rect(0, 0, 1, 1));
  EXPECT_EQ(bake.result.texPropertyNames, (std::vector<std::string>{"_MainTex", "_BumpMap"}));

  // The atlas size and rectangles are the packer's for the ideal sizes: 512 - 2 and 256 - 2.
  int w = 0, h = 0;
  KXTexturePacker packer;
  const std::vector<Rect> rects = packer.GetRects({{510, 510}, {254, 254}}, 2048, 1, w, h);
  EXPECT_EQ(combiner.__createAtlasesKXTexturePacker, rects);
  ASSERT_EQ(bake.result.atlases.size(), 2u);

  // The second chest file is the reference for both chest materials, because it was loaded into
  // the shared slots last. Entry 0 is the PNG for _MainTex and entry 1 the JPEG for _BumpMap.
  const Bytes chestSlots[2] = {SlotReading(otherChestPng), SlotReading(otherChestJpeg)};
  const Bytes headSlots[2] = {SlotReading(headPng), SlotReading(headJpeg)};
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const std::shared_ptr<engine::Texture2D>& atlas = bake.result.atlases[k];
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->Width(), w);
    EXPECT_EQ(atlas->Height(), h);
    EXPECT_EQ(atlas->Format(), engine::TextureFormat::RGB24);
    EXPECT_FALSE(atlas->HasMipChain());
    EXPECT_EQ(atlas->Name(), bake.result.texPropertyNames[k]);
    const Bytes reference =
        ReferenceAtlas(w, h, 1, {{&chestSlots[k], 512, rects[0]}, {&headSlots[k], 256, rects[1]}});
    // Compared inside EXPECT_TRUE, so a failure doesn't print both buffers, which run to hundreds
    // of thousands of bytes.
    EXPECT_TRUE(atlas->GetRawTextureData() == reference) << "an atlas byte differs from the reference";
    EXPECT_EQ(result->GetTexture(bake.result.texPropertyNames[k]), atlas);
    // The place in the atlas is carried by the rectangles, so the result material must not add an
    // offset or scale on top.
    EXPECT_EQ(result->GetTextureOffset(bake.result.texPropertyNames[k]), engine::Vector2(0, 0));
    EXPECT_EQ(result->GetTextureScale(bake.result.texPropertyNames[k]), engine::Vector2(1, 1));
  }
  EXPECT_EQ(result->GetFloat("_BumpScale"), 1.0f) << "a baked bump map is used at full strength";

  // Sample UVs of each source land, through its atlas rectangle, on a pixel within one pixel of the source
  // pixel at that UV (what the mesh side's UV remapping relies on).
  const Bytes raw = bake.result.atlases[0]->GetRawTextureData();
  struct Source {
    Rect rect;
    int size;
    int tag;
  };
  // The chest rectangle must show tag 3, the second chest's PNG, and the head rectangle tag 5.
  // This looks at the PNG atlas, whose bytes decode exactly.
  for (const Source& s : {Source{rects[0], 512, 3}, Source{rects[1], 256, 5}})
    for (float u : {0.0f, 0.1f, 0.37f, 0.5f, 0.81f, 0.999f})
      for (float v : {0.0f, 0.23f, 0.5f, 0.66f, 0.999f}) {
        // Maps the source UV into the rectangle. The samples stop at 0.999 because 1 would land on
        // the first pixel of the frame: 0.999 * 510 is 509.49, still the last column.
        const float au = s.rect.x + u * s.rect.width, av = s.rect.y + v * s.rect.height;
        const int ax = static_cast<int>(au * static_cast<float>(w)),
                  ay = static_cast<int>(av * static_cast<float>(h));
        const std::uint8_t* p = &raw[3 * (static_cast<std::size_t>(ay) * w + ax)];
        const auto c = zr5::test::DecodeCoordinate(p[0], p[1], p[2]);
        // Raw rows run from the bottom, the coordinates' y from the top.
        const int sx = static_cast<int>(u * static_cast<float>(s.size));
        // Turns the row round: v = 0 in a source of 512 gives 511, the lowest row when counting
        // from the top.
        const int sy = s.size - 1 - static_cast<int>(v * static_cast<float>(s.size));
        EXPECT_EQ(c.tag, s.tag);
        // The source shrinks from 512 to 510 pixels, so the copy may be one pixel off. At u = 0.5
        // the atlas column is 255, which reads source column 255, while the UV itself names column
        // 256.
        EXPECT_LE(std::abs(c.x - sx), 1) << u << " " << v;
        EXPECT_LE(std::abs(c.y - sy), 1) << u << " " << v;
      }

  // Written out as PNG and read back bottom row first, an atlas is its raw data.
  const Bytes png = engine::EncodeToPng(*bake.result.atlases[1]);
  int pw = 0, ph = 0, pn = 0;
  // The last argument asks for three channels, the same layout as the atlas's raw data. Rows come
  // back from the top, so the loop below collects them from the last to the first.
  stbi_uc* data = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &pw, &ph, &pn, 3);
  ASSERT_NE(data, nullptr);
  Bytes bottomUp;
  for (int y = ph - 1; y >= 0; --y)
    bottomUp.insert(bottomUp.end(), data + y * pw * 3, data + (y + 1) * pw * 3);
  // The pixels were allocated by stb and are released through it, after the loop has copied them.
  // If decoding fails, the assertion above returns first and there is nothing to release.
  stbi_image_free(data);
  EXPECT_TRUE(bottomUp == bake.result.atlases[1]->GetRawTextureData());
}

TEST(TextureCombinerTest, OneSetReusesItsTexturesWithTheMaterialsTiling) {
  PartTextureFolder folder;
  const Bytes png = CoordinatePng(256, 256, 1), jpeg = CoordinateJpeg(256, 2);
  folder.Write("w1234.bytes", PartFile(png, jpeg));
  const Material wings = SourceMaterial("w1234");
  // Both properties get the same offset and scale, and after the bake the result material is
  // expected to carry them unchanged for both.
  wings->SetTextureOffset("_MainTex", {0.25f, 0.5f});
  wings->SetTextureScale("_MainTex", {2, 3});
  wings->SetTextureOffset("_BumpMap", {0.25f, 0.5f});
  wings->SetTextureScale("_BumpMap", {2, 3});
  const TextureCombiner::ObjectList objects = {Part("wings", {wings})};
  const Material result = ResultMaterial();
  // The padding of 4 must not count. The value of step 2 stays 0 and the texture keeps its width
  // of 256, where an atlas rectangle would be 256 - 8 = 248.
  TextureCombiner combiner = Combiner(4);
  Bake bake = RunBake(combiner, result.get(), &objects);
  ASSERT_TRUE(bake.outcome.success);
  EXPECT_EQ(combiner.__step2_CalculateIdealSizesForTexturesInAtlasAndPadding, 0);
  EXPECT_EQ(combiner.__createAtlasesKXTexturePacker, std::vector<Rect>{Rect(0, 0, 1, 1)});
  const Bytes slots[2] = {SlotReading(png), SlotReading(jpeg)};
  for (std::size_t k = 0; k < 2; ++k) {
    const auto& atlas = bake.result.atlases[k];
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->Width(), 256);
    EXPECT_TRUE(atlas->Name().empty());
    Bytes rgb = slots[k];
    // The slots hold blue, green, red and the texture red, green, blue, so the first and third
    // bytes of each pixel change places. The rows already run in the same direction.
    for (std::size_t i = 0; i < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
    EXPECT_TRUE(atlas->GetRawTextureData() == rgb);
    EXPECT_EQ(result->GetTextureScale(bake.result.texPropertyNames[k]), engine::Vector2(2, 3));
    EXPECT_EQ(result->GetTextureOffset(bake.result.texPropertyNames[k]), engine::Vector2(0.25f, 0.5f));
  }
  ASSERT_EQ(bake.result.mat2rect_map.size(), 1u);
  // The rectangle holds the offset as its position and the scale as its size.
  EXPECT_EQ(bake.result.mat2rect_map[0].sourceMaterialTiling, Rect(0.25f, 0.5f, 2, 3));

  // A third property has no data in a part file: the one-set path cannot reuse it, and the error passes to
  // the caller with the bake unfinished.
  const Material three = ResultMaterial({"_MainTex", "_BumpMap", "_DetailMask"});
  // Declared outside the call so that it can still be read after the exception.
  CombineTexturesIntoAtlasesResult outcome;
  AtlasesAndRects out;
  EXPECT_THROW(combiner.CombineTexturesIntoAtlases(out, three.get(), &objects, nullptr, outcome),
               engine::Error);
  EXPECT_FALSE(outcome.isFinished);
  // The combiner's scratch textures are gone even though the bake ended in an exception.
  EXPECT_TRUE(combiner._temporaryTextures.empty());
}

TEST(TextureCombinerTest, SettingsAndObjectsAreCheckedFirst) {
  PartTextureFolder folder;
  folder.Write("w1234.bytes", PartFile(CoordinatePng(256, 256, 1), CoordinateJpeg(256, 2)));
  const TextureCombiner::ObjectList objects = {Part("wings", {SourceMaterial("w1234")})};
  const TextureCombiner::ObjectList none;
  const Material result = ResultMaterial();
  // A case changes one setting or argument from a working bake. Where an error is given the bake
  // must fail with that message; a null error means that it must succeed.
  struct Case {
    const char* name;
    int padding, tiling;
    const TextureCombiner::ObjectList* objects;
    engine::Material* result;
    const char* error;  // none: the bake succeeds
  };
  // The numeric cases sit on both sides of each limit: padding 1024 passes and 1025 fails, tiling
  // 2 and 4096 pass and 1 and 4097 fail. Padding 1024 can succeed with images of 256 because a
  // single set uses its textures as they are, without a frame.
  const Case cases[] = {
      {"no list", 1, 1024, nullptr, result.get(),
       "No meshes to combine. Please assign some meshes to combine."},
      {"empty list", 1, 1024, &none, result.get(),
       "No meshes to combine. Please assign some meshes to combine."},
      {"negative padding", -1, 1024, &objects, result.get(), "Atlas padding must be zero or greater."},
      {"padding too wide", 1025, 1024, &objects, result.get(), "Atlas padding must be 1024 or less."},
      {"tiling 1", 1, 1, &objects, result.get(), "Invalid value for max tiling bake size."},
      {"tiling 4097", 1, 4097, &objects, result.get(), "Invalid value for max tiling bake size."},
      {"no result material", 1, 1024, &objects, nullptr,
       "Please assign a result material. The combined mesh will use this material."},
      {"tiling 2", 1, 2, &objects, result.get(), nullptr},
      {"tiling 4096", 0, 4096, &objects, result.get(), nullptr},
      {"padding 1024", 1024, 1024, &objects, result.get(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new combiner for each case, so a bad setting from one can't carry over to the next.
    TextureCombiner combiner = Combiner(c.padding);
    combiner.maxTilingBakeSize(c.tiling);
    engine::LogCapture log;
    Bake bake = RunBake(combiner, c.result, c.objects);
    EXPECT_TRUE(bake.outcome.isFinished);
    if (c.error) {
      EXPECT_FALSE(bake.outcome.success);
      EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
      // Exactly one error: a case breaks one rule, and the other checks must stay quiet.
      EXPECT_EQ(log.Count(LogLevel::Error), 1u);
      // A failed check leaves the material map empty, so a caller finds no half-filled result.
      EXPECT_TRUE(bake.result.mat2rect_map.empty());
    } else {
      EXPECT_TRUE(bake.outcome.success);
      EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    }
  }
}

TEST(TextureCombinerTest, ObjectsThatCannotBeBakedEndTheBake) {
  PartTextureFolder folder;
  folder.Write("abcdefg_head.bytes", PartFile(CoordinatePng(256, 256, 1), CoordinateJpeg(256, 2)));
  folder.Write("abcdefg_chest.bytes",
               PartFile(CoordinatePng(256, 256, 1), CoordinateJpeg(256, 2)));  // too small
  const Material result = ResultMaterial();
  engine::SceneObject* bare = engine::SceneObject::Create("bare");
  engine::SceneObject* unpainted = engine::SceneObject::Create("unpainted");
  // This object has a mesh, so it passes the mesh check and fails on its empty material list. The
  // bare object above has no mesh component and fails one check earlier.
  unpainted->AddComponent<engine::MeshFilter>()->sharedMesh = std::make_shared<engine::Mesh>();
  unpainted->AddComponent<engine::MeshRenderer>();
  engine::SceneObject* gone = engine::SceneObject::Create("gone");
  // The handle is taken while the object still exists. After DestroyImmediate the raw pointer must
  // not be used, but the handle can still go into a list, where the bake finds it to be null.
  const engine::Handle<engine::SceneObject> goneHandle(gone);
  engine::DestroyImmediate(gone);
  struct Case {
    const char* name;
    TextureCombiner::ObjectList objects;
    const char* error;
  };
  const Case cases[] = {
      {"a destroyed object",
       {Part("head", {SourceMaterial("abcdefg_head")}), goneHandle},
       "The list of objects to mesh contained nulls."},
      {"no mesh", {bare}, "Object bare in the list of objects to mesh has no mesh."},
      {"no materials", {unpainted}, "Object unpainted in the list of objects has no materials."},
      // Refused before its (missing) file is looked for.
      {"an instanced material",
       {Part("copy", {SourceMaterial("abcdefg_face (Instance)")})},
       "has been instanced"},
      {"a file that is refused",
       {Part("chest", {SourceMaterial("abcdefg_chest")})},
       "Texture _MainTex Load failed!"},
  };
  // These problems are reported through the log and the outcome: the bake counts as finished but
  // not successful, and it leaves no atlases. The missing file below is different, as it throws
  // and leaves the bake unfinished.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextureCombiner combiner = Combiner();
    engine::LogCapture log;
    Bake bake = RunBake(combiner, result.get(), &c.objects);
    EXPECT_FALSE(bake.outcome.success);
    EXPECT_TRUE(bake.outcome.isFinished);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    EXPECT_TRUE(bake.result.atlases.empty());
  }
  // A missing file is an error that passes to the caller.
  TextureCombiner combiner = Combiner();
  const TextureCombiner::ObjectList missing = {Part("legs", {SourceMaterial("abcdefg_feet")})};
  // Kept outside the throwing call, so that isFinished can be checked afterwards.
  CombineTexturesIntoAtlasesResult outcome;
  AtlasesAndRects out;
  EXPECT_THROW(combiner.CombineTexturesIntoAtlases(out, result.get(), &missing, nullptr, outcome),
               engine::FileNotFoundError);
  EXPECT_FALSE(outcome.isFinished);
}

// A set without a texture that other sets have gets the property's default colour, not black; a
// property no set has gets no atlas.
TEST(TextureCombinerTest, MissingTexturesBecomeTheirPropertysDefaultColour) {
  PartTextureFolder folder;
  folder.Write("abcdefg_head.bytes", PartFile(CoordinatePng(256, 256, 1), CoordinateJpeg(256, 2)));
  folder.Write("abcdefg_face.bytes", PartFile(CoordinatePng(128, 128, 3), CoordinateJpeg(128, 4)));
  // The face material's shader has no _BumpMap, while the head's has one. The atlas for _BumpMap
  // is therefore made, and the face's rectangle in it has to be filled with something.
  const TextureCombiner::ObjectList objects = {Part("head", {SourceMaterial("abcdefg_head")}),
                                               Part("face", {SourceMaterial("abcdefg_face", false)})};
  const Material result = ResultMaterial({"_MainTex", "_BumpMap", "_DetailMask"});
  // Set to something other than zero, so the later check shows that the bake resets the offset
  // even for a property that gets no atlas.
  result->SetTextureOffset("_DetailMask", {0.5f, 0.5f});
  TextureCombiner combiner = Combiner(1);
  Bake bake = RunBake(combiner, result.get(), &objects);
  ASSERT_TRUE(bake.outcome.success);
  ASSERT_EQ(bake.result.atlases.size(), 3u);
  EXPECT_EQ(bake.result.atlases[2], nullptr) << "no source has a _DetailMask";
  EXPECT_EQ(result->GetTexture("_DetailMask"), nullptr);
  EXPECT_EQ(result->GetTextureOffset("_DetailMask"), engine::Vector2(0, 0));

  // The face set has no _BumpMap: its rectangle holds (0.5, 0.5, 1) as bytes, 127 127 255.
  const std::shared_ptr<engine::Texture2D>& bump = bake.result.atlases[1];
  const Rect face = combiner.__createAtlasesKXTexturePacker[1];
  const Bytes raw = bump->GetRawTextureData();
  // The middle of the rectangle is well inside it, so the value read is the set's own and not a
  // frame pixel of its neighbour.
  const int cx = static_cast<int>((face.x + face.width / 2) * static_cast<float>(bump->Width()));
  const int cy = static_cast<int>((face.y + face.height / 2) * static_cast<float>(bump->Height()));
  const std::uint8_t* p = &raw[3 * (static_cast<std::size_t>(cy) * bump->Width() + cx)];
  EXPECT_EQ(Bytes(p, p + 3), (Bytes{127, 127, 255}));

  // The ideal-size step on its own: placeholders of 16 x 16 in blue, green, red of the default colour; the
  // largest texture of a set gives its size, less the padding on each side when it is a power of two.
  auto data = [](int w, int h) {
    // A black image of w * h pixels at three bytes each, with the byte count given alongside. The
    // step looks at the size here, so the content doesn't matter.
    return std::make_shared<TextureData>(
        TextureData{Bytes(static_cast<std::size_t>(w * h * 3)), w, h, w * h * 3});
  };
  std::vector<TextureCombiner::KX_TexSet> sets;
  for (int i = 0; i < 2; ++i) {
    std::vector<TextureCombiner::KexforgeMaterialTexture> ts(2);
    // Set 0 has a texture for _MainTex only and set 1 for _BumpMap only. Each set lacks one and
    // needs one placeholder.
    ts[i].t = i == 0 ? data(300, 200) : data(256, 256);
    ts[0].matTilingRect = ts[1].matTilingRect = DRect(0.0, 0.0, 1.0, 1.0);
    sets.emplace_back(ts, engine::Vector2(0, 0), engine::Vector2(1, 1));
  }
  const Quillmore::Vorn::Core::ShaderTexturePropertyList props = {
      std::make_shared<ShaderTextureProperty>("_MainTex", false),
      std::make_shared<ShaderTextureProperty>("_BumpMap", true)};
  std::vector<bool> allNull;
  // Returns the padding to use, here the combiner's own 1, in contrast to the 0 of a bake with a
  // single set.
  EXPECT_EQ(combiner.calculateIdealSizesForTexturesInAtlas(sets, props, allNull), 1);
  // Neither property is empty throughout, since one of the two sets has a texture for it, so both
  // get an atlas.
  EXPECT_EQ(allNull, (std::vector<bool>{false, false}));
  EXPECT_EQ(sets[0].idealWidth, 300) << "not a power of two: kept";
  EXPECT_EQ(sets[0].idealHeight, 200);
  // 256 is a power of two and gives up the padding on both sides, 256 - 2 * 1 = 254. With its
  // frame the rectangle then takes up 256 pixels again.
  EXPECT_EQ(sets[1].idealWidth, 254);
  EXPECT_EQ(sets[1].idealHeight, 254);
  ASSERT_NE(sets[0].ts[1].t, nullptr);
  ASSERT_NE(sets[1].ts[0].t, nullptr);
  EXPECT_EQ(sets[1].ts[0].t->width, 16);
  EXPECT_EQ(sets[1].ts[0].t->data.size(), 16u * 16 * 3);
  EXPECT_EQ(Bytes(sets[1].ts[0].t->data.begin(), sets[1].ts[0].t->data.begin() + 3), (Bytes{255, 255, 255}));
  // Blue comes first in these buffers, so the colour (0.5, 0.5, 1) is stored as 255, 127, 127; 0.5
  // * 255 = 127.5 is cut to 127. The white above would look the same in either order.
  EXPECT_EQ(Bytes(sets[0].ts[1].t->data.begin(), sets[0].ts[1].t->data.begin() + 3), (Bytes{255, 127, 127}));
}

// Sets of the same textures merge when their sampling rectangles overlap enough, and stay apart otherwise.
TEST(TextureCombinerTest, OverlappingTilingsOfTheSameTexturesShareOneRectangle) {
  PartTextureFolder folder;
  folder.Write("abcdefg_head.bytes", PartFile(CoordinatePng(256, 256, 1), CoordinateJpeg(256, 2)));
  folder.Write("hijklmn_head.bytes", PartFile(CoordinatePng(256, 256, 3), CoordinateJpeg(256, 4)));
  // Gives a material the same horizontal offset on both properties, so its whole set has one
  // sampling rectangle, one unit wide and starting at offsetX.
  auto tiled = [](const std::string& name, float offsetX) {
    Material m = SourceMaterial(name);
    m->SetTextureOffset("_MainTex", {offsetX, 0});
    m->SetTextureOffset("_BumpMap", {offsetX, 0});
    return m;
  };
  const Material result = ResultMaterial();
  {
    // The sampling rectangles run from 0 to 1 and from 0.5 to 1.5 in x, so they share half their
    // width and are merged.
    const Material first = tiled("abcdefg_head", 0), second = tiled("hijklmn_head", 0.5f);
    const TextureCombiner::ObjectList objects = {Part("a", {first}), Part("b", {second})};
    TextureCombiner combiner = Combiner();
    Bake bake = RunBake(combiner, result.get(), &objects);
    ASSERT_TRUE(bake.outcome.success);
    ASSERT_EQ(combiner.__createAtlasesKXTexturePacker.size(), 1u)
        << "merged: one set, its own textures reused";
    ASSERT_EQ(bake.result.mat2rect_map.size(), 2u);
    // The earlier set went into the later one: its entry follows (neither sampling rectangle encloses the
    // other, so the order stays).
    EXPECT_EQ(bake.result.mat2rect_map[0].material, second);
    EXPECT_EQ(bake.result.mat2rect_map[1].material, first);
    EXPECT_EQ(bake.result.mat2rect_map[0].samplingRectMatAndUVTiling, Rect(0.5f, 0, 1, 1));
    EXPECT_EQ(bake.result.mat2rect_map[1].samplingRectMatAndUVTiling, Rect(0, 0, 1, 1));
    // The smallest rectangle around both samplings: from 0 to 1.5 in x, and 0 to 1 in y. Both
    // entries carry it, while each keeps its own sampling rectangle.
    EXPECT_EQ(bake.result.mat2rect_map[0].samplingEncapsulatinRect, Rect(0, 0, 1.5f, 1));
    EXPECT_EQ(bake.result.mat2rect_map[1].samplingEncapsulatinRect, Rect(0, 0, 1.5f, 1));
    EXPECT_EQ(bake.result.mat2rect_map[0].srcObjName, "b");
  }
  {
    // Here the rectangles run from 0 to 1 and from 3 to 4, with nothing in common, so the sets
    // stay apart although they hold the same textures.
    const TextureCombiner::ObjectList objects = {Part("a", {tiled("abcdefg_head", 0)}),
                                                 Part("b", {tiled("hijklmn_head", 3)})};
    TextureCombiner combiner = Combiner();
    Bake bake = RunBake(combiner, result.get(), &objects);
    ASSERT_TRUE(bake.outcome.success);
    EXPECT_EQ(combiner.__createAtlasesKXTexturePacker.size(), 2u) << "too far apart: two rectangles";
  }
}

TEST(TextureCombinerTest, ScaledCopiesAndTheirPaddingFrame) {
  TextureCombiner combiner;
  // The bytes depend on the position, so a pixel copied from the wrong place differs from the one
  // expected. In a 4 x 4 source, (2, 1) holds 12, 21, 33.
  auto source = [](int size) {
    // BGR bytes (10 + x, 20 + y, 30 + x + y) at (x, y) from the bottom.
    auto t = std::make_shared<TextureData>();
    t->width = t->height = size;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        t->data.insert(t->data.end(), {static_cast<std::uint8_t>(10 + x), static_cast<std::uint8_t>(20 + y),
                                       static_cast<std::uint8_t>(30 + x + y)});
    return TextureCombiner::KexforgeMaterialTexture(t);
  };
  auto at = [](const Bytes& atlas, int w, int x, int y) {
    const std::uint8_t* p = &atlas[3 * (static_cast<std::size_t>(y) * w + x)];
    return Bytes{p[0], p[1], p[2]};
  };
  // The atlas pixel expected for source pixel (x, y): the same three bytes as in source, in
  // reverse order.
  auto rgbOf = [](int x, int y) {
    return Bytes{static_cast<std::uint8_t>(30 + x + y), static_cast<std::uint8_t>(20 + y),
                 static_cast<std::uint8_t>(10 + x)};
  };
  combiner.atlasPadding(0);
  // 4 x 4 into 2 x 2: source pixels (0, 0), (2, 0), (0, 2), (2, 2); bytes turned from BGR to RGB.
  Bytes atlas(2 * 2 * 3, 0);
  // The arguments after the source are the rectangle's position and size in atlas pixels, then the
  // buffer and the atlas width. The step is 4 * 65536 / 2 = 131072, so atlas columns 0 and 1 read
  // source columns 0 and 2.
  combiner.copyScaledAndTiledToAtlas(source(4), 0, 0, 2, 2, atlas, 2);
  EXPECT_EQ(at(atlas, 2, 0, 0), rgbOf(0, 0));
  EXPECT_EQ(at(atlas, 2, 1, 0), rgbOf(2, 0));
  EXPECT_EQ(at(atlas, 2, 0, 1), rgbOf(0, 2));
  EXPECT_EQ(at(atlas, 2, 1, 1), rgbOf(2, 2));
  // 2 x 2 into 4 x 4: every source pixel a 2 x 2 block.
  atlas.assign(4 * 4 * 3, 0);
  combiner.copyScaledAndTiledToAtlas(source(2), 0, 0, 4, 4, atlas, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(atlas, 4, x, y), rgbOf(x / 2, y / 2)) << x << " " << y;

  // Padding 1: a 2 x 2 rectangle at (1, 1) of a 4 x 4 atlas fills it, edges and corners repeated.
  combiner.atlasPadding(1);
  atlas.assign(4 * 4 * 3, 0);
  // Clamping describes the frame: atlas pixel (0, 0) lies outside the rectangle and takes source
  // pixel (0, 0), while (3, 2) takes source pixel (1, 1).
  combiner.copyScaledAndTiledToAtlas(source(2), 1, 1, 2, 2, atlas, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(at(atlas, 4, x, y), rgbOf(std::clamp(x - 1, 0, 1), std::clamp(y - 1, 0, 1))) << x << " " << y;

  // A frame that would reach past the atlas, or a rectangle partly outside it, is cut at the atlas's edge;
  // an empty rectangle writes nothing.
  combiner.atlasPadding(3);
  // Filled with 7 rather than 0, so a stray write of black would show as well.
  atlas.assign(4 * 4 * 3, 7);
  const Bytes before = atlas;
  // A width of 0 would make the step a division by zero, so the copy has to return before
  // computing it.
  combiner.copyScaledAndTiledToAtlas(source(2), 0, 0, 0, 2, atlas, 4);
  EXPECT_EQ(atlas, before);
  // The rectangle covers pixels 2 to 5 of an atlas that ends at 3, so a quarter of it fits. Pixel
  // (3, 3) is its column 1, which reads source column (1 * 32768) >> 16 = 0. The frame of 3 would
  // begin at -1 and is cut at 0.
  combiner.copyScaledAndTiledToAtlas(source(2), 2, 2, 4, 4, atlas, 4);
  EXPECT_EQ(at(atlas, 4, 3, 3), rgbOf(0, 0));
  EXPECT_EQ(at(atlas, 4, 0, 0), rgbOf(0, 0)) << "the frame below and left, cut at 0";
  // The buffer is written in place and must not grow to make room for the part outside.
  EXPECT_EQ(atlas.size(), 4u * 4 * 3);
}

TEST(TextureCombinerTest, DownSampledSetsAskThePackerForSmallerRectangles) {
  TextureCombiner combiner = Combiner(1);
  combiner.downSample = 2;
  std::vector<TextureCombiner::KX_TexSet> sets;
  for (int i = 0; i < 2; ++i) {
    std::vector<TextureCombiner::KexforgeMaterialTexture> ts(1);
    ts[0].t = std::make_shared<TextureData>(TextureData{Bytes(256 * 256 * 3), 256, 256, 256 * 256 * 3});
    sets.emplace_back(ts, engine::Vector2(0, 0), engine::Vector2(1, 1));
    // The ideal sizes are set by hand because the atlas step is called directly, without the step
    // that works them out: 256 less a padding of 1 on each side.
    sets.back().idealWidth = sets.back().idealHeight = 254;
  }
  const Quillmore::Vorn::Core::ShaderTexturePropertyList props = {
      std::make_shared<ShaderTextureProperty>("_MainTex", false)};
  // One slot per property must exist before the call, which fills the slots in place.
  std::vector<std::shared_ptr<engine::Texture2D>> atlases(1);
  engine::Material result;
  combiner.createAtlasesKXTexturePacker(1, sets, props, {false}, &result, atlases, 1);
  ASSERT_EQ(combiner.__createAtlasesKXTexturePacker.size(), 2u);
  ASSERT_NE(atlases[0], nullptr);
  const Rect r = combiner.__createAtlasesKXTexturePacker[0];
  // The packer returns fractions, so multiplying by the atlas size gives back pixels. The ideal
  // 254 is halved to 127 by the down-sampling and reduced by the padding of 1 to 126.
  EXPECT_FLOAT_EQ(r.width * static_cast<float>(atlases[0]->Width()), 126.0f) << "254 / 2 - 1";
  EXPECT_FLOAT_EQ(r.height * static_cast<float>(atlases[0]->Height()), 126.0f);
}

// One buffer serves the atlases in turn: a set left out of the second atlas (its buffer is short) shows
// there what the first atlas wrote, and the rest of each atlas is its own.
TEST(TextureCombinerTest, ASetLeftOutOfAnAtlasShowsWhatTheAtlasBeforeWrote) {
  TextureCombiner combiner = Combiner(1);
  // Makes a one-colour image. The stated size and length stay those of a full 256 x 256 image
  // whatever `pixels` is, so a small count makes a buffer shorter than it claims.
  auto plain = [](std::uint8_t b, std::uint8_t g, std::uint8_t r, std::size_t pixels = 256 * 256) {
    Bytes data;
    for (std::size_t i = 0; i < pixels; ++i) data.insert(data.end(), {b, g, r});
    return std::make_shared<TextureData>(TextureData{data, 256, 256, 256 * 256 * 3});
  };
  std::vector<TextureCombiner::KX_TexSet> sets;
  // Indexed by set, then by property. The second set's _BumpMap has 10 pixels, the 30 bytes named
  // in the expected error.
  const std::shared_ptr<TextureData> textures[2][2] = {{plain(1, 2, 3), plain(7, 8, 9)},
                                                       {plain(4, 5, 6), plain(0, 0, 0, 10)}};
  for (int i = 0; i < 2; ++i) {
    std::vector<TextureCombiner::KexforgeMaterialTexture> ts(2);
    ts[0].t = textures[i][0];
    ts[1].t = textures[i][1];
    sets.emplace_back(ts, engine::Vector2(0, 0), engine::Vector2(1, 1));
    sets.back().idealWidth = sets.back().idealHeight = 254;
  }
  const Quillmore::Vorn::Core::ShaderTexturePropertyList props = {
      std::make_shared<ShaderTextureProperty>("_MainTex", false),
      std::make_shared<ShaderTextureProperty>("_BumpMap", true)};
  std::vector<std::shared_ptr<engine::Texture2D>> atlases(2);
  engine::Material result;
  engine::LogCapture log;
  combiner.createAtlasesKXTexturePacker(2, sets, props, {false, false}, &result, atlases, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "holds only 30 bytes; it is left out of the atlas"));
  ASSERT_NE(atlases[0], nullptr);
  ASSERT_NE(atlases[1], nullptr);
  // The rectangles are packed once for both atlases, so the first one's size serves for reading
  // the second too.
  const int w = atlases[0]->Width(), h = atlases[0]->Height();
  const Bytes first = atlases[0]->GetRawTextureData(), second = atlases[1]->GetRawTextureData();
  auto pixel = [&](const Bytes& atlas, const Rect& r) {
    // The middle of the rectangle, and a corner of its frame.
    const int x = static_cast<int>(r.center().x * static_cast<float>(w)),
              y = static_cast<int>(r.center().y * static_cast<float>(h));
    // One pixel left of and below the rectangle's corner, which is the frame's corner at a padding
    // of 1. It must repeat the colour found in the middle.
    const int fx = static_cast<int>(r.x * static_cast<float>(w)) - 1,
              fy = static_cast<int>(r.y * static_cast<float>(h)) - 1;
    const std::uint8_t* p = &atlas[3 * (static_cast<std::size_t>(y) * w + x)];
    const std::uint8_t* f = &atlas[3 * (static_cast<std::size_t>(fy) * w + fx)];
    return Bytes{p[0], p[1], p[2], f[0], f[1], f[2]};
  };
  const std::vector<Rect>& rects = combiner.__createAtlasesKXTexturePacker;
  ASSERT_EQ(rects.size(), 2u);
  // The source bytes 1, 2, 3 are blue, green, red and appear as 3, 2, 1, first in the middle and
  // then in the frame.
  EXPECT_EQ(pixel(first, rects[0]), (Bytes{3, 2, 1, 3, 2, 1}));
  EXPECT_EQ(pixel(first, rects[1]), (Bytes{6, 5, 4, 6, 5, 4}));
  EXPECT_EQ(pixel(second, rects[0]), (Bytes{9, 8, 7, 9, 8, 7}));
  EXPECT_EQ(pixel(second, rects[1]), (Bytes{6, 5, 4, 6, 5, 4})) << "the first atlas's bytes";
}

// A routine that nests another of its kind until `length` of them exist, at depths 0 to length -
// 1. Each notes its depth as its last act, so `ended` shows which ones finished and in what order.
// The vector must outlive the routine.
engine::StepRoutine Chain(int depth, int length, std::vector<int>* ended) {
  co_yield nullptr;
  if (depth + 1 < length) co_yield Chain(depth + 1, length, ended);
  // The wait comes after the nested routine. The runner has to step past it within the same call,
  // or the depth below would not be recorded by the time the call returns.
  co_yield engine::WaitSeconds{1};
  ended->push_back(depth);
}

TEST(TextureCombinerTest, RoutinesRunToTheirEndWithinTheCallUpToDepthTwenty) {
  std::vector<int> ended;
  // 22 routines have depths 0 to 21, one more than the runner accepts.
  engine::StepRoutine chain = Chain(0, 22, &ended);
  engine::LogCapture log;
  TextureCombiner::RunCorutineWithoutPause(chain, 0);
  // Depths 0 to 20 end, innermost first; the routine at depth 21 never runs.
  std::vector<int> expected;
  // A routine resumes after the one it nests has ended, so the deepest one that ran, 20, is noted
  // first. The routine at depth 20 still finishes although its nested one was refused.
  for (int d = 20; d >= 0; --d) expected.push_back(d);
  EXPECT_EQ(ended, expected);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Recursion Depth Exceeded."));
  // The flag belongs to the class and not to one combiner, so leaving it set would carry over into
  // later runs.
  EXPECT_FALSE(TextureCombiner::_RunCorutineWithoutPauseIsRunning);

  // Too deep from the start: the routine is not touched.
  std::vector<int> untouched;
  // A length of 1 nests nothing, so the starting depth passed to the runner is the only reason to
  // refuse it.
  engine::StepRoutine deep = Chain(0, 1, &untouched);
  TextureCombiner::RunCorutineWithoutPause(deep, 21);
  EXPECT_TRUE(untouched.empty());
  // The routine still has its first step to give; run to its end, it would have none left and this
  // would be false.
  EXPECT_TRUE(deep.MoveNext());
}

}  // namespace

// Noise pixels of `channels` bytes (grey, grey and alpha, RGB, RGBA), so that any byte taken from the
// wrong place shows.
Bytes Noise(int size, int channels, std::uint32_t seed) {
  Bytes pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) *
               static_cast<std::size_t>(channels));
  // Adding 1 gives seed 0 a state of 1. From a state of 0 the shifts and exclusive ors below would
  // yield 0 for good, and the image would be black instead of noise.
  std::uint32_t s = seed * 2654435761u + 1;
  for (std::uint8_t& b : pixels) {
    s ^= s << 13, s ^= s >> 17, s ^= s << 5;
    // Takes eight bits from the middle of the state. The arithmetic is on 32-bit unsigned values,
    // so the same seed gives the same bytes on every platform.
    b = static_cast<std::uint8_t>(s >> 11);
  }
  return pixels;
}

// Mixes the bytes in one at a time, so the digest depends on their order as well as their values:
// swapped channels or rows change it. The multiplication wraps at 64 bits, which unsigned
// arithmetic defines.
std::uint64_t Fnv1a(const Bytes& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Whole bakes held byte for byte to a plain reference and to fixed digests of their atlases: every part
// size, images of one to four channels (PNG, so the decoded bytes are exact everywhere) and a JPEG pair,
// copies at 1:1 (no padding), scaled down a little (padding 2) and by about half (down-sampled), each
// source's rows turned to run from the bottom and its bytes from blue, green, red to red, green, blue.
TEST(TextureCombinerTest, WholeBakesKeepEveryAtlasByte) {
  struct PartImages {
    const char* material;
    int size;
    int channels[2];  // 0: a JPEG of RGB noise
  };
  // The part with JPEG images stands last, so cases that use the first six leave it out and their
  // atlases can be held to fixed digests.
  const PartImages parts[] = {{"abcdefg_chest", 512, {3, 1}}, {"abcdefg_head", 256, {4, 2}},
                              {"abcdefg_face", 128, {1, 3}},  {"p000001", 256, {3, 4}},
                              {"w0001", 256, {2, 3}},         {"abcdefg_L_hand", 128, {3, 3}},
                              {"abcdefg_R_hand", 128, {0, 0}}};
  struct Case {
    const char* name;
    int padding;
    int downSample;
    std::size_t parts;         // the first this many of `parts`, one object each
    std::uint64_t digests[2];  // of each atlas's raw bytes; 0: JPEG bytes, held to the reference only
  };
  // The JPEG case has no digests because decoders may differ slightly in the bytes they produce.
  // Its reference goes through the decoder here and so still matches.
  const Case cases[] = {
      {"1:1 copies", 0, 1, 6, {0xe38808511fb345bfull, 0xbd2fce4e6dbe7851ull}},
      {"padding 2", 2, 1, 6, {0xbd0ad604cfc86bf2ull, 0x95a25a45b01552b9ull}},
      {"down-sampled", 1, 2, 6, {0xb440f331aa3d1c3cull, 0x0dc0f0240d09e4ffull}},
      {"with JPEG images", 1, 1, 7, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartTextureFolder folder;
    TextureCombiner::ObjectList objects;
    // Indexed by property, then by part, in the order in which the objects are added.
    std::vector<Bytes> slots[2];
    for (std::size_t i = 0; i < c.parts; ++i) {
      const PartImages& p = parts[i];
      Bytes images[2];
      for (int k = 0; k < 2; ++k) {
        // Gives every image its own noise: part 2 has seeds 20 and 21, part 3 has 30 and 31. An
        // image put in another's place would show.
        const std::uint32_t seed = static_cast<std::uint32_t>(10 * i + static_cast<std::size_t>(k));
        images[k] = p.channels[k] == 0 ? engine::EncodeJpeg(p.size, p.size, 3, Noise(p.size, 3, seed), 90)
                                       : engine::EncodePng(p.size, p.size, p.channels[k],
                                                           Noise(p.size, p.channels[k], seed));
        // What the combiner should read from this image, whatever its channel count: three bytes a
        // pixel in blue, green, red.
        slots[k].push_back(SlotReading(images[k]));
      }
      std::string file = std::string(p.material) + ".bytes";
      // File names are lower case while material names need not be: abcdefg_L_hand is written as
      // abcdefg_l_hand.bytes. The cast to unsigned char is there because tolower is undefined for
      // negative values.
      for (char& ch : file) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      folder.Write(file, PartFile(images[0], images[1]));
      objects.push_back(Part(std::string("object") + std::to_string(i), {SourceMaterial(p.material)}));
    }
    const Material result = ResultMaterial();
    TextureCombiner combiner = Combiner(c.padding);
    combiner.downSample = c.downSample;
    Bake bake = RunBake(combiner, result.get(), &objects);
    ASSERT_TRUE(bake.outcome.success);
    const std::vector<Rect>& rects = combiner.__createAtlasesKXTexturePacker;
    // One rectangle per part, so no two sets were merged. The pairing of parts[i] with rects[i]
    // below depends on that.
    ASSERT_EQ(rects.size(), c.parts);
    ASSERT_EQ(bake.result.atlases.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      const std::shared_ptr<engine::Texture2D>& atlas = bake.result.atlases[k];
      ASSERT_NE(atlas, nullptr);
      std::vector<Placed> placed;
      // Points into the slot vectors, which no longer change at this point, so the addresses hold.
      // The down-sampled case needs nothing extra, since the scaling follows from the smaller
      // rectangle.
      for (std::size_t i = 0; i < c.parts; ++i) placed.push_back({&slots[k][i], parts[i].size, rects[i]});
      const Bytes raw = atlas->GetRawTextureData();
      EXPECT_TRUE(raw == ReferenceAtlas(atlas->Width(), atlas->Height(), c.padding, placed))
          << "an atlas byte differs from the reference";
      // The reference shares its decoding and rectangles with the bake, so a change in either
      // could move both together. The fixed digest doesn't depend on them and would catch it.
      if (c.digests[k] != 0) {
        EXPECT_EQ(Fnv1a(raw), c.digests[k]) << std::hex << Fnv1a(raw);
      }
    }
  }
}
