#include "engine/ui/detail/font_metrics.h"

#include <stb/stb_truetype.h>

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

class TrueTypeMetrics final : public FontMetrics {
 public:
  // Keeps its own copy of the bytes: stb_truetype reads them for every glyph.
  static std::unique_ptr<TrueTypeMetrics> Parse(const std::vector<std::uint8_t>& bytes) {
    auto m = std::unique_ptr<TrueTypeMetrics>(new TrueTypeMetrics(bytes));
    if (m->bytes_.empty()) return nullptr;
    const int offset = stbtt_GetFontOffsetForIndex(m->bytes_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&m->info_, m->bytes_.data(), offset)) return nullptr;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&m->info_, &ascent, &descent, &gap);
    m->lineUnits_ = static_cast<float>(ascent - descent + gap);
    // Em-square scale: one pixel per em at size 1.
    m->unitScale_ = stbtt_ScaleForMappingEmToPixels(&m->info_, 1.0f);
    return m;
  }

  float Advance(char32_t c, float size) const override {
    if (c == U'\n' || c == U'\r') return 0.0f;
    auto it = advances_.find(c);
    if (it == advances_.end()) {
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&info_, static_cast<int>(c), &advance, &bearing);
      it = advances_.emplace(c, static_cast<float>(advance)).first;
    }
    return it->second * unitScale_ * size;
  }
  float LineHeight(float size) const override { return lineUnits_ * unitScale_ * size; }

 private:
  explicit TrueTypeMetrics(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  std::vector<std::uint8_t> bytes_;
  stbtt_fontinfo info_{};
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
  // By instance id, never reused: a font unloaded with its bundle leaves an entry nothing asks for again.
  static std::unordered_map<int, std::unique_ptr<FontMetrics>> parsed;
  auto it = parsed.find(font->GetInstanceID());
  if (it == parsed.end()) {
    std::unique_ptr<FontMetrics> metrics = TrueTypeMetrics::Parse(font->Data());
    if (!metrics)
      Log::Warning("Font '{}' cannot be read; its texts are measured with fixed widths", font->Name());
    it = parsed.emplace(font->GetInstanceID(), std::move(metrics)).first;
  }
  return it->second ? *it->second : Fallback();
}

}  // namespace engine::detail
