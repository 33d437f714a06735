#pragma once
// Static operations over engine objects shared by the whole baking library: a source object's materials,
// mesh and renderer, UV bounds, submeshes that share vertices or triangles, texture copies, fills and
// resamples, world bounds.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace Quillmore::Vorn::Core {

struct MeshAnalysisResult {
  engine::Rect uvRect;
  bool hasOutOfBoundsUVs = false;
  bool hasOverlappingSubmeshVerts = false;
  bool hasOverlappingSubmeshTris = false;
  float submeshArea = 0.0f;
};

class KexforgeUtility {
 public:
  // One triangle of a submesh, its vertex indexes in ascending order.
  struct KX_Triangle {
    std::int32_t submeshIdx = 0;
    std::array<std::int32_t, 3> vs{};

    void Initialize(const std::vector<int>& ts, std::size_t idx, std::int32_t sIdx);
    // The same three vertexes, in another submesh.
    bool isSame(const KX_Triangle& obj) const;
    // A vertex in common, in another submesh.
    bool sharesVerts(const KX_Triangle& obj) const;
  };

  // The materials of the object's renderer, cut to its mesh's submesh count; none (with an error) when it
  // has no renderer or no mesh. ArgumentError when it has a mesh renderer but no mesh filter.
  static std::vector<std::shared_ptr<engine::Material>> GetGOMaterials(engine::SceneObject* go);
  static std::shared_ptr<engine::Mesh> GetMesh(engine::SceneObject* go);
  static void SetMesh(engine::SceneObject* go, std::shared_ptr<engine::Mesh> m);
  static engine::Renderer* GetRenderer(engine::SceneObject* go);
  static void DisableRendererInSource(engine::SceneObject* go);

  // Whether some UV leaves 0..1, with the bounding rectangle of the UVs examined.
  static bool hasOutOfBoundsUVs(const engine::Mesh& m, engine::Rect& uvBounds);
  // Channel 0 the primary UVs, 1 the second, any other none; submesh index negative: every UV.
  static bool hasOutOfBoundsUVs(const engine::Mesh* m, MeshAnalysisResult& putResultHere, int submeshIndex,
                                int uvChannel = 0);
  static bool hasOutOfBoundsUVs(const std::vector<engine::Vector2>& uvs, const engine::Mesh& m,
                                MeshAnalysisResult& putResultHere, int submeshIndex = -1);

  // 2 when two submeshes hold the same triangle, 1 when they only share a vertex, else 0.
  static int doSubmeshesShareVertsOrTris(const engine::Mesh& m, MeshAnalysisResult& mar);

  static bool AreAllSharedMaterialsDistinct(
      const std::vector<std::shared_ptr<engine::Material>>& sharedMaterials);
  // Every element of b is the very same object as some element of a.
  template <typename T>
  static bool ArrayBIsSubsetOfA(const std::vector<T*>& a, const std::vector<T*>& b) {
    for (T* x : b) {
      bool found = false;
      for (T* y : a)
        if (x == y) {
          found = true;
          break;
        }
      if (!found) return false;
    }
    return true;
  }

  // An ARGB32 copy with mipmaps of the source's colours, not yet uploaded.
  static std::shared_ptr<engine::Texture2D> createTextureCopy(const engine::Texture2D& source);
  // Every pixel the colour, then uploaded.
  static void setSolidColor(engine::Texture2D& t, const engine::Color& c);
  // A bilinear resample to width by height as a new ARGB32 texture with mipmaps; none, with an error, for
  // a source format it cannot read.
  static std::shared_ptr<engine::Texture2D> resampleTexture(const engine::Texture2D& source, int width,
                                                            int height);

  // The world bounds of the object's renderer; false, with a zero box and an error, without one.
  static bool GetBounds(engine::SceneObject* go, engine::Bounds& b);
  static void Destroy(engine::Object* o);
};

}  // namespace Quillmore::Vorn::Core
