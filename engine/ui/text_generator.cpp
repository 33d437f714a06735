#include "engine/ui/text_generator.h"

#include <algorithm>
#include <charconv>

#include "engine/ui/code_points.h"
#include "engine/ui/detail/font_metrics.h"

namespace engine {
namespace {

using detail::FontMetrics;

struct Glyph {
  char32_t cp;
  float size;
};

bool IsSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000;
}
bool IsWide(char32_t c) {
  return c >= 0x2E80;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A recognised tag at `text[i]` ('<'): its length, and the size it opens (> 0), closes (-1) or 0.
struct Tag {
  std::size_t length = 0;
  float opensSize = 0.0f;
  bool closesSize = false;
};

Tag ReadTag(std::string_view text, std::size_t i) {
  const std::size_t close = text.find('>', i + 1);
  if (close == std::string_view::npos) return {};
  const std::string_view body = text.substr(i + 1, close - i - 1);
  const std::size_t length = close - i + 1;
  if (body == "b" || body == "/b" || body == "i" || body == "/i" || body == "/color" || body == "/material")
    return {length};
  if (body == "/size") return {length, 0.0f, true};
  auto value = [&](std::string_view name) -> std::string_view {
    if (body.size() > name.size() + 1 && body.substr(0, name.size()) == name && body[name.size()] == '=')
      return body.substr(name.size() + 1);
    return {};
  };
  if (!value("color").empty() || !value("material").empty()) return {length};
  if (std::string_view size = value("size"); !size.empty()) {
    int pixels = 0;
    const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), pixels);
    if (error == std::errc() && end == size.data() + size.size() && pixels > 0)
      return {length, static_cast<float>(pixels), false};
  }
  return {};
}

std::vector<Glyph> Glyphs(std::string_view text, const TextGenerationSettings& s, std::string* stripped) {
  std::vector<Glyph> glyphs;
  std::vector<float> sizes{static_cast<float>(s.fontSize)};
  for (std::size_t i = 0; i < text.size();) {
    if (s.richText && text[i] == '<') {
      const Tag tag = ReadTag(text, i);
      if (tag.length > 0) {
        if (tag.opensSize > 0.0f) sizes.push_back(tag.opensSize);
        if (tag.closesSize && sizes.size() > 1) sizes.pop_back();
        i += tag.length;
        continue;
      }
    }
    const std::size_t begin = i;
    const char32_t cp = NextCodePoint(text.data(), text.size(), i);
    if (stripped) stripped->append(text.substr(begin, i - begin));
    glyphs.push_back({cp, sizes.back()});
  }
  return glyphs;
}

}  // namespace

std::vector<TextLine> TextGenerator::Lines(std::string_view text, const TextGenerationSettings& s) {
  const FontMetrics& metrics = FontMetrics::For(s.font);
  const std::vector<Glyph> glyphs = Glyphs(text, s, nullptr);
  std::vector<TextLine> lines;
  std::vector<Glyph> line;
  auto advance = [&](const Glyph& g) { return metrics.Advance(g.cp, g.size); };
  auto finish = [&](std::vector<Glyph> taken, bool trimTrailing) {
    if (trimTrailing)
      while (!taken.empty() && IsSpace(taken.back().cp)) taken.pop_back();
    TextLine out;
    float tallest = static_cast<float>(s.fontSize);
    if (!taken.empty()) tallest = 0.0f;
    for (const Glyph& g : taken) {
      out.width += advance(g);
      tallest = std::max(tallest, g.size);
      AppendUtf8(out.text, g.cp);
    }
    out.height = metrics.LineHeight(tallest);
    lines.push_back(std::move(out));
  };
  float width = 0.0f;
  for (const Glyph& g : glyphs) {
    if (g.cp == U'\n') {
      finish(std::move(line), false);
      line.clear();
      width = 0.0f;
      continue;
    }
    if (g.cp == U'\r') continue;
    const float a = advance(g);
    if (s.wrapWidth > 0.0f && !line.empty() && !IsSpace(g.cp) && width + a > s.wrapWidth) {
      // The last place the line may break: after a space, or next to a wide character.
      std::size_t at = 0;
      for (std::size_t k = line.size(); k > 0; --k) {
        const char32_t before = line[k - 1].cp;
        const char32_t after = k < line.size() ? line[k].cp : g.cp;
        if (IsSpace(before) || IsWide(before) || IsWide(after)) {
          at = k;
          break;
        }
      }
      if (at == 0) at = line.size();  // one long word: break between characters
      std::vector<Glyph> rest(line.begin() + static_cast<std::ptrdiff_t>(at), line.end());
      line.resize(at);
      finish(std::move(line), true);
      // A wrapped line does not start with the spaces it broke at.
      while (!rest.empty() && IsSpace(rest.front().cp)) rest.erase(rest.begin());
      line = std::move(rest);
      width = 0.0f;
      for (const Glyph& r : line) width += advance(r);
    }
    line.push_back(g);
    width += a;
  }
  finish(std::move(line), false);
  return lines;
}

float TextGenerator::PreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
  TextGenerationSettings unwrapped = settings;
  unwrapped.wrapWidth = 0.0f;
  float widest = 0.0f;
  for (const TextLine& line : Lines(text, unwrapped)) widest = std::max(widest, line.width);
  return widest;
}

float TextGenerator::PreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
  const std::vector<TextLine> lines = Lines(text, settings);
  float height = 0.0f;
  for (std::size_t i = 0; i < lines.size(); ++i)
    height += lines[i].height * (i == 0 ? 1.0f : settings.lineSpacing);
  return height;
}

std::string TextGenerator::StripTags(std::string_view text) {
  std::string stripped;
  TextGenerationSettings s;
  Glyphs(text, s, &stripped);
  return stripped;
}

}  // namespace engine
