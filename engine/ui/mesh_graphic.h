#pragma once
// Graphics with a mesh of their own, built from vertices the graphic fills in (OnPopulateMesh), and the
// cycle that keeps it current: a change marks the graphic's vertices dirty (SetVerticesDirty), which queues
// it with the canvas update registry (canvas_update.h); once per frame, after the late update, every queued
// graphic rebuilds its mesh once. Changes of the rectangle's size and of the colour are noticed by the
// frame's look for changes (ui_watch.h), so plain field writes rebuild too.
//
// Subclasses that override OnEnable, OnDisable, OnDestroy or CheckSettings call this class's version.

#include <memory>

#include "engine/math/vector.h"
#include "engine/render/mesh.h"
#include "engine/ui/graphic.h"
#include "engine/ui/vertex_helper.h"

namespace engine {

class Canvas;
class RectTransform;
class Texture;
class Texture2D;

class MeshGraphic : public Graphic {
  ZR5_TYPE(MeshGraphic, Graphic, "Engine.UI.MeshGraphic")

 public:
  static void Describe(TypeBuilder<MeshGraphic>& t) {
    t.Method("SetVerticesDirty", &MeshGraphic::SetVerticesDirty).Method("Rebuild", &MeshGraphic::Rebuild);
  }

  MeshGraphic();
  ~MeshGraphic() override;

  // Marks the vertices dirty: the mesh is rebuilt at this frame's canvas update (or the next frame's, when
  // it has run). Does nothing on a destroyed graphic.
  virtual void SetVerticesDirty();
  bool IsVerticesDirty() const { return verticesDirty_; }
  // Builds the mesh now from OnPopulateMesh and clears the dirty mark.
  void Rebuild();

  // The mesh last built; empty before the first build.
  const Mesh& GetMesh() const { return *mesh_; }
  // The texture the mesh is drawn with: the default white texture unless a subclass draws another.
  virtual Texture* mainTexture() const;
  // The toolkit's default white texture: 4 x 4 opaque white pixels, made on first use and kept for the run.
  static Texture2D* WhiteTexture();

  RectTransform* rectTransform() const;
  // The nearest enabled canvas at or above the graphic, or none.
  Canvas* canvas() const;
  // The point as the canvas would draw it. Canvases here are not pixel-perfect, so it is the point itself.
  Vector2 PixelAdjustPoint(Vector2 point) const { return point; }

  // A change of the colour marks the vertices dirty.
  void CheckSettings() override;
  // A change of the rectangle's size since the last mark marks them dirty.
  void CheckRectSize();
  // Whether the graphic's content is also its size to the layout (a text): its dirty vertices then mark the
  // layout changed too, unless the layout's own change of its size dirtied them.
  virtual bool FeedsLayout() const { return false; }

 protected:
  // Fills `vh` with the graphic's vertices and triangles. By default one quad over the rectangle in the
  // graphic's colour.
  virtual void OnPopulateMesh(VertexHelper& vh);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class CanvasUpdateRegistry;
  std::shared_ptr<Mesh> mesh_;
  bool verticesDirty_ = false;
  bool rebuildQueued_ = false;
  bool checkingSize_ = false;
  // What the mesh was marked for last: a change of either marks it again.
  Vector2 markedSize_;
  Color markedColor_;
};

}  // namespace engine
