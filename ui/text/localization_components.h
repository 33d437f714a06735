#pragma once
// The localization components of panel objects. When created, each replaces its widget's text, sprite or
// texture by the current language's version (OnModifiedProperties, which may also be called again).
// LocalizationImageControl is an empty marker.

#include <string>

#include "engine/core/component.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"

// Makes the sheet type MultiLanguage and the four components nameable by templates and scripts; calling it
// again changes nothing. The script binding and the localization table's first load call it.
void RegisterLocalizationTypes();

// Sets `text`'s text to the row `languageID` of the localization table; keeps the authored text when the id
// is empty or the table has no text (or an empty one) for it.
class LocalizationText : public engine::Component {
  ZR5_TYPE(LocalizationText, engine::Component, "LocalizationText")

 public:
  static void Describe(engine::TypeBuilder<LocalizationText>& t) {
    t.Field("text", &LocalizationText::text)
        .Field("languageID", &LocalizationText::languageID)
        .Method("OnModifiedProperties", &LocalizationText::OnModifiedProperties);
  }

  void OnModifiedProperties();

  engine::Handle<engine::Text> text;
  std::string languageID;

 protected:
  void OnCreate() override { OnModifiedProperties(); }
};

// Outside ZH_CN, sets `image`'s sprite to the sprite `resName` of the atlas "MultAtlas/<language>/<atlas>",
// whatever the load gives (none too). Under ZH_CN, only an image without sprite gets `resName` of the atlas
// "Atlas/<atlas>". Sprites load with this component's scene object as owner.
class LocalizationImage : public engine::Component {
  ZR5_TYPE(LocalizationImage, engine::Component, "LocalizationImage")

 public:
  static void Describe(engine::TypeBuilder<LocalizationImage>& t) {
    t.Field("image", &LocalizationImage::image)
        .Field("resName", &LocalizationImage::resName)
        .Field("atlas", &LocalizationImage::atlas)
        .Method("OnModifiedProperties", &LocalizationImage::OnModifiedProperties);
  }

  void OnModifiedProperties();

  engine::Handle<engine::Image> image;
  std::string resName;
  std::string atlas;

 protected:
  void OnCreate() override { OnModifiedProperties(); }
};

// As LocalizationImage for `image`'s texture: "MultTexture/<language>/<resPath>" outside ZH_CN, else
// "Texture/<resPath>" for a raw image without texture. Textures load with this component's scene object as
// owner.
class LocalizationTexture : public engine::Component {
  ZR5_TYPE(LocalizationTexture, engine::Component, "LocalizationTexture")

 public:
  static void Describe(engine::TypeBuilder<LocalizationTexture>& t) {
    t.Field("image", &LocalizationTexture::image)
        .Field("resPath", &LocalizationTexture::resPath)
        .Method("OnModifiedProperties", &LocalizationTexture::OnModifiedProperties);
  }

  void OnModifiedProperties();

  engine::Handle<engine::RawImage> image;
  std::string resPath;

 protected:
  void OnCreate() override { OnModifiedProperties(); }
};

class LocalizationImageControl : public engine::Component {
  ZR5_TYPE(LocalizationImageControl, engine::Component, "LocalizationImageControl")
};
