/*
 * Swaps the content of text, image and raw image widgets for the current language's version. Texts
 * come from the table of LocalizationManager, while sprites and textures are loaded by a path that
 * contains the language name. Both depend on the state at the moment of the call, so the language
 * must be set, and the table built, before a component is created; after a later change
 * OnModifiedProperties has to run again.
 */
#include "ui/text/localization_components.h"

#include <fmt/format.h>

#include <mutex>

#include "engine/core/type_info.h"
#include "engine/log/log.h"
#include "resources/resource_manager.h"
#include "ui/text/localization_manager.h"

namespace {

using Quillmore::Resources::ResourceManager;

// A component without its widget is an authoring fault of its template; it changes nothing.
template <typename W>
W* Widget(const engine::Handle<W>& widget, const engine::Component& component) {
  if (W* w = widget.Get()) return w;
  engine::Log::Warning("{} on {}: no {} to localize", component.GetType().Name(), component.Name(),
                       W::StaticType().Name());
  return nullptr;
}

// Default counts as a foreign language here, although the text table treats it like ZH_CN: its
// sprites are looked for under "MultAtlas/Default/".
bool IsZhCn() {
  return LocalizationManager::curLanguage == LocalizationManager::LanguageType::ZH_CN;
}

}  // namespace

void RegisterLocalizationTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    engine::TypeRegistry::Register<MultiLanguage>();
    engine::TypeRegistry::Register<LocalizationText>();
    engine::TypeRegistry::Register<LocalizationImage>();
    engine::TypeRegistry::Register<LocalizationTexture>();
    engine::TypeRegistry::Register<LocalizationImageControl>();
  });
}

void LocalizationText::OnModifiedProperties() {
  if (languageID.empty()) return;
  const std::optional<std::string> local = LocalizationManager::GetLocalText(languageID);
  // Checked before the widget, so a component with no text to show logs no warning about a missing
  // widget.
  if (!local || local->empty()) return;
  if (engine::Text* widget = Widget(text, *this)) widget->text = *local;
}

void LocalizationImage::OnModifiedProperties() {
  engine::Image* widget = Widget(image, *this);
  if (!widget) return;
  // With language EN and atlas "common" the path is "MultAtlas/EN/common". This branch loads on
  // every call, even when a sprite is already set, so a repeated call follows a language change.
  if (!IsZhCn()) {
    const std::string path = fmt::format("MultAtlas/{}/{}", LocalizationManager::GetCurLanguage(), atlas);
    widget->sprite = ResourceManager::LoadSpriteFromAtlasBundle(GetSceneObject(), resName, path).get();
  } else if (!widget->sprite) {
    // Reached only without a sprite, so a sprite set earlier, including one from another language,
    // stays after a switch to ZH_CN.
    widget->sprite =
        ResourceManager::LoadSpriteFromAtlasBundle(GetSceneObject(), resName, fmt::format("Atlas/{}", atlas))
            .get();
  }
}

void LocalizationTexture::OnModifiedProperties() {
  engine::RawImage* widget = Widget(image, *this);
  if (!widget) return;
  if (!IsZhCn()) {
    const std::string path = fmt::format("MultTexture/{}/{}", LocalizationManager::GetCurLanguage(), resPath);
    widget->texture = ResourceManager::LoadTextureBundle(GetSceneObject(), path).get();
  } else if (!widget->texture) {
    widget->texture =
        ResourceManager::LoadTextureBundle(GetSceneObject(), fmt::format("Texture/{}", resPath)).get();
  }
}
