/*
 * Looks up an object's renderer, mesh and materials, checks UV ranges and submesh overlap, and
 * makes new textures from existing ones, keeping no state between calls. The three
 * hasOutOfBoundsUVs overloads end in the one that takes a UV list. That check and
 * doSubmeshesShareVertsOrTris write to different fields of MeshAnalysisResult, so one result can
 * collect both. Input that cannot be used mostly comes back as an empty, null or false result,
 * often with a log line, while a mesh renderer without a filter throws.
 */
#include "baking/kexforge_utility.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

#include "baking/kx_version.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {

using engine::Log;

// Sorting the three indexes makes corner order irrelevant: (7, 2, 5) and (5, 7, 2) both become (2,
// 5, 7). The caller must ensure that idx + 2 is inside ts, as nothing is checked here.
void KexforgeUtility::KX_Triangle::Initialize(const std::vector<int>& ts, std::size_t idx,
                                              std::int32_t sIdx) {
  vs = {ts[idx], ts[idx + 1], ts[idx + 2]};
  std::sort(vs.begin(), vs.end());
  submeshIdx = sIdx;
}

// The arrays are compared position by position, which works only because Initialize sorted both.
// Two equal triangles of one submesh give false, so repeats inside a submesh do not count as
// sharing.
bool KexforgeUtility::KX_Triangle::isSame(const KX_Triangle& obj) const {
  return vs == obj.vs && submeshIdx != obj.submeshIdx;
}

bool KexforgeUtility::KX_Triangle::sharesVerts(const KX_Triangle& obj) const {
  if (submeshIdx == obj.submeshIdx) return false;
  for (std::int32_t v : vs)
    for (std::int32_t w : obj.vs)
      if (v == w) return true;
  return false;
}

// A null object gives an empty list with no log line, unlike a missing renderer or mesh, which is
// logged.
std::vector<std::shared_ptr<engine::Material>> KexforgeUtility::GetGOMaterials(engine::SceneObject* go) {
  if (!go) return {};
  std::vector<std::shared_ptr<engine::Material>> materials;
  bool hasRenderer = false;
  std::shared_ptr<engine::Mesh> mesh;
  if (auto* mr = go->GetComponent<engine::MeshRenderer>()) {
    hasRenderer = true;
    materials = mr->GetSharedMaterials();
    auto* filter = go->GetComponent<engine::MeshFilter>();
    // This case throws before the skinned renderer is looked at, so having one as well does not
    // rescue the object.
    if (!filter)
      throw engine::ArgumentError("Object " + ObjectText(go) +
                                  " has a MeshRenderer but no MeshFilter. It must have a MeshFilter.");
    mesh = filter->sharedMesh;
  }
  // This is no else branch: on an object with both renderers, the skinned one's materials and mesh
  // replace those read above.
  if (auto* smr = go->GetComponent<engine::SkinnedMeshRenderer>()) {
    hasRenderer = true;
    materials = smr->GetSharedMaterials();
    mesh = smr->sharedMesh;
  }
  if (!hasRenderer) {
    Log::Error("Object " + go->Name() + " does not have a MeshRenderer or a SkinnedMeshRenderer component");
    return {};
  }
  if (!mesh) {
    Log::Error("Object " + go->Name() + " has a MeshRenderer or SkinnedMeshRenderer but no mesh.");
    return {};
  }
  // The count is clamped before the cast because a negative int would become a huge unsigned
  // number, and the trimming below would then never happen.
  const std::size_t submeshes = static_cast<std::size_t>(std::max(mesh->SubMeshCount(), 0));
  // The list is only ever shortened. Two submeshes with five materials give the first two, while
  // three submeshes with two materials give those two, so a caller cannot assume one material per
  // submesh.
  if (submeshes >= materials.size()) return materials;
  Log::Warning("Object " + ObjectText(go) + " has only " + std::to_string(submeshes) + " submeshes and has " +
               std::to_string(materials.size()) + " materials. Extra materials do nothing.");
  materials.resize(submeshes);
  return materials;
}

// A filter is final even when it holds no mesh: null then comes back without an error and without
// a look at the skinned renderer. Only an object with neither component is logged.
std::shared_ptr<engine::Mesh> KexforgeUtility::GetMesh(engine::SceneObject* go) {
  if (!go) return nullptr;
  if (auto* filter = go->GetComponent<engine::MeshFilter>()) return filter->sharedMesh;
  if (auto* smr = go->GetComponent<engine::SkinnedMeshRenderer>()) return smr->sharedMesh;
  Log::Error("Object " + go->Name() + " does not have a MeshFilter or a SkinnedMeshRenderer component");
  return nullptr;
}

// Components are tried in the same order as in GetMesh, so a mesh set here is the one GetMesh
// returns next. An object with neither component is left alone silently.
void KexforgeUtility::SetMesh(engine::SceneObject* go, std::shared_ptr<engine::Mesh> m) {
  if (!go) return;
  if (auto* filter = go->GetComponent<engine::MeshFilter>())
    filter->sharedMesh = std::move(m);
  else if (auto* smr = go->GetComponent<engine::SkinnedMeshRenderer>())
    smr->sharedMesh = std::move(m);
}

engine::Renderer* KexforgeUtility::GetRenderer(engine::SceneObject* go) {
  if (!go) return nullptr;
  if (auto* mr = go->GetComponent<engine::MeshRenderer>()) return mr;
  return go->GetComponent<engine::SkinnedMeshRenderer>();
}

// On an object with both renderers only the MeshRenderer is switched off, the same one that
// GetRenderer would return.
void KexforgeUtility::DisableRendererInSource(engine::SceneObject* go) {
  if (!go) return;
  if (auto* mr = go->GetComponent<engine::MeshRenderer>())
    mr->SetEnabled(false);
  else if (auto* smr = go->GetComponent<engine::SkinnedMeshRenderer>())
    smr->SetEnabled(false);
}

bool KexforgeUtility::hasOutOfBoundsUVs(const engine::Mesh& m, engine::Rect& uvBounds) {
  MeshAnalysisResult result;
  // The index -1 selects every primary UV, including those of vertices that no triangle uses.
  const bool out = hasOutOfBoundsUVs(m.uv[0], m, result, -1);
  uvBounds = result.uvRect;
  return out;
}

bool KexforgeUtility::hasOutOfBoundsUVs(const engine::Mesh* m, MeshAnalysisResult& putResultHere,
                                        int submeshIndex, int uvChannel) {
  if (!m) {
    // Only the flag is reset for a null mesh; uvRect keeps whatever the caller had in it.
    putResultHere.hasOutOfBoundsUVs = false;
    return false;
  }
  // A named empty list lets all three choices below be lvalues of one type, so uvs binds to the
  // mesh's own channel without copying it. It is static so that the reference stays valid.
  static const std::vector<engine::Vector2> kNone;
  const std::vector<engine::Vector2>& uvs = uvChannel == 0 ? m->uv[0] : uvChannel == 1 ? m->uv[1] : kNone;
  return hasOutOfBoundsUVs(uvs, *m, putResultHere, submeshIndex);
}

bool KexforgeUtility::hasOutOfBoundsUVs(const std::vector<engine::Vector2>& uvs, const engine::Mesh& m,
                                        MeshAnalysisResult& putResultHere, int submeshIndex) {
  // Having no UVs to examine counts as in bounds. Both fields are overwritten, so a reused result
  // carries nothing over from an earlier mesh.
  auto clear = [&] {
    putResultHere.uvRect = engine::Rect();
    putResultHere.hasOutOfBoundsUVs = false;
    return false;
  };
  if (uvs.empty() || submeshIndex >= m.SubMeshCount()) return clear();
  engine::Vector2 mn, mx;
  if (submeshIndex < 0) {
    // The bounds start from a real UV, not from zero, which would otherwise be pulled into the
    // rectangle: UVs from 0.25 to 0.75 must give a minimum of 0.25.
    mn = mx = uvs[0];
    for (const engine::Vector2& uv : uvs) {
      mn = engine::Vector2(std::min(mn.x, uv.x), std::min(mn.y, uv.y));
      mx = engine::Vector2(std::max(mx.x, uv.x), std::max(mx.y, uv.y));
    }
  } else {
    const std::vector<int>& tris = m.GetTriangles(submeshIndex);
    if (tris.empty()) return clear();
    // An index past the UV list is not the mesh's own vertex: it is skipped rather than read.
    bool any = false;
    for (int i : tris) {
      if (i < 0 || static_cast<std::size_t>(i) >= uvs.size()) continue;
      const engine::Vector2 uv = uvs[static_cast<std::size_t>(i)];
      // The first index that passes the range check seeds the bounds, which need not be the first
      // in the list. If none passes, the submesh is treated as having no UVs.
      if (!any) {
        mn = mx = uv;
        any = true;
      }
      mn = engine::Vector2(std::min(mn.x, uv.x), std::min(mn.y, uv.y));
      mx = engine::Vector2(std::max(mx.x, uv.x), std::max(mx.y, uv.y));
    }
    if (!any) return clear();
  }
  // The rectangle is stored as origin and size, not as two corners. UVs (-0.5, 0.25) and (1.5,
  // 0.75) give x -0.5, y 0.25, width 2 and height 0.5, and the flag is set because x leaves the
  // range on both sides.
  putResultHere.uvRect = engine::Rect(mn.x, mn.y, mx.x - mn.x, mx.y - mn.y);
  // The comparisons are strict, so UVs lying exactly on 0 or 1 are still in bounds.
  putResultHere.hasOutOfBoundsUVs = mn.x < 0.0f || mx.x > 1.0f || mx.y > 1.0f || mn.y < 0.0f;
  return putResultHere.hasOutOfBoundsUVs;
}

// The rule compares each triangle t of a submesh with the triangles of every later submesh in order and
// stops at the first one that shares a vertex with t (the same triangle shares all three): that triangle
// alone decides, shared triangle when it is the same, shared vertex otherwise. So the first triangle of the
// later submesh that uses each vertex is all that is needed, and the work is linear in the triangles.
int KexforgeUtility::doSubmeshesShareVertsOrTris(const engine::Mesh& m, MeshAnalysisResult& mar) {
  std::vector<std::vector<KX_Triangle>> submeshes(static_cast<std::size_t>(std::max(m.SubMeshCount(), 0)));
  for (std::size_t s = 0; s < submeshes.size(); ++s) {
    const std::vector<int>& ts = m.GetTriangles(static_cast<int>(s));
    // Written as i + 2 < size, the test needs no subtraction, which would wrap around for an empty
    // unsigned size. One or two leftover indexes at the end are ignored.
    for (std::size_t i = 0; i + 2 < ts.size(); i += 3) {
      KX_Triangle t;
      t.Initialize(ts, i, static_cast<std::int32_t>(s));
      submeshes[s].push_back(t);
    }
  }
  bool sharedVerts = false, sharedTris = false;
  std::unordered_map<std::int32_t, std::size_t> firstUse;
  // The later submesh is the outer loop so that its vertex table is built once and then serves
  // every earlier submesh. Submesh 0 has none before it, so the loop starts at 1.
  for (std::size_t b = 1; b < submeshes.size() && !sharedTris; ++b) {
    const std::vector<KX_Triangle>& later = submeshes[b];
    firstUse.clear();
    firstUse.reserve(later.size() * 3);
    // emplace leaves an existing entry alone, so each vertex keeps the lowest triangle number that
    // uses it. Plain assignment would keep the last one and change which triangle decides.
    for (std::size_t u = 0; u < later.size(); ++u)
      for (std::int32_t v : later[u].vs) firstUse.emplace(v, u);
    for (std::size_t a = 0; a < b && !sharedTris; ++a)
      for (const KX_Triangle& t : submeshes[a]) {
        // The list size stands for "no triangle found", since valid positions are smaller. For t =
        // {0, 1, 2} against {2, 3, 4} and then {0, 1, 2}, vertex 2 maps to triangle 0 and the
        // others to triangle 1. The minimum is 0, so {2, 3, 4} decides and t counts as sharing a
        // vertex.
        std::size_t first = later.size();
        for (std::int32_t v : t.vs)
          if (auto it = firstUse.find(v); it != firstUse.end()) first = std::min(first, it->second);
        if (first == later.size()) continue;
        if (t.isSame(later[first])) {
          // A shared triangle is the strongest result, so both outer loops stop on this flag too.
          // A shared vertex only gets recorded, because a later pair may still raise the result.
          sharedTris = true;
          break;
        }
        sharedVerts = true;
      }
  }
  // Sharing a triangle implies sharing its vertexes, so both flags are set, even if sharedVerts
  // was never raised.
  if (sharedTris) {
    mar.hasOverlappingSubmeshVerts = true;
    mar.hasOverlappingSubmeshTris = true;
    return 2;
  }
  mar.hasOverlappingSubmeshVerts = sharedVerts;
  mar.hasOverlappingSubmeshTris = false;
  return sharedVerts ? 1 : 0;
}

// Materials are compared by identity, not by content: two separate materials with equal settings
// are distinct, while two null entries are not. Lists of zero or one material give true.
bool KexforgeUtility::AreAllSharedMaterialsDistinct(
    const std::vector<std::shared_ptr<engine::Material>>& sharedMaterials) {
  for (std::size_t i = 0; i < sharedMaterials.size(); ++i)
    for (std::size_t j = i + 1; j < sharedMaterials.size(); ++j)
      if (sharedMaterials[i] == sharedMaterials[j]) return false;
  return true;
}

std::shared_ptr<engine::Texture2D> KexforgeUtility::createTextureCopy(const engine::Texture2D& source) {
  auto copy = std::make_shared<engine::Texture2D>(source.Width(), source.Height(),
                                                  engine::TextureFormat::ARGB32, true);
  copy->SetPixels(source.GetPixels());
  return copy;
}

void KexforgeUtility::setSolidColor(engine::Texture2D& t, const engine::Color& c) {
  t.Fill(c);
  t.Apply();
}

std::shared_ptr<engine::Texture2D> KexforgeUtility::resampleTexture(const engine::Texture2D& source,
                                                                    int width, int height) {
  using engine::TextureFormat;
  // Passing this format check is not enough: a DXT1 source is accepted here but still needs
  // readable pixels in the next one.
  const TextureFormat f = source.Format();
  if (f != TextureFormat::Alpha8 && f != TextureFormat::RGB24 && f != TextureFormat::RGBA32 &&
      f != TextureFormat::ARGB32 && f != TextureFormat::DXT1 && f != TextureFormat::BGRA32) {
    Log::Error("Can only resize textures in formats ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT");
    return nullptr;
  }
  // A compressed or non-readable texture has no pixels to sample: resampled, it would be black.
  if (source.Pixels().empty()) {
    Log::Error("Texture " + source.Name() + " (" + engine::TextureFormatName(f) +
               ") has no pixels that can be read, so it cannot be resized");
    return nullptr;
  }
  // The size is checked before the texture is allocated, and this also keeps the divisions in the
  // sampling loop away from zero.
  if (width < 1 || height < 1 || width > engine::Texture2D::kMaxSize ||
      height > engine::Texture2D::kMaxSize) {
    Log::Error(fmt::format("Cannot resize a texture to {} by {} pixels", width, height));
    return nullptr;
  }
  auto out = std::make_shared<engine::Texture2D>(width, height, TextureFormat::ARGB32, true);
  // Each coordinate is divided by the full size, not by size minus one: a width of 4 samples at 0,
  // 0.25, 0.5 and 0.75 and never at 1. The casts matter, since integer division would give 0 for
  // every pixel.
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      out->SetPixel(x, y,
                    source.GetPixelBilinear(static_cast<float>(x) / static_cast<float>(width),
                                            static_cast<float>(y) / static_cast<float>(height)));
  out->Apply();
  return out;
}

bool KexforgeUtility::GetBounds(engine::SceneObject* go, engine::Bounds& b) {
  // The box is reset before any check, so a failed call never leaves the caller's old bounds in
  // place.
  b = engine::Bounds();
  if (!go) {
    Log::Error("go paramater was null");
    return false;
  }
  engine::Renderer* r = GetRenderer(go);
  if (!r) {
    Log::Error("GetBounds must be called on an object with a Renderer");
    return false;
  }
  b = r->WorldBounds();
  return true;
}

void KexforgeUtility::Destroy(engine::Object* o) {
  engine::Destroy(o);
}

}  // namespace Quillmore::Vorn::Core
