/*
 * Connects the texts below one object with the atlases and the renderer that draws them. Creation
 * makes the renderer, loads the listed atlases, indexes their tags and then marks the texts dirty,
 * in that order because parsing a text needs the three earlier results. Afterwards texts look up
 * tags here and register to be queued, and the late update passes control to the renderer. The
 * loaded atlas list is shared by the lookups: ids are searched in it directly, tags through an
 * index built from it.
 */
#include "ui/emoji/inline_manager.h"

#include <fmt/format.h>

#include <filesystem>
#include <functional>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "foundation/config/app_const.h"
#include "resources/resource_manager.h"
#include "ui/emoji/emoji_tools.h"
#include "ui/emoji/inline_text.h"

namespace Glimmet {
namespace {

// Every inline text at or below `object`.
void ForEachText(engine::SceneObject* object, const std::function<void(InlineText&)>& f) {
  if (!object) return;
  for (const auto& c : object->Components())
    if (auto* text = dynamic_cast<InlineText*>(c.get()); text && text->IsAlive()) f(*text);
  // Walks a copy of the child list, so a callback that changes the list does not invalidate the
  // loop.
  for (engine::Transform* child : std::vector<engine::Transform*>(object->GetTransform()->Children()))
    ForEachText(child->GetSceneObject(), f);
}

}  // namespace

InlineManager::~InlineManager() = default;

void InlineManager::OnCreate() {
  Initialize();
  EmojiTools::AddObjectMemory(sizeof(InlineManager));
}

void InlineManager::Initialize() {
  // Set before ForceRebuild, because a text parses at once only when it sees this flag; otherwise
  // it would start a waiting routine.
  hasInit_ = true;
  InitRender();
  PreLoad();
  RebuildTagList();
  ForceRebuild();
}

void InlineManager::InitRender() {
  if (_render && _render->renderType() == _renderType) return;
  std::shared_ptr<IEmojiRender> made;
  if (_renderType == EmojiRenderType::RenderUnit) {
    made = std::make_shared<UnitRender>(this);
  } else if (_renderType == EmojiRenderType::RenderGroup) {
    made = std::make_shared<EmojiRenderGroup>(this);
  } else {
    engine::Log::Error("not support yet");
    SetEnabled(false);
    return;
  }
  made->SetSpeed(_animationspeed);
  if (_render) {
    // Texts and atlases are read from the old renderer before it is disposed of, and registering a
    // text also queues it for its first rebuild in the new one.
    for (InlineText* text : _render->GetAllRenders()) made->TryRendering(text);
    for (const std::shared_ptr<SpriteAsset>& atlas : _render->GetAllRenderAtlas()) made->PrepareAtlas(atlas);
    _render->Dispose();
  }
  _render = std::move(made);
}

void InlineManager::PreLoad() {
  for (const std::string& path : PreparedAtlas) {
    // The stem drops folders and extension: "a/b/face.asset" gives "face". A failed load gives
    // null, which PushRenderAtlas ignores.
    const std::string name = std::filesystem::path(path).stem().string();
    PushRenderAtlas(FindAtlas(name));
  }
}

void InlineManager::RebuildTagList() {
  // Both maps hold raw pointers into the atlases' group lists, so a changed group list needs a new
  // rebuild.
  _alltags.clear();
  _spritemap.clear();
  for (const std::shared_ptr<SpriteAsset>& atlas : _sharedAtlases) {
    for (SpriteInfoGroup& group : atlas->listSpriteGroup) {
      // A duplicate tag is logged but not refused: the group of the later atlas replaces the
      // earlier one.
      if (_alltags.count(group.tag)) engine::Log::Error("already exist :{} ", group.tag);
      _alltags[group.tag] = &group;
      _spritemap[group.tag] = {atlas, &group};
    }
  }
}

void InlineManager::ForceRebuild() {
  ForEachText(GetSceneObject(), [](InlineText& text) { text.SetVerticesDirty(); });
}

bool InlineManager::CanRendering(std::int32_t atlasId) const {
  return AtlasById(atlasId) != nullptr;
}

bool InlineManager::CanRendering(std::string_view tagName) const {
  return _alltags.count(std::string(tagName)) > 0;
}

SpriteInfoGroup* InlineManager::FindSpriteGroup(std::string_view TagName,
                                                std::shared_ptr<SpriteAsset>& resultatlas) const {
  auto it = _spritemap.find(std::string(TagName));
  // A miss also clears the caller's atlas, so none from an earlier lookup is left. On a hit the
  // caller's atlas pointer keeps the returned group alive.
  if (it == _spritemap.end()) {
    resultatlas.reset();
    return nullptr;
  }
  resultatlas = it->second.first;
  return it->second.second;
}

std::shared_ptr<SpriteAsset> InlineManager::FindAtlas(std::string_view atlasname) {
  for (const std::shared_ptr<SpriteAsset>& atlas : _sharedAtlases)
    if (atlas->AssetName == atlasname) return atlas;
  std::shared_ptr<SpriteAsset> loaded = InstantiateSpriteAsset(atlasname);
  // A failed load is not remembered, so the next request for that name tries again.
  if (loaded) _sharedAtlases.push_back(loaded);
  return loaded;
}

std::shared_ptr<SpriteAsset> InlineManager::FindAtlas(std::int32_t atlasID) {
  return AtlasById(atlasID);
}

std::shared_ptr<SpriteAsset> InlineManager::AtlasById(std::int32_t atlasID) const {
  for (const std::shared_ptr<SpriteAsset>& atlas : _sharedAtlases)
    if (atlas->ID == atlasID) return atlas;
  return nullptr;
}

std::shared_ptr<SpriteAsset> InlineManager::InstantiateSpriteAsset(std::string_view filepath) {
  if (!Brimwick::AppConst::AssetBundleMode) return nullptr;
  return Quillmore::Resources::ResourceManager::LoadAssetBundle<SpriteAsset>(
      fmt::format("animationImg/{0}.asset", filepath));
}

bool InlineManager::isRendering(const std::shared_ptr<SpriteAsset>& _spriteAsset) const {
  if (!_spriteAsset || !_render) return false;
  return _render->isRendingAtlas(_spriteAsset);
}

void InlineManager::PushRenderAtlas(const std::shared_ptr<SpriteAsset>& _spriteAsset) {
  if (!_spriteAsset || isRendering(_spriteAsset) || !_render) return;
  _render->PrepareAtlas(_spriteAsset);
  // An atlas found by name is already listed; a second entry would make RebuildTagList log its
  // tags as duplicates.
  if (std::find(_sharedAtlases.begin(), _sharedAtlases.end(), _spriteAsset) == _sharedAtlases.end())
    _sharedAtlases.push_back(_spriteAsset);
}

IEmojiRender* InlineManager::Register(InlineText* _key) {
  if (!_render) return nullptr;
  return _render->TryRendering(_key) ? _render.get() : nullptr;
}

void InlineManager::UnRegister(InlineText* _key) {
  if (_render) _render->DisRendering(_key);
}

void InlineManager::ClearAllSprites() {
  if (_render) _render->Clear();
}

void InlineManager::SetAnimationSpeed(float speed) {
  if (_render) _render->SetSpeed(speed);
  // Stored as well, so InitRender can give it to the next renderer.
  _animationspeed = speed;
}

void InlineManager::SetRenderType(EmojiRenderType type) {
  if (type == _renderType) return;
  _renderType = type;
  InitRender();
}

void InlineManager::OnLateUpdate() {
  if (_render) _render->LateUpdate();
}

void InlineManager::OnDestroy() {
  if (_render) {
    _render->Dispose();
    // Emptied so that a text unregistering after this finds no renderer and does nothing.
    _render.reset();
  }
  EmojiTools::RemoveObjectMemory(sizeof(InlineManager));
}

}  // namespace Glimmet
