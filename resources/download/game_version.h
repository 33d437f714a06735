#pragma once
// A version number of three parts, major, assistant and bundle ("1.2.3"), with parsing from text or a
// version file, stepping with carries, an integer key for ordering, and comparisons.

#include <cstdint>
#include <string>
#include <string_view>

class GameVersion {
 public:
  // Splits the text at every "." and reads the first three parts as decimal 32-bit integers (white space
  // around a part and a leading sign allowed); missing parts are 0. A part that is not a number or does
  // not fit in 32 bits throws engine::FormatError.
  explicit GameVersion(std::string_view version);

  // "1.2.3" as it stands, "1.2" as "1.2.0", anything else as "1.0.0"; one final line feed is allowed.
  static GameVersion CreateVersion(std::string_view version);
  // The whole text of `fileName` when the file exists (logged as "Read version file: {0}, {1}"), else
  // `defaultVersion`, through CreateVersion.
  static GameVersion CreateVersion(const std::string& fileName, std::string_view defaultVersion);

  // One bundle up; past BUNDLE_VERSION_MAX the assistant version steps up, past 10 the major version.
  void VersionIncrease();
  // One bundle down, with the borrows that mirror VersionIncrease.
  void VersionDecrease();

  // (major * 10 + assistant) * BUNDLE_VERSION_MAX + bundle, in wrapping 32-bit arithmetic. 1.2.500 and
  // 1.3.0 share a key, as do 1.10.0 and 2.0.0; comparisons rely on the key alone.
  std::int32_t ToInt() const;

  // True for a present version with the same key.
  bool Equals(const GameVersion* other) const { return other && other->ToInt() == ToInt(); }
  // -1 when `other` is absent or smaller, 0 for the same key, 1 when this version is the greater.
  int CompareTo(const GameVersion* other) const;
  // The same object: no copy is made.
  GameVersion& Clone() { return *this; }

  std::string ToString() const;

  friend bool operator<(const GameVersion& a, const GameVersion& b) { return a.ToInt() < b.ToInt(); }
  friend bool operator>(const GameVersion& a, const GameVersion& b) { return a.ToInt() > b.ToInt(); }
  friend bool operator<=(const GameVersion& a, const GameVersion& b) { return a.ToInt() <= b.ToInt(); }
  friend bool operator>=(const GameVersion& a, const GameVersion& b) { return a.ToInt() >= b.ToInt(); }

  std::int32_t majorVersion = 0;
  std::int32_t assistantVersion = 0;
  std::int32_t bundleVersion = 0;
  std::int32_t BUNDLE_VERSION_MAX = 500;
};
