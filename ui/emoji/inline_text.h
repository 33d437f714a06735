#pragma once
// InlineText: a text widget in which a tag such as [1#smile] (atlas id 1, sprite tag smile) stands in the
// line as a small, possibly animated sprite. When the text changes, each tag becomes a run of the
// placeholder character "1" as wide as the sprite, and a fill record; the laid-out placeholders are left
// undrawn and give the sprite's quad; the text registers with its manager, whose renderer draws the sprites
// at the next late frame step (inline_manager.h, emoji_render.h).
//
// The tag pattern "\[(-?\d*)#(.+?)\]" (single-line) runs on RE2, in linear time on any text. A tag's
// placeholder run is kept by character position and tag number in fields of their own, so texts of any
// length and any number of tags place their sprites. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/ui/text.h"
#include "engine/ui/text_generator.h"
#include "ui/emoji/fill_data.h"

namespace Glimmet {

class InlineManager;
class InlineText;

// The text being built by a parse, with its length in code points (the laid-out text's characters).
struct TextFiller {
  std::string text;
  int length = 0;
  void Append(std::string_view piece);
  void Clear() {
    text.clear();
    length = 0;
  }
};

// One match of the tag pattern: the whole tag and its two groups (the atlas id text and the sprite tag).
struct TagMatch {
  std::string_view whole;
  std::string_view id;
  std::string_view tag;
};

class IParser {
 public:
  virtual ~IParser() = default;
  // Successful parses in the current pass.
  std::uint32_t Hot = 0;
  // True when the parser handled the `matchindex`-th tag of the text and appended its replacement.
  virtual bool ParsetContent(InlineText& text, TextFiller& textfiller, const TagMatch& data,
                             int matchindex) = 0;
};

class ParserTransmit {
 public:
  static constexpr std::uint32_t hot = 100;
  static constexpr std::string_view ParsetLeft = "\\[";
  static constexpr std::string_view ParsetRight = "\\]";

  static ParserTransmit& mIns();

  // Appends `content` to `fillbuilder` with every tag handed to the parsers; a tag no parser takes
  // disappears. Parsers re-sort by their counters when one passes `hot`.
  void DoParse(InlineText& text, TextFiller& fillbuilder, std::string_view content);
  void AddParser(std::shared_ptr<IParser> parser);
  bool RemoveParser(const std::shared_ptr<IParser>& parser);
  // The second parser's counter minus the first's: descending by counter.
  static std::int64_t SortList(const IParser& lf, const IParser& rt);
  const std::vector<std::shared_ptr<IParser>>& Parsers() const { return _parsers; }

 private:
  ParserTransmit();
  std::vector<std::shared_ptr<IParser>> _parsers;
};

class EmojiParser : public IParser {
 public:
  static constexpr std::string_view palceholder = "1";

  bool ParsetContent(InlineText& text, TextFiller& textfiller, const TagMatch& data, int matchindex) override;
  void FillSpriteTag(InlineText& text, TextFiller& stringBuilder, const TagMatch& match, int matchindex,
                     std::int32_t atlasId, std::string_view atlasTag);
  // The placeholder count for a sprite of size d over a placeholder of w x h: d / min(w, h) rounded to the
  // nearest integer, halves to even.
  static int PlaceholderCount(float d, float w, float h);

 private:
  // The placeholder's measure, kept for one frame and one widget.
  int cacheframecnt = -1;
  engine::Handle<InlineText> cachetext;
  float cacheW = 0.0f, cacheH = 0.0f;
};

// A link parser that was never finished: it is not registered, and parsing fails.
class HrefParser : public IParser {
 public:
  bool ParsetContent(InlineText& text, TextFiller& textfiller, const TagMatch& data, int matchindex) override;
};

class InlineText : public engine::Text {
  ZR5_TYPE(InlineText, engine::Text, "Glimmet.InlineText")

 public:
  InlineText();
  ~InlineText() override;

  // Whether out-of-bounds sprites are left undrawn (default true).
  static bool safeMode;

  // The widget's own vertex-dirty step, then the tags of a changed text (at once, or once the manager has
  // finished initialising).
  void SetVerticesDirty() override;
  // The manager serving the text: found among the ancestors or added to the canvas's object; none without
  // a canvas.
  InlineManager* Manager();
  InlineManager* ManagerOrNone() const;

  // Computed once, then kept: the width of the first line of the laid-out text.
  float preferredWidth() const override;
  // The laid-out text's height at the rectangle's width.
  float preferredHeight() const override;

  // The fill records, for the renderers.
  const std::vector<std::shared_ptr<IFillData>>* PopEmojiData() const { return _renderTagList.get(); }
  void AddFillData(std::shared_ptr<IFillData> data);
  void RemoveFillData(const std::shared_ptr<IFillData>& data);
  void ClearFillData();

  // The text laid out (tags replaced by placeholders), and the source text last parsed.
  const std::string& OutputText() const { return _outputText; }
  const std::optional<std::string>& LastText() const { return _lasttext; }

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void DoUpdateEmoji();
  engine::Routine WaitForManager();
  // Marks the records whose quads leave the rectangle.
  void CalBoundsInSafe();

  engine::Handle<InlineManager> _InlineManager;
  std::shared_ptr<std::vector<std::shared_ptr<IFillData>>> _renderTagList;
  std::optional<std::string> _lasttext;
  std::string _outputText;
  mutable std::optional<float> _pw;
  engine::RoutineHandle waiting_;
  bool counted_ = false;
};

}  // namespace Glimmet
