#include "engine/ui/detail/font_metrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <unordered_map>
#include <vector>

#include "engine/asset/font.h"
#include "engine/log/log.h"

namespace engine::detail {
namespace {

// Em fractions for text shown before any font is packaged.
class FallbackMetrics final : public FontMetrics {
 public:
  float Advance(char32_t c, float size) const override {
    float em = 0.6f;
    if (c == U' ' || c == U'\t') {
      em = 0.28f;
    } else if (c >= 0x2E80 || (c >= 0x1100 && c <= 0x11FF)) {
      em = 1.0f;  // CJK and other full-width scripts
    } else if (c == U'i' || c == U'l' || c == U'j' || c == U'.' || c == U',' || c == U':' || c == U';' ||
               c == U'\'' || c == U'!' || c == U'|') {
      em = 0.28f;
    } else if (c == U'm' || c == U'w' || c == U'M' || c == U'W') {
      em = 0.82f;
    } else if (c >= U'A' && c <= U'Z') {
      em = 0.66f;
    } else if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) {
      em = 0.54f;
    } else if (c < 0x20) {
      em = 0.0f;
    }
    return em * size;
  }
  float LineHeight(float size) const override { return 1.16f * size; }
};

// The process's FreeType library, made on first use (main thread only, as the metrics are).
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) {
      Log::Error("FreeType cannot start; texts are measured with fixed widths");
      return static_cast<FT_Library>(nullptr);
    }
    return made;
  }();
  return library;
}

// Metrics read with FreeType, made for fonts from anywhere: it checks the font's table directory and each
// table it reads against the bytes, so a font from a bundle is refused or read, never trusted.
class TrueTypeMetrics final : public FontMetrics {
 public:
  // Holds the font's bytes (FreeType reads them for every glyph) past the font's own release.
  static std::unique_ptr<TrueTypeMetrics> Parse(const Font& font) {
    FT_Library library = Library();
    if (!library || font.Data().empty()) return nullptr;
    auto m = std::unique_ptr<TrueTypeMetrics>(new TrueTypeMetrics(font.DataHolder(), font.Data()));
    if (FT_New_Memory_Face(library, m->bytes_.data(), static_cast<FT_Long>(m->bytes_.size()), 0, &m->face_) !=
        0) {
      m->face_ = nullptr;
      return nullptr;
    }
    if (!FT_IS_SCALABLE(m->face_) || m->face_->units_per_EM == 0) return nullptr;
    // The horizontal header's ascent, descent and line gap, in font units.
    if (const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(m->face_, FT_SFNT_HHEA)))
      m->lineUnits_ = static_cast<float>(hhea->Ascender - hhea->Descender + hhea->Line_Gap);
    else
      m->lineUnits_ = static_cast<float>(m->face_->height);
    // Em-square scale: one pixel per em at size 1.
    m->unitScale_ = 1.0f / static_cast<float>(m->face_->units_per_EM);
    return m;
  }

  ~TrueTypeMetrics() override {
    if (face_) FT_Done_Face(face_);
  }
  TrueTypeMetrics(const TrueTypeMetrics&) = delete;
  TrueTypeMetrics& operator=(const TrueTypeMetrics&) = delete;

  float Advance(char32_t c, float size) const override {
    if (c == U'\n' || c == U'\r') return 0.0f;
    auto it = advances_.find(c);
    if (it == advances_.end()) {
      // A code point the font lacks measures as its glyph 0, the missing-glyph box.
      const FT_UInt glyph = FT_Get_Char_Index(face_, static_cast<FT_ULong>(c));
      FT_Fixed advance = 0;
      if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
      it = advances_.emplace(c, static_cast<float>(advance)).first;
    }
    return it->second * unitScale_ * size;
  }
  float LineHeight(float size) const override { return lineUnits_ * unitScale_ * size; }

 private:
  TrueTypeMetrics(std::shared_ptr<const void> holder, std::span<const std::uint8_t> bytes)
      : holder_(std::move(holder)), bytes_(bytes) {}

  std::shared_ptr<const void> holder_;
  std::span<const std::uint8_t> bytes_;
  FT_Face face_ = nullptr;
  float lineUnits_ = 0.0f;
  float unitScale_ = 0.0f;
  mutable std::unordered_map<char32_t, float> advances_;
};

}  // namespace

const FontMetrics& FontMetrics::Fallback() {
  static const FallbackMetrics fallback;
  return fallback;
}

const FontMetrics& FontMetrics::For(const Font* font) {
  if (!font || font->Data().empty()) return Fallback();
  // By instance id, never reused. An entry goes with its font: the metrics hold the font's bytes, so fonts
  // unloaded with their bundles (or read from anywhere and dropped) leave nothing behind.
  struct Parsed {
    std::shared_ptr<Liveness> life;
    std::unique_ptr<FontMetrics> metrics;
  };
  static std::unordered_map<int, Parsed> parsed;
  auto it = parsed.find(font->GetInstanceID());
  if (it == parsed.end()) {
    std::erase_if(parsed, [](const auto& entry) { return !entry.second.life->alive.load(); });
    std::unique_ptr<FontMetrics> metrics = TrueTypeMetrics::Parse(*font);
    if (!metrics)
      Log::Warning("Font '{}' cannot be read; its texts are measured with fixed widths", font->Name());
    it = parsed.emplace(font->GetInstanceID(), Parsed{font->Life(), std::move(metrics)}).first;
  }
  return it->second.metrics ? *it->second.metrics : Fallback();
}

}  // namespace engine::detail
