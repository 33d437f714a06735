/*
 * Turns a source text with sprite tags into laid-out characters and a record for each tag it can
 * draw. Marking the text dirty parses it: plain stretches are copied, a known tag becomes a run of
 * placeholder characters, and its record notes where that run ends. The mesh build lays out the
 * result, skips the placeholder quads, gives the records the corners of their runs and registers
 * the text with its manager, whose renderer draws the sprites. Records must stay in text order,
 * because the mesh build walks them once alongside the vertices.
 */
#include "ui/emoji/inline_text.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/error.h"
#include "engine/ui/canvas.h"
#include "engine/ui/code_points.h"
#include "engine/ui/rect_transform.h"
#include "ui/emoji/emoji_pools.h"
#include "ui/emoji/emoji_tools.h"
#include "ui/emoji/inline_manager.h"

namespace Glimmet {
namespace {

// The tag pattern as the parser formats it, "\d" as the digits of any script.
const RE2& TagRegex() {
  // Built once and kept. The first group is an optional minus and any number of digits, even none;
  // the second is the shortest non-empty run up to the closing mark. "-3#smile" between the marks
  // gives "-3" and "smile". The marks enter the pattern unescaped here, so they must already be
  // valid pattern text.
  static const RE2 regex = [] {
    RE2::Options options;
    options.set_dot_nl(true);  // single-line: the dot matches line breaks too
    options.set_log_errors(false);
    return RE2(fmt::format("{0}(\\-{{0,1}}\\p{{Nd}}{{0,}})#(.+?){1}", ParserTransmit::ParsetLeft,
                           ParserTransmit::ParsetRight),
               options);
  }();
  return regex;
}

// A placeholder run is at most this long: a degenerate font (a "1" of almost no width) must not turn one
// tag into an unbounded run.
constexpr int kMaxPlaceholders = 256;

std::unique_ptr<ParserTransmit>& TransmitSlot() {
  static std::unique_ptr<ParserTransmit> slot;
  return slot;
}

// An engine reset drops the whole parser list; the next mIns() call makes a fresh one holding only
// the EmojiParser, so parsers added later must be added again.
[[maybe_unused]] const bool kResetRegistered =
    (engine::Engine::AddResetListener([] { TransmitSlot().reset(); }), true);

}  // namespace

bool InlineText::safeMode = true;

[[maybe_unused]] static const bool kSafeModeRestored = engine::RestoreAtReset(InlineText::safeMode);

// Keeps `length` in code points without recounting the whole text, since vertex indices are
// derived from it. Appending "é" to "ab" counts the tail "b" as 1 and then "bé" as 2, so the
// length goes from 2 to 3.
void TextFiller::Append(std::string_view piece) {
  // Stray bytes on both sides of a dropped tag can join into one character, so the text's last character
  // is counted again with the piece: it starts at the last byte that is no continuation byte, and past four
  // continuation bytes nothing is left open to join.
  std::size_t from = text.size();
  for (int k = 0; k < 4 && from > 0; ++k)
    if ((static_cast<unsigned char>(text[--from]) & 0xC0) != 0x80) break;
  const auto tail = [&] {
    return static_cast<int>(engine::CodePointCount(text.data() + from, text.size() - from));
  };
  const int before = tail();  // signed: a join lowers the count
  text.append(piece);
  length += tail() - before;
}

int SpriteTagInfo::Fill(const engine::Vector3& start, const engine::Vector3& end) {
  // A record whose place was not set keeps its corners.
  if (positionIdx_ < 0) return -1;
  // The quad has the sprite's own size, not the run's. Corners (0, 20) and (40, 0) have the centre
  // (20, 10), so a size of 24 spans x from 8 to 32 and y from -2 to 22.
  const engine::Vector3 c = (start + end) * 0.5f;
  const float w = Size.x * 0.5f, h = Size.y * 0.5f;
  pos_[0] = engine::Vector3(c.x - w, c.y + h, 0.0f);
  pos_[1] = engine::Vector3(c.x + w, c.y + h, 0.0f);
  pos_[2] = engine::Vector3(c.x + w, c.y - h, 0.0f);
  pos_[3] = engine::Vector3(c.x - w, c.y - h, 0.0f);
  return -1;
}

// ---- parsers ----

ParserTransmit& ParserTransmit::mIns() {
  std::unique_ptr<ParserTransmit>& slot = TransmitSlot();
  if (!slot) slot.reset(new ParserTransmit());
  return *slot;
}

ParserTransmit::ParserTransmit() {
  _parsers.reserve(8);
  _parsers.push_back(std::make_shared<EmojiParser>());
}

void ParserTransmit::DoParse(InlineText& text, TextFiller& fillbuilder, std::string_view content) {
  const RE2& regex = TagRegex();
  re2::StringPiece groups[3];
  const re2::StringPiece input(content.data(), content.size());
  // Text without a tag takes this short path and is copied whole.
  if (_parsers.empty() || !regex.Match(input, 0, input.size(), RE2::UNANCHORED, groups, 3)) {
    fillbuilder.Append(content);
    return;
  }
  bool resort = false;
  std::size_t s = 0;
  int matchindex = 0;
  // A match holds at least the '#' and one more character, so `s` advances every round. A tag at
  // the very end leaves `s` equal to the size, which is still valid for the substr after the loop.
  while (s <= input.size() && regex.Match(input, s, input.size(), RE2::UNANCHORED, groups, 3)) {
    const std::size_t at = static_cast<std::size_t>(groups[0].data() - input.data());
    fillbuilder.Append(content.substr(s, at - s));
    const TagMatch match{{groups[0].data(), groups[0].size()},
                         {groups[1].data(), groups[1].size()},
                         {groups[2].data(), groups[2].size()}};
    // A copy: a parser may not change the list under the walk, but the list may be sorted after it.
    const std::vector<std::shared_ptr<IParser>> parsers = _parsers;
    // The walk does not stop at the first taker, so several parsers may handle one tag. A tag that
    // adds nothing disappears from the output, because only the text between matches is copied
    // here.
    for (const std::shared_ptr<IParser>& parser : parsers) {
      if (parser->ParsetContent(text, fillbuilder, match, matchindex)) {
        ++parser->Hot;
        if (parser->Hot > hot) resort = true;
      }
    }
    s = at + groups[0].size();
    // Counts tags that no parser took as well, so the number refers to the source text and not to
    // the record list.
    ++matchindex;
  }
  fillbuilder.Append(content.substr(s));
  // Sorting waits until the whole text is parsed, so the new order serves the next parse. Being
  // stable, it keeps the order of equally used parsers.
  if (resort && _parsers.size() >= 2)
    std::stable_sort(_parsers.begin(), _parsers.end(),
                     [](const auto& a, const auto& b) { return SortList(*a, *b) < 0; });
  // Cleared so that the counts describe a single parse.
  for (const std::shared_ptr<IParser>& parser : _parsers) parser->Hot = 0;
}

// Duplicates are not filtered: a parser added twice handles each tag twice.
void ParserTransmit::AddParser(std::shared_ptr<IParser> parser) {
  if (parser) _parsers.push_back(std::move(parser));
}

bool ParserTransmit::RemoveParser(const std::shared_ptr<IParser>& parser) {
  auto it = std::find(_parsers.begin(), _parsers.end(), parser);
  if (it == _parsers.end()) return false;
  _parsers.erase(it);
  return true;
}

std::int64_t ParserTransmit::SortList(const IParser& lf, const IParser& rt) {
  // Negative when `lf` was used more, which puts it first: 5 uses against 2 give -3.
  return static_cast<std::int64_t>(rt.Hot) - static_cast<std::int64_t>(lf.Hot);
}

bool EmojiParser::ParsetContent(InlineText& text, TextFiller& textfiller, const TagMatch& data,
                                int matchindex) {
  const std::string_view whole = data.whole;
  if (whole.empty()) return false;
  // Stays 0 when no digits precede the '#', so such a tag asks for the atlas with id 0.
  std::int32_t atlasId = 0;
  std::string_view tag;
  const std::size_t hash = whole.find('#');
  if (hash == std::string_view::npos) {
    tag = whole.substr(1, whole.size() >= 2 ? whole.size() - 2 : 0);
  } else {
    // The offsets assume opening and closing marks of one byte each. With "12#cat" between them
    // the size is 8 and the '#' is at 3: the id is 2 bytes from 1, the tag 3 bytes from 4.
    const std::string_view id = whole.substr(1, hash - 1);
    if (!id.empty()) {
      const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), atlasId);
      // A lone minus, a number too large for 32 bits, or digits of another script, which the
      // pattern accepts but from_chars does not, all end up as -1.
      if (error != std::errc() || end != id.data() + id.size()) atlasId = -1;
    }
    tag = whole.substr(hash + 1, whole.size() - hash - 2);
  }
  // The result is true even if no sprite is added, so Hot counts matched tags, not drawn ones.
  FillSpriteTag(text, textfiller, data, matchindex, atlasId, tag);
  return true;
}

// How many placeholders cover a sprite of side `d`, measured by the smaller side of one. For d =
// 30 and a 12 by 20 placeholder, 30 / 12 = 2.5 rounds to 2, as halves go to the even number in the
// default rounding mode. A zero or negative side gives 0 instead of a division by zero.
int EmojiParser::PlaceholderCount(float d, float w, float h) {
  const float unit = std::min(w, h);
  if (!(unit > 0.0f) || !std::isfinite(d)) return 0;
  const double n = std::nearbyint(static_cast<double>(d) / static_cast<double>(unit));
  if (!(n > 0.0)) return 0;
  return n > kMaxPlaceholders ? kMaxPlaceholders : static_cast<int>(n);
}

void EmojiParser::FillSpriteTag(InlineText& text, TextFiller& stringBuilder, const TagMatch&, int matchindex,
                                std::int32_t atlasId, std::string_view atlasTag) {
  InlineManager* manager = text.Manager();
  // Leaving here appends nothing, so a tag with an unknown id or name is dropped from the shown
  // text.
  if (!manager || !manager->CanRendering(atlasId) || !manager->CanRendering(atlasTag)) return;
  std::shared_ptr<SpriteAsset> atlas;
  SpriteInfoGroup* group = manager->FindSpriteGroup(atlasTag, atlas);
  // The check for an empty group also makes the front() below valid.
  if (!group || group->spritegroups.empty()) return;
  if (!manager->isRendering(atlas)) manager->PushRenderAtlas(atlas);

  // The placeholder's measure, once per frame and widget.
  if (cacheframecnt != engine::Time::FrameCount() || cachetext.Get() != &text) {
    const engine::Rect r = text.rectTransform() ? text.rectTransform()->GetRect() : engine::Rect();
    engine::TextGenerator generator;
    generator.Populate(palceholder, text.GetGenerationSettings(engine::Vector2(r.width, r.height)));
    const auto& v = generator.verts();
    // Vertices 0, 1 and 3 are the top left, top right and bottom left corners of the single
    // placeholder's quad.
    cacheW = v[1].position.x - v[0].position.x;
    cacheH = v[0].position.y - v[3].position.y;
    cacheframecnt = engine::Time::FrameCount();
    cachetext = &text;
  }
  // The side is capped by the placeholder's larger side: a group size of 30 with a 12 by 20
  // placeholder gives 20, and so 20 / 12, rounded to 2 placeholders.
  const float d = std::min(group->size, std::max(cacheW, cacheH));
  const int n = PlaceholderCount(d, cacheW, cacheH);
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) stringBuilder.Append(palceholder);

  auto info = std::make_shared<SpriteTagInfo>();
  info->SetID(atlasId);
  info->SetTag(std::string(atlasTag));
  info->Size = engine::Vector2(d, d);
  // Shares the frame's coordinates, and with them the atlas.
  info->setUv(std::shared_ptr<const QuadUV>(atlas, &group->spritegroups.front().uv));
  // The length already includes the run just appended. After "Hi" and two placeholders it is 4, so
  // the run's last vertex is 4 * 4 - 1 = 15.
  info->FillIdxAndPlaceHolder(stringBuilder.length * 4 - 1, matchindex, n);
  text.AddFillData(std::move(info));
}

bool HrefParser::ParsetContent(InlineText&, TextFiller&, const TagMatch&, int) {
  throw engine::NotSupportedError("HrefParser.ParsetContent is not implemented");
}

// ---- the widget ----

InlineText::InlineText() = default;
InlineText::~InlineText() = default;

InlineManager* InlineText::ManagerOrNone() const {
  return _InlineManager.Get();
}

InlineManager* InlineText::Manager() {
  if (_InlineManager || !canvas()) return _InlineManager.Get();
  InlineManager* found = nullptr;
  // The search starts at the text's own object and goes upwards, so the nearest manager wins.
  for (engine::SceneObject* o = GetSceneObject(); o && !found; o = o->ParentObject())
    found = o->GetComponent<InlineManager>();
  // Adding one initialises it at once, and that asks this text again: the search above then finds it.
  if (!found) found = canvas()->GetSceneObject()->AddComponent<InlineManager>();
  _InlineManager = found;
  return found;
}

void InlineText::SetVerticesDirty() {
  engine::MeshGraphic::SetVerticesDirty();
  if (IsAlive() && IsActiveAndEnabled()) {
    if (InlineManager* manager = Manager()) {
      if (manager->HasInit()) {
        DoUpdateEmoji();
      } else if (!waiting_.IsRunning()) {
        waiting_ = StartRoutine(WaitForManager());
      }
      return;
    }
  }
  // Reached when the text is inactive or has no manager: the source is shown as written, tags
  // included.
  _outputText = text;
}

engine::Routine InlineText::WaitForManager() {
  for (;;) {
    InlineManager* manager = Manager();
    if (!manager) break;
    if (manager->HasInit()) {
      DoUpdateEmoji();
      // Calls the base version because the parse is already done and only the mesh must be rebuilt
      // from the new output.
      engine::MeshGraphic::SetVerticesDirty();
      break;
    }
    co_await engine::NextFrame{};
  }
}

void InlineText::DoUpdateEmoji() {
  // With an unchanged source the records and the output still match, so marking the text dirty for
  // another reason does not parse again.
  if (_lasttext && *_lasttext == text) return;
  ClearFillData();
  _lasttext = text;
  TextFiller builder;
  ParserTransmit::mIns().DoParse(*this, builder, text);
  _outputText = std::move(builder.text);
}

void InlineText::AddFillData(std::shared_ptr<IFillData> data) {
  // The list is taken from the pool with the first record, so a text without tags holds none;
  // OnDestroy gives it back.
  if (!_renderTagList) _renderTagList = ListPool<std::shared_ptr<IFillData>>::Get();
  _renderTagList->push_back(std::move(data));
}

void InlineText::RemoveFillData(const std::shared_ptr<IFillData>& data) {
  if (!_renderTagList) return;
  auto it = std::find(_renderTagList->begin(), _renderTagList->end(), data);
  if (it != _renderTagList->end()) _renderTagList->erase(it);
}

void InlineText::ClearFillData() {
  if (_renderTagList) _renderTagList->clear();
}

void InlineText::OnPopulateMesh(engine::VertexHelper& vh) {
  vh.Clear();
  if (!font) return;
  const engine::Rect r = rectTransform() ? rectTransform()->GetRect() : engine::Rect();
  engine::TextGenerator generator;
  generator.Populate(_outputText, GetGenerationSettings(engine::Vector2(r.width, r.height)));
  std::vector<engine::UIVertex> verts = generator.verts();
  const float unitsPerPixel = 1.0f / pixelsPerUnit();
  for (engine::UIVertex& v : verts) v.position = v.position * unitsPerPixel;
  if (!verts.empty()) {
    const engine::Vector2 first(verts[0].position.x, verts[0].position.y);
    // The whole text moves by the offset that snaps its first vertex to a pixel, which keeps the
    // spacing between characters.
    const engine::Vector2 offset = PixelAdjustPoint(first) - first;
    if (offset.x != 0.0f || offset.y != 0.0f)
      for (engine::UIVertex& v : verts) v.position = v.position + engine::Vector3(offset.x, offset.y, 0.0f);
  }

  const std::vector<std::shared_ptr<IFillData>>* records = _renderTagList.get();
  std::size_t next = 0;
  int b = -1, e = -1;
  // Loads the vertex range of record `k`: an end of 15 with 2 placeholders starts at 15 - 8 + 1 =
  // 8. Past the last record both become -1, which matches no vertex, so the remaining characters
  // are all drawn.
  auto take = [&](std::size_t k) {
    if (records && k < records->size()) {
      e = (*records)[k]->GetPositionIdx();
      b = e - 4 * (*records)[k]->GetFillCnt() + 1;
    } else {
      b = e = -1;
    }
  };
  if (records && !records->empty()) {
    take(0);
    // Done at each mesh build, so the renderer is asked to redraw the sprites when the layout
    // changes. It only queues the text; the corners are filled below.
    if (InlineManager* manager = Manager()) manager->Register(this);
  } else if (InlineManager* manager = ManagerOrNone()) {
    manager->UnRegister(this);
  }

  engine::Vector3 firstCorner, secondCorner;
  const int count = static_cast<int>(verts.size());
  // Leaves out the final quad: with 24 vertices `i` ends at 19. The count is signed, so an empty
  // layout gives -5 and no round.
  for (int i = 0; i <= count - 5; ++i) {
    if (i == b) firstCorner = verts[static_cast<std::size_t>(i)].position;
    // Takes vertex e - 1, the bottom right corner of the last placeholder, opposite the top left
    // corner taken at `b`.
    if (i + 1 == e) secondCorner = verts[static_cast<std::size_t>(i)].position;
    if (i % 4 == 3) {
      // Placeholder characters are not drawn.
      if (!(b <= i && i <= e)) {
        const auto q = static_cast<std::size_t>(i - 3);
        vh.AddUIVertexQuad({verts[q], verts[q + 1], verts[q + 2], verts[q + 3]});
      }
      // The run is complete at its last vertex, so both corners are known before Fill and the next
      // record can be loaded.
      if (e >= 0 && i >= e) {
        (*records)[next]->Fill(firstCorner, secondCorner);
        take(++next);
      }
    }
  }
  if (safeMode) CalBoundsInSafe();
}

void InlineText::CalBoundsInSafe() {
  if (!_renderTagList) return;
  const engine::Rect r = rectTransform() ? rectTransform()->GetRect() : engine::Rect();
  for (auto it = _renderTagList->rbegin(); it != _renderTagList->rend(); ++it) {
    const std::array<engine::Vector3, 4>& p = (*it)->pos();
    // Top right and bottom left are opposite corners, so if both lie in the rectangle the whole
    // quad does. The flag is written either way, so a sprite hidden earlier returns once it fits.
    const bool inside =
        r.Contains(engine::Vector2(p[1].x, p[1].y)) && r.Contains(engine::Vector2(p[3].x, p[3].y));
    (*it)->setIgnore(!inside);
  }
}

float InlineText::preferredWidth() const {
  if (_pw) return *_pw;
  const engine::Rect r = rectTransform() ? rectTransform()->GetRect() : engine::Rect();
  engine::TextGenerator generator;
  generator.Populate(_outputText, GetGenerationSettings(engine::Vector2(r.width, r.height)));
  const auto& v = generator.verts();
  // The quads of the first line (and the next character), the final one left out.
  int last = generator.characterCount() - 2;
  if (generator.lineCount() > 1) last = std::min(last, generator.lines()[1].startCharIdx + 1);
  float left = 0.0f, right = 0.0f;
  for (int q = 0; q <= last; ++q) {
    const float l = v[static_cast<std::size_t>(4 * q)].position.x;
    const float rr = v[static_cast<std::size_t>(4 * q + 1)].position.x;
    // The first quad sets both limits, otherwise the starting 0 would count as an edge when all
    // positions lie on one side of it.
    if (q == 0 || l < left) left = l;
    if (q == 0 || rr > right) right = rr;
  }
  // An empty layout leaves `last` below 0 and gives a width of 0.
  _pw = last >= 0 ? right - left : 0.0f;
  return *_pw;
}

float InlineText::preferredHeight() const {
  return engine::TextGenerator::PreferredHeight(_outputText, GenerationSettings()) / pixelsPerUnit();
}

void InlineText::OnStart() {
  EmojiTools::AddObjectMemory(sizeof(InlineText));
  // Remembers that the size was added, so a text destroyed before it started does not subtract it.
  counted_ = true;
}

void InlineText::OnDestroy() {
  if (_renderTagList) {
    ListPool<std::shared_ptr<IFillData>>::Release(_renderTagList);
    _renderTagList.reset();
  }
  // Reads the stored handle instead of calling Manager(), which could add a new manager during
  // destruction.
  if (InlineManager* manager = _InlineManager.Get()) manager->UnRegister(this);
  if (counted_) EmojiTools::RemoveObjectMemory(sizeof(InlineText));
  engine::Text::OnDestroy();
}

}  // namespace Glimmet
