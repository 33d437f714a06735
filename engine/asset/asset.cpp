/*
 * Looks up decoders by type tag in one process-wide table and carries out the binding and ending
 * of assets. The entry name that binding stores decides later who may end an asset: a non-empty
 * one leaves that to the bundle. Both destroy hooks go through that test before they act.
 */
#include "engine/asset/asset.h"

#include <fmt/format.h>

#include <unordered_map>

#include "engine/asset/detail/builtin_decoders.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// The built-in decoders go in on the first call, whichever of Register or Find makes it, so a
// later Register for one of their tags is a duplicate.
std::unordered_map<std::uint16_t, AssetDecoder>& Decoders() {
  static std::unordered_map<std::uint16_t, AssetDecoder> decoders = [] {
    std::unordered_map<std::uint16_t, AssetDecoder> table;
    for (auto& [type, decoder] : detail::BuiltinDecoders())
      table.emplace(static_cast<std::uint16_t>(type), decoder);
    return table;
  }();
  return decoders;
}

}  // namespace

std::string Asset::ShortName(std::string_view entryName) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  std::string_view file = entryName.substr(entryName.rfind('/') + 1);
  const std::size_t dot = file.rfind('.');
  if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
  return std::string(file);
}

void Asset::Bind(std::string entryName, AssetType type) {
  // The name is derived before entryName is moved from; a name the decoder already set stays.
  if (Name().empty()) SetName(ShortName(entryName));
  entryName_ = std::move(entryName);
  type_ = type;
}

void Asset::Destroy() {
  if (!IsAlive()) return;
  MarkDead();
  ReleaseContent();
}

bool Asset::MadeByCode() const {
  if (entryName_.empty()) return true;
  Log::Warning("asset \"{}\" belongs to its bundle and ends when the bundle is unloaded; it is not destroyed",
               entryName_);
  return false;
}

bool Asset::AcceptDestroy() {
  // MadeByCode comes last because it logs: a repeated request or a dead asset is refused silently.
  if (destroyPending_ || !IsAlive() || !MadeByCode()) return false;
  destroyPending_ = true;
  return true;
}

void Asset::DestroyUnowned() {
  if (IsAlive() && MadeByCode()) Destroy();
}

std::string TextAsset::Text() const {
  std::string_view text(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return std::string(text);
}

void TextAsset::ReleaseContent() {
  // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(bytes_);
}

std::string_view AssetSource::Text() const {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

std::string AssetSource::What() const {
  return fmt::format("{} \"{}\"", AssetTypeName(entry.type), entry.name);
}

void AssetDecoders::Register(AssetType type, AssetDecoder decoder) {
  if (type == AssetType{} || !decoder)
    throw ArgumentError("an asset decoder needs a type tag and a function");
  if (!Decoders().emplace(static_cast<std::uint16_t>(type), std::move(decoder)).second)
    throw DuplicateKeyError(fmt::format("asset type {} already has a decoder", AssetTypeName(type)));
}

const AssetDecoder* AssetDecoders::Find(AssetType type) {
  // The pointer returned stays valid when later registrations rehash the map, since its elements
  // do not move.
  auto it = Decoders().find(static_cast<std::uint16_t>(type));
  return it == Decoders().end() ? nullptr : &it->second;
}

}  // namespace engine
