#pragma once
// InlineManager: the per-canvas component of the inline sprite text. It loads the atlases (those its panel
// lists in PreparedAtlas, and any asked for by name later), indexes their tags, and owns the renderer that
// draws the texts under it (emoji_render.h), stepped at each late update. Inline texts find it among their
// ancestors or add it to their canvas's object. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "ui/emoji/emoji_render.h"
#include "ui/emoji/sprite_asset.h"

namespace Glimmet {

class InlineText;

class InlineManager : public engine::Component {
  ZR5_TYPE(InlineManager, engine::Component, "Glimmet.InlineManager")

 public:
  static void Describe(engine::TypeBuilder<InlineManager>& t) {
    t.Field("PreparedAtlas", &InlineManager::PreparedAtlas)
        .Field("_animationspeed", &InlineManager::_animationspeed)
        .Field("_renderType", &InlineManager::_renderType)
        .Property("HasInit", &InlineManager::HasInit)
        .Property("AnimationSpeed", &InlineManager::AnimationSpeed, &InlineManager::SetAnimationSpeed)
        .Property("RenderType", &InlineManager::RenderType, &InlineManager::SetRenderType)
        .Method("ForceRebuild", &InlineManager::ForceRebuild)
        .Method("ClearAllSprites", &InlineManager::ClearAllSprites);
  }

  ~InlineManager() override;

  // Runs when the component is created: the renderer, the prepared atlases, the tag index, and every inline
  // text below re-reading its tags.
  void Initialize();
  // Keeps the renderer when its type is the render type; otherwise makes the one of the type, hands it the
  // old one's texts and atlases and disposes of the old. A type without a renderer logs "not support yet"
  // and disables the manager.
  void InitRender();
  void PreLoad();
  void RebuildTagList();
  void ForceRebuild();

  // Whether a loaded atlas has that id; whether a tag is known.
  bool CanRendering(std::int32_t atlasId) const;
  bool CanRendering(std::string_view tagName) const;
  // The tag's group (or none) and the atlas holding it.
  SpriteInfoGroup* FindSpriteGroup(std::string_view TagName, std::shared_ptr<SpriteAsset>& resultatlas) const;
  // A loaded atlas by name, loading it when missing; by id, or none.
  std::shared_ptr<SpriteAsset> FindAtlas(std::string_view atlasname);
  std::shared_ptr<SpriteAsset> FindAtlas(std::int32_t atlasID);
  // The atlas "animationImg/<name>.asset" from the bundles; none outside asset-bundle mode.
  virtual std::shared_ptr<SpriteAsset> InstantiateSpriteAsset(std::string_view filepath);

  bool isRendering(const std::shared_ptr<SpriteAsset>& _spriteAsset) const;
  // Hands the atlas to the renderer (when it does not draw it yet) and keeps it among the loaded ones. The
  // tag index is not rebuilt.
  void PushRenderAtlas(const std::shared_ptr<SpriteAsset>& _spriteAsset);

  // The renderer when the text was queued now, else none.
  IEmojiRender* Register(InlineText* _key);
  void UnRegister(InlineText* _key);
  void ClearAllSprites();

  bool HasInit() const { return hasInit_; }
  float AnimationSpeed() const { return _animationspeed; }
  void SetAnimationSpeed(float speed);
  EmojiRenderType RenderType() const { return _renderType; }
  void SetRenderType(EmojiRenderType type);
  IEmojiRender* Render() const { return _render.get(); }

  const std::vector<std::shared_ptr<SpriteAsset>>& SharedAtlases() const { return _sharedAtlases; }

  // Atlas file paths to load at initialisation (the panel's list; empty when added at run time).
  std::vector<std::string> PreparedAtlas;
  float _animationspeed = 5.0f;
  EmojiRenderType _renderType = EmojiRenderType::RenderUnit;

 protected:
  void OnCreate() override;
  void OnLateUpdate() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<SpriteAsset> AtlasById(std::int32_t atlasID) const;

  std::vector<std::shared_ptr<SpriteAsset>> _sharedAtlases;
  std::unordered_map<std::string, SpriteInfoGroup*> _alltags;
  std::unordered_map<std::string, std::pair<std::shared_ptr<SpriteAsset>, SpriteInfoGroup*>> _spritemap;
  std::shared_ptr<IEmojiRender> _render;
  bool hasInit_ = false;
};

}  // namespace Glimmet
