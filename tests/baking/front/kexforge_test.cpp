/*
 * Checks the front objects that stand between a scene and its mesh combiner: where their list of
 * objects comes from, what validation refuses, and how calls pass through to the combiner. The
 * list is either lent by a texture baker or owned by the front object, and validation reads that
 * list together with the bake result, so both must be set before a check can pass. Validation
 * answers with a bool and explains itself in the log, which is why the tests open a fresh capture
 * around the calls they judge.
 */
#include "baking/front/kexforge.h"

#include <gtest/gtest.h>

#include "baking/front/texture_baker.h"
#include "baking/mesh/mesh_fixture.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Rect;
using Quillmore::Vorn::Kexforge;
using Quillmore::Vorn::KexforgeRoot;
using Quillmore::Vorn::MultiKexforge;
using Quillmore::Vorn::Core::KX2_OutputOptions;
using Quillmore::Vorn::Core::KX_ObjsToCombineTypes;
using Quillmore::Vorn::Core::KXValidationLevel;
using Quillmore::Vorn::Core::SceneObjectList;
using zr5::test::BakeResult;
using zr5::test::Grid;
using zr5::test::MeshObject;
using zr5::test::NamedMaterial;
using zr5::test::Objects;

// Runs the check without asking for a particular kind of object. The quick level is the default;
// the robust one is needed for the submesh test.
bool Validate(KexforgeRoot& mom, KXValidationLevel level = KXValidationLevel::quick) {
  return KexforgeRoot::DoCombinedValidate(&mom, KX_ObjsToCombineTypes::dontCare, level);
}

TEST(KexforgeTest, TheObjectsToCombineComeFromTheTextureBakerOrTheFrontObjectsOwnList) {
  Kexforge k;
  LogCapture log;
  // A new front object asks the texture baker for its list by default. Without a baker it still
  // returns a list, never null, so callers can go through it without a check.
  SceneObjectList* borrowed = k.GetObjectsToCombine();
  ASSERT_NE(borrowed, nullptr);
  EXPECT_TRUE(borrowed->empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "Use Objects To Mesh From Texture Baker was checked but no texture baker"));
  borrowed->push_back(engine::SceneObject::Create("lost"));
  EXPECT_TRUE(k.GetObjectsToCombine()->empty()) << "that list is not kept";
  k.useObjsToMeshFromTexBaker = false;
  SceneObjectList* own = k.GetObjectsToCombine();
  own->push_back(engine::SceneObject::Create("kept"));
  // The same pointer must come back, since callers edit the list in place, as the validation tests
  // do.
  EXPECT_EQ(k.GetObjectsToCombine(), own);
  EXPECT_EQ(k.GetObjectsToCombine()->size(), 1u);

  // A registered baker lends its list.
  Quillmore::Vorn::TextureBaker lender;
  k.useObjsToMeshFromTexBaker = true;
  k.TexBaker = &lender;
  EXPECT_EQ(k.GetObjectsToCombine(), lender.GetObjectsToCombine());
  EXPECT_EQ(k.GetTextureBaker(), &lender);
}

TEST(KexforgeTest, TheCombinedValidation) {
  auto m = NamedMaterial("m");
  Kexforge k;
  k.useObjsToMeshFromTexBaker = false;
  {
    LogCapture log;
    // The list is empty as well, yet it is the missing bake result that must be reported.
    EXPECT_FALSE(Validate(k));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Need to set Material Bake Result on baker"));
  }
  k.textureBakeResults(BakeResult({{m, Rect(0, 0, 1, 1)}}));
  {
    LogCapture log;
    EXPECT_FALSE(Validate(k));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No meshes to combine. Please assign some meshes to combine."));
    // Shares the single front object's bake result, so the only difference left is the type: an
    // empty list fails for one and passes for the other.
    MultiKexforge multi;
    multi.useObjsToMeshFromTexBaker = false;
    multi.textureBakeResults(k.textureBakeResults());
    EXPECT_TRUE(Validate(multi)) << "a multi front object may start empty";
  }
  engine::SceneObject* a = MeshObject("a", Grid(1, 1), {m});
  engine::SceneObject* b = MeshObject("b", Grid(1, 1), {m});
  // Has neither mesh nor renderer, while the next object has a filter with no mesh in it. The
  // latter is refused for want of a material even though its renderer has one.
  engine::SceneObject* bare = engine::SceneObject::Create("bare");
  engine::SceneObject* meshless = engine::SceneObject::Create("meshless");
  meshless->AddComponent<engine::MeshFilter>();
  meshless->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({m});
  // The error is a part of the expected message. The positions in it count from 0: in a, b, a,
  // null the repeat at 2 must be reported although a null follows.
  struct Case {
    SceneObjectList objects;
    const char* error;
  } cases[] = {
      {Objects({a, b, nullptr}), "The list of objects to combine contains a null at position.2"},
      {Objects({a, b, a, nullptr}), "contains duplicates at 0 and 2"},
      {Objects({b, a, bare}), "in the list of objects to be combined does not have a material"},
      {Objects({meshless}), "does not have a material"},
  };
  for (Case& c : cases) {
    *k.GetObjectsToCombine() = c.objects;
    // A new capture for each case keeps an earlier message from satisfying a later one.
    LogCapture log;
    EXPECT_FALSE(Validate(k)) << c.error;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << c.error;
  }
  *k.GetObjectsToCombine() =
      Objects({a, b, MeshObject("c", Grid(1, 1), {m}), b, MeshObject("d", Grid(1, 1), {m}), a});
  {
    // Two objects are repeated here, b at 1 and 3 and a at 0 and 5. The pair that starts earliest
    // is the one named, not the one that closes first.
    LogCapture log;
    EXPECT_FALSE(Validate(k));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "contains duplicates at 0 and 5"));
  }
  *k.GetObjectsToCombine() = Objects({a, b});
  EXPECT_TRUE(Validate(k));
}

TEST(KexforgeTest, OverlappingSubmeshesAreReportedOnlyAtRobustLevelWhilePlaying) {
  auto x = NamedMaterial("x"), y = NamedMaterial("y");
  Kexforge k;
  k.useObjsToMeshFromTexBaker = false;
  auto tbr = BakeResult({{x, Rect(0, 0, 1, 1)}, {y, Rect(0, 0, 1, 1)}});
  // The object has two submeshes with a material each, so the result has to be a multi-material
  // one.
  tbr->doMultiMaterial = true;
  k.textureBakeResults(tbr);
  *k.GetObjectsToCombine() = Objects({MeshObject("split", Grid(1, 2, 2), {x, y})});
  {
    LogCapture log;
    // The quick run comes first on the shared log, so the absence of the warning is checked before
    // the robust run adds it. Shared vertices never fail the validation at either level.
    EXPECT_TRUE(Validate(k, KXValidationLevel::quick));
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "overlapping submeshes"));
    EXPECT_TRUE(Validate(k, KXValidationLevel::robust));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has overlapping submeshes (submeshes share vertices)"));
  }
  // In the editor the robust level keeps quiet about shared vertices. The device facts are global,
  // so they must be reset at the end or later tests would run as if in the editor.
  engine::Device::Facts().isEditor = true;
  LogCapture log;
  EXPECT_TRUE(Validate(k, KXValidationLevel::robust));
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "overlapping submeshes"));
  engine::Device::Reset();
}

TEST(KexforgeTest, FrontObjectsNameTheirCombinersAndForwardTheirCalls) {
  auto m = NamedMaterial("m");
  MultiKexforge trees;
  trees.SetName("trees");
  trees.textureBakeResults(BakeResult({{m, Rect(0, 0, 1, 1)}}));
  engine::SceneObject* a = MeshObject("a", Grid(1, 1), {m});
  const SceneObjectList list = Objects({a});
  // The last argument turns the source renderers off, which is checked below on the object itself.
  ASSERT_TRUE(trees.AddDeleteSceneObjects(&list, nullptr, true));
  EXPECT_EQ(trees.meshCombiner().resultSceneObject()->Name(), "CombinedMesh-trees");
  EXPECT_EQ(trees.meshCombiner().name(), "trees-mesh");
  EXPECT_EQ(trees.GetNumObjectsInCombined(), 1);
  EXPECT_TRUE(trees.CombinedMeshContains(a));
  EXPECT_FALSE(a->GetComponent<engine::MeshRenderer>()->IsEnabled());

  // The refresh through the front object: colours and skinning info pass through, the fourth UVs never.
  Kexforge k;
  k.textureBakeResults(trees.textureBakeResults());
  // Both channels are turned on before the add, so that the combiner holds colours and fourth UVs
  // for the refresh to change or leave alone.
  k.meshCombiner().doCol(true);
  k.meshCombiner().doUV4(true);
  ASSERT_TRUE(k.AddDeleteSceneObjects(&list, nullptr, false));
  auto& source = *a->GetComponent<engine::MeshFilter>()->sharedMesh;
  source.colors.assign(4, engine::Color(1, 0, 0, 1));
  source.uv[3].assign(4, engine::Vector2(9, 9));
  // The source now has red colours and fourth UVs of (9, 9). The colours arrive, while the fourth
  // UVs keep the (0.5, 0.5) they had, although their channel is on.
  k.UpdateSceneObjects(&list, true, false, false, false, false, false, false, true, false);
  EXPECT_EQ(k.singleCombiner().colors[0], engine::Color(1, 0, 0, 1));
  EXPECT_EQ(k.singleCombiner().uv4s[0], engine::Vector2(0.5f, 0.5f));

  // Show and hide through the front object.
  ASSERT_TRUE(k.ShowHide(nullptr, &list));
  k.Apply();
  k.ApplyShowHide();
  EXPECT_TRUE(k.singleCombiner().GetMesh()->GetTriangles(0).empty());

  // The skinned-bounds updates of a front object that bakes in place only warn.
  k.meshCombiner().outputOption(KX2_OutputOptions::bakeMeshAssetsInPlace);
  LogCapture log;
  k.UpdateSkinnedMeshApproximateBounds();
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning,
                   "Can't UpdateSkinnedMeshApproximateBounds when output type is bakeMeshAssetsInPlace"));
  // With this output type the call gets further and stops at a different point: the result has no
  // skinned renderer.
  k.meshCombiner().outputOption(KX2_OutputOptions::bakeIntoSceneObject);
  log.Clear();
  k.UpdateSkinnedMeshApproximateBoundsFromBounds();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No SkinnedMeshRenderer on result scene object"));
}

TEST(KexforgeTest, EnablingAndDisablingTheSourceRenderers) {
  Kexforge k;
  k.useObjsToMeshFromTexBaker = false;
  engine::SceneObject* a = MeshObject("a", Grid(1, 1), {NamedMaterial("m")});
  *k.GetObjectsToCombine() = Objects({a, nullptr, engine::SceneObject::Create("bare")});
  k.EnableDisableSourceObjectRenderers(false);
  EXPECT_FALSE(a->GetComponent<engine::MeshRenderer>()->IsEnabled());
  k.EnableDisableSourceObjectRenderers(true);
  EXPECT_TRUE(a->GetComponent<engine::MeshRenderer>()->IsEnabled());
}

}  // namespace
