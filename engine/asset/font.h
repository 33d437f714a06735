#pragma once
// Font assets. The engine keeps state, not pixels: a font is known by its name and keeps its font file's
// bytes; glyphs and metrics are not modelled. Bundles own their fonts; text elements hold handles that read
// as none once a font is unloaded with its bundle.

#include <cstdint>
#include <memory>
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
  // A font file's bytes (TrueType, OpenType), copied as they are.
  explicit Font(std::span<const std::uint8_t> data)
      : Font(std::make_shared<const std::vector<std::uint8_t>>(data.begin(), data.end())) {}
  // A font entry's bytes, held by `holder` (its bundle's bytes) instead of copied: a font is hundreds of
  // kilobytes, and every copy costs fresh pages.
  Font(std::shared_ptr<const void> holder, std::span<const std::uint8_t> data)
      : holder_(std::move(holder)), data_(data) {}

  std::span<const std::uint8_t> Data() const { return data_; }
  // Keeps Data() readable for as long as it is held, after the font's own release too.
  const std::shared_ptr<const void>& DataHolder() const { return holder_; }

 protected:
  void ReleaseContent() override {
    holder_.reset();
    data_ = {};
  }

 private:
  explicit Font(std::shared_ptr<const std::vector<std::uint8_t>> copy) : holder_(copy), data_(*copy) {}

  std::shared_ptr<const void> holder_;
  std::span<const std::uint8_t> data_;
};

}  // namespace engine
