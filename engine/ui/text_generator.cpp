#include "engine/ui/text_generator.h"

#include <algorithm>
#include <charconv>

#include "engine/core/text.h"
#include "engine/ui/code_points.h"
#include "engine/ui/detail/font_metrics.h"

namespace engine {
namespace {

using detail::FontMetrics;

// A tag longer than this is text: no real tag is, and it bounds the look-ahead for a ">" so that a text of
// many unclosed "<" is read in linear time.
constexpr std::size_t kMaxTagLength = 128;

struct Glyph {
  char32_t cp;
  float size;
  float advance;
  int index;  // the code point's index in the text
};

bool IsSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000;
}
bool IsWide(char32_t c) {
  return c >= 0x2E80;
}
bool IsZeroWidth(char32_t c) {
  return (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF;
}

// A recognised tag at `text[i]` ('<'): its length, and the size it opens (> 0), closes or neither.
struct Tag {
  std::size_t length = 0;
  float opensSize = 0.0f;
  bool closesSize = false;
};

Tag ReadTag(std::string_view text, std::size_t i) {
  const std::size_t close = text.substr(0, std::min(text.size(), i + kMaxTagLength)).find('>', i + 1);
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
      return {length, static_cast<float>(std::min(pixels, TextGenerator::kMaxTagSize)), false};
  }
  return {};
}

// Reads a text into glyphs and tags; the open <size> tags carry over from one piece to the next.
class Decoder {
 public:
  Decoder(const TextGenerationSettings& s, const FontMetrics& metrics)
      : metrics_(&metrics), rich_(s.richText), sizes_{static_cast<float>(s.fontSize)} {}

  // Calls glyph(Glyph) for each character and zeroWidth(index, size) for each code point of a tag and each
  // "\r"; "\n" arrives as a glyph.
  template <typename OnGlyph, typename OnZero>
  void Read(std::string_view text, OnGlyph&& glyph, OnZero&& zeroWidth) {
    for (std::size_t i = 0; i < text.size();) {
      if (rich_ && text[i] == '<') {
        const Tag tag = ReadTag(text, i);
        if (tag.length > 0) {
          const float size = sizes_.back();
          if (tag.opensSize > 0.0f) sizes_.push_back(tag.opensSize);
          if (tag.closesSize && sizes_.size() > 1) sizes_.pop_back();
          const std::size_t points = CodePointCount(text.data() + i, tag.length);
          for (std::size_t k = 0; k < points; ++k) zeroWidth(next_++, size);
          i += tag.length;
          continue;
        }
      }
      const char32_t cp = NextCodePoint(text.data(), text.size(), i);
      const float size = sizes_.back();
      if (cp == U'\r') {
        zeroWidth(next_++, size);
        continue;
      }
      const float advance = IsZeroWidth(cp) || cp == U'\n' ? 0.0f : metrics_->Advance(cp, size);
      glyph(Glyph{cp, size, advance, next_++});
    }
  }

  int Count() const { return next_; }

 private:
  const FontMetrics* metrics_;
  bool rich_;
  std::vector<float> sizes_;
  int next_ = 0;
};

struct FinishedLine {
  // Every glyph placed on the line, the spaces it broke at included (kept only when asked for).
  std::vector<Glyph> glyphs;
  // The visible characters (trailing spaces of a wrapped line left out).
  std::string text;
  float width = 0.0f;
  float height = 0.0f;
  int startChar = 0;
};

// Breaks glyphs into lines as they arrive. Finished lines are counted; with `keep` they are kept whole.
class LineBreaker {
 public:
  LineBreaker(const TextGenerationSettings& s, const FontMetrics& metrics, bool wrap, bool keep)
      : metrics_(&metrics),
        wrapWidth_(wrap ? s.wrapWidth : 0.0f),
        spacing_(s.lineSpacing),
        fontSize_(static_cast<float>(s.fontSize)),
        keep_(keep) {}

  void Push(const Glyph& g) {
    if (!keep_ && wrapWidth_ <= 0.0f) {
      // Only the widest line is asked of an unwrapped measure: no glyph needs keeping.
      if (g.cp == U'\n') {
        widest_ = std::max(widest_, width_);
        width_ = 0.0f;
      } else {
        width_ += g.advance;
      }
      return;
    }
    if (g.cp == U'\n') {
      Finish(std::move(line_), false, {});
      line_.clear();
      width_ = 0.0f;
      start_ = g.index + 1;
      return;
    }
    if (wrapWidth_ > 0.0f && !line_.empty() && !IsSpace(g.cp) && width_ + g.advance > wrapWidth_) {
      // The last place the line may break: after a space, or next to a wide character.
      std::size_t at = 0;
      for (std::size_t k = line_.size(); k > 0; --k) {
        const char32_t before = line_[k - 1].cp;
        const char32_t after = k < line_.size() ? line_[k].cp : g.cp;
        if (IsSpace(before) || IsWide(before) || IsWide(after)) {
          at = k;
          break;
        }
      }
      if (at == 0) at = line_.size();  // one long word: break between characters
      std::vector<Glyph> rest(line_.begin() + static_cast<std::ptrdiff_t>(at), line_.end());
      line_.resize(at);
      // A wrapped line does not start with the spaces it broke at: they stay behind, unmeasured.
      std::size_t spaces = 0;
      while (spaces < rest.size() && IsSpace(rest[spaces].cp)) ++spaces;
      std::vector<Glyph> dropped(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(spaces));
      rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(spaces));
      const int next = (dropped.empty() ? line_.back().index : dropped.back().index) + 1;
      Finish(std::move(line_), true, std::move(dropped));
      line_ = std::move(rest);
      start_ = next;
      width_ = 0.0f;
      for (const Glyph& r : line_) width_ += r.advance;
    }
    line_.push_back(g);
    width_ += g.advance;
  }

  // The last line.
  void Close() { Finish(std::move(line_), false, {}); }

  // The measures of the text pushed so far, its last line included.
  float WidestLine() const { return std::max(widest_, width_); }
  float Height() const { return height_ + LineHeight(line_, line_.size()) * (count_ == 0 ? 1.0f : spacing_); }

  std::vector<FinishedLine>& Lines() { return lines_; }

 private:
  float LineHeight(const std::vector<Glyph>& glyphs, std::size_t visible) const {
    float tallest = visible == 0 ? fontSize_ : 0.0f;
    for (std::size_t i = 0; i < visible; ++i) tallest = std::max(tallest, glyphs[i].size);
    return metrics_->LineHeight(tallest);
  }

  void Finish(std::vector<Glyph> taken, bool trimTrailing, std::vector<Glyph> dropped) {
    std::size_t visible = taken.size();
    if (trimTrailing)
      while (visible > 0 && IsSpace(taken[visible - 1].cp)) --visible;
    FinishedLine out;
    for (std::size_t i = 0; i < visible; ++i) out.width += taken[i].advance;
    out.height = LineHeight(taken, visible);
    out.startChar = start_;
    height_ += out.height * (count_ == 0 ? 1.0f : spacing_);
    widest_ = std::max(widest_, out.width);
    ++count_;
    if (keep_) {
      for (std::size_t i = 0; i < visible; ++i) AppendUtf8(out.text, taken[i].cp);
      out.glyphs = std::move(taken);
      out.glyphs.insert(out.glyphs.end(), dropped.begin(), dropped.end());
      lines_.push_back(std::move(out));
    }
  }

  const FontMetrics* metrics_;
  float wrapWidth_;
  float spacing_;
  float fontSize_;
  bool keep_;
  std::vector<Glyph> line_;
  float width_ = 0.0f;
  int start_ = 0;
  // The finished lines: their count, the sum of their spaced heights and the widest.
  int count_ = 0;
  float height_ = 0.0f;
  float widest_ = 0.0f;
  std::vector<FinishedLine> lines_;
};

std::vector<FinishedLine> Layout(std::string_view text, const TextGenerationSettings& s, bool wrap,
                                 int* characters = nullptr) {
  const FontMetrics& metrics = FontMetrics::For(s.font);
  Decoder decoder(s, metrics);
  LineBreaker breaker(s, metrics, wrap, true);
  decoder.Read(
      text, [&](const Glyph& g) { breaker.Push(g); }, [](int, float) {});
  breaker.Close();
  if (characters) *characters = decoder.Count();
  return std::move(breaker.Lines());
}

}  // namespace

std::vector<TextLine> TextGenerator::Lines(std::string_view text, const TextGenerationSettings& s) {
  std::vector<TextLine> lines;
  for (FinishedLine& l : Layout(text, s, true)) lines.push_back({std::move(l.text), l.width, l.height});
  return lines;
}

float TextGenerator::PreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
  float widest = 0.0f;
  for (const FinishedLine& line : Layout(text, settings, false)) widest = std::max(widest, line.width);
  return widest;
}

float TextGenerator::PreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
  const std::vector<FinishedLine> lines = Layout(text, settings, true);
  float height = 0.0f;
  for (std::size_t i = 0; i < lines.size(); ++i)
    height += lines[i].height * (i == 0 ? 1.0f : settings.lineSpacing);
  return height;
}

std::string TextGenerator::StripTags(std::string_view text) {
  std::string stripped;
  TextGenerationSettings s;
  Decoder decoder(s, FontMetrics::Fallback());
  decoder.Read(
      text,
      [&](const Glyph& g) {
        if (g.cp != U'\r') AppendUtf8(stripped, g.cp);
      },
      [](int, float) {});
  return stripped;
}

void TextGenerator::Populate(std::string_view text, const TextGenerationSettings& s) {
  verts_.clear();
  lines_.clear();
  int count = 0;
  const std::vector<FinishedLine> laid = Layout(text, s, true, &count);

  // The block's place in the rectangle, and each line's.
  const int anchor = static_cast<int>(s.textAnchor);
  const float hFactor = static_cast<float>(anchor % 3) * 0.5f;
  const float vFactor = static_cast<float>(anchor / 3) * 0.5f;
  const Vector2 extents = s.generationExtents;
  const float xMin = -s.pivot.x * extents.x;
  const float yMax = (1.0f - s.pivot.y) * extents.y;
  float blockHeight = 0.0f;
  for (std::size_t i = 0; i < laid.size(); ++i)
    blockHeight += laid[i].height * (i == 0 ? 1.0f : s.lineSpacing);
  float top = yMax - (extents.y - blockHeight) * vFactor;

  struct Place {
    float x = 0.0f, bottom = 0.0f, top = 0.0f;
    float width = 0.0f;
    bool set = false;
  };
  std::vector<Place> places(static_cast<std::size_t>(count));
  const FontMetrics& metrics = FontMetrics::For(s.font);
  Place textEnd;
  for (std::size_t i = 0; i < laid.size(); ++i) {
    const FinishedLine& line = laid[i];
    const float slot = line.height * (i == 0 ? 1.0f : s.lineSpacing);
    const float boxTop = top - (slot - line.height);
    float tallest = line.glyphs.empty() ? static_cast<float>(s.fontSize) : 0.0f;
    for (const Glyph& g : line.glyphs) tallest = std::max(tallest, g.size);
    // The tallest glyph's em box is centred in the line; the others stand on its bottom.
    const float base = boxTop - (metrics.LineHeight(tallest) - tallest) * 0.5f - tallest;
    float x = xMin + (extents.x - line.width) * hFactor;
    lines_.push_back({line.startChar, line.height, boxTop, line.width});
    for (const Glyph& g : line.glyphs) {
      places[static_cast<std::size_t>(g.index)] = {x, base, base + g.size, g.advance, true};
      x += g.advance;
    }
    textEnd = {x, base, base + static_cast<float>(s.fontSize), 0.0f, true};
    top -= slot;
  }
  // Characters that take no room stand where the next character does (at the end, after the last).
  Place end = textEnd;
  for (std::size_t k = places.size(); k > 0; --k) {
    if (places[k - 1].set)
      end = {places[k - 1].x, places[k - 1].bottom, places[k - 1].top, 0.0f, true};
    else
      places[k - 1] = end;
  }
  places.push_back(textEnd);

  verts_.reserve(places.size() * 4);
  for (const Place& p : places) {
    const float right = p.x + p.width;
    verts_.push_back({Vector3(p.x, p.top, 0.0f), s.color, {}});
    verts_.push_back({Vector3(right, p.top, 0.0f), s.color, {}});
    verts_.push_back({Vector3(right, p.bottom, 0.0f), s.color, {}});
    verts_.push_back({Vector3(p.x, p.bottom, 0.0f), s.color, {}});
  }
}

struct TextMeasure::State {
  State(const TextGenerationSettings& s)
      : settings(s),
        metrics(&FontMetrics::For(s.font)),
        decoder(s, *metrics),
        unwrapped(s, *metrics, false, false),
        wrapped(s, *metrics, true, false) {}
  TextGenerationSettings settings;
  const FontMetrics* metrics;
  Decoder decoder;
  LineBreaker unwrapped;
  LineBreaker wrapped;
};

TextMeasure::TextMeasure(const TextGenerationSettings& settings)
    : state_(std::make_unique<State>(settings)) {}
TextMeasure::~TextMeasure() = default;
TextMeasure::TextMeasure(const TextMeasure& other) : state_(std::make_unique<State>(*other.state_)) {}
TextMeasure& TextMeasure::operator=(const TextMeasure& other) {
  if (this != &other) *state_ = *other.state_;
  return *this;
}

void TextMeasure::Append(std::string_view piece) {
  state_->decoder.Read(
      piece,
      [this](const Glyph& g) {
        state_->unwrapped.Push(g);
        state_->wrapped.Push(g);
      },
      [](int, float) {});
}

void TextMeasure::Clear() {
  const TextGenerationSettings settings = state_->settings;
  state_ = std::make_unique<State>(settings);
}

float TextMeasure::PreferredWidth() const {
  return state_->unwrapped.WidestLine();
}

float TextMeasure::PreferredHeight() const {
  return state_->wrapped.Height();
}

}  // namespace engine
