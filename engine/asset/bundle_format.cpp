/*
 * Reads and writes the bundle container: a fixed header, an index with the bundle name and one
 * record plus name per entry, then the entries' data. ReadBundleIndex checks these from the
 * outside in and throws FormatError through Refuse at the first defect. BundleWriter collects
 * copies of the entries, and Finish lays them out field by field in the order the reader expects,
 * so the two must change together. IndexCrc guards the header and index, and Crc32 guards each
 * entry's data.
 */
#include "engine/asset/bundle_format.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_set>

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/asset/detail/little_endian.h"
#include "engine/core/text.h"
#include "engine/log/error.h"
#include "engine/platform/safe_name.h"

namespace engine {
namespace {

using detail::PatchLE;
using detail::ReadLE;
using detail::WriteLE;

// Indexed by the numeric value of AssetType, so the order must follow the enum. Slot 0 is empty
// because type 0 means no type.
constexpr std::string_view kTypeNames[] = {"",         "text",     "bytes", "template", "texture",
                                           "sprite",   "manifest", "scene", "font",     "shader",
                                           "material", "audio",    "data",  "skeleton", "poseclip"};

// Offsets of the header fields.
constexpr std::size_t kVersionAt = 8, kFlagsAt = 10, kCountAt = 12, kIndexSizeAt = 16, kCrcAt = 20,
                      kFileSizeAt = 24;

// The checksum of the header and the index, with the checksum field itself read as zeros.
std::uint32_t IndexCrc(std::span<const std::uint8_t> file, std::size_t indexEnd) {
  // The writer sums before the field is filled in and the reader afterwards; putting zeros in its
  // place gives both the same result. indexEnd must lie at or beyond the end of the checksum
  // field, or the last length would wrap.
  const std::uint8_t zeros[4] = {};
  uLong crc = crc32_z(0, nullptr, 0);
  crc = crc32_z(crc, file.data(), kCrcAt);
  crc = crc32_z(crc, zeros, sizeof zeros);
  crc = crc32_z(crc, file.data() + kCrcAt + 4, indexEnd - kCrcAt - 4);
  return static_cast<std::uint32_t>(crc);
}

// Strict decoding: besides broken sequences it refuses overlong forms, surrogates and values above
// 0x10FFFF.
bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The lead byte counts among the bytes left, so a sequence with 2 extra bytes needs 3.
    if (s.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // The bytes C0 AF decode to 0x2F, a slash, but two-byte forms start at 0x80, so they are
    // refused. Otherwise one character could be spelled in several ways.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

[[noreturn]] void Refuse(const std::string& what) {
  throw FormatError(what);
}

// Reads the bounded pieces of the index one after the other.
class IndexCursor {
 public:
  // at must not exceed end, and end must lie within the file; the subtractions below rely on it.
  IndexCursor(std::span<const std::uint8_t> file, std::size_t at, std::size_t end)
      : file_(file), at_(at), end_(end) {}

  std::uint64_t Number(std::size_t width, const char* what) {
    Need(width, what);
    std::uint64_t v = ReadLE(file_, at_, width);
    at_ += width;
    return v;
  }
  std::string Text(std::size_t length, const char* what) {
    Need(length, what);
    std::string s(reinterpret_cast<const char*>(file_.data() + at_), length);
    at_ += length;
    return s;
  }
  std::size_t Left() const { return end_ - at_; }

 private:
  // Compares against the space left instead of adding n to at_, so a large length read from the
  // file cannot wrap around. Nothing is read or allocated before this check.
  void Need(std::size_t n, const char* what) {
    if (end_ - at_ < n) Refuse(fmt::format("index ends inside {}", what));
  }
  std::span<const std::uint8_t> file_;
  std::size_t at_;
  std::size_t end_;
};

}  // namespace

// A type without a name becomes its decimal number, which ParseAssetType reads back: 1 gives
// "text", 200 gives "200".
std::string AssetTypeName(AssetType type) {
  const auto v = static_cast<std::size_t>(type);
  if (v > 0 && v < std::size(kTypeNames)) return std::string(kTypeNames[v]);
  return std::to_string(v);
}

std::optional<AssetType> ParseAssetType(std::string_view text) {
  for (std::size_t v = 1; v < std::size(kTypeNames); ++v)
    if (text == kTypeNames[v]) return static_cast<AssetType>(v);
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit, so "12x" fails the end test. The upper bound is what
  // the two-byte type field of an entry record can hold.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value == 0 || value > 0xFFFF)
    return std::nullopt;
  return static_cast<AssetType>(value);
}

bool IsValidBundleName(std::string_view name) {
  return name.size() <= BundleFormat::kMaxNameLength && IsValidUtf8(name) && IsSafeRelativeName(name);
}

bool HasBundleMagic(std::span<const std::uint8_t> file) {
  // The length test must come first, since memcmp would read past a shorter file.
  return file.size() >= sizeof BundleFormat::kMagic &&
         std::memcmp(file.data(), BundleFormat::kMagic, sizeof BundleFormat::kMagic) == 0;
}

namespace {

#if defined(__x86_64__)
// The unaligned load lets the input start at any address.
__m128i Load16(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x times the two distances' constants in `k`, added to `next`.
__attribute__((target("pclmul"))) __m128i Fold(__m128i x, __m128i k, __m128i next) {
  // 0x00 multiplies the two low halves and 0x11 the two high ones. Together they carry x forward
  // by the fold distance without changing the remainder of the whole.
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)),
                       next);
}

// The same CRC-32 folded 64 bytes a step with carry-less multiplication, then reduced to 32 bits (Barrett);
// `crc` is the register before its final inversion. `size` is a multiple of 16, at least 64.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t FoldCrc32(const std::uint8_t* p, std::size_t size,
                                                                 std::uint32_t crc) {
  // x^(k) mod P for the fold distances (512 +- 32, 128 +- 32 and 64 bits), bit-reflected.
  const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
  const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);  // u and P for the reduction
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
  // Continuing a CRC means xoring its register into the first four bytes of the input.
  __m128i x1 = _mm_xor_si128(Load16(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load16(p + 16), x3 = Load16(p + 32), x4 = Load16(p + 48);
  p += 64;
  size -= 64;
  // Four independent lanes each skip 64 bytes a step. For 176 bytes, 64 are loaded up front, this
  // loop takes 64, and the 16-byte loop below takes the last 48 in three steps.
  for (; size >= 64; p += 64, size -= 64) {
    x1 = Fold(x1, k1k2, Load16(p));
    x2 = Fold(x2, k1k2, Load16(p + 16));
    x3 = Fold(x3, k1k2, Load16(p + 32));
    x4 = Fold(x4, k1k2, Load16(p + 48));
  }
  // Neighbouring lanes are 16 bytes apart, the 128-bit distance of k3k4, so they must be merged in
  // this order.
  x1 = Fold(x1, k3k4, x2);
  x1 = Fold(x1, k3k4, x3);
  x1 = Fold(x1, k3k4, x4);
  for (; size >= 16; p += 16, size -= 16) x1 = Fold(x1, k3k4, Load16(p));
  // 128 bits to 64, then to the 32-bit remainder.
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(k3k4, x1, 0x01));
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00), x2);
  x2 = x1;
  // 0x10 pairs the low half of x1 with the high half of poly, u, to estimate the quotient. The
  // next step multiplies that by P and xors it away, leaving the remainder in the second 32-bit
  // lane.
  x1 = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10), mask32);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, poly, 0x00), x2);
  return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

// Folding instructions would fault on a processor without them, so callers must ask here first.
// The answer is worked out once.
bool CanFold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return can;
}
#endif

}  // namespace

// zlib's CRC-32 (the same sum as Boost's crc_32_type). A start checks every resident bundle's entries, the
// font's hundreds of kilobytes among them: where the processor multiplies without carries, the bulk is
// folded several times faster than zlib's tables read it, and zlib takes the tail.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  uLong crc = crc32_z(0, nullptr, 0);
  const std::uint8_t* p = bytes.data();
  std::size_t size = bytes.size();
#if defined(__x86_64__)
  if (size >= 64 && CanFold()) {
    // Rounds down to a multiple of 16, as FoldCrc32 requires: of 100 bytes, 96 are folded and zlib
    // takes 4.
    const std::size_t bulk = size & ~std::size_t{15};
    // zlib's values carry the final inversion and FoldCrc32 works without it, so the sum is
    // inverted on the way in and again on the way out.
    crc = ~FoldCrc32(p, bulk, ~static_cast<std::uint32_t>(crc));
    p += bulk;
    size -= bulk;
  }
#endif
  return static_cast<std::uint32_t>(crc32_z(crc, p, size));
}

BundleIndex ReadBundleIndex(std::span<const std::uint8_t> file, bool verifyData) {
  using F = BundleFormat;
  const std::size_t size = file.size();
  if (size < F::kHeaderSize) {
    // A short file that agrees with the magic as far as it goes is reported as truncated, any
    // other as not a bundle. A 3-byte file is compared over 3 bytes.
    const std::size_t n = std::min(size, sizeof F::kMagic);
    if (size > 0 && std::memcmp(file.data(), F::kMagic, n) == 0)
      Refuse(fmt::format("truncated: {} bytes, the header alone needs {}", size, F::kHeaderSize));
    Refuse("not a bundle (no bundle header)");
  }
  if (!HasBundleMagic(file)) Refuse("not a bundle (wrong magic; scrambled or another format?)");
  const auto version = ReadLE(file, kVersionAt, 2);
  if (version != F::kVersion) Refuse(fmt::format("unsupported format version {}", version));
  const auto flags = ReadLE(file, kFlagsAt, 2);
  if (flags != 0) Refuse(fmt::format("unsupported header flags 0x{:04x}", flags));
  const auto declared = ReadLE(file, kFileSizeAt, 8);
  // Declared and real size must be equal; the two tests differ only in their message. Past them,
  // the limit on the declared size also bounds the real one.
  if (declared > size) Refuse(fmt::format("truncated: {} of {} bytes", size, declared));
  if (declared < size) Refuse(fmt::format("{} bytes where the header declares {}", size, declared));
  if (declared > F::kMaxBundleSize) Refuse(fmt::format("{} bytes exceed the format's limit", declared));

  const auto count = ReadLE(file, kCountAt, 4);
  const auto indexSize = ReadLE(file, kIndexSizeAt, 4);
  if (count > F::kMaxEntries) Refuse(fmt::format("{} entries exceed the format's limit", count));
  // size is at least kHeaderSize by now, so the subtraction cannot wrap.
  if (indexSize > F::kMaxIndexSize || indexSize > size - F::kHeaderSize)
    Refuse(fmt::format("index of {} bytes does not fit the file", indexSize));
  // The bundle name's length field and one fixed record per entry must fit before anything is reserved.
  if (2 + count * F::kEntryRecordSize > indexSize)
    Refuse(fmt::format("index of {} bytes is too small for {} entries", indexSize, count));
  const std::size_t indexEnd = F::kHeaderSize + indexSize;
  // Checked before the index is parsed, so accidental damage is reported as such and not as some
  // odd name or offset.
  if (IndexCrc(file, indexEnd) != ReadLE(file, kCrcAt, 4)) Refuse("header or index checksum mismatch");

  BundleIndex index;
  IndexCursor cursor(file, F::kHeaderSize, indexEnd);
  const auto nameLength = cursor.Number(2, "the bundle name");
  index.name = cursor.Text(nameLength, "the bundle name");
  if (!IsValidBundleName(index.name)) Refuse("invalid bundle name");

  index.entries.reserve(count);
  // Holds lower-case names, because lookups ignore case. Bundle's map of full names relies on
  // there being no duplicates.
  std::unordered_set<std::string> seen;
  seen.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    BundleEntry e;
    // The fixed part of a record takes 2 + 2 + 4 + 8 + 8 + 4 = 28 bytes, and the name follows it.
    // Finish writes the same order.
    const auto entryNameLength = cursor.Number(2, "an entry record");
    e.type = static_cast<AssetType>(cursor.Number(2, "an entry record"));
    const auto entryFlags = cursor.Number(4, "an entry record");
    e.offset = cursor.Number(8, "an entry record");
    e.size = cursor.Number(8, "an entry record");
    e.crc = static_cast<std::uint32_t>(cursor.Number(4, "an entry record"));
    e.name = cursor.Text(entryNameLength, "an entry name");
    if (!IsValidBundleName(e.name)) Refuse(fmt::format("entry {} has an invalid name", i));
    // Only type 0 is refused. A type unknown to kTypeNames passes, so such an entry fails when it
    // is loaded, not the whole bundle.
    if (e.type == AssetType{}) Refuse(fmt::format("entry \"{}\" has no type", e.name));
    if (entryFlags != 0)
      Refuse(fmt::format("entry \"{}\" has unsupported flags 0x{:08x}", e.name, entryFlags));
    // Testing the offset first keeps size - e.offset from wrapping, and the sum of offset and
    // size, which could overflow, is never formed. In a 1000-byte file, 20 bytes at 990 are
    // refused because only 10 remain. An empty entry at the very end is accepted.
    if (e.offset < indexEnd || e.offset > size || e.size > size - e.offset)
      Refuse(fmt::format("entry \"{}\" lies outside the data ({} bytes at {})", e.name, e.size, e.offset));
    if (!seen.insert(engine::AsciiLower(e.name)).second)
      Refuse(fmt::format("entry \"{}\" appears twice", e.name));
    index.entries.push_back(std::move(e));
  }
  // The records must use up the declared index size exactly.
  if (cursor.Left() != 0) Refuse(fmt::format("index has {} stray bytes after its entries", cursor.Left()));

  // When this is skipped, damaged entry data goes unnoticed here; the expected sum remains in each
  // entry's crc.
  if (verifyData) {
    for (const BundleEntry& e : index.entries)
      if (Crc32(file.subspan(e.offset, e.size)) != e.crc)
        Refuse(fmt::format("checksum mismatch in entry \"{}\"", e.name));
  }
  return index;
}

BundleWriter::BundleWriter(std::string bundleName) : bundleName_(std::move(bundleName)) {
  if (!IsValidBundleName(bundleName_))
    throw ArgumentError(fmt::format("invalid bundle name \"{}\"", bundleName_));
}

// Copies the bytes, so the caller's buffer may go away before Finish. The clash check walks all
// the earlier entries, so the cost of building a bundle grows with the square of their number.
void BundleWriter::Add(std::string name, AssetType type, std::span<const std::uint8_t> bytes) {
  if (!IsValidBundleName(name)) throw ArgumentError(fmt::format("invalid entry name \"{}\"", name));
  if (type == AssetType{}) throw ArgumentError(fmt::format("entry \"{}\" needs a type", name));
  const std::string lower = engine::AsciiLower(name);
  for (const Pending& p : entries_)
    if (engine::AsciiLower(p.name) == lower)
      throw DuplicateKeyError(
          fmt::format("entry \"{}\" clashes with \"{}\" (names ignore case)", name, p.name));
  entries_.push_back({std::move(name), type, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
}

// Stores exactly the view's characters, with no terminator added.
void BundleWriter::Add(std::string name, AssetType type, std::string_view text) {
  Add(std::move(name), type,
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Leaves the entries in place, so more can be added and Finish called again.
std::vector<std::uint8_t> BundleWriter::Finish() const {
  using F = BundleFormat;
  // Sizes are summed in 64 bits and checked against the limits before anything is allocated or
  // narrowed to the 4-byte header fields.
  std::uint64_t indexSize = 2 + bundleName_.size();
  std::uint64_t dataSize = 0;
  for (const Pending& p : entries_) {
    indexSize += F::kEntryRecordSize + p.name.size();
    dataSize += p.bytes.size();
  }
  const std::uint64_t total = F::kHeaderSize + indexSize + dataSize;
  if (entries_.size() > F::kMaxEntries || indexSize > F::kMaxIndexSize || total > F::kMaxBundleSize)
    throw ArgumentError(fmt::format("bundle \"{}\" exceeds the format's limits", bundleName_));

  // The header starts as zeros, which is also what IndexCrc assumes for the checksum field.
  std::vector<std::uint8_t> out(F::kHeaderSize);
  out.reserve(static_cast<std::size_t>(total));
  std::memcpy(out.data(), F::kMagic, sizeof F::kMagic);
  PatchLE(out, kVersionAt, F::kVersion, 2);
  PatchLE(out, kCountAt, entries_.size(), 4);
  PatchLE(out, kIndexSizeAt, indexSize, 4);
  PatchLE(out, kFileSizeAt, total, 8);
  // Flags stay 0; the checksum is patched in once the index is written.

  WriteLE(out, bundleName_.size(), 2);
  out.insert(out.end(), bundleName_.begin(), bundleName_.end());
  // Data begins right after the index, at the lowest offset the reader accepts. If that is E,
  // entries of 10 and 5 bytes get offsets E and E + 10, and the file ends at E + 15.
  std::uint64_t offset = F::kHeaderSize + indexSize;
  for (const Pending& p : entries_) {
    WriteLE(out, p.name.size(), 2);
    WriteLE(out, static_cast<std::uint16_t>(p.type), 2);
    WriteLE(out, 0, 4);
    WriteLE(out, offset, 8);
    WriteLE(out, p.bytes.size(), 8);
    WriteLE(out, Crc32(p.bytes), 4);
    out.insert(out.end(), p.name.begin(), p.name.end());
    offset += p.bytes.size();
  }
  // At this point out holds just the header and the index, so its size is the index end. This must
  // happen before any data is appended.
  PatchLE(out, kCrcAt, IndexCrc(out, out.size()), 4);
  // Must follow the same order as the loop above, since the offsets were handed out in it.
  for (const Pending& p : entries_) out.insert(out.end(), p.bytes.begin(), p.bytes.end());
  return out;
}

}  // namespace engine
