// The per-call cache of source mesh channels, with generated stand-ins for the channels a mesh lacks.

#include <cmath>

#include "baking/kexforge_utility.h"
#include "baking/kx_version.h"
#include "baking/mesh/mesh_combiner_single.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {

using engine::Log;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using Cache = MeshCombinerSingle::MeshChannelsCache;

// The two levels are tested separately: at warn only the warning appears, at debug both lines do,
// and below warn the channel is generated silently.
void Cache::LogGenerated(const engine::Mesh& m, const char* debugText, const char* warningText) const {
  if (mc.LOG_LEVEL() >= KXLogLevel::debug) KXLog::LogDebug("Mesh " + ObjectText(&m) + debugText);
  if (mc.LOG_LEVEL() >= KXLogLevel::warn) Log::Warning("Mesh " + ObjectText(&m) + warningText);
}

// Fills the channel on the first request and returns the stored list from then on, a pattern most
// getters here follow. The test asks whether the entry was filled, not whether the list has
// elements, so an empty channel is not read again. Later changes to the mesh do not show up in a
// list already stored.
const std::vector<Vector3>& Cache::GetVertices(const engine::Mesh& m) {
  MeshChannels& c = Channels(m);
  if (!c.vertices) c.vertices = m.vertices;
  return *c.vertices;
}

const std::vector<Vector3>& Cache::GetNormals(const engine::Mesh& m) {
  MeshChannels& c = Channels(m);
  if (!c.normals) c.normals = _getMeshNormals(m);
  return *c.normals;
}

// Generating tangents calls back into this cache for the same mesh's triangles, positions, UVs and
// normals, so a request for tangents alone can fill those channels as well.
const std::vector<Vector4>& Cache::GetTangents(const engine::Mesh& m) {
  MeshChannels& c = Channels(m);
  if (!c.tangents) c.tangents = _getMeshTangents(m);
  return *Channels(m).tangents;
}

const std::vector<Vector2>& Cache::GetUv0Raw(const engine::Mesh& m) {
  MeshChannels& c = Channels(m);
  if (!c.uv0raw) c.uv0raw = _getMeshUVs(m);
  return *c.uv0raw;
}

// Unlike its neighbours, this getter computes nothing and returns the entry's list as it stands.
// Whoever needs modified UVs must have stored them first.
const std::vector<Vector2>& Cache::GetUv0Modified(const engine::Mesh& m) {
  return Channels(m).uv0modified;
}

const std::vector<Vector2>& Cache::GetUv2(const engine::Mesh& m) {
  MeshChannels& c = Channels(m);
  if (!c.uv2) c.uv2 = _getMeshUV2s(m);
  return *c.uv2;
}

const std::vector<Vector2>& Cache::GetUv3(const engine::Mesh& m) {
  MeshChannels& c = Channels(m);
  if (!c.uv3) c.uv3 = KXVersion::GetMeshUV3orUV4(m, true, mc.LOG_LEVEL());
  return *c.uv3;
}

const std::vector<Vector2>& Cache::GetUv4(const engine::Mesh& m) {
  MeshChannels& c = Channels(m);
  if (!c.uv4) c.uv4 = KXVersion::GetMeshUV3orUV4(m, false, mc.LOG_LEVEL());
  return *c.uv4;
}

const std::vector<engine::Color>& Cache::GetColors(const engine::Mesh& m) {
  MeshChannels& c = Channels(m);
  if (!c.colors) c.colors = _getMeshColors(m);
  return *c.colors;
}

// Joins the submeshes in order into one list, so the borders between them are lost: {0, 1, 2} and
// {2, 3, 0} become {0, 1, 2, 2, 3, 0}. The indexes are not shifted, as the submeshes index the
// same vertex list.
const std::vector<int>& Cache::GetTriangles(const engine::Mesh& m) {
  MeshChannels& c = Channels(m);
  if (!c.triangles) {
    std::vector<int> all;
    for (int s = 0; s < m.SubMeshCount(); ++s) {
      const std::vector<int>& t = m.GetTriangles(s);
      all.insert(all.end(), t.begin(), t.end());
    }
    c.triangles = std::move(all);
  }
  return *c.triangles;
}

// The mesh is found through the renderer's object and the weights are stored under that mesh.
// numVertsInMeshBeingAdded therefore matters only on the call that fills the entry. The result
// points into the cache, or is null after an error.
const std::vector<engine::BoneWeight>* Cache::GetBoneWeights(engine::Renderer* r, int numVertsInMeshBeingAdded) {
  const std::shared_ptr<engine::Mesh> m = r ? KexforgeUtility::GetMesh(r->GetSceneObject()) : nullptr;
  // A renderer whose object has no mesh is reported here in the same way as a null renderer.
  if (!m) {
    Log::Error("Could not _getBoneWeights. Object does not have a renderer");
    return nullptr;
  }
  MeshChannels& c = Channels(*m);
  if (!c.boneWeights) {
    std::vector<engine::BoneWeight> weights;
    // On failure the entry stays unfilled, so the next call tries again instead of returning an
    // empty list as if it were valid.
    if (!_getBoneWeights(r, numVertsInMeshBeingAdded, weights)) return nullptr;
    c.boneWeights = std::move(weights);
  }
  return &*c.boneWeights;
}

const std::vector<engine::Matrix4x4>* Cache::GetBindposes(engine::Renderer* r) {
  const std::shared_ptr<engine::Mesh> m = r ? KexforgeUtility::GetMesh(r->GetSceneObject()) : nullptr;
  if (!m) {
    Log::Error("Could not _getBindPoses. Object does not have a renderer");
    return nullptr;
  }
  MeshChannels& c = Channels(*m);
  if (!c.bindPoses) {
    std::vector<engine::Matrix4x4> poses;
    if (!_getBindPoses(r, poses)) return nullptr;
    c.bindPoses = std::move(poses);
  }
  return &*c.bindPoses;
}

// Shapes are cached per mesh, but each caller gets its own list marked with its own sceneObjectID,
// since several objects may use one mesh.
std::vector<MeshCombinerSingle::KXBlendShape> Cache::GetBlendShapes(const engine::Mesh& m, std::int32_t sceneObjectID) {
  MeshChannels& c = Channels(m);
  if (!c.blendShapes) {
    std::vector<KXBlendShape> shapes;
    for (int i = 0; i < m.BlendShapeCount(); ++i) {
      KXBlendShape shape;
      shape.name = m.GetBlendShapeName(i);
      shape.indexInSource = i;
      shape.sceneObjectID = sceneObjectID;
      for (int f = 0; f < m.GetBlendShapeFrameCount(i); ++f) {
        auto frame = std::make_shared<KXBlendShapeFrame>();
        frame->frameWeight = m.GetBlendShapeFrameWeight(i, f);
        m.GetBlendShapeFrameVertices(i, f, frame->vertices, frame->normals, frame->tangents);
        shape.frames.push_back(std::move(frame));
      }
      shapes.push_back(std::move(shape));
    }
    // The list is stored with the first caller's ID, which does no harm because later calls
    // replace it in their copies.
    c.blendShapes = shapes;
    return shapes;
  }
  std::vector<KXBlendShape> copies;
  // Only the small shape record is copied. The frames are shared pointers, so the vertex deltas
  // exist once, and changing a frame through one copy changes it for every holder, the cache
  // included.
  for (const KXBlendShape& cached : *c.blendShapes)
    copies.push_back(KXBlendShape{sceneObjectID, cached.name, cached.indexInSource, cached.frames});
  return copies;
}

// The poses go to out, and the returned pointer only signals success: it is &out, or null when r
// is neither kind of renderer. A skinned renderer without a mesh still succeeds, with an empty
// list.
std::vector<engine::Matrix4x4>* Cache::_getBindPoses(engine::Renderer* r, std::vector<engine::Matrix4x4>& out) {
  if (auto* smr = dynamic_cast<engine::SkinnedMeshRenderer*>(r)) {
    out = smr->sharedMesh ? smr->sharedMesh->bindposes : std::vector<engine::Matrix4x4>{};
    return &out;
  }
  if (dynamic_cast<engine::MeshRenderer*>(r)) {
    // One identity pose stands for the single bone that a plain mesh renderer is given.
    out = {engine::Matrix4x4::Identity};
    return &out;
  }
  Log::Error("Could not _getBindPoses. Object does not have a renderer");
  return nullptr;
}

std::vector<engine::BoneWeight>* Cache::_getBoneWeights(engine::Renderer* r, int numVertsInMeshBeingAdded,
                                                        std::vector<engine::BoneWeight>& out) {
  if (auto* smr = dynamic_cast<engine::SkinnedMeshRenderer*>(r)) {
    out = smr->sharedMesh ? smr->sharedMesh->boneWeights : std::vector<engine::BoneWeight>{};
    return &out;
  }
  if (dynamic_cast<engine::MeshRenderer*>(r)) {
    // Each vertex follows one bone with full weight, so a rigid mesh can go through the same path
    // as a skinned one.
    engine::BoneWeight one;
    one.weight0 = 1.0f;
    // A negative count is raised to 0 before the cast, which would otherwise turn it into an
    // enormous size.
    out.assign(static_cast<std::size_t>(std::max(numVertsInMeshBeingAdded, 0)), one);
    return &out;
  }
  Log::Error("Could not _getBoneWeights. Object does not have a renderer");
  return nullptr;
}

std::vector<Vector3> Cache::_getMeshNormals(const engine::Mesh& m) {
  if (!m.normals.empty()) return m.normals;
  LogGenerated(m, " has no normals. Generating", " didn't have normals. Generating normals.");
  // A copy computes them, so the source mesh keeps its own (missing) normals.
  auto copy = std::make_shared<engine::Mesh>(m);
  copy->RecalculateNormals();
  // The normals must be copied out before the temporary mesh is destroyed on the next line.
  std::vector<Vector3> result = copy->normals;
  KexforgeUtility::Destroy(copy.get());
  return result;
}

// Missing UVs or normals are generated first by the getters called here. Generated UVs all sit on
// one point, so every triangle is collapsed in UV space and the tangents come out as zeros.
std::vector<Vector4> Cache::_getMeshTangents(const engine::Mesh& m) {
  if (!m.tangents.empty()) return m.tangents;
  LogGenerated(m, " has no tangents. Generating", " didn't have tangents. Generating tangents.");
  std::vector<Vector4> tangents(m.vertices.size());
  _generateTangents(GetTriangles(m), GetVertices(m), GetUv0Raw(m), GetNormals(m), tangents);
  return tangents;
}

std::vector<Vector2> Cache::_getMeshUVs(const engine::Mesh& m) {
  if (!m.uv[0].empty()) return m.uv[0];
  LogGenerated(m, " has no uvs. Generating", " didn't have uvs. Generating uvs.");
  return std::vector<Vector2>(m.vertices.size(), KXVersion::_HALF_UV);
}

std::vector<Vector2> Cache::_getMeshUV2s(const engine::Mesh& m) {
  if (!m.uv[1].empty()) return m.uv[1];
  LogGenerated(m, " has no uv2s. Generating", " didn't have uv2s. Generating uv2s.");
  return std::vector<Vector2>(m.vertices.size(), KXVersion::_HALF_UV);
}

std::vector<engine::Color> Cache::_getMeshColors(const engine::Mesh& m) {
  if (!m.colors.empty()) return m.colors;
  LogGenerated(m, " has no colors. Generating", " didn't have colors. Generating an array of white colors");
  return std::vector<engine::Color>(m.vertices.size(), engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
}

// Sums, for each vertex, the directions in which U and V grow over the triangles that use it, then
// turns each sum into a unit tangent and a sign. The result has one entry per position.
void Cache::_generateTangents(const std::vector<int>& triangles, const std::vector<Vector3>& verts,
                              const std::vector<Vector2>& uvs, const std::vector<Vector3>& normals,
                              std::vector<Vector4>& outTangents) {
  const std::size_t n = verts.size();
  outTangents.assign(n, Vector4());
  std::vector<Vector3> s(n), u(n);
  for (std::size_t k = 0; k + 2 < triangles.size(); k += 3) {
    const auto i1 = static_cast<std::size_t>(triangles[k]), i2 = static_cast<std::size_t>(triangles[k + 1]),
               i3 = static_cast<std::size_t>(triangles[k + 2]);
    // The caller has checked the indexes against the positions and UVs; one outside is skipped anyway.
    if (i1 >= n || i2 >= n || i3 >= n || i1 >= uvs.size() || i2 >= uvs.size() || i3 >= uvs.size()) continue;
    const Vector3 x1 = verts[i2] - verts[i1], x2 = verts[i3] - verts[i1];
    const float s1 = uvs[i2].x - uvs[i1].x, s2 = uvs[i3].x - uvs[i1].x;
    const float t1 = uvs[i2].y - uvs[i1].y, t2 = uvs[i3].y - uvs[i1].y;
    // This is twice the signed area of the triangle in UV space, negative when the UVs are
    // mirrored. The corner UVs (0, 0), (1, 0) and (0, 1) give 1 * 1 - 0 * 0 = 1.
    const float d = s1 * t2 - s2 * t1;
    // A single collapsed triangle gives up the whole mesh: all tangents are returned as zeros,
    // including those whose triangles were fine.
    if (d == 0.0f) {
      Log::Error(
          "Could not compute tangents. All UVs need to form a valid triangles in UV space. If any UV triangles are "
          "collapsed, tangents cannot be generated.");
      outTangents.assign(n, Vector4());
      return;
    }
    // The division can overflow even though d is not zero: 1 / 1e-39 is beyond the largest float
    // and becomes infinite.
    const float r = 1.0f / d;
    // A triangle so thin in UV space that its factor overflows would poison every tangent it touches.
    if (!std::isfinite(r)) continue;
    // Solves the two edge equations for the U and V directions. With edges (1, 0, 0) and (0, 1, 0)
    // and the UVs above, sdir is (1, 0, 0) and tdir is (0, 1, 0).
    const Vector3 sdir = (x1 * t2 - x2 * t1) * r;
    const Vector3 tdir = (x2 * s1 - x1 * s2) * r;
    if (!std::isfinite(sdir.x) || !std::isfinite(sdir.y) || !std::isfinite(sdir.z) || !std::isfinite(tdir.x) ||
        !std::isfinite(tdir.y) || !std::isfinite(tdir.z))
      continue;
    // Adding instead of assigning lets triangles that share a vertex blend into one smooth
    // tangent.
    for (std::size_t i : {i1, i2, i3}) {
      s[i] += sdir;
      u[i] += tdir;
    }
  }
  for (std::size_t a = 0; a < n; ++a) {
    const Vector3 nn = a < normals.size() ? normals[a] : Vector3();
    const Vector3 t = s[a];
    // Subtracting the part of t that lies along the normal makes the tangent perpendicular to it,
    // which assumes that the normal has unit length.
    const Vector3 tangent = (t - nn * Vector3::Dot(nn, t)).Normalized();
    // The sign records whether the V direction agrees with normal cross tangent. For normal (0, 0,
    // 1) and t (1, 0, 0) the cross product is (0, 1, 0), and with V along (0, 1, 0) w is 1.
    // Mirrored UVs turn t into (-1, 0, 0), the dot product into -1 and w into -1.
    const float w = Vector3::Dot(Vector3::Cross(nn, t), u[a]) < 0.0f ? -1.0f : 1.0f;
    outTangents[a] = Vector4(tangent.x, tangent.y, tangent.z, w);
  }
}

}  // namespace Quillmore::Vorn::Core
