/*
 * Keeps the list of loaded bundles and serves decoded assets out of them. The blocking loads end
 * in Adopt, which parses the index, refuses a name already in the list and stores the new object
 * there; the asynchronous ones queue a task that calls the blocking ones. Lookups go through
 * Candidates, which turns a name into entry indices, and LoadEntry, which decodes an entry and
 * caches the result. entries_, loaded_ and decoding_ run in parallel, so one index addresses all
 * three.
 */
#include "engine/asset/bundle.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/text.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/thread/main_thread_queue.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The owning list, in load order. Growing it moves the unique_ptrs but not the bundles, so the raw
// pointers behind handles stay valid.
std::vector<std::unique_ptr<Bundle>>& Loaded() {
  static std::vector<std::unique_ptr<Bundle>> bundles;
  return bundles;
}

// The whole file, after its size is known to be within the format's bound. An error text when it
// cannot be had.
std::optional<std::vector<std::uint8_t>> ReadBundleFile(const fs::path& path, std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    error = "no such file";
    return std::nullopt;
  }
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  if (size > BundleFormat::kMaxBundleSize) {
    error = fmt::format("{} bytes exceed the format's limit", size);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  // The limit was checked first, so a huge file cannot cause a huge allocation here.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The byte count catches a file that shrank after its size was taken. An empty file passes and
  // is refused later by ReadBundleIndex as too short for a header.
  if (!in.is_open() || in.bad() || static_cast<std::size_t>(in.gcount()) != bytes.size()) {
    error = "the file cannot be read";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

Bundle::Bundle(Key, BundleIndex index, std::vector<std::uint8_t> bytes)
    : bytes_(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))),
      entries_(std::move(index.entries)) {
  // The qualified call is needed because Bundle's own SetName throws.
  Object::SetName(std::move(index.name));
  loaded_.resize(entries_.size());
  decoding_.resize(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::string full = engine::AsciiLower(entries_[i].name);
    byFullName_.emplace(full, i);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is taken.
    const std::string file = full.substr(full.rfind('/') + 1);
    byShortName_[file].push_back(i);
    const std::size_t dot = file.rfind('.');
    // "game.lua.bytes" is filed again under "game.lua", not under "game". A name such as ".config"
    // has its dot at 0 and gets no empty stem. Indices are appended in ascending order, which
    // makes the first entry win among short-name matches.
    if (dot != std::string::npos && dot > 0) byShortName_[file.substr(0, dot)].push_back(i);
  }
}

Bundle::~Bundle() = default;

Handle<Bundle> Bundle::Adopt(std::vector<std::uint8_t> bytes, const std::string& source) {
  // Bundles outlive scenes but not the engine: a reset unloads them with their assets.
  static const bool resetRegistered = (Engine::AddResetListener([] { UnloadAll(true); }), true);
  (void)resetRegistered;
  BundleIndex index;
  try {
    index = ReadBundleIndex(bytes);
  } catch (const FormatError& e) {
    Log::Error("cannot load bundle {}: {}", source, e.what());
    return nullptr;
  }
  for (const auto& b : Loaded()) {
    if (b->Name() == index.name) {
      Log::Error("cannot load bundle {}: another bundle named \"{}\" is already loaded", source, index.name);
      return nullptr;
    }
  }
  // The index holds its own strings, plus offsets counted from the start of the file, so it stays
  // valid when the bytes move into the bundle.
  Loaded().push_back(std::make_unique<Bundle>(Key{}, std::move(index), std::move(bytes)));
  return Handle<Bundle>(Loaded().back().get());
}

Handle<Bundle> Bundle::LoadFromFile(std::string_view path) {
  const std::string source = fmt::format("\"{}\"", path);
  std::string error;
  std::optional<std::vector<std::uint8_t>> bytes = ReadBundleFile(fs::path(path), error);
  if (!bytes) {
    Log::Error("cannot load bundle {}: {}", source, error);
    return nullptr;
  }
  return Adopt(std::move(*bytes), source);
}

Handle<Bundle> Bundle::LoadFromMemory(std::vector<std::uint8_t> bytes) {
  return Adopt(std::move(bytes), "from memory");
}

std::shared_ptr<BundleLoadRequest> Bundle::LoadFromFileAsync(std::string path) {
  auto request = std::make_shared<BundleLoadRequest>();
  // The task shares ownership of the request, so the load still runs if the caller drops it. done_
  // is set last and also after a failed load, which shows as done with no bundle.
  MainThreadQueue::Enqueue([request, path = std::move(path)] {
    request->bundle_ = LoadFromFile(path);
    request->done_ = true;
  });
  return request;
}

std::shared_ptr<BundleLoadRequest> Bundle::LoadFromMemoryAsync(std::vector<std::uint8_t> bytes) {
  auto request = std::make_shared<BundleLoadRequest>();
  // The queue wants a copyable task; the bytes move through a shared holder instead of being copied.
  auto held = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
  MainThreadQueue::Enqueue([request, held] {
    // This empties the holder, so the task is good for a single run.
    request->bundle_ = LoadFromMemory(std::move(*held));
    request->done_ = true;
  });
  return request;
}

std::vector<Handle<Bundle>> Bundle::AllLoaded() {
  std::vector<Handle<Bundle>> out;
  for (const auto& b : Loaded()) out.emplace_back(b.get());
  return out;
}

// Each Unload erases its bundle from the list, which is what ends the loop. The last bundle loaded
// goes first.
void Bundle::UnloadAll(bool unloadLoadedAssets) {
  while (!Loaded().empty()) Loaded().back()->Unload(unloadLoadedAssets);
}

void Bundle::SetName(std::string) {
  throw NotSupportedError("a bundle keeps the name stored in it");
}

// With entries 0 "a/login.json" and 1 "b/login.png", "Login" gives {0, 1} and "login.png" gives
// {1}. An entry stored without a folder is found by both maps, hence the check against adding an
// index twice.
std::vector<std::size_t> Bundle::Candidates(std::string_view name) const {
  const std::string key = engine::AsciiLower(name);
  std::vector<std::size_t> out;
  auto full = byFullName_.find(key);
  if (full != byFullName_.end()) out.push_back(full->second);
  if (key.find('/') == std::string::npos) {
    auto it = byShortName_.find(key);
    if (it != byShortName_.end())
      for (std::size_t i : it->second)
        if (std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
  }
  return out;
}

bool Bundle::Contains(std::string_view name) const {
  return !Candidates(name).empty();
}

std::vector<std::string> Bundle::AllAssetNames() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const BundleEntry& e : entries_) names.push_back(e.name);
  return names;
}

std::shared_ptr<Asset> Bundle::LoadEntry(std::size_t index) {
  if (loaded_[index]) return loaded_[index];
  const BundleEntry& entry = entries_[index];
  // A decoder receives this bundle and may load other entries from it. If A needs B and B needs A,
  // the inner request for A stops here instead of recursing without end.
  if (decoding_[index]) {
    Log::Error("bundle \"{}\": asset \"{}\" refers to itself", Name(), entry.name);
    return nullptr;
  }
  const AssetDecoder* decoder = AssetDecoders::Find(entry.type);
  if (!decoder) {
    Log::Error("bundle \"{}\": no decoder for asset type {} of \"{}\"", Name(), AssetTypeName(entry.type),
               entry.name);
    return nullptr;
  }
  std::shared_ptr<Asset> asset;
  decoding_[index] = true;
  try {
    // ReadBundleIndex has checked that offset and size lie within the file, so the span needs no
    // further check.
    const std::span<const std::uint8_t> bytes(bytes_->data() + entry.offset,
                                              static_cast<std::size_t>(entry.size));
    asset = (*decoder)(AssetSource{*this, entry, bytes, bytes_});
    if (!asset) Log::Error("bundle \"{}\": asset \"{}\" decoded to nothing", Name(), entry.name);
  } catch (const std::exception& e) {
    Log::Error("bundle \"{}\": asset \"{}\" cannot be decoded: {}", Name(), entry.name, e.what());
  }
  // Reached after a caught failure too, so the entry is not left marked as decoding. A failure is
  // not cached; the next load tries again.
  decoding_[index] = false;
  if (!asset) return nullptr;
  asset->Bind(entry.name, entry.type);
  loaded_[index] = asset;
  return asset;
}

// The first candidate of the right type decides: if it fails to decode, the result is none and
// later candidates are not tried.
std::shared_ptr<Asset> Bundle::LoadAsset(std::string_view name, std::optional<AssetType> type) {
  for (std::size_t i : Candidates(name))
    if (!type || entries_[i].type == *type) return LoadEntry(i);
  return nullptr;
}

// The test needs the decoded object, so candidates are decoded one by one. Failures are passed
// over, and assets of the wrong type stay cached.
std::shared_ptr<Asset> Bundle::LoadAsset(std::string_view name, const TypeInfo& type) {
  for (std::size_t i : Candidates(name))
    if (auto asset = LoadEntry(i); asset && asset->GetType().IsA(type)) return asset;
  return nullptr;
}

std::vector<std::shared_ptr<Asset>> Bundle::LoadAllAssets(std::optional<AssetType> type) {
  std::vector<std::shared_ptr<Asset>> out;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (type && entries_[i].type != *type) continue;
    if (auto asset = LoadEntry(i)) out.push_back(std::move(asset));
  }
  return out;
}

std::shared_ptr<AssetLoadRequest> Bundle::LoadAssetAsync(std::string name, std::optional<AssetType> type) {
  auto request = std::make_shared<AssetLoadRequest>();
  MainThreadQueue::Enqueue([request, bundle = Handle<Bundle>(this), name = std::move(name), type] {
    if (Bundle* b = bundle.Get()) request->asset_ = b->LoadAsset(name, type);
    request->done_ = true;
  });
  return request;
}

std::size_t Bundle::ReleaseUnusedAssets() {
  std::size_t dropped = 0;
  for (std::size_t i = 0; i < loaded_.size(); ++i) {
    std::shared_ptr<Asset>& asset = loaded_[i];
    // A count of 1 is the bundle's own reference. An asset held only by a later one that is
    // dropped in this pass stays until the next call.
    if (!asset || decoding_[i] || asset.use_count() > 1 || asset->IsReferenced()) continue;
    asset.reset();
    ++dropped;
  }
  return dropped;
}

void Bundle::Unload(bool unloadLoadedAssets) {
  if (unloadLoadedAssets)
    for (const auto& asset : loaded_)
      if (asset) asset->Destroy();
  auto& all = Loaded();
  auto it = std::find_if(all.begin(), all.end(), [this](const auto& b) { return b.get() == this; });
  if (it == all.end()) return;
  // Ownership is taken before the erase so that the destructor runs on return, when the list no
  // longer contains this bundle.
  std::unique_ptr<Bundle> self = std::move(*it);
  all.erase(it);
  // `self` frees this object on return; nothing below may touch a member.
}

}  // namespace engine
