// Mesh combining: 100 objects of 600 vertices added and applied, beside a plain loop that does the
// irreducible work on the same data (positions, normals and tangents transformed, UVs remapped, triangles
// offset, into arrays made beforehand); deleting one object of that combine; 300 objects of 1,000 vertices
// spread over five parts; 20 skinned sources on one 60-bone skeleton.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "baking/mesh/mesh_combiner_single.h"
#include "baking/mesh/multi_mesh_combiner.h"
#include "baking/texture_bake_results.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/math/quaternion.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using Quillmore::Vorn::TextureBakeResults;
using Quillmore::Vorn::Core::KX_RenderType;
using Quillmore::Vorn::Core::KXLogLevel;
using Quillmore::Vorn::Core::MeshCombinerSingle;
using Quillmore::Vorn::Core::MultiMeshCombiner;
using Quillmore::Vorn::Core::SceneObjectList;

// A grid of (nx + 1) * (nz + 1) vertices with every channel a combine reads.
std::shared_ptr<engine::Mesh> Grid(int nx, int nz) {
  auto mesh = std::make_shared<engine::Mesh>();
  // Both loops include their upper bound, since a row of nx cells has nx + 1 vertices. The
  // vertices are stored row by row, and the triangle indices below rely on that order.
  for (int z = 0; z <= nz; ++z)
    for (int x = 0; x <= nx; ++x) {
      mesh->vertices.push_back(Vector3(static_cast<float>(x), 0.0f, static_cast<float>(z)));
      mesh->normals.push_back(Vector3(0, 1, 0));
      mesh->tangents.push_back(Vector4(1, 0, 0, 1));
      // Dividing by the cell counts spreads the UVs over exactly 0 to 1, so nx and nz must be at
      // least 1.
      mesh->uv[0].push_back(Vector2(static_cast<float>(x) / static_cast<float>(nx),
                                    static_cast<float>(z) / static_cast<float>(nz)));
    }
  std::vector<int> tris;
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x) {
      // The cell's first corner; one row further in z is nx + 1 vertices on. With nx = 29, cell x
      // = 2, z = 1 has b = 32 and gives the triangles 32, 62, 63 and 63, 33, 32.
      const int b = x + z * (nx + 1);
      // In this winding the cross product of a triangle's edges points to +Y, in agreement with
      // the normals set above.
      tris.insert(tris.end(), {b, b + nx + 1, b + nx + 2, b + nx + 2, b + 1, b});
    }
  mesh->SetTriangles(tris, 0);
  mesh->RecalculateBounds();
  return mesh;
}

// Two materials in two halves of the atlas.
struct Atlas {
  std::shared_ptr<engine::Material> left = std::make_shared<engine::Material>();
  std::shared_ptr<engine::Material> right = std::make_shared<engine::Material>();
  std::shared_ptr<TextureBakeResults> tbr = std::make_shared<TextureBakeResults>();

  Atlas() {
    const engine::Rect unit(0, 0, 1, 1);
    // The order of the two entries matters: left is entry 0 and right entry 1, as Objects gives
    // even objects left and odd ones right. The plain loop depends on this when it picks a rect by
    // o % 2.
    tbr->materialsAndUVRects.emplace_back(left, engine::Rect(0, 0, 0.5f, 1), unit, unit, unit, "");
    tbr->materialsAndUVRects.emplace_back(right, engine::Rect(0.5f, 0, 0.5f, 1), unit, unit, unit, "");
    tbr->resultMaterial = std::make_shared<engine::Material>();
  }
};

// `count` placed objects of one grid each, alternating materials.
SceneObjectList Objects(const Atlas& atlas, int count, int nx, int nz) {
  SceneObjectList objects;
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* go = engine::SceneObject::Create("o" + std::to_string(i));
    // Ten objects to a row, 40 units apart: object 23 stands at x = 120, z = 80, turned by 161
    // degrees. No scale is set, so each transform is a rotation and a translation.
    go->GetTransform()->SetPosition(
        Vector3(static_cast<float>(i % 10) * 40.0f, 0, static_cast<float>(i / 10) * 40.0f));
    go->GetTransform()->SetRotation(engine::Quaternion::Euler(0, static_cast<float>(i * 7), 0));
    // Each object gets a mesh of its own, so no two sources share one even though their contents
    // are equal.
    go->AddComponent<engine::MeshFilter>()->sharedMesh = Grid(nx, nz);
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({i % 2 ? atlas.right : atlas.left});
    objects.push_back(go);
  }
  return objects;
}

// Takes the base class, so that the single and the multi combiner are set up alike. It has to run
// before objects are added, as the bake results map their materials to atlas rects.
void Configure(Quillmore::Vorn::Core::MeshCombiner& c, const Atlas& atlas) {
  c.textureBakeResults(atlas.tbr);
  c.LOG_LEVEL(KXLogLevel::error);
}

void BM_AddAndApply100x600(benchmark::State& state) {
  const Atlas atlas;
  // 29 by 19 cells make 30 * 20 = 600 vertices and 29 * 19 * 6 = 3,306 indices per object.
  const SceneObjectList objects = Objects(atlas, 100, 29, 19);
  for (auto _ : state) {
    // A new combiner per iteration, so that every pass combines from nothing; its construction and
    // destruction fall within the timed part.
    MeshCombinerSingle combiner;
    Configure(combiner, atlas);
    combiner.AddDeleteSceneObjects(&objects, nullptr, false);
    combiner.Apply();
    benchmark::DoNotOptimize(combiner.GetMesh()->vertices.data());
    // Each pass leaves a result object in the scene. It is destroyed off the clock, so that
    // results neither pile up over the iterations nor add to the time.
    state.PauseTiming();
    engine::DestroyImmediate(combiner.resultSceneObject());
    state.ResumeTiming();
  }
  // Items are source vertices, 60,000 per iteration, which makes the rate comparable with the
  // plain loop's.
  state.SetItemsProcessed(state.iterations() * 100 * 600);
  engine::Engine::Reset();
}
BENCHMARK(BM_AddAndApply100x600)->Unit(benchmark::kMillisecond);

// The same data into arrays made beforehand, with nothing but the arithmetic and the copies.
void BM_AddAndApply100x600_PlainLoop(benchmark::State& state) {
  const Atlas atlas;
  const SceneObjectList objects = Objects(atlas, 100, 29, 19);
  // Sized for 100 objects of 600 vertices; these numbers must change together with the arguments
  // of Objects, since the loop writes by index without growing the arrays.
  std::vector<Vector3> verts(60000), normals(60000);
  std::vector<Vector4> tangents(60000);
  std::vector<Vector2> uvs(60000);
  std::vector<int> tris;
  for (const auto& go : objects)
    tris.resize(tris.size() + go->GetComponent<engine::MeshFilter>()->sharedMesh->GetTriangles(0).size());
  for (auto _ : state) {
    // d is the first output vertex of the current object, t the next free index slot.
    std::size_t d = 0, t = 0;
    for (std::size_t o = 0; o < objects.size(); ++o) {
      const engine::Mesh& m = *objects[o]->GetComponent<engine::MeshFilter>()->sharedMesh;
      const engine::Matrix4x4 M = objects[o]->GetTransform()->LocalToWorldMatrix();
      const engine::Rect r = atlas.tbr->materialsAndUVRects[o % 2].atlasRect;
      for (std::size_t v = 0; v < m.vertices.size(); ++v) {
        verts[d + v] = M.MultiplyPoint3x4(m.vertices[v]);
        // A normal can go through the matrix itself, without the inverse transpose, only because
        // the objects have no scale.
        normals[d + v] = M.MultiplyVector(m.normals[v]).Normalized();
        const Vector3 tt =
            M.MultiplyVector(Vector3(m.tangents[v].x, m.tangents[v].y, m.tangents[v].z)).Normalized();
        // w is the tangent's handedness sign and is copied, not transformed.
        tangents[d + v] = Vector4(tt.x, tt.y, tt.z, m.tangents[v].w);
        // For an odd object the rect starts at 0.5 and is 0.5 wide, so u = 0.5 becomes 0.75.
        uvs[d + v] = Vector2(r.x + m.uv[0][v].x * r.width, r.y + m.uv[0][v].y * r.height);
      }
      // Indices move up by the vertices already written: index 31 of the second object becomes
      // 631. d may therefore advance only after this loop.
      for (int i : m.GetTriangles(0)) tris[t++] = i + static_cast<int>(d);
      d += m.vertices.size();
    }
    benchmark::DoNotOptimize(verts.data());
    benchmark::DoNotOptimize(tris.data());
  }
  state.SetItemsProcessed(state.iterations() * 100 * 600);
  engine::Engine::Reset();
}
BENCHMARK(BM_AddAndApply100x600_PlainLoop)->Unit(benchmark::kMillisecond);

// Times the removal alone: Apply is not called here, neither in the loop nor before it.
void BM_DeleteOneOf100x600(benchmark::State& state) {
  const Atlas atlas;
  const SceneObjectList objects = Objects(atlas, 100, 29, 19);
  MeshCombinerSingle combiner;
  Configure(combiner, atlas);
  combiner.AddDeleteSceneObjects(&objects, nullptr, false);
  const SceneObjectList middle{objects[50]};
  for (auto _ : state) {
    combiner.AddDeleteSceneObjects(nullptr, &middle, false);
    state.PauseTiming();
    // Puts the object back off the clock, so that each timed delete starts from 100 objects.
    combiner.AddDeleteSceneObjects(&middle, nullptr, false);
    state.ResumeTiming();
  }
  engine::Engine::Reset();
}
BENCHMARK(BM_DeleteOneOf100x600)->Unit(benchmark::kMillisecond);

void BM_Multi300x1000FiveParts(benchmark::State& state) {
  const Atlas atlas;
  // 39 by 24 cells make 40 * 25 = 1,000 vertices per object, 300,000 in all, or 60,000 per part on
  // average.
  const SceneObjectList objects = Objects(atlas, 300, 39, 24);
  for (auto _ : state) {
    MultiMeshCombiner combiner;
    Configure(combiner, atlas);
    combiner.AddDeleteSceneObjects(&objects, nullptr, false);
    combiner.Apply();
    // Another number of parts would be different work under the same name, so the run is reported
    // as an error.
    if (combiner.meshCombiners.size() != 5) state.SkipWithError("not five parts");
    state.PauseTiming();
    engine::DestroyImmediate(combiner.resultSceneObject());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 300 * 1000);
  engine::Engine::Reset();
}
BENCHMARK(BM_Multi300x1000FiveParts)->Unit(benchmark::kMillisecond);

void BM_Skinned20On60Bones(benchmark::State& state) {
  const Atlas atlas;
  engine::SceneObject* root = engine::SceneObject::Create("skeleton");
  Quillmore::Vorn::Core::BoneList bones;
  std::vector<engine::Matrix4x4> poses;
  for (int b = 0; b < 60; ++b) {
    engine::SceneObject* bone = engine::SceneObject::Create("b" + std::to_string(b), root->GetTransform());
    bone->GetTransform()->SetLocalPosition(Vector3(static_cast<float>(b), 0, 0));
    bones.push_back(bone->GetTransform());
    // The inverse of the bone's world matrix serves as bind pose because the source objects stay
    // at the origin, where mesh space equals world space.
    poses.push_back(bone->GetTransform()->WorldToLocalMatrix());
  }
  SceneObjectList sources;
  for (int s = 0; s < 20; ++s) {
    auto mesh = Grid(29, 19);
    mesh->bindposes = poses;
    for (int v = 0; v < mesh->VertexCount(); ++v) {
      engine::BoneWeight w;
      // Neighbouring vertices use neighbouring bones, shifted by one per source and wrapping at
      // the end: with s = 0, vertex 59 takes bones 59 and 0. With 600 vertices each source uses
      // all 60 bones.
      w.boneIndex0 = (v + s) % 60;
      w.boneIndex1 = (v + s + 1) % 60;
      w.boneIndex2 = w.boneIndex3 = w.boneIndex0;
      // The two weights add up to 1.
      w.weight0 = 0.75f;
      w.weight1 = 0.25f;
      mesh->boneWeights.push_back(w);
    }
    engine::SceneObject* go = engine::SceneObject::Create("skinned" + std::to_string(s));
    auto* smr = go->AddComponent<engine::SkinnedMeshRenderer>();
    smr->sharedMesh = mesh;
    smr->bones = bones;
    smr->SetSharedMaterials({atlas.left});
    sources.push_back(go);
  }
  for (auto _ : state) {
    MeshCombinerSingle combiner;
    Configure(combiner, atlas);
    combiner.renderType(KX_RenderType::skinnedMeshRenderer);
    combiner.AddDeleteSceneObjects(&sources, nullptr, false);
    combiner.Apply();
    // All sources have the same bones and bind poses, so the combine should keep 60 bones; without
    // sharing there would be 20 * 60 = 1,200.
    if (combiner.bones.size() != 60) state.SkipWithError("the bones were not shared");
    state.PauseTiming();
    engine::DestroyImmediate(combiner.resultSceneObject());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 20 * 600);
  engine::Engine::Reset();
}
BENCHMARK(BM_Skinned20On60Bones)->Unit(benchmark::kMillisecond);

}  // namespace
