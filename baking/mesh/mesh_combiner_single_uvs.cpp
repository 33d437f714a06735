// The first UVs of each source submesh moved into its material's atlas rectangle, and the lightmap UVs
// copied, shifted by the renderer's lightmap scale and offset, or re-laid so that every object has its own
// area.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "baking/atlas/d_rect.h"
#include "baking/atlas/kx_texture_packer.h"
#include "baking/mesh/mesh_combiner_single.h"
#include "baking/texture_bake_results.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {

using engine::Log;
using engine::Rect;
using engine::Vector2;

namespace {

// r applied first, then s.
DRect Combine(const DRect& r, const DRect& s) {
  // A rectangle stands for the map from (u, v) to (x + u * width, y + v * height). With r = (0.5,
  // 0, 2, 1) and s = (0.25, 0.5, 0.5, 0.5) the result is (0.5, 0.5, 1, 0.5).
  return DRect(r.x * s.width + s.x, r.y * s.height + s.y, r.width * s.width, r.height * s.height);
}

// Undoes t: (0.25, 0, 0.5, 1) gives (-0.5, 0, 2, 1), which takes 0.25 back to 0 and 0.75 to 1.
// Width and height must not be zero; _copyAndAdjustUVsFromMesh rules that out before calling.
DRect Inverse(const DRect& t) {
  return DRect(-t.x / t.width, -t.y / t.height, 1.0 / t.width, 1.0 / t.height);
}

}  // namespace

// Fills dgo.obUVRects with the uvRect of the submeshes, which is worked out once for a mesh and
// then found again by its instance ID. Without a bake result it logs an error and returns false.
bool MeshCombinerSingle::_collectOutOfBoundsUVRects2(
    const engine::Mesh& m, DynamicSceneObject& dgo, const std::vector<std::shared_ptr<engine::Material>>& sharedMaterials,
    std::unordered_map<int, std::vector<MeshAnalysisResult>>& meshAnalysisResults, MeshChannelsCache& meshChannelCache) {
  if (!textureBakeResults()) {
    Log::Error("Need to bake textures into combined material");
    return false;
  }
  const auto cached = meshAnalysisResults.find(m.GetInstanceID());
  if (cached != meshAnalysisResults.end()) {
    dgo.obUVRects.assign(sharedMaterials.size(), Rect());
    for (std::size_t i = 0; i < sharedMaterials.size() && i < cached->second.size(); ++i)
      dgo.obUVRects[i] = cached->second[i].uvRect;
    return true;
  }
  const std::size_t count = std::min(sharedMaterials.size(), static_cast<std::size_t>(m.SubMeshCount()));
  dgo.obUVRects.assign(count, Rect());
  const std::vector<Vector2>& raw = meshChannelCache.GetUv0Raw(m);
  // Covers the whole mesh, not just this object's materials: with 3 submeshes and 2 materials the
  // object takes 2 rectangles but the cache keeps 3, ready for an object with more materials.
  std::vector<MeshAnalysisResult> results(static_cast<std::size_t>(m.SubMeshCount()));
  for (int s = 0; s < m.SubMeshCount(); ++s) {
    KexforgeUtility::hasOutOfBoundsUVs(raw, m, results[static_cast<std::size_t>(s)], s);
    if (static_cast<std::size_t>(s) < count) dgo.obUVRects[static_cast<std::size_t>(s)] = results[static_cast<std::size_t>(s)].uvRect;
  }
  meshAnalysisResults.emplace(m.GetInstanceID(), std::move(results));
  return true;
}

// Needs a bake result and a uvs array already sized for this object's block. Past the plain copy
// below, only vertices named by a triangle are written.
void MeshCombinerSingle::_copyAndAdjustUVsFromMesh(DynamicSceneObject& dgo, const engine::Mesh& mesh, int vertsIdx,
                                                   MeshChannelsCache& meshChannelsCache) {
  const std::vector<Vector2>& raw = meshChannelsCache.GetUv0Raw(mesh);
  const TextureBakeResults& tbr = *textureBakeResults();
  const std::size_t at = static_cast<std::size_t>(vertsIdx);
  // The plain copy is taken only when no atlas rectangle would move anything: a single entry other
  // than (0, 0, 1, 1) sends the object down the per-submesh path.
  if (!tbr.fixOutOfBoundsUVs) {
    const bool allWhole = std::all_of(tbr.materialsAndUVRects.begin(), tbr.materialsAndUVRects.end(),
                                      [](const MaterialAndUVRect& e) { return e.atlasRect == Rect(0, 0, 1, 1); });
    if (allWhole) {
      if (LOG_LEVEL() >= KXLogLevel::debug)
        Log::Info("All atlases have only one texture in atlas UVs will be copied without adjusting");
      std::copy(raw.begin(), raw.end(), uvs.begin() + static_cast<std::ptrdiff_t>(at));
      if (LOG_LEVEL() >= KXLogLevel::trace) Log::Info(fmt::format("_copyAndAdjustUVsFromMesh copied {} verts", raw.size()));
      return;
    }
  }
  // Holds the submesh that wrote a vertex, or -1. The first writer wins: a vertex in submeshes 0
  // and 1 keeps the UV of submesh 0, and the clash is noted for the warning at the end.
  std::vector<int> writer(raw.size(), -1);
  bool shared = false;
  for (std::size_t s = 0; s < dgo.targetSubmeshIdxs.size(); ++s) {
    const std::vector<int>& tris = s < dgo._submeshTris.size() && !dgo._submeshTris.empty()
                                       ? dgo._submeshTris[s]
                                       : mesh.GetTriangles(static_cast<int>(s));
    const DRect a(dgo.uvRects[s]), e(dgo.encapsulatingRect[s]), t(dgo.sourceMaterialTiling[s]);
    DRect o = tbr.fixOutOfBoundsUVs && s < dgo.obUVRects.size() ? DRect(dgo.obUVRects[s]) : DRect(0.0, 0.0, 1.0, 1.0);
    // O cancels out of F; a submesh whose UVs have no extent on an axis would only make it divide by zero.
    if (o.width == 0.0 || o.height == 0.0) o = DRect(0.0, 0.0, 1.0, 1.0);
    if (e.width == 0.0 || e.height == 0.0) {
      Log::Error(fmt::format("Object {} submesh {}: its material's sampling rectangle has no size; its UVs are copied "
                             "unchanged",
                             dgo.name, s));
      for (int v : tris)
        if (v >= 0 && static_cast<std::size_t>(v) < raw.size() && writer[static_cast<std::size_t>(v)] == -1) {
          // The vertex is claimed here too, so a later submesh does not overwrite the copied
          // value.
          writer[static_cast<std::size_t>(v)] = static_cast<int>(s);
          uvs[at + static_cast<std::size_t>(v)] = raw[static_cast<std::size_t>(v)];
        }
      continue;
    }
    // Chains tiling t, position within e, then atlas area a. With o = t = (0, 0, 1, 1), e = (0, 0,
    // 2, 2) and a = (0.5, 0, 0.5, 0.5), f is (0.5, 0, 0.25, 0.25): uv (1, 1) lands at (0.75, 0.25)
    // and (2, 2) at the area's far corner (1, 0.5).
    const DRect r1 = Combine(o, t);
    const DRect r2 = Combine(r1, Inverse(e));
    const DRect r3 = Combine(Inverse(o), r2);
    const Rect f = Combine(r3, a).GetRect();
    for (int v : tris) {
      if (v < 0 || static_cast<std::size_t>(v) >= raw.size()) continue;
      int& w = writer[static_cast<std::size_t>(v)];
      if (w == -1) {
        w = static_cast<int>(s);
        const Vector2 uv = raw[static_cast<std::size_t>(v)];
        uvs[at + static_cast<std::size_t>(v)] = Vector2(f.x + uv.x * f.width, f.y + uv.y * f.height);
      } else if (w != static_cast<int>(s)) {
        shared = true;
      }
    }
  }
  if (shared && LOG_LEVEL() >= KXLogLevel::warn)
    Log::Warning(dgo.name + "has submeshes which share verticies. Adjusted uvs may not map correctly in combined atlas.");
  if (LOG_LEVEL() >= KXLogLevel::trace) Log::Info(fmt::format("_copyAndAdjustUVsFromMesh copied {} verts", raw.size()));
}

// In the tiling vector x and y scale, z and w shift: (0.5, 0.5, 0.25, 0) takes (1, 1) to (0.75,
// 0.5). Under the other options the values go in as they are.
void MeshCombinerSingle::_copyAndAdjustUV2FromMesh(DynamicSceneObject& dgo, const engine::Mesh& mesh, int vertsIdx,
                                                   MeshChannelsCache& meshChannelsCache) {
  const std::vector<Vector2>& raw = meshChannelsCache.GetUv2(mesh);
  const std::size_t at = static_cast<std::size_t>(vertsIdx);
  if (lightmapOption() == KX2_LightmapOptions::preserve_current_lightmapping) {
    const engine::Vector4 so = dgo.lightmapTilingOffset;
    for (std::size_t i = 0; i < raw.size(); ++i)
      uv2s[at + i] = Vector2(raw[i].x * so.x + so.z, raw[i].y * so.y + so.w);
    if (LOG_LEVEL() >= KXLogLevel::trace)
      Log::Info(fmt::format("_copyAndAdjustUV2FromMesh copied and modify for preserve current lightmapping {}", raw.size()));
  } else {
    std::copy(raw.begin(), raw.end(), uv2s.begin() + static_cast<std::ptrdiff_t>(at));
    if (LOG_LEVEL() >= KXLogLevel::trace)
      Log::Info(fmt::format("_copyAndAdjustUV2FromMesh copied without modifying {}", raw.size()));
  }
}

// Works in place on uv2s, so the second UVs must already be there and vertIdx and numVerts must
// match the objects' blocks. Larger objects get larger squares, the squares are packed, and an
// object's UVs are stretched to fill its rectangle.
void MeshCombinerSingle::_copyUV2unchangedToSeparateRects() {
  if (mbDynamicObjectsInCombinedMesh.empty()) return;
  float maxSize = 0.0f, minSize = 1e11f;
  for (const auto& dgo : mbDynamicObjectsInCombinedMesh) {
    const float m = dgo->meshSize.Magnitude();
    maxSize = std::max(maxSize, m);
    minSize = std::min(minSize, m);
  }
  std::vector<Vector2> squares;
  for (const auto& dgo : mbDynamicObjectsInCombinedMesh) {
    const float m = dgo->meshSize.Magnitude();
    float s = 0.0f;
    // Either way the largest object gets 1000. Sizes 2 and 8 give 250 and 1000. Sizes 10 and 2000
    // differ by more than 990, where plain proportion would leave the small one 5, so they are
    // mapped onto the range 10 to 1000.
    if (maxSize - minSize > 990.0f)
      s = 10.0f + (m - minSize) * 990.0f / (maxSize - minSize);
    else if (maxSize > 0.0f)
      s = m * 1000.0f / maxSize;
    else
      // Every object's bounds have no size: equal squares rather than a division by zero.
      s = 1000.0f;
    squares.emplace_back(s, s);
  }
  if (maxSize <= 0.0f) Log::Error("The objects to combine have bounds of no size; their lightmap areas are made equal");
  KXTexturePacker packer;
  packer.doPowerOfTwoTextures = false;
  int outW = 0, outH = 0;
  const std::vector<Rect> rects = packer._GetRects(squares, 8192, 16, 34, 34, 34, 34, outW, outH, 0);
  // Rectangle k is taken for object k, so a result of another length cannot be matched up.
  if (rects.size() != mbDynamicObjectsInCombinedMesh.size()) {
    Log::Error(fmt::format("The lightmap areas of {} objects could not be packed; the second UVs are left as they were",
                           mbDynamicObjectsInCombinedMesh.size()));
    return;
  }
  for (std::size_t k = 0; k < rects.size(); ++k) {
    const DynamicSceneObject& dgo = *mbDynamicObjectsInCombinedMesh[k];
    const Rect q = rects[k];
    const std::size_t begin = static_cast<std::size_t>(dgo.vertIdx);
    const std::size_t end = std::min(uv2s.size(), begin + static_cast<std::size_t>(dgo.numVerts));
    // Skips an object without vertices or beyond the end of uv2s, which also keeps the read of
    // uv2s[begin] in range.
    if (begin >= end) continue;
    float minX = uv2s[begin].x, maxX = minX, minY = uv2s[begin].y, maxY = minY;
    for (std::size_t i = begin; i < end; ++i) {
      minX = std::min(minX, uv2s[i].x);
      maxX = std::max(maxX, uv2s[i].x);
      minY = std::min(minY, uv2s[i].y);
      maxY = std::max(maxY, uv2s[i].y);
    }
    const float w = maxX - minX, h = maxY - minY;
    // An axis without extent cannot be stretched: its values go to the rectangle's lower edge.
    if (w == 0.0f || h == 0.0f)
      Log::Error(fmt::format("Object {} has second UVs without extent; they are placed at its lightmap area's corner",
                             dgo.name));
    // The axes are normalised separately, so proportions may change. With x running from 0.2 to
    // 0.6, the value 0.3 becomes u = 0.25, and in a rectangle at 0.5 of width 0.2 it lands at
    // 0.55.
    for (std::size_t i = begin; i < end; ++i) {
      const float u = w == 0.0f ? 0.0f : (uv2s[i].x - minX) / w;
      const float v = h == 0.0f ? 0.0f : (uv2s[i].y - minY) / h;
      uv2s[i] = Vector2(q.x + q.width * u, q.y + q.height * v);
    }
  }
}

}  // namespace Quillmore::Vorn::Core
