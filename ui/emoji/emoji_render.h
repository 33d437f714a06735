#pragma once
// The renderers of the inline sprite text: they turn the quads the texts computed for their tags into
// sprite graphics, meshes of textured quads with one atlas texture per graphic. The manager owns one:
// - UnitRender (render type 1, the default): each text gets its own graphics, one per atlas it uses, as its
//   children, so the sprites move with the text;
// - EmojiRenderGroup (render type 0): the texts of one canvas share one graphic per atlas under the
//   manager, rebuilt when a text moves.
// Both rebuild the meshes of queued texts once per late frame step and animate multi-frame sprites at
// `Speed` frames per second. A rebuild of a text writes all its tags again: the first quad written into a
// graphic in that pass replaces the graphic's quads, later ones are appended; an animation step that
// changes a frame rewrites the text (unit) or the canvas's graphics (group) the same way.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/mesh_graphic.h"
#include "ui/emoji/sprite_asset.h"
#include "ui/emoji/unit_mesh_info.h"

namespace engine {
class Canvas;
}

namespace Glimmet {

class IFillData;
class InlineManager;
class InlineText;
class SpriteGraphic;

enum class EmojiRenderType : std::int32_t { RenderGroup = 0, RenderUnit = 1, RenderBoth = 2 };
enum class EmojiRenderMesh : std::int32_t { Emoji = 0 };

using TextHandle = engine::Handle<InlineText>;
using GraphicHandle = engine::Handle<SpriteGraphic>;

class IEmojiRender {
 public:
  virtual ~IEmojiRender() = default;
  virtual EmojiRenderType renderType() const = 0;
  virtual float Speed() const = 0;
  virtual void SetSpeed(float speed) = 0;
  // The registered texts still alive.
  virtual std::vector<InlineText*> GetAllRenders() const = 0;
  virtual std::vector<std::shared_ptr<SpriteAsset>> GetAllRenderAtlas() const = 0;
  // The texture a graphic draws (its mesh's atlas), or none.
  virtual engine::Texture* getRenderTexture(const SpriteGraphic* graphic) const = 0;
  virtual bool isRendingAtlas(const std::shared_ptr<SpriteAsset>& asset) const = 0;
  virtual void PrepareAtlas(const std::shared_ptr<SpriteAsset>& asset) = 0;
  // Registers the text and queues it; true when it was queued now.
  virtual bool TryRendering(InlineText* text) = 0;
  virtual void DisRendering(InlineText* text) = 0;
  virtual void Clear() = 0;
  // The graphic is being destroyed: forget it.
  virtual void Release(SpriteGraphic* graphic) = 0;
  virtual void FillMesh(SpriteGraphic* graphic, engine::VertexHelper& vh) = 0;
  // The late frame step: rebuilds what is queued, then animates.
  virtual void LateUpdate() = 0;
  // Draws the quad outlines of a graphic for an editor's scene view; there is none here.
  virtual void DrawGizmos(SpriteGraphic* graphic) = 0;
  virtual void Dispose() = 0;
};

// A graphic of textured quads that a renderer fills.
class SpriteGraphic : public engine::MeshGraphic {
  ZR5_TYPE(SpriteGraphic, engine::MeshGraphic, "Glimmet.SpriteGraphic")

 public:
  SpriteGraphic();

  // The renderer that fills it from now on (none detaches it).
  void Draw(const std::shared_ptr<IEmojiRender>& rd) { _Render = rd; }
  IEmojiRender* Render() const { return _Render.lock().get(); }
  // It received mesh data since its last mesh build.
  void SetDirtyMask() { isDirty = true; }
  bool isDirty = false;

  // The renderer's texture for it, else the default white texture.
  engine::Texture* mainTexture() const override;

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  std::weak_ptr<IEmojiRender> _Render;
};

// The quad filler both renderers use.
class EmojiRenderRect {
 public:
  EmojiRenderRect() = delete;
  // Nothing without a mesh or an atlas texture; "data error" when the counts differ; else every vertex
  // with the graphic's colour and its texture coordinate, two triangles per complete quad.
  static void FillMesh(const SpriteGraphic& graphic, engine::VertexHelper& vh,
                       const UnitMeshInfo* rendermesh);
};

class RenderRectFactory {
 public:
  RenderRectFactory() = delete;
  static void FillMesh(const SpriteGraphic&, engine::VertexHelper&, const UnitMeshInfo*, EmojiRenderMesh) {}
};

// What both renderers share: the manager, the speed, the atlases and texts, the queue and the clock.
class EmojiRenderBase : public IEmojiRender, public std::enable_shared_from_this<EmojiRenderBase> {
 public:
  explicit EmojiRenderBase(InlineManager* manager);
  ~EmojiRenderBase() override;

  float Speed() const override { return speed_; }
  void SetSpeed(float speed) override { speed_ = speed; }
  std::vector<InlineText*> GetAllRenders() const override;
  std::vector<std::shared_ptr<SpriteAsset>> GetAllRenderAtlas() const override;
  bool isRendingAtlas(const std::shared_ptr<SpriteAsset>& asset) const override;
  void PrepareAtlas(const std::shared_ptr<SpriteAsset>& asset) override;
  bool TryRendering(InlineText* text) override;
  // Forgets the text and queues it for one more rebuild.
  void DisRendering(InlineText* text) override;
  void DrawGizmos(SpriteGraphic*) override {}

 protected:
  // The prepared atlas of that id with a texture, or none after "missing {0} atlas".
  std::shared_ptr<SpriteAsset> AtlasFor(std::int32_t id) const;
  // A spare graphic object from the holder `holderName` (made with `batch` graphics when missing), moved
  // under `parent`, or a new one made there.
  static SpriteGraphic* TakeGraphic(engine::Handle<engine::SceneObject>& holder, const char* holderName,
                                    int batch, engine::Transform* parent);
  // Sets each multi-frame record of the text to the frame `frame` (modulo its count): true when one changed.
  bool StepFrames(InlineText& text, int frame);
  // The frame number at `now` of the clock the renderer animates by (the first call starts it), or none
  // while it is just starting or the number is 0.
  std::optional<int> FrameAt(double now);
  // Writes the record's quad, in `text`'s space, into `into` for a graphic: the first write of a pass
  // replaces, later ones append.
  void WriteQuad(InlineText& text, SpriteGraphic& graphic, const std::shared_ptr<SpriteAsset>& atlas,
                 IFillData& record, UnitMeshInfo& into, bool first);

  engine::Handle<InlineManager> manager;
  float speed_ = 5.0f;
  std::shared_ptr<std::vector<std::shared_ptr<SpriteAsset>>> allatlas;
  std::shared_ptr<std::vector<TextHandle>> alltexts;
  std::shared_ptr<std::vector<TextHandle>> rebuildqueue;
  std::shared_ptr<UnitMeshInfo> tempMesh;
  std::optional<double> _time;
};

class UnitRender : public EmojiRenderBase {
 public:
  explicit UnitRender(InlineManager* manager) : EmojiRenderBase(manager) {}

  EmojiRenderType renderType() const override { return EmojiRenderType::RenderUnit; }
  engine::Texture* getRenderTexture(const SpriteGraphic* graphic) const override;
  void Clear() override;
  void Release(SpriteGraphic* graphic) override;
  void FillMesh(SpriteGraphic* graphic, engine::VertexHelper& vh) override;
  void LateUpdate() override;
  void Dispose() override;

  // The holder of spare graphics ("UnitRenderPool", ten made at once); none until the first graphic.
  static engine::Handle<engine::SceneObject> PoolObj;

  // The text's graphics, in the order made.
  std::vector<SpriteGraphic*> GraphicsOf(const InlineText* text) const;

 private:
  struct TextGraphics {
    TextHandle text;
    std::shared_ptr<std::vector<GraphicHandle>> graphics;
  };
  // Writes every record of the text that is not ignored, then empties its graphics that got nothing.
  void RebuildText(InlineText& text);
  SpriteGraphic* GraphicFor(InlineText& text, const std::shared_ptr<SpriteAsset>& atlas, bool create);
  void Empty(SpriteGraphic& graphic);

  // By the text's instance id.
  std::unordered_map<int, TextGraphics> textGraphics;
  // By the graphic's instance id.
  std::unordered_map<int, std::shared_ptr<UnitMeshInfo>> renderData;
};

class EmojiRenderGroup : public EmojiRenderBase {
 public:
  explicit EmojiRenderGroup(InlineManager* manager) : EmojiRenderBase(manager) {}

  struct CanvasGraphicGroup {
    engine::Handle<engine::Canvas> canvas;
    std::int32_t AtlasID = 0;
    GraphicHandle graphic;
    std::shared_ptr<UnitMeshInfo> mesh;
    bool isDirty = false;
  };
  struct ListenerData {
    engine::Vector3 worldpos;
    engine::Quaternion worldquat;
    engine::Vector3 scale;
  };

  EmojiRenderType renderType() const override { return EmojiRenderType::RenderGroup; }
  engine::Texture* getRenderTexture(const SpriteGraphic* graphic) const override;
  void DisRendering(InlineText* text) override;
  void Clear() override;
  void Release(SpriteGraphic* graphic) override;
  void FillMesh(SpriteGraphic* graphic, engine::VertexHelper& vh) override;
  void LateUpdate() override;
  void Dispose() override;

  // The holder of spare graphics ("GroupRenderPool", four made at once).
  static engine::Handle<engine::SceneObject> PoolObj;

  const std::vector<CanvasGraphicGroup>& Groups() const { return GraphicTasks; }

 private:
  void RebuildAll();
  CanvasGraphicGroup* GroupFor(engine::Canvas* canvas, std::int32_t atlasId, bool create);
  const CanvasGraphicGroup* GroupOf(const SpriteGraphic* graphic) const;

  std::vector<CanvasGraphicGroup> GraphicTasks;
  // By the text's instance id.
  std::unordered_map<int, ListenerData> listeners;
};

}  // namespace Glimmet
