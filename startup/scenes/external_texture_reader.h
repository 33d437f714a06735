#pragma once
// ExternalTextureReader: the pictures of the start, update, pre-login and transit screens (the loading
// background, the logo and a random loading picture). They are plain PNG files outside the bundles,
// looked up in the data folder's "loading/" first, then in the package's, and outside bundle mode in the
// channel's source folder. A persistent component singleton; main thread only.
//
// The reader owns the pictures it makes. A screen that is done with one destroys it (DestroyPicture); the
// reader then counts it as missing and loads it again at the next request.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/raw_image.h"
#include "foundation/services/singleton.h"

namespace Brimwick {

// A picture the reader made; screens may destroy it, after which every handle to it reads as none.
class LoadedPicture : public engine::Texture2D {
 public:
  using engine::Texture2D::Texture2D;
  void Destroy() { DestroyPart(*this); }
};

class ExternalTextureReader : public Quillmore::Singleton<ExternalTextureReader> {
  ZR5_TYPE(ExternalTextureReader, Quillmore::Singleton<ExternalTextureReader>,
           "Brimwick.ExternalTextureReader")

 public:
  static ExternalTextureReader* GetInstance() { return Instance(); }

  // The loading background. When there is none (or it was destroyed) it starts LoadBackgroundImage
  // first; none while an asynchronous load runs.
  std::shared_ptr<engine::Texture2D> bgTexture();
  // The logo sprite. When there is none it starts LoadLogoImage first; none until that load finishes.
  std::shared_ptr<engine::Sprite> logoSprite();

  // Outside bundle mode, or when the data folder holds "loading/bg.png", loads that file at once;
  // otherwise starts a fetch of the packaged picture.
  void LoadBackgroundImage();
  // Starts the fetch of the logo: the data folder's "loading/logo.png", else the packaged one (outside
  // bundle mode the channel's logo); the old sprite goes first.
  void LoadLogoImage();
  // Puts a random loading picture of the loading folder (a "*.png" whose file name contains "loading")
  // on `image`. A none image logs "image is null!"; any failure is logged and leaves the image unchanged.
  void LoadLoadingTexture(engine::RawImage* image);
  // Stops the pending background and logo loads.
  void Clear();

  // A picture file decoded into a new picture; none when the file does not exist or cannot be decoded
  // (logged).
  static std::shared_ptr<LoadedPicture> LoadBackgroundTexture(const std::string& path);
  // Destroys a picture the reader made (any other texture is only let go) and clears the reference.
  static void DestroyPicture(engine::Handle<engine::Texture>& texture);

  // The paths of the random loading pictures, filled on first use and kept for the run.
  const std::vector<std::string>& LoadingTextures() const { return loadingTextures; }

 private:
  static std::shared_ptr<LoadedPicture> Decode(std::span<const std::uint8_t> bytes, const std::string& what);
  engine::Routine FetchBackground(std::string url);
  engine::Routine CreateLogoSprite(std::string path);
  void GetLoadingTextures();

  std::shared_ptr<LoadedPicture> _bgTexture;
  std::shared_ptr<engine::Sprite> _sprite;
  engine::Vector2 pivot{0.5f, 0.5f};
  std::vector<std::string> loadingTextures;
  // Loading pictures handed to images; kept until a screen destroys them.
  std::vector<std::shared_ptr<LoadedPicture>> handedOut_;
};

}  // namespace Brimwick
