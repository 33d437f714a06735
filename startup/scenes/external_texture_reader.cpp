/*
 * Finds, decodes and hands out the pictures of the loading screens. The two getters start a load
 * when their picture is missing; files on disk are read directly, while the packaged background on
 * Android and the logo come through web requests that routines poll once per frame. Decoding goes
 * through Decode, which answers null on failure, so callers test for null. The reader holds the
 * shared ownership, and a picture can be destroyed while a pointer to it still exists, which is
 * why Dead checks more than null.
 */
#include "startup/scenes/external_texture_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/net/local_url.h"
#include "engine/net/web_request.h"
#include "engine/platform/device.h"
#include "foundation/config/app_const.h"
#include "foundation/config/lua_const.h"
#include "foundation/config/user_config.h"
#include "foundation/paths/util.h"
#include "resources/file_manager.h"

namespace Brimwick {
namespace {

using Config::User_Config;

// No separator is put between the content path and the platform folder, so it has to come from
// those values.
std::string PackagedPicture(std::string_view file) {
  return fmt::format("{}{}/loading/{}", Util::AppContentPath(), LuaConst::osDir(), file);
}

std::string EditorFolder() {
  return fmt::format("{}/Res/ChannelConfig/loading/{}", engine::Device::Facts().dataPath,
                     User_Config::channel);
}

// A screen may destroy a picture while the reader still holds its shared_ptr, so a non-null
// pointer alone does not prove that the picture is usable.
bool Dead(const std::shared_ptr<LoadedPicture>& picture) {
  return !picture || !picture->IsAlive();
}

}  // namespace

std::shared_ptr<LoadedPicture> ExternalTextureReader::Decode(std::span<const std::uint8_t> bytes,
                                                             const std::string& what) {
  // Made as the device's compressed format; the image's own size and format replace these.
  auto picture = std::make_shared<LoadedPicture>(2048, 1024, engine::TextureFormat::ETC2_RGB, false);
  if (!picture->LoadImage(bytes, true)) {
    engine::Log::Error("{} is not a picture that can be decoded", what);
    return nullptr;
  }
  return picture;
}

std::shared_ptr<LoadedPicture> ExternalTextureReader::LoadBackgroundTexture(const std::string& path) {
  // A missing file gives null without a log entry, unlike a failed read or decode.
  if (!FileManager::FileExist(path)) return nullptr;
  try {
    return Decode(FileManager::ReadFileByte(path), path);
  } catch (const std::exception& e) {
    engine::Log::Error("{}", e.what());
    return nullptr;
  }
}

void ExternalTextureReader::DestroyPicture(engine::Handle<engine::Texture>& texture) {
  // The cast gives null for an empty handle or a texture of another type, so Destroy runs only on
  // a LoadedPicture, while the reference is cleared in either case.
  if (auto* picture = dynamic_cast<LoadedPicture*>(texture.Get())) picture->Destroy();
  texture.Reset();
}

std::shared_ptr<engine::Texture2D> ExternalTextureReader::bgTexture() {
  if (Dead(_bgTexture)) {
    _bgTexture.reset();
    LoadBackgroundImage();
  }
  // Tested again after the load: a file read directly is there at once, but a fetch still running
  // leaves nothing to return yet.
  return Dead(_bgTexture) ? nullptr : _bgTexture;
}

std::shared_ptr<engine::Sprite> ExternalTextureReader::logoSprite() {
  if (!_sprite) LoadLogoImage();
  return _sprite;
}

void ExternalTextureReader::LoadBackgroundImage() {
  if (!AppConst::AssetBundleMode) {
    _bgTexture = LoadBackgroundTexture(EditorFolder() + "/bg.png");
    return;
  }
  const std::string local = Util::DataPath() + "loading/bg.png";
  // The presence of the file decides the source. When it exists but cannot be decoded, the
  // packaged picture is not tried in this call.
  if (FileManager::FileExist(local)) {
    _bgTexture = LoadBackgroundTexture(local);
    return;
  }
  StartRoutine(FetchBackground(PackagedPicture("bg.png")));
}

engine::Routine ExternalTextureReader::FetchBackground(std::string url) {
  // Outside Android the packaged picture is opened as a plain file, so this branch needs no
  // request and no waiting.
  if (!engine::Device::IsAndroid()) {
    _bgTexture = LoadBackgroundTexture(url);
    co_return;
  }
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(url);
  // A fetch ends in a later frame, never within the request that started it.
  do {
    co_await engine::NextFrame{};
  } while (!request->IsDone());
  const std::string error = request->Error();
  std::shared_ptr<LoadedPicture> picture;
  if (error.empty())
    picture = Decode(request->Bytes(), url);
  else
    engine::Log::Error("{}", error);
  // Polling callers start one fetch per frame; a later one must not replace (and so free) the picture an
  // earlier one delivered, which a screen may already show.
  if (Dead(_bgTexture)) _bgTexture = std::move(picture);
}

void ExternalTextureReader::LoadLogoImage() {
  std::string path;
  if (AppConst::AssetBundleMode) {
    path = Util::DataPath() + "loading/logo.png";
    if (!FileManager::FileExist(path)) path = PackagedPicture("logo.png");
    if (path.find("file:") == std::string::npos) path = "file://" + path;
  } else {
    path = fmt::format("file:///{}/Res/ChannelConfig/Logo/{}.png", engine::Device::Facts().dataPath,
                       User_Config::logoName);
  }
  StartRoutine(CreateLogoSprite(std::move(path)));
}

engine::Routine ExternalTextureReader::CreateLogoSprite(std::string path) {
  _sprite.reset();
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(path);
  // A fetch ends in a later frame, never within the request that started it.
  do {
    co_await engine::NextFrame{};
  } while (!request->IsDone());
  const std::string error = request->Error();
  if (!error.empty()) {
    engine::Log::Error("{}", error);
    co_return;
  }
  std::shared_ptr<LoadedPicture> texture = Decode(request->Bytes(), path);
  if (!texture) co_return;
  // The rectangle covers the whole picture: one of 400 by 200 gives (0, 0, 400, 200).
  _sprite = engine::Sprite::Create(
      texture,
      engine::Rect(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())), pivot);
}

void ExternalTextureReader::GetLoadingTextures() {
  const std::string folder = AppConst::AssetBundleMode ? Util::DataPath() + "loading" : EditorFolder();
  // Throws when the folder cannot be opened, which LoadLoadingTexture catches and logs. Entries
  // are appended without clearing, so this should run only while the list is empty. Subfolders are
  // not searched.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::filesystem::path& file = entry.path();
    if (!entry.is_regular_file() || file.extension() != ".png") continue;
    // Tests the file name and not the path, because the folder is itself called "loading" in
    // bundle mode and would match for every file. "loading_1.png" passes and "bg.png" does not.
    if (file.filename().string().find("loading") == std::string::npos) continue;
    loadingTextures.push_back(file.string());
  }
}

void ExternalTextureReader::LoadLoadingTexture(engine::RawImage* image) {
  if (!image) {
    engine::Log::Error("image is null!");
    return;
  }
  try {
    if (loadingTextures.empty()) GetLoadingTextures();
    if (loadingTextures.empty())
      throw engine::FileNotFoundError("No loading picture in the loading folder", "loading");
    const int index = Util::Random(0, static_cast<int>(loadingTextures.size()));
    const std::string& path = loadingTextures[static_cast<std::size_t>(index)];
    std::shared_ptr<LoadedPicture> picture = LoadBackgroundTexture(path);
    if (!picture) throw engine::IoError("Cannot load the loading picture " + path);
    // Entries whose pictures were destroyed are dropped here, so the list does not grow with each
    // screen shown.
    std::erase_if(handedOut_, Dead);
    // The image is given only a raw pointer, so without this entry the picture would lose its last
    // owner when the function returns.
    handedOut_.push_back(picture);
    image->texture = picture.get();
  } catch (const std::exception& e) {
    engine::Log::Exception("{}", e.what());
  }
}

void ExternalTextureReader::Clear() {
  // A stopped load never stores its result; pictures already stored and the list of paths stay.
  StopAllRoutines();
}

}  // namespace Brimwick
