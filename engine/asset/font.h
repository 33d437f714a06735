#pragma once
// Font assets. The engine keeps state, not pixels: a font is known by its name and keeps its font file's
// bytes; glyphs and metrics are not modelled. Bundles own their fonts; text elements hold handles that read
// as none once a font is unloaded with its bundle.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/asset/asset.h"

namespace engine {

class Font : public Asset {
  ZR5_TYPE(Font, Asset, "Engine.Font")

 public:
  Font() = default;
  explicit Font(std::string name) { SetName(std::move(name)); }
  // A font entry: the font file's bytes (TrueType, OpenType), kept as they are.
  explicit Font(std::span<const std::uint8_t> data) : data_(data.begin(), data.end()) {}

  const std::vector<std::uint8_t>& Data() const { return data_; }

 protected:
  void ReleaseContent() override { std::vector<std::uint8_t>().swap(data_); }

 private:
  std::vector<std::uint8_t> data_;
};

}  // namespace engine
