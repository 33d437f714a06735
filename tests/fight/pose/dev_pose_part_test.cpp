/*
 * Checks cutting skinned meshes into one piece per bone, showing the pieces in place of their
 * sources, and deleting them again. The fixture makes a model with two bones; tests add skinned
 * bodies, cut them and read the pieces back from the bones, where they sit as renderers. The
 * bodies are built from one six-vertex strip whose weights decide which triangles go to which
 * bone, so the expected lists can be worked out by hand. The part keeps the pieces and sources of
 * the last cut in two optional lists, and showing and ordinary deletion work from these, so a cut
 * has to come first.
 */
#include "fight/pose/dev_pose_part.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/shader.h"
#include "fight/pose/pose_types.h"

namespace QV::Ostrel {
namespace {

using engine::BoneWeight;
using engine::Mesh;
using engine::SceneObject;
using engine::SkinnedMeshRenderer;
using engine::Transform;
using engine::Vector3;

// The three unused slots name bone 0 with weight 0. Code that went by the indexes alone would
// therefore give bone 0 vertices it does not drive.
BoneWeight On(int bone) {
  return BoneWeight{bone, 0, 0, 0, 1, 0, 0, 0};
}

// A strip of six vertices along x and three triangles: T0 (0 1 2), T1 (2 3 4), T2 (4 5 3).
std::shared_ptr<Mesh> Strip(const std::string& name, std::vector<BoneWeight> weights) {
  auto mesh = std::make_shared<Mesh>();
  mesh->SetName(name);
  // Odd vertices sit at y = 1 and even ones at 0, so vertex 3 is at (3, 1, 0) and each vertex can
  // be told by its position.
  for (int i = 0; i < 6; ++i)
    mesh->vertices.push_back(Vector3(static_cast<float>(i), i % 2 ? 1.0f : 0.0f, 0));
  mesh->normals.assign(6, Vector3(0, 0, 1));
  mesh->colors.assign(6, engine::Color(1, 1, 1, 1));
  mesh->boneWeights = std::move(weights);
  mesh->bindposes.assign(2, engine::Matrix4x4::Identity);
  EXPECT_TRUE(mesh->SetTriangles({0, 1, 2, 2, 3, 4, 4, 5, 3}, 0));
  mesh->RecalculateBounds();
  return mesh;
}

// A model: root (with the part) > "hips" > "arm" bones, and a "body" object with the skinned mesh.
class DevPosePartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPoseTypes();
    root = SceneObject::Create("model");
    part = root->AddComponent<Dev_PosePart>();
    hips = SceneObject::Create("hips", root->GetTransform())->GetTransform();
    arm = SceneObject::Create("arm", hips)->GetTransform();
  }
  void TearDown() override { engine::Engine::Reset(); }

  // The order of the bones matters: the mesh's weights index into this list, so the same index can
  // mean different bones in two bodies.
  SkinnedMeshRenderer* Body(const std::string& name, std::shared_ptr<Mesh> mesh,
                            std::vector<Transform*> bones, Transform* parent = nullptr) {
    auto* r = SceneObject::Create(name, parent ? parent : root->GetTransform())
                  ->AddComponent<SkinnedMeshRenderer>();
    r->sharedMesh = std::move(mesh);
    for (Transform* b : bones) r->bones.emplace_back(b);
    return r;
  }
  // Returns whatever skinned renderer sits on the bone, null if there is none. It cannot tell a
  // new piece from a source renderer that was already there.
  static SkinnedMeshRenderer* PieceOn(Transform* bone) {
    return bone->GetSceneObject()->GetComponent<SkinnedMeshRenderer>();
  }

  SceneObject* root = nullptr;
  Dev_PosePart* part = nullptr;
  Transform* hips = nullptr;
  Transform* arm = nullptr;
};

TEST_F(DevPosePartTest, AMeshWeightedToOneBoneGivesOnePieceHoldingTheWholeMesh) {
  auto mesh = Strip("body", std::vector<BoneWeight>(6, On(1)));
  SkinnedMeshRenderer* body = Body("body", mesh, {hips, arm});
  engine::LogCapture log;
  part->SplitMesh(false);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "got skin:1"));
  ASSERT_TRUE(part->split && part->src);
  ASSERT_EQ(part->split->size(), 1u);
  EXPECT_EQ(part->src->front().Get(), body);
  SkinnedMeshRenderer* piece = PieceOn(arm);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(part->split->front().Get(), piece);
  EXPECT_EQ(PieceOn(hips), nullptr) << "a bone driving no vertex gets no piece";
  // Pieces start disabled, so a cut alone does not change what is drawn until ShowMeshSplit is
  // called.
  EXPECT_FALSE(piece->IsEnabled());
  EXPECT_EQ(piece->GetSharedMaterial()->GetShader(), engine::Shader::StandardLit());
  ASSERT_NE(piece->sharedMesh, nullptr);
  EXPECT_NE(piece->sharedMesh, mesh) << "a new mesh";
  const Mesh& m = *piece->sharedMesh;
  EXPECT_EQ(m.Name(), "body");
  EXPECT_EQ(m.vertices, mesh->vertices);
  EXPECT_EQ(m.boneWeights, mesh->boneWeights);
  EXPECT_EQ(m.colors.size(), 6u);
  EXPECT_EQ(m.GetTriangles(0), mesh->GetTriangles(0));
  EXPECT_EQ(m.bounds, mesh->bounds);
  // The piece takes over the full bone list, not just its own bone, so the copied weights, which
  // all use index 1, still reach arm.
  ASSERT_EQ(piece->bones.size(), 2u);
  EXPECT_EQ(piece->bones[1].Get(), arm);
}

TEST_F(DevPosePartTest, APieceKeepsTrianglesTouchingItsBoneAndGrowsOnlyForegoingOnesWhenFittingBounds) {
  // Vertices 0-2 on hips, 3-5 on arm; T1 touches both.
  std::vector<BoneWeight> weights{On(0), On(0), On(0), On(1), On(1), On(1)};
  struct Case {
    bool recalc;
    std::vector<int> hipsTriangles, armTriangles;
  } cases[] = {
      {false, {0, 1, 2, 2, 3, 4}, {2, 3, 4, 4, 5, 3}},
      // hips reaches 3 and 4 through T1, so T2 joins; arm reaches 2 only after T0 was passed.
      {true, {0, 1, 2, 2, 3, 4, 4, 5, 3}, {2, 3, 4, 4, 5, 3}},
  };
  Body("body", Strip("body", weights), {hips, arm});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recalc);
    // The second pass cuts while the first pass's pieces are still on the bones, so they have to
    // be cleared before sources are gathered.
    part->SplitMesh(c.recalc);
    ASSERT_EQ(part->split->size(), 2u) << "the earlier cut's pieces are gone, not cut again";
    // Fetched again after each cut, since the earlier meshes may be gone with their pieces.
    const Mesh& h = *PieceOn(hips)->sharedMesh;
    const Mesh& a = *PieceOn(arm)->sharedMesh;
    // Without fitting, one vertex on the bone is enough to keep a triangle: hips keeps T1 for
    // vertex 2 alone, and arm keeps it for 3 and 4. T2 has no vertex on hips and T0 none on arm.
    EXPECT_EQ(h.GetTriangles(0), c.hipsTriangles);
    EXPECT_EQ(a.GetTriangles(0), c.armTriangles);
    if (c.recalc) {
      // arm's list is 3 4 5 2: vertices 0 and 1 go onto vertex 3, and the box fits 2..5.
      EXPECT_EQ(a.vertices[0], Vector3(3, 1, 0));
      // Unused vertices are moved instead of removed, so the triangle indexes and weights stay
      // valid. Left where they were, vertices 0 and 1 would stretch the box back to x = 0.
      EXPECT_EQ(a.vertices[1], Vector3(3, 1, 0));
      EXPECT_EQ(a.vertices[2], Vector3(2, 0, 0));
      EXPECT_EQ(a.bounds.Min(), Vector3(2, 0, 0));
      EXPECT_EQ(a.bounds.Max(), Vector3(5, 1, 0));
    } else {
      EXPECT_EQ(a.vertices[0], Vector3(0, 0, 0));
      EXPECT_EQ(a.bounds.Min(), Vector3(0, 0, 0));
    }
  }
}

TEST_F(DevPosePartTest, AVertexBelongsToTheBoneThatDrivesItMost) {
  // The bone numbers differ from the slot positions, so returning a slot instead of its bone would
  // fail. In the fourth case bones 3 and 1 tie at 0.4 and the earlier slot wins; with no weight at
  // all the first slot's bone, 5, is taken.
  struct Case {
    BoneWeight w;
    int bone;
  } cases[] = {
      {{3, 1, 2, 0, 0.7f, 0.2f, 0.1f, 0}, 3},
      {{3, 1, 2, 0, 0.5f, 0.1f, 0.3f, 0.1f}, 3},  // not the third only because it outweighs the second
      {{3, 1, 2, 0, 0.1f, 0.2f, 0.3f, 0.4f}, 0},
      {{3, 1, 2, 0, 0.4f, 0.4f, 0.2f, 0}, 3},  // the earliest of equal weights
      {{5, 1, 2, 0, 0, 0, 0, 0}, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(Dev_PosePart::DominantBone(c.w), c.bone) << c.w.weight0;
}

TEST_F(DevPosePartTest, SourcesSharingABoneAreJoinedIntoOnePiece) {
  // "body" (bones hips, arm): 3-5 on arm. "cape" (bones arm, hips): every vertex on arm, no colours.
  Body("body", Strip("body", {On(0), On(0), On(0), On(1), On(1), On(1)}), {hips, arm});
  // Index 0 is arm in the cape's bone list but hips in the body's, so vertices have to be matched
  // by the bone itself and not by its index.
  auto cape = Strip("cape", std::vector<BoneWeight>(6, On(0)));
  cape->colors.clear();
  // The last vertex is shared with hips, but arm still outweighs it by 0.6 to 0.4, so it stays
  // with arm. Its second index shows that each slot is shifted, not just the first.
  cape->boneWeights[5] = BoneWeight{0, 1, 0, 0, 0.6f, 0.4f, 0, 0};
  Body("cape", cape, {arm, hips});
  for (bool recalc : {false, true}) {
    SCOPED_TRACE(recalc);
    part->SplitMesh(recalc);
    EXPECT_EQ(part->src->size(), 2u);
    SkinnedMeshRenderer* piece = PieceOn(arm);
    const Mesh& m = *piece->sharedMesh;
    // Joined names each end in a semicolon, while a piece from a single source keeps the plain
    // name.
    EXPECT_EQ(m.Name(), "body;cape;");
    ASSERT_EQ(piece->bones.size(), 4u);
    EXPECT_EQ(piece->bones[2].Get(), arm);
    EXPECT_EQ(m.vertices.size(), 12u);
    EXPECT_EQ(m.bindposes.size(), 4u);
    EXPECT_EQ(m.normals.size(), 12u);
    EXPECT_TRUE(m.colors.empty()) << "a channel one source lacks would not match the joined vertices";
    EXPECT_EQ(m.boneWeights[11], (BoneWeight{2, 3, 2, 2, 0.6f, 0.4f, 0, 0}))
        << "indexes shifted by body's bones";
    EXPECT_EQ(m.SubMeshCount(), 1);
    // The body gives arm T1 and T2 unchanged. The cape gives all three triangles with 6, the
    // body's vertex count, added: (0 1 2) becomes (6 7 8) and (4 5 3) becomes (10 11 9).
    EXPECT_EQ(m.GetTriangles(0), (std::vector<int>{2, 3, 4, 4, 5, 3, 6, 7, 8, 8, 9, 10, 10, 11, 9}));
    // The joined mesh moves its unused vertices onto vertex 2, the first in its triangle list,
    // whereas the single-source piece above uses vertex 3.
    EXPECT_EQ(m.vertices[0], recalc ? Vector3(2, 0, 0) : Vector3(0, 0, 0))
        << "moved onto the first kept vertex";
  }
}

TEST_F(DevPosePartTest, ARendererTakenOverOnABoneStillCutsAsItsSourceWas) {
  // The body's renderer sits on hips itself; hips comes first and takes it over.
  auto* body = hips->GetSceneObject()->AddComponent<SkinnedMeshRenderer>();
  body->sharedMesh = Strip("body", {On(0), On(0), On(0), On(1), On(1), On(1)});
  body->bones = {hips, arm};
  part->SplitMesh(false);
  EXPECT_EQ(PieceOn(hips), body) << "the bone's own renderer is reused";
  EXPECT_EQ(body->sharedMesh->GetTriangles(0), (std::vector<int>{0, 1, 2, 2, 3, 4}));
  // By now the renderer on hips holds the hips piece, T0 and T1 only. Cutting arm from that would
  // lose T2, so the source's mesh has to be read before any bone takes its renderer over.
  EXPECT_EQ(PieceOn(arm)->sharedMesh->GetTriangles(0), (std::vector<int>{2, 3, 4, 4, 5, 3}));
  part->DeleteSplit();
  EXPECT_EQ(PieceOn(hips), nullptr) << "a reused renderer is destroyed with the pieces";
}

TEST_F(DevPosePartTest, ShowingSwapsPiecesAndSourcesAndDeletingLeavesTheSourcesAsTheyWere) {
  SkinnedMeshRenderer* body =
      Body("body", Strip("body", {On(0), On(0), On(0), On(1), On(1), On(1)}), {hips, arm});
  SceneObject* hidden = SceneObject::Create("hidden", root->GetTransform());
  // The renderer's own object is active; it is left out because its parent is not.
  Body("spare", Strip("spare", std::vector<BoneWeight>(6, On(0))), {hips}, hidden->GetTransform());
  hidden->SetActive(false);
  EXPECT_TRUE(root->SendMessage("SplitMesh", true)) << "tools call it by name";
  EXPECT_EQ(part->src->size(), 1u) << "renderers of inactive objects are not cut";
  part->ShowMeshSplit(true);
  EXPECT_TRUE(PieceOn(hips)->IsEnabled());
  EXPECT_TRUE(PieceOn(arm)->IsEnabled());
  EXPECT_FALSE(body->IsEnabled());
  part->ShowMeshSplit(false);
  EXPECT_FALSE(PieceOn(arm)->IsEnabled());
  EXPECT_TRUE(body->IsEnabled());
  // The pieces are put back on show before deleting, which leaves the body disabled. DeleteSplit
  // does not enable it again, so whoever wants the sources visible must call ShowMeshSplit(false)
  // first.
  part->ShowMeshSplit(true);
  part->DeleteSplit();
  EXPECT_FALSE(part->split.has_value());
  EXPECT_FALSE(part->src.has_value());
  EXPECT_EQ(PieceOn(hips), nullptr);
  EXPECT_EQ(PieceOn(arm), nullptr);
  EXPECT_FALSE(body->IsEnabled()) << "left in its last state";
  // Both lists are empty now, and the call has to cope with that.
  part->ShowMeshSplit(true);  // nothing to show
}

TEST_F(DevPosePartTest, ForcedDeletionAlsoRemovesPiecesOfForgottenCuts) {
  SkinnedMeshRenderer* body =
      Body("body", Strip("body", {On(0), On(0), On(0), On(1), On(1), On(1)}), {hips, arm});
  part->SplitMesh(false);
  part->split.reset();  // the lists are lost, as when the part is made again
  // With no list of pieces this finds nothing to delete, so the pieces stay on their bones.
  part->DeleteSplit();
  ASSERT_NE(PieceOn(arm), nullptr);
  PieceOn(arm)->GetSceneObject()->SetActive(false);
  // Finds pieces by looking at the bones instead of the lists, which is why it works after the
  // lists are lost. The body survives because its object is not itself a bone.
  part->DeleteSplitForce();
  EXPECT_EQ(PieceOn(hips), nullptr);
  EXPECT_EQ(PieceOn(arm), nullptr) << "inactive ones too";
  EXPECT_EQ(root->GetTransform()->Find("body")->GetSceneObject()->GetComponent<SkinnedMeshRenderer>(), body)
      << "a renderer off the bones stays";
}

}  // namespace
}  // namespace QV::Ostrel
