/*
 * Draws a rectangle as a single coloured quad whose mesh is rebuilt only after being marked.
 * Enabling, a new colour or a new size leads to SetVerticesDirty, which records the current size
 * and colour and registers the graphic; Rebuild then fills the mesh. Later checks compare against
 * those recorded values.
 */
#include "engine/ui/mesh_graphic.h"

#include "engine/core/engine.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_update.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

std::shared_ptr<Texture2D>& WhiteSlot() {
  static std::shared_ptr<Texture2D> white;
  return white;
}

// Registered during static initialization for its side effect. After a reset the next WhiteTexture
// call creates a new texture, so its raw pointer should not be kept across one.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] { WhiteSlot().reset(); }), true);

Vector2 RectSize(const RectTransform* rect) {
  if (!rect) return {};
  const Rect r = rect->GetRect();
  return {r.width, r.height};
}

}  // namespace

Texture2D* MeshGraphic::WhiteTexture() {
  std::shared_ptr<Texture2D>& white = WhiteSlot();
  if (!white) {
    white = std::make_shared<Texture2D>(4, 4);
    white->SetName("DefaultWhite");
    white->Fill(Color::White);
    white->Apply();
  }
  return white.get();
}

MeshGraphic::MeshGraphic() : mesh_(std::make_shared<Mesh>()) {}

MeshGraphic::~MeshGraphic() = default;

void MeshGraphic::SetVerticesDirty() {
  if (!IsAlive()) return;
  verticesDirty_ = true;
  markedSize_ = RectSize(rectTransform());
  markedColor_ = color;
  CanvasUpdateRegistry::RegisterGraphicForRebuild(this);
  // A size change found by CheckRectSize does not mark the layout, as the layout itself may have
  // set that size and would be asked to run again.
  if (!checkingSize_ && FeedsLayout()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void MeshGraphic::Rebuild() {
  VertexHelper vh;
  OnPopulateMesh(vh);
  vh.FillMesh(*mesh_);
  verticesDirty_ = false;
}

Texture* MeshGraphic::mainTexture() const {
  return WhiteTexture();
}

RectTransform* MeshGraphic::rectTransform() const {
  return RectTransform::From(GetTransform());
}

Canvas* MeshGraphic::canvas() const {
  return Canvas::Of(GetSceneObject());
}

void MeshGraphic::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  const RectTransform* rect = rectTransform();
  if (!rect) return;
  const Rect r = rect->GetRect();
  // Same order as the corners, clockwise from the top left, with v = 1 at the top.
  const Vector2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  const Vector3 corners[4] = {
      {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.yMin(), 0}, {r.xMin(), r.yMin(), 0}};
  std::array<UIVertex, 4> quad;
  for (int i = 0; i < 4; ++i) quad[static_cast<std::size_t>(i)] = {corners[i], color, uv[i]};
  vh.AddUIVertexQuad(quad);
}

void MeshGraphic::OnEnable() {
  SetVerticesDirty();
}

void MeshGraphic::OnDisable() {
  CanvasUpdateRegistry::UnRegisterGraphicForRebuild(this);
  if (FeedsLayout()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// Keeps the registry from holding a pointer to a destroyed graphic.
void MeshGraphic::OnDestroy() {
  CanvasUpdateRegistry::UnRegisterGraphicForRebuild(this);
}

// A colour changed while disabled is picked up by OnEnable, which marks the graphic anyway.
void MeshGraphic::CheckSettings() {
  if (!(color == markedColor_) && IsActiveAndEnabled()) SetVerticesDirty();
}

// Compares the size alone, so merely moving the rectangle causes no rebuild.
void MeshGraphic::CheckRectSize() {
  if (!IsActiveAndEnabled() || RectSize(rectTransform()) == markedSize_) return;
  checkingSize_ = true;
  SetVerticesDirty();
  checkingSize_ = false;
}

}  // namespace engine
