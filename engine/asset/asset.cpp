#include "engine/asset/asset.h"

#include <fmt/format.h>

#include <unordered_map>

#include "engine/core/error.h"

namespace engine {
namespace {

std::shared_ptr<Asset> DecodeText(const AssetSource& source) {
  return std::make_shared<TextAsset>(source.bytes);
}

std::unordered_map<std::uint16_t, AssetDecoder>& Decoders() {
  static std::unordered_map<std::uint16_t, AssetDecoder> decoders = {
      {static_cast<std::uint16_t>(AssetType::Text), DecodeText},
      {static_cast<std::uint16_t>(AssetType::Bytes), DecodeText},
  };
  return decoders;
}

// "ui/Login.prefab" -> "Login"; "game.lua.bytes" -> "game.lua"; a leading dot is part of the name.
std::string ShortName(std::string_view entryName) {
  std::string_view file = entryName.substr(entryName.rfind('/') + 1);
  const std::size_t dot = file.rfind('.');
  if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
  return std::string(file);
}

}  // namespace

void Asset::Bind(std::string entryName, AssetType type) {
  SetName(ShortName(entryName));
  entryName_ = std::move(entryName);
  type_ = type;
}

void Asset::Destroy() {
  if (!IsAlive()) return;
  MarkDead();
  ReleaseContent();
}

std::string TextAsset::Text() const {
  std::string_view text(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return std::string(text);
}

void TextAsset::ReleaseContent() {
  std::vector<std::uint8_t>().swap(bytes_);
}

void AssetDecoders::Register(AssetType type, AssetDecoder decoder) {
  if (type == AssetType{} || !decoder)
    throw ArgumentError("an asset decoder needs a type tag and a function");
  if (!Decoders().emplace(static_cast<std::uint16_t>(type), std::move(decoder)).second)
    throw DuplicateKeyError(fmt::format("asset type {} already has a decoder", AssetTypeName(type)));
}

const AssetDecoder* AssetDecoders::Find(AssetType type) {
  auto it = Decoders().find(static_cast<std::uint16_t>(type));
  return it == Decoders().end() ? nullptr : &it->second;
}

}  // namespace engine
