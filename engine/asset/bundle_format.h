#pragma once
// The bundle container's file format (docs/bundles.md): a fixed header, an index of named and typed
// entries, then the entries' bytes. The reader trusts nothing in a file: every count, offset and size is
// checked against the bytes actually there before it is used, and names are validated, so a hostile or
// truncated file is refused with a FormatError that says what is wrong.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What an entry holds, and so which decoder turns it into an asset. Stored as 16 bits; a reader keeps
// tags it does not know (a newer writer's), and loading such an entry needs a registered decoder.
enum class AssetType : std::uint16_t {
  Text = 1,       // UTF-8 text
  Bytes = 2,      // raw bytes (".bytes" files, scripts)
  Template = 3,   // object template (JSON)
  Texture = 4,    // PNG or JPEG image
  Sprite = 5,     // sprite sheet: a texture entry and named rectangles (JSON)
  Manifest = 6,   // the bundle manifest: bundle names and dependencies (JSON)
  Scene = 7,      // a scene's root objects as templates (JSON)
  Font = 8,       // a font file, kept as bytes
  Shader = 9,     // a shader's name, property names and render queue (JSON)
  Material = 10,  // shader name, render queue and property values (JSON)
  Audio = 11,     // an audio clip (RIFF WAVE)
  Data = 12,      // a data asset: a registered type and its described fields (JSON)
  Skeleton = 13,  // skeleton data of the 2D skeletal-animation runtime, kept as text
  PoseClip = 14,  // a bone-pose clip: bone paths and per-frame bone poses (engine/asset/pose_clip_format.h)
};

// "text", "bytes", ... for the known tags; the decimal number for others.
std::string AssetTypeName(AssetType type);
// The inverse of AssetTypeName: a known name, or a decimal number from 1 to 65535. None otherwise.
std::optional<AssetType> ParseAssetType(std::string_view text);

struct BundleFormat {
  static constexpr char kMagic[8] = {'Z', 'R', '5', 'B', 'U', 'N', 'D', 'L'};
  static constexpr std::uint16_t kVersion = 1;
  static constexpr std::size_t kHeaderSize = 32;
  // Fixed part of one index record (before its name).
  static constexpr std::size_t kEntryRecordSize = 28;
  static constexpr std::size_t kMaxNameLength = 1024;
  // Bounds that keep a lying header from asking for large allocations.
  static constexpr std::uint32_t kMaxEntries = 1'000'000;
  static constexpr std::uint32_t kMaxIndexSize = 64u << 20;
  static constexpr std::uint64_t kMaxBundleSize = 0x7FFF'FFFF;
};

// True for a name the format accepts for a bundle or an entry: at most kMaxNameLength bytes of valid UTF-8
// that the one rule for outside names accepts (engine/platform/safe_name.h: no "\", ":" or control
// characters, no empty, "." or ".." segment).
bool IsValidBundleName(std::string_view name);

struct BundleEntry {
  std::string name;
  AssetType type{};
  std::uint64_t offset = 0;  // from the start of the file
  std::uint64_t size = 0;
  std::uint32_t crc = 0;  // CRC-32 of the entry's bytes
};

struct BundleIndex {
  std::string name;
  std::vector<BundleEntry> entries;
};

// True when the bytes begin with the format's magic (a scrambled or foreign file does not).
bool HasBundleMagic(std::span<const std::uint8_t> file);

// Reads and checks a whole bundle file: header, index, every entry's range and, when `verifyData`,
// every entry's checksum. Entry names must be unique ignoring ASCII case. Throws FormatError naming the
// first defect found ("truncated", "not a bundle", "checksum mismatch in entry ...", ...).
BundleIndex ReadBundleIndex(std::span<const std::uint8_t> file, bool verifyData = true);

// The CRC-32 (IEEE, as zlib computes it) of `bytes`.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// Builds a bundle file in memory; entries are stored in the order added.
class BundleWriter {
 public:
  // ArgumentError when the name is not a valid bundle name.
  explicit BundleWriter(std::string bundleName);

  // Adds one entry with a copy of `bytes`. ArgumentError for an invalid name or type 0;
  // DuplicateKeyError when an entry of that name, ignoring ASCII case, is already there.
  void Add(std::string name, AssetType type, std::span<const std::uint8_t> bytes);
  void Add(std::string name, AssetType type, std::string_view text);

  std::size_t Count() const { return entries_.size(); }
  // The complete file. ArgumentError when it would exceed the format's limits.
  std::vector<std::uint8_t> Finish() const;

 private:
  struct Pending {
    std::string name;
    AssetType type;
    std::vector<std::uint8_t> bytes;
  };
  std::string bundleName_;
  std::vector<Pending> entries_;
};

}  // namespace engine
