// The character part texture files of TextureCombiner: the part table, the file reader and the scratch
// buffers.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <limits>

#include "baking/texture/texture_combiner.h"
#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/render/image_file.h"
#include "foundation/paths/safe_path.h"

namespace Quillmore::Vorn::Core {
namespace {

using engine::Log;

struct PartRow {
  const char* name;
  int size;
};
constexpr PartRow kParts[8] = {{"chest", 512},  {"face", 128},   {"feet", 128},   {"head", 256},
                               {"L_hand", 128}, {"R_hand", 128}, {"weapon", 256}, {"wings", 256}};

// The table belongs to the run: an engine reset empties it, as at program start.
[[maybe_unused]] const bool kTableReset = (engine::Engine::AddResetListener([] {
                                             TextureCombiner::tempPartTex = {};
                                             TextureCombiner::initPartTexReady = false;
                                           }),
                                           true);

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The part a material name leads to: wings for 5 characters, weapon for 7, else the characters from index
// 8 on. A shorter name has none to give; the Part makes that an error that ends the bake.
std::string PartName(const std::string& matName) {
  if (matName.size() == 5) return "wings";
  if (matName.size() == 7) return "weapon";
  if (matName.size() < 8)
    throw engine::ArgumentError(
        "Material name \"" + matName +
        "\" names no character part: it is neither 5 (wings) nor 7 (weapon) characters long "
        "nor an id of 7 characters, \"_\" and a part");
  return matName.substr(8);
}

// A material name comes with downloaded assets: it must name one file in the part-file folder.
bool IsPartFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

// A part file, read as far as needed: nothing past what its lengths claim and the file holds.
class FileSource {
 public:
  FileSource(std::ifstream& in, std::size_t size) : in_(in), left_(size) {}
  std::size_t Left() const { return left_; }
  bool Read(std::uint8_t* out, std::size_t n) {
    if (n > left_) return false;
    in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
    if (!in_) throw engine::IoError("Cannot read a part texture file");
    left_ -= n;
    return true;
  }

 private:
  std::ifstream& in_;
  std::size_t left_;
};

void NeedTwoProperties(const std::string& name, std::size_t count) {
  if (count < 2)
    throw engine::ArgumentError(fmt::format(
        "Material {}: a part texture file fills two texture properties, the result material has {}", name,
        count));
}

// The two images of a part file into the part's slots. Each image: its length, bounded by the bytes left
// before anything is allocated for it; the part's slot; the header's size, which must be the part's S by S
// before anything is decoded; then the pixels, decoded as rows from the bottom in blue, green, red. The
// second image is read into the first one's buffer.
bool ReadPartFile(const std::string& name, FileSource& source, const std::string& path,
                  std::vector<std::shared_ptr<TextureData>>& tds) {
  std::vector<std::uint8_t> encoded;
  auto take = [&](const char* ext, const char* tag, std::size_t slot) {
    std::uint8_t length[4] = {};
    const bool hasLength = source.Read(length, 4);
    const std::uint32_t n =
        static_cast<std::uint32_t>(length[0]) | static_cast<std::uint32_t>(length[1]) << 8 |
        static_cast<std::uint32_t>(length[2]) << 16 | static_cast<std::uint32_t>(length[3]) << 24;
    if (hasLength && (n & 0x80000000u))
      throw engine::FormatError(
          fmt::format("{}: image {} has a length with its top bit set", path, slot + 1));
    bool whole = hasLength && n <= source.Left();
    if (whole) {
      encoded.resize(n);
      whole = source.Read(encoded.data(), n);
    }
    const std::shared_ptr<TextureData> target = TextureCombiner::getTextureData(name, ext);
    auto refuse = [&] {
      Log::Error(fmt::format("{}: {} can't create.", tag, path));
      return false;
    };
    if (!target || !whole) return refuse();
    const std::optional<engine::ImageInfo> info = engine::ReadImageInfo(encoded);
    if (!info || info->width != target->width || info->height != target->height) return refuse();
    std::string error;
    // Decoded straight into the slots' order: rows from the bottom, blue, green, red.
    std::optional<engine::RgbImage> image = engine::DecodeImageBgr24FromBottom(encoded, target->width, error);
    if (!image || image->width != target->width || image->height != target->height) return refuse();
    target->data = std::move(image->pixels);
    tds[slot] = target;
    return true;
  };
  return take("png", "path0", 0) && take("jpg", "path1", 1);
}

}  // namespace

std::array<std::shared_ptr<TextureCombiner::PartTex>, 8> TextureCombiner::tempPartTex;
bool TextureCombiner::initPartTexReady = false;

TextureCombiner::PartTex::PartTex()
    : datas{std::make_shared<TextureData>(), std::make_shared<TextureData>()} {}

void TextureCombiner::initPartTexs() {
  for (auto& entry : tempPartTex) entry = std::make_shared<PartTex>();
  for (int i = 0; i < 8; ++i) setPartTex(i, kParts[i].size, kParts[i].name);
  initPartTexReady = true;
}

void TextureCombiner::setPartTex(int index0, int imageW, const std::string& partName) {
  if (index0 < 0 || index0 >= static_cast<int>(tempPartTex.size()) ||
      !tempPartTex[static_cast<std::size_t>(index0)])
    return;
  PartTex& entry = *tempPartTex[static_cast<std::size_t>(index0)];
  for (auto& slot : entry.datas) {
    slot->size = imageW * imageW * 3;
    slot->data.assign(static_cast<std::size_t>(std::max(slot->size, 0)), 0);
    slot->width = slot->height = imageW;
  }
  entry.partName = partName;
}

std::shared_ptr<TextureData> TextureCombiner::getTextureData(const std::string& matName,
                                                             const std::string& ext) {
  const std::string part = PartName(matName);
  for (const auto& entry : tempPartTex)
    if (entry && entry->partName == part) return ext == "png" ? entry->datas[0] : entry->datas[1];
  return nullptr;
}

bool TextureCombiner::LoadTextureDataArray(const ShaderTexturePropertyList& texPropertyNames,
                                           const engine::Material& mats,
                                           std::vector<std::shared_ptr<TextureData>>& tds) {
  std::string name = mats.Name();
  if (name.ends_with("_ui")) name.resize(name.size() - 3);
  tds.assign(texPropertyNames.size(), nullptr);
  NeedTwoProperties(name, texPropertyNames.size());
  // The Part lower-cases the data folder too; only the name that came with the assets is lower-cased
  // here, and it must stay one file inside the folder.
  const std::optional<std::string> path =
      IsPartFileName(name) ? Brimwick::SafeDataPath(Lower("combinedtextures/" + name + ".bytes"))
                           : std::nullopt;
  if (!path) throw engine::ArgumentError("Material name \"" + name + "\" cannot name a part texture file");
  std::ifstream in(*path, std::ios::binary | std::ios::ate);
  if (!in) throw engine::FileNotFoundError("Could not find file", *path);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0 || !in) throw engine::IoError("Cannot read a part texture file " + *path);
  FileSource source(in, static_cast<std::size_t>(size));
  return ReadPartFile(name, source, *path, tds);
}

std::string TextureCombiner::getPath(const std::string& matName) {
  const std::string root = engine::Device::Facts().dataPath + "/Models/RoleModels/";
  if (matName.size() == 5) return root + "Wings/" + matName + "/" + matName + ".fbm/";
  if (matName.size() == 7) return root + "Weapons/" + matName + "/" + matName + ".fbm/";
  const std::string id = matName.substr(0, 7);
  const std::string tail = matName.size() >= 4 ? matName.substr(matName.size() - 4) : matName;
  if (tail == "hand") return root + "Players/" + id + "/" + id + "_" + tail + ".fbm/";
  return root + "Players/" + id + "/" + matName + ".fbm/";
}

std::shared_ptr<TextureData> TextureCombiner::_createTemporaryTexture(int w, int h,
                                                                      engine::TextureFormat texFormat,
                                                                      bool /*mipMaps*/) {
  auto t = std::make_shared<TextureData>();
  const int bytes = texFormat == engine::TextureFormat::RGBA32 ? 4 : 3;
  t->width = std::max(w, 0);
  t->height = std::max(h, 0);
  t->size = t->width * t->height * bytes;
  t->data.assign(static_cast<std::size_t>(t->size), 0);
  _temporaryTextures.push_back(t);
  return t;
}

void TextureCombiner::_destroyTemporaryTextures() {
  if (LOG_LEVEL >= KXLogLevel::debug)
    Log::Info("Destroying " + std::to_string(_temporaryTextures.size()) + " temporary textures");
  _temporaryTextures.clear();
}

}  // namespace Quillmore::Vorn::Core
