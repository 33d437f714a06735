/*
 * Turns ray-cast ground heights into water meshes, scene objects and OBJ text. CreateMesh fixes
 * the grid size first, then for the two water kinds has CalcWaterMesh fill the wet flags and
 * alphas, which QuadPass reads through the cell queries while AddQuad appends to the member lists
 * that are copied into the mesh. That order matters, because vertex indices depend on the grid
 * width and the queries on the samples. GenerateWater and DrawOutline both go through CreateMesh
 * and share this state, so each build overwrites the samples and lists of the one before.
 */
#include "view/scene/water_generate_tool.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/render/shader.h"
#include "engine/scene/physics.h"
#include "engine/scene/scenes.h"

using engine::Color;
using engine::Log;
using engine::Mesh;
using engine::Vector2;
using engine::Vector3;

namespace {

// Every layer but "Ignore Raycast".
constexpr int kDefaultRaycastLayers = ~(1 << 2);

}  // namespace

// A row holds m_GridNumX + 1 vertices, one more than its cells: on a grid 40 cells wide, vertex
// (3, 2) is at 3 + 2 * 41 = 85. Coordinates must not be negative here, since the cast to an
// unsigned type would wrap them; InGrid tests that first.
std::size_t WaterGenerateTool::VertexIndex(int x, int z) const {
  return static_cast<std::size_t>(x) +
         static_cast<std::size_t>(z) * (static_cast<std::size_t>(m_GridNumX) + 1);
}

// The size test matters as well as the ranges: the grid numbers can be set without sampling, as
// the full outline does, and the arrays may then be empty or belong to a smaller grid.
// CalcWaterMesh sizes both arrays alike, so testing the flags covers the alphas.
bool WaterGenerateTool::InGrid(int x, int z) const {
  return x >= 0 && z >= 0 && x <= m_GridNumX && z <= m_GridNumZ && VertexIndex(x, z) < m_VerticesFlag.size();
}

Vector3 WaterGenerateTool::GetVertexLocalPos(int x, int z, Vector3 centerOffset) const {
  return Vector3((centerOffset.x + static_cast<float>(x)) * gridSize, 0.0f,
                 (centerOffset.z + static_cast<float>(z)) * gridSize);
}

// Only the tool's position enters the sample point, not its rotation or scale. CreateMesh makes
// the grid numbers even, so halving them as integers gives the same centre offset as its
// defaultOffset. The ray covers heights from 100 above the tool to 100 below it.
float WaterGenerateTool::GetHeight(int x, int z) const {
  const Vector3 offset(static_cast<float>(-m_GridNumX / 2), 0.0f, static_cast<float>(-m_GridNumZ / 2));
  const Vector3 point = GetTransform()->Position() + GetVertexLocalPos(x, z, offset);
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(point + Vector3(0.0f, 100.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), hit, 200.0f,
                               kDefaultRaycastLayers))
    return hit.point.y;
  // A miss compares as lower than any water level, so the vertex counts as wet and its huge depth
  // clamps to full opacity.
  return std::numeric_limits<float>::lowest();
}

float WaterGenerateTool::AlphaOfDepth(float depth) const {
  // A depth of zero or less would divide by zero: every wet vertex is then fully opaque.
  if (!(maxWaterDepth > 0.0f)) return 1.0f;
  // With maxWaterDepth 4, a depth of 1 gives 0.25, and a depth of 4 or more gives exactly 1, the
  // value isCutVertex looks for.
  return std::clamp(std::clamp(depth, 0.0f, maxWaterDepth) / maxWaterDepth, 0.0f, 1.0f);
}

void WaterGenerateTool::CalcWaterMesh() {
  const std::size_t count =
      (static_cast<std::size_t>(m_GridNumX) + 1) * (static_cast<std::size_t>(m_GridNumZ) + 1);
  // Refilling both arrays clears the samples of an earlier build, so a vertex skipped below as dry
  // keeps flag 0 and alpha 0.
  m_VerticesFlag.assign(count, 0);
  m_VerticesAlpha.assign(count, 0.0f);
  const float level = GetTransform()->Position().y;
  // Every vertex is sampled, the last column and row included, so the cells along the far edges can be
  // wet and deep like any other.
  for (int x = 0; x <= m_GridNumX; ++x)
    for (int z = 0; z <= m_GridNumZ; ++z) {
      const float ground = GetHeight(x, z);
      // Ground exactly at the water level is still wet, normally with alpha 0. The flag therefore
      // has to be stored apart from the alpha, which could not tell such a vertex from a dry one.
      if (ground > level) continue;
      m_VerticesFlag[VertexIndex(x, z)] = 1;
      m_VerticesAlpha[VertexIndex(x, z)] = AlphaOfDepth(level - ground);
    }
}

float WaterGenerateTool::GetVertexAlpha(int x, int z) const {
  return InGrid(x, z) ? m_VerticesAlpha[VertexIndex(x, z)] : 0.0f;
}

bool WaterGenerateTool::isValidVertex(int x, int z) const {
  return InGrid(x, z) && m_VerticesFlag[VertexIndex(x, z)] != 0;
}

bool WaterGenerateTool::isCutVertex(int x, int z) const {
  return GetVertexAlpha(x, z) >= 1.0f;
}

// One wet corner is enough, so the mesh reaches past the waterline to dry corners, whose alpha of
// 0 lets the water fade out at the shore. Corners outside the grid count as dry.
bool WaterGenerateTool::IsValidGrid(int x, int z) const {
  return isValidVertex(x, z) || isValidVertex(x + 1, z) || isValidVertex(x, z + 1) ||
         isValidVertex(x + 1, z + 1);
}

bool WaterGenerateTool::IsCutGrid(int x, int z) const {
  return isValidVertex(x, z) && isValidVertex(x + 1, z) && isValidVertex(x, z + 1) &&
         isValidVertex(x + 1, z + 1) && isCutVertex(x, z) && isCutVertex(x + 1, z) && isCutVertex(x, z + 1) &&
         isCutVertex(x + 1, z + 1);
}

// The corners run (x0, z0), (x1, z0), (x0, z1), (x1, z1), and alpha must follow the same order.
// Each quad adds four vertices of its own and shares none with its neighbours, so colours and UVs
// stay parallel to the vertex list.
void WaterGenerateTool::AddQuad(Vector3 offset, int x0, int z0, int x1, int z1, const float alpha[4],
                                bool withColorsAndUvs, int minX, int minZ, float e, float f) {
  // Taken before the vertices are pushed, because it is the index of the quad's first corner.
  const int b = static_cast<int>(m_VerticesList.size());
  const int xs[4] = {x0, x1, x0, x1};
  const int zs[4] = {z0, z0, z1, z1};
  for (int k = 0; k < 4; ++k) {
    m_VerticesList.push_back(GetVertexLocalPos(xs[k], zs[k], offset));
    if (!withColorsAndUvs) continue;
    m_ColorsList.push_back(Color(1.0f, 1.0f, 1.0f, alpha[k]));
    // Maps the wet rectangle to 0..1: with minX 10 and e 4, grid x 10 gives 0, 12 gives 0.5 and 14
    // gives 1.
    m_UvList.push_back(Vector2(static_cast<float>(xs[k] - minX) / e, static_cast<float>(zs[k] - minZ) / f));
  }
  // Both triangles share the diagonal from b to b + 3 and wind the same way, so they face the same
  // side.
  for (int i : {b, b + 2, b + 3, b + 3, b + 1, b}) m_TrianglesList.push_back(i);
}

void WaterGenerateTool::QuadPass(Vector3 offset, bool withColorsAndUvs, int minX, int minZ, float e,
                                 float f) {
  bool run = false;
  int rx = 0, rz = 0;
  for (int z = 0; z < m_GridNumZ; ++z)
    for (int x = 0; x < m_GridNumX; ++x) {
      if (!IsValidGrid(x, z)) continue;
      const bool deep = IsCutGrid(x, z);
      if (deep) {
        if (!run) {
          run = true;
          rx = x;
          rz = z;
        }
        continue;
      }
      if (!run) {
        // Neighbouring shallow cells read the same stored alpha at a shared corner, so the
        // transparency runs on across their common edge.
        const float alpha[4] = {GetVertexAlpha(x, z), GetVertexAlpha(x + 1, z), GetVertexAlpha(x, z + 1),
                                GetVertexAlpha(x + 1, z + 1)};
        AddQuad(offset, x, z, x + 1, z + 1, alpha, withColorsAndUvs, minX, minZ, e, f);
      } else {
        // The run of deep cells ends in this shallow one: one quad from the run's start to its far corner.
        const float alpha[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        AddQuad(offset, rx, rz, x + 1, z + 1, alpha, withColorsAndUvs, minX, minZ, e, f);
        run = false;
      }
    }
}

std::shared_ptr<Mesh> WaterGenerateTool::CreateMesh(MeshType type) {
  auto mesh = std::make_shared<Mesh>();
  mesh->MarkDynamic();
  // The refusal comes before the grid numbers change, so the samples of the previous build still
  // match their grid. The default half sizes of 20 give 40 * 40 = 1600 cells.
  if (halfWidth < 0 || halfHeight < 0 ||
      std::int64_t{2} * halfWidth * std::int64_t{2} * halfHeight > kMaxCells) {
    Log::Error("WaterGenerateTool: a grid of {} by {} cells cannot be built (at most {} cells)",
               std::int64_t{2} * halfWidth, std::int64_t{2} * halfHeight, kMaxCells);
    return mesh;
  }
  m_GridNumX = 2 * halfWidth;
  m_GridNumZ = 2 * halfHeight;
  const Vector3 defaultOffset(static_cast<float>(-halfWidth), 0.0f, static_cast<float>(-halfHeight));
  switch (type) {
    case MeshType::WaterMesh: {
      CalcWaterMesh();
      m_VerticesList.clear();
      m_ColorsList.clear();
      m_UvList.clear();
      m_TrianglesList.clear();
      // The bounds start inverted so that the first wet cell sets all four. If no cell is wet,
      // offset works out equal to defaultOffset, m_LocalPos becomes zero, and QuadPass adds no
      // quad that would divide by e or f.
      int minX = m_GridNumX - 1, minZ = m_GridNumZ - 1, maxX = 0, maxZ = 0;
      for (int z = 0; z < m_GridNumZ; ++z)
        for (int x = 0; x < m_GridNumX; ++x)
          if (IsValidGrid(x, z)) {
            minX = std::min(minX, x);
            minZ = std::min(minZ, z);
            maxX = std::max(maxX, x);
            maxZ = std::max(maxZ, z);
          }
      // Both bounds are cell indices and inclusive, hence the 1: cells 10 to 13 span 4 cells.
      const float e = static_cast<float>(maxX - minX + 1);
      const float f = static_cast<float>(maxZ - minZ + 1);
      // Centres the wet rectangle on the mesh origin. With minX 10 and e 4 the x offset is -12, so
      // grid x 10 to 14 becomes -2 to 2 before scaling by gridSize.
      const Vector3 offset(static_cast<float>(-minX) - e / 2.0f, 0.0f, static_cast<float>(-minZ) - f / 2.0f);
      // Makes up for the recentring, so the child's vertices land where the samples were taken.
      // Continuing the example with halfWidth 20 and gridSize 2, x is (-20 + 12) * 2 = -16.
      m_LocalPos = (defaultOffset - offset) * gridSize;
      QuadPass(offset, true, minX, minZ, e, f);
      mesh->vertices = m_VerticesList;
      mesh->colors = m_ColorsList;
      mesh->uv[0] = m_UvList;
      break;
    }
    case MeshType::Gizmos_WaterMesh:
      CalcWaterMesh();
      m_VerticesList.clear();
      m_ColorsList.clear();
      m_TrianglesList.clear();
      // The outline stays centred on the tool and leaves m_LocalPos alone. The last four arguments
      // go unused, as no UVs are made.
      QuadPass(defaultOffset, false, 0, 0, 1.0f, 1.0f);
      // With nothing wet the whole grid is shown instead; that case calls nothing recursively, so
      // this goes one level deep at most.
      if (m_VerticesList.empty()) return CreateMesh(MeshType::Gizmos_FullMesh);
      mesh->vertices = m_VerticesList;
      break;
    case MeshType::Gizmos_FullMesh: {
      const std::size_t cells = static_cast<std::size_t>(m_GridNumX) * static_cast<std::size_t>(m_GridNumZ);
      m_Vertices.assign(4 * cells, Vector3());
      m_Triangles.assign(6 * cells, 0);
      for (int z = 0; z < m_GridNumZ; ++z)
        for (int x = 0; x < m_GridNumX; ++x) {
          // This counts cells, so the row stride is m_GridNumX without the extra 1. In a grid 40
          // wide, cell (3, 2) is 83 and owns vertices 332 to 335 and triangle entries 498 to 503.
          const std::size_t i = static_cast<std::size_t>(x) +
                                static_cast<std::size_t>(m_GridNumX) * static_cast<std::size_t>(z);
          m_Vertices[4 * i] = GetVertexLocalPos(x, z, defaultOffset);
          m_Vertices[4 * i + 1] = GetVertexLocalPos(x + 1, z, defaultOffset);
          m_Vertices[4 * i + 2] = GetVertexLocalPos(x, z + 1, defaultOffset);
          m_Vertices[4 * i + 3] = GetVertexLocalPos(x + 1, z + 1, defaultOffset);
          const int b = static_cast<int>(4 * i);
          const int tris[6] = {b, b + 2, b + 3, b + 3, b + 1, b};
          std::copy(std::begin(tris), std::end(tris),
                    m_Triangles.begin() + static_cast<std::ptrdiff_t>(6 * i));
        }
      mesh->vertices = m_Vertices;
      mesh->SetTriangles(m_Triangles, 0);
      mesh->RecalculateNormals();
      mesh->RecalculateBounds();
      return mesh;
    }
    default:
      return mesh;
  }
  mesh->SetTriangles(m_TrianglesList, 0);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

void WaterGenerateTool::GenerateWater() {
  std::shared_ptr<Mesh> mesh = CreateMesh(MeshType::WaterMesh);
  engine::Transform* tool = GetTransform();
  // The loop walks a copy of the child list, so it does not rely on the tool's own list while
  // children are destroyed. This must come before the new object is created, or that would be
  // destroyed too.
  const std::vector<engine::Transform*> children = tool->Children();
  for (engine::Transform* child : children) engine::DestroyImmediate(child->GetSceneObject());
  const std::string name = fmt::format("{}_{}_{}", engine::Scenes::ActiveName(), GetSceneObject()->Name(),
                                       tool->Position().ToString());
  mesh->SetName(name);
  engine::SceneObject* water = engine::SceneObject::Create(name, tool);
  water->GetTransform()->SetLocalPosition(m_LocalPos);
  water->SetLayer(engine::Layers::NameToLayer("Water"));
  auto* filter = water->AddComponent<engine::MeshFilter>();
  auto* renderer = water->AddComponent<engine::MeshRenderer>();
  // A material already set is reused, so changing m_ShaderName has no effect until material is
  // cleared. A missing shader only logs a warning, and the material is still created.
  if (!material) {
    engine::Shader* shader = engine::Shader::Find(m_ShaderName);
    if (!shader) Log::Warning("WaterGenerateTool: the water shader '{}' is not loaded", m_ShaderName);
    material = std::make_shared<engine::Material>(shader);
  }
  renderer->SetSharedMaterial(material);
  filter->sharedMesh = mesh;
  // The tool's own filter, if it has one, shares the very same mesh object as the child.
  if (auto* own = GetSceneObject()->GetComponent<engine::MeshFilter>()) own->sharedMesh = mesh;
}

void WaterGenerateTool::DrawOutline() {
  m_GizmosMatrix = GetTransform()->LocalToWorldMatrix();
  m_GizmosMesh.reset();
  m_GizmosMesh = CreateMesh(MeshType::Gizmos_WaterMesh);
}

// The grid must have been sampled before, since InGrid rejects every vertex while the arrays are
// empty. Vertices already wet act as walls, so a start on one fills nothing.
std::int32_t WaterGenerateTool::WaterBoundaryFill8(int x, int z, float boundaryHeight, std::int32_t reNum) {
  // Iterative: a fill over a large grid would otherwise nest one call per vertex.
  std::vector<std::pair<int, int>> pending{{x, z}};
  while (!pending.empty()) {
    const auto [vx, vz] = pending.back();
    pending.pop_back();
    // Tested when popped, not when pushed: a vertex can be pending several times, and only its
    // first visit casts a ray.
    if (!InGrid(vx, vz) || isValidVertex(vx, vz)) continue;
    const float ground = GetHeight(vx, vz);
    if (ground > boundaryHeight) continue;
    m_VerticesFlag[VertexIndex(vx, vz)] = 1;
    m_VerticesAlpha[VertexIndex(vx, vz)] = AlphaOfDepth(boundaryHeight - ground);
    // Border vertices are marked but not expanded, so the fill does not creep along the edge
    // through them.
    if (vx == 0 || vx == m_GridNumX || vz == 0 || vz == m_GridNumZ) continue;
    // Pushed in reverse, so the neighbours are visited in the order (x + 1), (x - 1), (z + 1), (z - 1).
    pending.push_back({vx, vz - 1});
    pending.push_back({vx, vz + 1});
    pending.push_back({vx - 1, vz});
    pending.push_back({vx + 1, vz});
  }
  return reNum;
}

bool WaterGenerateTool::IsNearbyBoundary(int x, int z, float boundaryHeight) const {
  return GetHeight(x + 1, z) > boundaryHeight || GetHeight(x - 1, z) > boundaryHeight ||
         GetHeight(x, z + 1) > boundaryHeight || GetHeight(x, z - 1) > boundaryHeight;
}

std::string WaterGenerateTool::MeshToString(const engine::MeshFilter* mf) {
  if (!mf || !mf->sharedMesh) {
    Log::Error("MeshToString needs a mesh filter with a mesh");
    return {};
  }
  const Mesh& m = *mf->sharedMesh;
  std::vector<std::shared_ptr<engine::Material>> materials;
  if (const auto* renderer = mf->GetSceneObject()->GetComponent<engine::Renderer>())
    materials = renderer->GetSharedMaterials();
  // fmt writes numbers without the locale unless asked, so the text is the same on every device.
  fmt::memory_buffer out;
  fmt::format_to(std::back_inserter(out), "g {}\n", mf->GetSceneObject()->Name());
  for (const Vector3& v : m.vertices) fmt::format_to(std::back_inserter(out), "v {} {} {}\n", v.x, v.y, v.z);
  fmt::format_to(std::back_inserter(out), "\n");
  for (const Vector3& n : m.normals) fmt::format_to(std::back_inserter(out), "vn {} {} {}\n", n.x, n.y, n.z);
  fmt::format_to(std::back_inserter(out), "\n");
  for (const Vector2& t : m.uv[0]) fmt::format_to(std::back_inserter(out), "vt {} {}\n", t.x, t.y);
  for (int s = 0; s < m.SubMeshCount(); ++s) {
    fmt::format_to(std::back_inserter(out), "\n");
    // A submesh without a material of its own has no material lines.
    if (static_cast<std::size_t>(s) < materials.size() && materials[static_cast<std::size_t>(s)]) {
      const std::string& name = materials[static_cast<std::size_t>(s)]->Name();
      fmt::format_to(std::back_inserter(out), "usemtl {}\nusemap {}\n", name, name);
    }
    const std::vector<int>& tris = m.GetTriangles(s);
    // OBJ indices start at 1, and one index serves position, UV and normal: the triangle 0, 2, 3
    // becomes "f 1/1/1 3/3/3 4/4/4". The bound i + 2 leaves out an incomplete last triangle.
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
      fmt::format_to(std::back_inserter(out), "f {0}/{0}/{0} {1}/{1}/{1} {2}/{2}/{2}\n", tris[i] + 1,
                     tris[i + 1] + 1, tris[i + 2] + 1);
  }
  return fmt::to_string(out);
}

void WaterGenerateTool::MeshToFile(const engine::MeshFilter* mf, const std::string& filename) {
  // The text is complete before the file is touched.
  engine::WriteFileAtomically(filename, MeshToString(mf));
}
