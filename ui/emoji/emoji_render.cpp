/*
 * Draws the sprites inside texts as quads on separate graphic objects. Texts enter a queue through
 * TryRendering and DisRendering; LateUpdate works it off, writes the sprite records into pooled
 * meshes and marks the graphics dirty, and each graphic then fetches its texture and vertices from
 * its renderer. LateUpdate also advances animated sprites and rebuilds when a frame changed.
 * UnitRender gives a text its own graphic per atlas, while EmojiRenderGroup shares one among the
 * texts of a canvas that use the same atlas. After Dispose, LateUpdate does nothing.
 */
#include "ui/emoji/emoji_render.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "ui/emoji/emoji_pools.h"
#include "ui/emoji/emoji_tools.h"
#include "ui/emoji/inline_manager.h"
#include "ui/emoji/inline_text.h"

namespace Glimmet {
namespace {

using AtlasList = std::vector<std::shared_ptr<SpriteAsset>>;

template <typename List, typename T>
bool Contains(const List& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool HasRecords(const InlineText& text) {
  const auto* records = text.PopEmojiData();
  return records && !records->empty();
}

// A graphic object "pre_Sprite" under `parent`: local pose identity, the parent's layer and tag.
SpriteGraphic* NewGraphic(engine::Transform* parent) {
  engine::SceneObject* o = engine::SceneObject::Create("pre_Sprite", parent);
  o->AddComponent<engine::RectTransform>();
  engine::Transform* t = o->GetTransform();
  t->SetLocalPosition(engine::Vector3::Zero);
  t->SetLocalScale(engine::Vector3::One);
  t->SetLocalRotation(engine::Quaternion::Identity);
  if (engine::SceneObject* p = parent ? parent->GetSceneObject() : nullptr) {
    o->SetLayer(p->Layer());
    o->SetTag(p->Tag());
  }
  return o->AddComponent<SpriteGraphic>();
}

}  // namespace

// Parents of the spare graphics, shared by the renderers of each class. TakeGraphic creates the
// holder on first use, and again if the handle has become empty.
engine::Handle<engine::SceneObject> UnitRender::PoolObj;
engine::Handle<engine::SceneObject> EmojiRenderGroup::PoolObj;

// ---- the sprite graphic ----

SpriteGraphic::SpriteGraphic() {
  raycastTarget = false;
}

engine::Texture* SpriteGraphic::mainTexture() const {
  if (IEmojiRender* render = Render())
    if (engine::Texture* texture = render->getRenderTexture(this)) return texture;
  return WhiteTexture();
}

// A graphic with no renderer ends up with an empty mesh, so detaching the renderer hides the
// sprites while the object stays available for reuse.
void SpriteGraphic::OnPopulateMesh(engine::VertexHelper& vh) {
  vh.Clear();
  if (IEmojiRender* render = Render()) render->FillMesh(this, vh);
  isDirty = false;
}

void SpriteGraphic::OnStart() {
  EmojiTools::AddObjectMemory(sizeof(SpriteGraphic));
}

void SpriteGraphic::OnDestroy() {
  // The renderer is held weakly and may be gone before the graphic. Locking it keeps it alive
  // through Release, which drops its records of this graphic and returns the mesh to the pool.
  if (std::shared_ptr<IEmojiRender> render = _Render.lock()) render->Release(this);
  _Render.reset();
  EmojiTools::RemoveObjectMemory(sizeof(SpriteGraphic));
  engine::MeshGraphic::OnDestroy();
}

void EmojiRenderRect::FillMesh(const SpriteGraphic& graphic, engine::VertexHelper& vh,
                               const UnitMeshInfo* rendermesh) {
  if (!rendermesh || !rendermesh->getTexture()) return;
  // Vertices and UVs are read with the same index below, so unequal counts must stop here.
  if (rendermesh->VertCnt() != rendermesh->UVCnt()) {
    engine::Log::Error("data error");
    return;
  }
  for (int i = 0; i < rendermesh->VertCnt(); ++i)
    vh.AddVert(rendermesh->GetVert(i), graphic.color, rendermesh->GetUV(i));
  // Four vertices make one quad of two triangles: quad 1 uses 4, 5, 6 and 6, 7, 4. The condition
  // needs the quad's last vertex to exist, so an incomplete group at the end gets no triangles.
  for (int q = 0; 4 * q + 3 < rendermesh->VertCnt(); ++q) {
    vh.AddTriangle(4 * q, 4 * q + 1, 4 * q + 2);
    vh.AddTriangle(4 * q + 2, 4 * q + 3, 4 * q);
  }
}

// ---- what both renderers share ----

EmojiRenderBase::EmojiRenderBase(InlineManager* owner)
    : manager(owner),
      allatlas(ListPool<std::shared_ptr<SpriteAsset>>::Get()),
      alltexts(ListPool<TextHandle>::Get()),
      rebuildqueue(ListPool<TextHandle>::Get()),
      tempMesh(UnitMeshInfoPool::Get()) {}

// The pooled lists and the scratch mesh go back through Dispose, which this destructor does not
// call.
EmojiRenderBase::~EmojiRenderBase() = default;

// Returns a separate list of the texts still alive, so callers can loop over it while alltexts
// changes.
std::vector<InlineText*> EmojiRenderBase::GetAllRenders() const {
  std::vector<InlineText*> texts;
  if (alltexts)
    for (const TextHandle& h : *alltexts)
      if (InlineText* t = h.Get()) texts.push_back(t);
  return texts;
}

std::vector<std::shared_ptr<SpriteAsset>> EmojiRenderBase::GetAllRenderAtlas() const {
  return allatlas ? *allatlas : AtlasList{};
}

bool EmojiRenderBase::isRendingAtlas(const std::shared_ptr<SpriteAsset>& asset) const {
  return allatlas && Contains(*allatlas, asset);
}

void EmojiRenderBase::PrepareAtlas(const std::shared_ptr<SpriteAsset>& asset) {
  if (allatlas && !Contains(*allatlas, asset)) allatlas->push_back(asset);
}

// Registers the text and queues it for the next LateUpdate. The result tells whether it was newly
// queued: false for a null text, after Dispose, or when it was waiting already.
bool EmojiRenderBase::TryRendering(InlineText* text) {
  if (!text || !alltexts) return false;
  const TextHandle h(text);
  if (!Contains(*alltexts, h)) alltexts->push_back(h);
  if (Contains(*rebuildqueue, h)) return false;
  rebuildqueue->push_back(h);
  return true;
}

void EmojiRenderBase::DisRendering(InlineText* text) {
  if (!text || !alltexts) return;
  const TextHandle h(text);
  std::erase(*alltexts, h);
  // A removed text is still queued, because its sprites have to go: the group renderer rebuilds
  // its shared meshes without it, and the unit renderer empties its graphics if it has no records
  // left.
  if (!Contains(*rebuildqueue, h)) rebuildqueue->push_back(h);
}

std::shared_ptr<SpriteAsset> EmojiRenderBase::AtlasFor(std::int32_t id) const {
  if (allatlas)
    for (const std::shared_ptr<SpriteAsset>& atlas : *allatlas)
      if (atlas && atlas->ID == id) {
        // An atlas with a matching ID but no texture counts as missing. Callers may therefore use
        // texSource of a returned atlas without a test, and they skip the record on null.
        if (!atlas->texSource) break;
        return atlas;
      }
  engine::Log::Error("missing {} atlas", id);
  return nullptr;
}

// The first call fills the holder with `batch` spare graphics and takes the last; later calls take
// the first child. Once the spares are used up, a new graphic is made directly under the parent.
// The batch must be at least 1, since its last child is fetched by index.
SpriteGraphic* EmojiRenderBase::TakeGraphic(engine::Handle<engine::SceneObject>& holder,
                                            const char* holderName, int batch, engine::Transform* parent) {
  engine::SceneObject* chosen = nullptr;
  if (!holder) {
    holder = engine::SceneObject::Create(holderName);
    for (int i = 0; i < batch; ++i) NewGraphic(holder->GetTransform());
    chosen = holder->GetTransform()->GetChild(batch - 1)->GetSceneObject();
  } else if (holder->GetTransform()->ChildCount() > 0) {
    chosen = holder->GetTransform()->GetChild(0)->GetSceneObject();
  }
  SpriteGraphic* graphic = chosen ? chosen->GetComponent<SpriteGraphic>() : nullptr;
  if (!graphic) return NewGraphic(parent);
  // False keeps the local pose, so the graphic sits at identity under its new parent instead of
  // holding its world position.
  chosen->GetTransform()->SetParent(parent, false);
  return graphic;
}

// The first call only starts the clock. After that the frame is elapsed time times speed_,
// rounded: at speed 8, 0.5 gives frame 4, while 0.05 gives 0.4, which rounds to 0 and yields
// nothing. The upper bound keeps the conversion to int in range, and the negated comparison also
// turns away NaN.
std::optional<int> EmojiRenderBase::FrameAt(double now) {
  if (!_time) {
    _time = now;
    return std::nullopt;
  }
  const double f = std::nearbyint((now - *_time) * static_cast<double>(speed_));
  if (!(f > 0.0) || f > 2e9) return std::nullopt;
  return static_cast<int>(f);
}

bool EmojiRenderBase::StepFrames(InlineText& text, int frame) {
  InlineManager* owner = manager.Get();
  const auto* records = text.PopEmojiData();
  if (!owner || !records) return false;
  bool changed = false;
  for (const std::shared_ptr<IFillData>& record : *records) {
    if (record->ignore()) continue;
    std::shared_ptr<SpriteAsset> atlas;
    SpriteInfoGroup* group = owner->FindSpriteGroup(record->Tag(), atlas);
    if (!group || group->spritegroups.size() <= 1) continue;
    // The running frame number wraps around the group's length: frame 12 of a five-frame group
    // shows index 2.
    const std::size_t index = static_cast<std::size_t>(frame) % group->spritegroups.size();
    const QuadUV* uv = &group->spritegroups[index].uv;
    // Compared by address: the UVs point into the sprite group itself, so the same frame means the
    // same pointer and needs no rebuild.
    if (record->uv().get() == uv) continue;
    // This shared pointer shares ownership of the atlas but points at one quad inside it, so the
    // atlas lives as long as a record uses its UVs.
    record->setUv(std::shared_ptr<const QuadUV>(atlas, uv));
    changed = true;
  }
  return changed;
}

// Builds one quad in the scratch mesh, which the caller must have provided, and moves it into the
// graphic's mesh. Corners go from the text's local space through world space into the graphic's,
// because in the group renderer the graphic hangs under the manager and not under the text.
void EmojiRenderBase::WriteQuad(InlineText& text, SpriteGraphic& graphic,
                                const std::shared_ptr<SpriteAsset>& atlas, IFillData& record,
                                UnitMeshInfo& into, bool first) {
  UnitMeshInfo& t = *tempMesh;
  t.SetAtlas(atlas);
  t.SetUVLen(4);
  t.SetVertLen(4);
  const engine::Transform* from = text.GetTransform();
  const engine::Transform* to = graphic.GetTransform();
  const std::shared_ptr<const QuadUV>& uv = record.uv();
  for (int k = 0; k < 4; ++k) {
    const engine::Vector3 world = from->TransformPoint(record.pos()[static_cast<std::size_t>(k)]);
    t.SetVert(k, to->InverseTransformPoint(world));
    t.SetUV(k, uv ? (*uv)[static_cast<std::size_t>(k)] : engine::Vector2());
  }
  // The first quad of a pass replaces what the last pass left in the mesh, and later ones are
  // appended. Passing `first` wrongly would either pile up old quads or lose those just written.
  if (first) {
    if (!into.Equals(t)) into.Copy(t);
  } else {
    into.AddCopy(t);
    t.Clear();
  }
  const bool drawable = into.VertCnt() >= 4 && into.UVCnt() >= 4;
  // shared_from_this requires this renderer to be owned by a shared pointer already.
  graphic.Draw(drawable ? std::static_pointer_cast<IEmojiRender>(shared_from_this()) : nullptr);
  graphic.SetDirtyMask();
  graphic.SetVerticesDirty();
}

// ---- one set of graphics per text ----

std::vector<SpriteGraphic*> UnitRender::GraphicsOf(const InlineText* text) const {
  std::vector<SpriteGraphic*> out;
  if (!text) return out;
  auto it = textGraphics.find(text->GetInstanceID());
  if (it == textGraphics.end()) return out;
  for (const GraphicHandle& h : *it->second.graphics)
    if (SpriteGraphic* g = h.Get()) out.push_back(g);
  return out;
}

engine::Texture* UnitRender::getRenderTexture(const SpriteGraphic* graphic) const {
  if (!graphic) return nullptr;
  auto it = renderData.find(graphic->GetInstanceID());
  return it == renderData.end() ? nullptr : it->second->getTexture();
}

// textGraphics is kept, but its graphics no longer have a mesh record, so their next FillMesh adds
// nothing.
void UnitRender::Clear() {
  if (alltexts) alltexts->clear();
  for (auto& [id, mesh] : renderData) UnitMeshInfoPool::Release(mesh);
  renderData.clear();
  if (allatlas) allatlas->clear();
  if (rebuildqueue) rebuildqueue->clear();
}

void UnitRender::Release(SpriteGraphic* graphic) {
  if (!graphic) return;
  if (auto it = renderData.find(graphic->GetInstanceID()); it != renderData.end()) {
    UnitMeshInfoPool::Release(it->second);
    renderData.erase(it);
  }
  const GraphicHandle h(graphic);
  // The graphic does not tell which text it serves, so the list of each text is searched.
  for (auto& [id, entry] : textGraphics) std::erase(*entry.graphics, h);
}

void UnitRender::FillMesh(SpriteGraphic* graphic, engine::VertexHelper& vh) {
  if (!graphic) return;
  auto it = renderData.find(graphic->GetInstanceID());
  EmojiRenderRect::FillMesh(*graphic, vh, it == renderData.end() ? nullptr : it->second.get());
}

// Detaches the renderer but keeps the graphic and its mesh record, whose texture lets GraphicFor
// pick the graphic again.
void UnitRender::Empty(SpriteGraphic& graphic) {
  graphic.Draw(nullptr);
  graphic.SetDirtyMask();
  graphic.SetVerticesDirty();
}

SpriteGraphic* UnitRender::GraphicFor(InlineText& text, const std::shared_ptr<SpriteAsset>& atlas,
                                      bool create) {
  TextGraphics& entry = textGraphics[text.GetInstanceID()];
  if (!entry.graphics) {
    entry.text = &text;
    entry.graphics = ListPool<GraphicHandle>::Get();
  }
  // A graphic is found by the atlas its mesh holds, so that one emptied earlier is used again.
  for (const GraphicHandle& h : *entry.graphics) {
    SpriteGraphic* g = h.Get();
    if (!g) continue;
    auto data = renderData.find(g->GetInstanceID());
    if (data != renderData.end() && data->second->getTexture() == atlas->texSource.get()) return g;
  }
  if (!create) return nullptr;
  SpriteGraphic* made = TakeGraphic(PoolObj, "UnitRenderPool", 10, text.GetTransform());
  entry.graphics->push_back(made);
  return made;
}

// Rewrites the graphics of one text. For records of atlases A, A, B, the first replaces the mesh
// of A's graphic, the second appends to it for 8 vertices, and the third starts B's graphic.
// Without records or prepared atlases, the text's graphics are just emptied.
void UnitRender::RebuildText(InlineText& text) {
  const auto* records = text.PopEmojiData();
  if (!HasRecords(text) || !allatlas || allatlas->empty()) {
    for (SpriteGraphic* g : GraphicsOf(&text)) Empty(*g);
    return;
  }
  if (!tempMesh) tempMesh = UnitMeshInfoPool::Get();
  std::unordered_set<int> written;
  for (const std::shared_ptr<IFillData>& record : *records) {
    if (record->ignore()) continue;
    std::shared_ptr<SpriteAsset> atlas = AtlasFor(record->ID());
    if (!atlas) continue;
    SpriteGraphic* graphic = GraphicFor(text, atlas, true);
    std::shared_ptr<UnitMeshInfo>& data = renderData[graphic->GetInstanceID()];
    if (!data) data = UnitMeshInfoPool::Get();
    const bool first = written.insert(graphic->GetInstanceID()).second;
    // This also stores the atlas in the mesh record, which is how GraphicFor finds the same
    // graphic for the next record of that atlas.
    WriteQuad(text, *graphic, atlas, *record, *data, first);
  }
  // Graphics that got no quad in this pass belong to atlases the text no longer uses.
  for (SpriteGraphic* g : GraphicsOf(&text))
    if (!written.count(g->GetInstanceID())) Empty(*g);
}

void UnitRender::LateUpdate() {
  if (!rebuildqueue) return;
  // The queue is taken over before the rebuild, so a text queued meanwhile waits for the next
  // LateUpdate instead of disturbing this loop.
  const std::vector<TextHandle> queued = std::move(*rebuildqueue);
  rebuildqueue->clear();
  for (const TextHandle& h : queued)
    if (InlineText* text = h.Get()) RebuildText(*text);

  // Dispose drops the three lists together, so the test of rebuildqueue above covers alltexts and
  // allatlas too.
  if (alltexts->empty()) return;
  const std::optional<int> frame = FrameAt(engine::Time::TimeSinceStartDouble());
  if (!frame || allatlas->empty()) return;
  for (InlineText* text : GetAllRenders())
    if (HasRecords(*text) && StepFrames(*text, *frame)) RebuildText(*text);
}

// Gives the pooled objects back and empties the graphics, which stay under their texts. Pointers
// are reset and maps cleared, so a second call finds nothing to release twice.
void UnitRender::Dispose() {
  if (allatlas) ListPool<std::shared_ptr<SpriteAsset>>::Release(allatlas);
  if (alltexts) ListPool<TextHandle>::Release(alltexts);
  allatlas.reset();
  alltexts.reset();
  if (tempMesh) UnitMeshInfoPool::Release(tempMesh);
  tempMesh.reset();
  for (auto& [id, entry] : textGraphics) {
    // Must run before the list is released, since the pool clears it on return.
    for (const GraphicHandle& h : *entry.graphics)
      if (SpriteGraphic* g = h.Get()) Empty(*g);
    ListPool<GraphicHandle>::Release(entry.graphics);
  }
  textGraphics.clear();
  if (rebuildqueue) ListPool<TextHandle>::Release(rebuildqueue);
  rebuildqueue.reset();
  for (auto& [id, mesh] : renderData) UnitMeshInfoPool::Release(mesh);
  renderData.clear();
  _time.reset();
}

// ---- one set of graphics per canvas ----

EmojiRenderGroup::CanvasGraphicGroup* EmojiRenderGroup::GroupFor(engine::Canvas* canvas, std::int32_t atlasId,
                                                                 bool create) {
  // A group whose graphic is gone does not match, so a fresh one is made in its place. The
  // returned pointer leads into GraphicTasks; do not keep it across a change to that list.
  for (CanvasGraphicGroup& g : GraphicTasks)
    if (g.canvas.Get() == canvas && g.AtlasID == atlasId && g.graphic) return &g;
  if (!create || !manager) return nullptr;
  CanvasGraphicGroup g;
  g.canvas = canvas;
  g.AtlasID = atlasId;
  g.mesh = UnitMeshInfoPool::Get();
  g.graphic = TakeGraphic(PoolObj, "GroupRenderPool", 4, manager->GetTransform());
  GraphicTasks.push_back(std::move(g));
  return &GraphicTasks.back();
}

const EmojiRenderGroup::CanvasGraphicGroup* EmojiRenderGroup::GroupOf(const SpriteGraphic* graphic) const {
  for (const CanvasGraphicGroup& g : GraphicTasks)
    if (g.graphic.Get() == graphic) return &g;
  return nullptr;
}

engine::Texture* EmojiRenderGroup::getRenderTexture(const SpriteGraphic* graphic) const {
  const CanvasGraphicGroup* g = GroupOf(graphic);
  return g && g->mesh ? g->mesh->getTexture() : nullptr;
}

void EmojiRenderGroup::DisRendering(InlineText* text) {
  if (!text || !alltexts) return;
  // The stored position goes too, so a text that registers again is not compared with where it
  // stood before.
  listeners.erase(text->GetInstanceID());
  EmojiRenderBase::DisRendering(text);
}

// The groups keep their graphics and meshes; the next RebuildAll detaches those that no text
// writes to.
void EmojiRenderGroup::Clear() {
  if (alltexts) alltexts->clear();
  if (allatlas) allatlas->clear();
  if (rebuildqueue) rebuildqueue->clear();
  listeners.clear();
}

// Forgets the whole group, because a group without its graphic cannot draw; GroupFor makes another
// when a text needs it.
void EmojiRenderGroup::Release(SpriteGraphic* graphic) {
  if (!graphic) return;
  graphic->Draw(nullptr);
  std::erase_if(GraphicTasks, [graphic](CanvasGraphicGroup& g) {
    if (g.graphic.Get() != graphic) return false;
    UnitMeshInfoPool::Release(g.mesh);
    return true;
  });
}

void EmojiRenderGroup::FillMesh(SpriteGraphic* graphic, engine::VertexHelper& vh) {
  if (!graphic) return;
  const CanvasGraphicGroup* g = GroupOf(graphic);
  EmojiRenderRect::FillMesh(*graphic, vh, g ? g->mesh.get() : nullptr);
}

// Texts share meshes here, so the quads of one text cannot be replaced alone and the registered
// texts are written again together.
void EmojiRenderGroup::RebuildAll() {
  // Groups whose graphic went with its scene are forgotten.
  std::erase_if(GraphicTasks, [](CanvasGraphicGroup& g) {
    if (g.graphic) return false;
    UnitMeshInfoPool::Release(g.mesh);
    return true;
  });
  // During a rebuild isDirty means "written in this pass": it picks replacing or appending in
  // WriteQuad, and groups still unmarked at the end are detached.
  for (CanvasGraphicGroup& g : GraphicTasks) g.isDirty = false;
  if (!tempMesh) tempMesh = UnitMeshInfoPool::Get();
  for (InlineText* text : GetAllRenders()) {
    const auto* records = text->PopEmojiData();
    if (!records) continue;
    for (const std::shared_ptr<IFillData>& record : *records) {
      if (record->ignore()) continue;
      std::shared_ptr<SpriteAsset> atlas = AtlasFor(record->ID());
      if (!atlas) continue;
      CanvasGraphicGroup* g = GroupFor(text->canvas(), record->ID(), true);
      if (!g) continue;
      const bool first = !g->isDirty;
      g->isDirty = true;
      WriteQuad(*text, *g->graphic.Get(), atlas, *record, *g->mesh, first);
    }
  }
  for (CanvasGraphicGroup& g : GraphicTasks) {
    if (g.isDirty) continue;
    if (SpriteGraphic* graphic = g.graphic.Get()) {
      graphic->Draw(nullptr);
      graphic->SetDirtyMask();
      graphic->SetVerticesDirty();
    }
  }
}

void EmojiRenderGroup::LateUpdate() {
  if (!rebuildqueue) return;
  // A text that moved is written again (its sprites do not move with it).
  for (InlineText* text : GetAllRenders()) {
    if (!HasRecords(*text)) continue;
    const engine::Transform* t = text->GetTransform();
    // The first sight of a text only stores its pose; a later change of position queues it.
    auto [it, made] = listeners.try_emplace(text->GetInstanceID(),
                                            ListenerData{t->Position(), t->Rotation(), t->LocalScale()});
    if (made || it->second.worldpos == t->Position()) continue;
    it->second = {t->Position(), t->Rotation(), t->LocalScale()};
    if (!Contains(*rebuildqueue, TextHandle(text))) rebuildqueue->push_back(text);
  }
  // The queue works as a flag here: a single entry triggers the full rebuild, and its handles are
  // not looked up.
  if (!rebuildqueue->empty()) {
    RebuildAll();
    rebuildqueue->clear();
  }

  if (alltexts->empty()) return;
  const std::optional<int> frame = FrameAt(engine::Time::RealtimeSinceStartup());
  if (!frame || allatlas->empty()) return;
  bool changed = false;
  // The loop does not stop at the first change, since each animated text must advance before the
  // single rebuild that follows.
  for (InlineText* text : GetAllRenders())
    if (HasRecords(*text) && StepFrames(*text, *frame)) changed = true;
  if (changed) RebuildAll();
}

void EmojiRenderGroup::Dispose() {
  if (allatlas) ListPool<std::shared_ptr<SpriteAsset>>::Release(allatlas);
  if (alltexts) ListPool<TextHandle>::Release(alltexts);
  allatlas.reset();
  alltexts.reset();
  if (tempMesh) UnitMeshInfoPool::Release(tempMesh);
  tempMesh.reset();
  // Graphics are detached before their meshes return to the pool, where they are cleared for other
  // users.
  for (CanvasGraphicGroup& g : GraphicTasks) {
    if (SpriteGraphic* graphic = g.graphic.Get()) {
      graphic->Draw(nullptr);
      graphic->SetDirtyMask();
      graphic->SetVerticesDirty();
    }
    UnitMeshInfoPool::Release(g.mesh);
  }
  GraphicTasks.clear();
  if (rebuildqueue) ListPool<TextHandle>::Release(rebuildqueue);
  rebuildqueue.reset();
  listeners.clear();
  _time.reset();
}

}  // namespace Glimmet
