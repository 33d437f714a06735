/*
 * Turns a chat line with inline tags into the string of one Text widget plus child objects for its
 * icons and links, each placed over a gap of invisible dots. SetText and SetRichText lead to
 * ChangeToRichText, which clears the old layout, splits the line at its tags and sends plain parts
 * to AddWord and tags to LayIcon or LayLink. Both of these end in LayItem, which uses AddWidth for
 * the gap and Place for the position. While a line is built, the widget's text and measure grow
 * together to track the current line, and finalText collects what is shown at the end.
 */
#include "ui/text/chat_rich_text_script.h"

#include <re2/re2.h>

#include <utility>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/ui/code_points.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "foundation/scene/scene_helper.h"
#include "foundation/text/encoding.h"
#include "resources/resource_manager.h"
#include "ui/detail/utf8.h"
#include "ui/text/rich_text_link_script.h"

namespace {

constexpr std::string_view kInvisibleDash = "<color=#00000000>-</color>";
constexpr std::string_view kSpacerOpen = "<color=#00000000>";
constexpr std::string_view kSpacerDot = ".";
constexpr std::string_view kClose = "</color>";
constexpr std::string_view kUnderline = "_";
constexpr std::string_view kHiddenUnderline = "#FFFFFF00";
constexpr std::string_view kColorMark = "<color=#";
// After "<" of a player's text: it no longer begins a tag, and it takes no room.
constexpr std::string_view kZeroWidthSpace = "\xe2\x80\x8b";

// The patterns are written as the chat's own texts; \w and \s mean what they mean there: letters, marks,
// digits and connectors of any script, and any white space.
std::string Translate(std::string_view pattern) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == 'w') {
        // RE2's own \w and \s cover ASCII only, so without these classes a tag such as <image=é/>
        // would not match.
        out += "[\\p{L}\\p{Mn}\\p{Nd}\\p{Pc}]";
        ++i;
        continue;
      }
      if (pattern[i + 1] == 's') {
        out += "[\\t\\n\\v\\f\\r\\x{85}\\p{Z}]";
        ++i;
        continue;
      }
      // Other escapes are copied as a pair, so that in an escaped backslash followed by w the
      // second backslash is not taken for the start of \w.
      out += pattern.substr(i, 2);
      ++i;
      continue;
    }
    out += pattern[i];
  }
  return out;
}

// rich and normal share the form (before)(tag)(rest) that SplitAtTag expects; their lazy first
// group makes the earliest tag win. The other tag patterns take a single tag apart.
struct Patterns {
  RE2 rich, image, link, button, click, normal, notNormal, space;
  static RE2::Options Options() {
    RE2::Options options;
    options.set_dot_nl(true);  // single-line: the dot also matches line breaks
    options.set_log_errors(false);
    return options;
  }
  Patterns()
      : rich(Translate("(.*?)(<image=\\w+\\s*/>|<link=.*?\\s*,\\s*isShowLine=\\w+\\s*/>.*?</link>|"
                       "<button=\\w+-\\w+\\s*,\\s*type=\\w+\\s*,\\s*time=\\w+\\s*/>|"
                       "<click=\\w+\\s*,\\s*params=.*\\s*/>)(.*)"),
             Options()),
        image(Translate("<image=(\\w+)\\s*/>"), Options()),
        link(Translate("<link=(.*?)\\s*,\\s*isShowLine=(\\w+)\\s*/>(.*?)</link>"), Options()),
        button(Translate("<button=(\\w+-\\w+)\\s*,\\s*type=(\\w+)\\s*,\\s*time=(\\w+)\\s*/>"), Options()),
        click(Translate("<click=(\\w+)\\s*,\\s*params=(.*)\\s*/>"), Options()),
        normal(Translate("(.*?)(<b>|</b>|<i>|</i>|<color=.*?>|</color>|<size=.*?>|</size>|<material=.*?>|"
                         "</material>|<quad.*?>|<ahref=.*?>|</a>)(.*)"),
               Options()),
        notNormal(Translate("(<b>|</b>|<size=.*?>|</size>|<material=.*?>|</material>|<quad.*?>)"), Options()),
        space(Translate("\\s"), Options()) {}
};

// The patterns are compiled at the first call and shared from then on by all chat lines.
const Patterns& P() {
  static const Patterns patterns;
  return patterns;
}

// Piece and View copy no characters. Match groups therefore point into the searched text, which
// must outlive them, and callers can find the rest of a line from the end of the tag.
re2::StringPiece Piece(std::string_view s) {
  return {s.data(), s.size()};
}
std::string_view View(const re2::StringPiece& p) {
  return {p.data(), p.size()};
}

// One match of a "(before)(tag)(rest)" pattern from the start of `text`: the text before the tag and the
// tag; false when there is no tag.
bool SplitAtTag(const RE2& pattern, std::string_view text, std::string_view& before, std::string_view& tag) {
  // Slot 0 is the whole match, so before and tag are 1 and 2; the third group is not requested.
  // "ab<b>c" gives "ab" and "<b>".
  re2::StringPiece groups[3];
  const re2::StringPiece input = Piece(text);
  if (!pattern.Match(input, 0, input.size(), RE2::ANCHOR_START, groups, 3)) return false;
  before = View(groups[1]);
  tag = View(groups[2]);
  return true;
}

// Each character (code point) of `text`, as UTF-8.
template <typename F>
void ForEachCharacter(std::string_view text, F&& f) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    // This moves i past one character, so the slice holds all of its bytes, two for é.
    engine::NextCodePoint(text.data(), text.size(), i);
    f(text.substr(start, i - start));
  }
}

bool IsSpace(std::string_view character) {
  return RE2::FullMatch(Piece(character), P().space);
}

engine::RectTransform* RectOf(engine::SceneObject* o) {
  return o ? dynamic_cast<engine::RectTransform*>(o->GetTransform()) : nullptr;
}

}  // namespace

// The layout relies on these settings: rich text hides the coloured dots and dashes, wrapping
// starts the new lines that ResetlinePreferred detects, and upper-left alignment matches the left
// and top edges Place counts from.
void ChatRichTextScript::ApplyWidgetSettings() {
  if (engine::SceneObject* owner = GetSceneObject()) text = owner->GetComponent<engine::Text>();
  engine::Text* t = text.Get();
  if (!t) return;
  t->lineSpacing = 1.1f;
  t->richText = true;
  t->alignment = engine::TextAlignment::UpperLeft;
  t->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  t->verticalOverflow = engine::VerticalWrapMode::Overflow;
  (void)P();
}

void ChatRichTextScript::SetText(std::string_view str, ClickDelegate action) {
  ApplyWidgetSettings();
  engine::Text* t = text.Get();
  if (!t) {
    engine::Log::Error("ChatRichTextScript on {}: no text widget to show the line", Name());
    return;
  }
  t->text = std::string(str);
  // Stored before the layout, because LayLink hands clickEvent to the links as it builds them. A
  // null action keeps the previous one.
  if (action) clickEvent = std::move(action);
  // richText keeps the raw line, while the widget's text is replaced by the laid-out one.
  richText = t->text;
  ChangeToRichText(richText, false, true);
}

// Unlike SetText, this does not look the widget up or apply its settings, so text must already be
// set; otherwise the line is stored but not laid out.
void ChatRichTextScript::SetRichText(std::string_view line, bool spaceCheck, std::function<void()>) {
  richText = std::string(line);
  if (!text) {
    engine::Log::Error("ChatRichTextScript on {}: no text widget to show the line", Name());
    return;
  }
  ChangeToRichText(richText, false, spaceCheck);
}

// The first entry of a name stays, and a repeat is ignored. LayIcon looks entries up by the name
// in the image tag.
void ChatRichTextScript::AddEmotionDateDic(std::string name, std::string atlasName, float w, float h) {
  if (emotionDataList.count(name)) return;
  EmotionDate entry;
  entry.Name = name;
  entry.AtlasName = std::move(atlasName);
  entry.Width = w;
  entry.Height = h;
  entry.Count = 1;
  emotionDataList.emplace(std::move(name), std::move(entry));
}

void ChatRichTextScript::SetImageBgSize(engine::Transform* tran, float minW, float minH) {
  imageTran = tran;
  minWidth = minW;
  minHight = minH;
}

// Only text between style tags is changed: in "<color=red>a b</color>" both tags are copied as
// they are and the space between a and b becomes the invisible dash.
std::string ChatRichTextScript::ReplaceSpace(std::string_view sourceStr) {
  std::string builder;
  auto plain = [&](std::string_view part) {
    ForEachCharacter(part, [&](std::string_view c) {
      if (IsSpace(c))
        builder += kInvisibleDash;
      else
        builder += c;
    });
  };
  std::string_view rest = sourceStr;
  while (!rest.empty()) {
    std::string_view before, tag;
    if (!SplitAtTag(P().normal, rest, before, tag)) {
      plain(rest);
      break;
    }
    plain(before);
    builder += tag;
    // tag points into the same buffer as rest, so the difference is the offset just after the tag:
    // 5 in "ab<b>c", which leaves "c".
    rest = rest.substr(static_cast<std::size_t>(tag.data() + tag.size() - rest.data()));
  }
  return builder;
}

std::string ChatRichTextScript::EscapeText(std::string_view playerText) {
  std::string out;
  out.reserve(playerText.size());
  for (std::size_t i = 0; i < playerText.size(); ++i) {
    out += playerText[i];
    if (playerText[i] != '<') continue;
    re2::StringPiece whole;
    const re2::StringPiece input = Piece(playerText);
    // Only a complete image tag starting at this very "<" is left usable. "<image=smile/>" passes
    // unchanged, while "<b>" gets the zero-width space after its "<" and no longer matches a style
    // tag.
    const bool icon = P().image.Match(input, i, input.size(), RE2::ANCHOR_START, &whole, 1);
    if (!icon) out += kZeroWidthSpace;
  }
  return out;
}

// Must run before a new line is measured: the running sizes start again from zero, and the icons
// and links of the previous line are destroyed so that they do not stay over the new text.
void ChatRichTextScript::ClearLayout() {
  nowPreferredWidth = nowPreferredHeight = linePreferredWidth = linePreferredHeight = tagPreferredWidth =
      0.0f;
  preferredList.clear();
  for (auto* list : {&iconList, &linkList}) {
    for (const engine::Handle<engine::SceneObject>& o : *list)
      if (engine::SceneObject* obj = o.Get()) engine::Destroy(obj);
    list->clear();
  }
}

// The widget's text and measure must receive the same pieces, or gaps and positions drift from the
// text. measure exists only while ChangeToRichText runs, so this must not be called outside it.
void ChatRichTextScript::AppendToWidget(std::string_view piece) {
  text->text += piece;
  measure->Append(piece);
}

// "hi<image=smile/>ok" is handled as AddWord("hi"), then LayIcon, then "ok" as the tail. With
// isGetHight the items are laid out only for their effect on the sizes and destroyed at once.
void ChatRichTextScript::ChangeToRichText(std::string_view line, bool isGetHight, bool spaceCheck) {
  engine::Text* t = text.Get();
  if (!t) return;
  ClearLayout();
  // A chat line comes from other players: it is bounded before any pattern runs, and read as well-formed
  // text (a malformed part is one U+FFFD) so that the patterns see every character.
  std::string_view bounded = Brimwick::detail::Utf8Prefix(line, kMaxLineLength);
  if (bounded.size() < line.size())
    engine::Log::Warning("ChatRichTextScript: a line of more than {} characters is cut there",
                         kMaxLineLength);
  const std::string wellFormed = Quillmore::Encoding::GetString(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bounded.data()), bounded.size()));
  const std::string source = spaceCheck ? ReplaceSpace(wellFormed) : wellFormed;
  finalText.clear();
  t->text.clear();
  // Created after the text is cleared, so both start empty, and from the widget's current
  // settings, so wrapping is measured as the widget is set up.
  measure = std::make_unique<engine::TextMeasure>(t->GenerationSettings());

  std::string_view regStr = source;
  while (!regStr.empty()) {
    std::string_view before, tag;
    if (!SplitAtTag(P().rich, regStr, before, tag)) {
      // No item follows the tail, so it is added in one piece without the line tracking that
      // AddWord does for each character.
      AppendToWidget(regStr);
      finalText += regStr;
      break;
    }
    AddWord(before);
    // Button and click tags also go to LayLink, which lays out only the links it finds inside the
    // tag.
    re2::StringPiece whole;
    if (P().image.Match(Piece(tag), 0, tag.size(), RE2::ANCHOR_START, &whole, 1))
      LayIcon(tag, isGetHight);
    else
      LayLink(tag, isGetHight);
    regStr = regStr.substr(static_cast<std::size_t>(tag.data() + tag.size() - regStr.data()));
  }
  // During the layout the widget held text without style tags; finalText has the ones that were
  // kept, such as colours.
  t->text = finalText;
  t->SetVerticesDirty();
  measure.reset();
}

// Characters go in one at a time so that a wrap is noticed at the character that causes it.
void ChatRichTextScript::AddWord(std::string_view addStr) {
  auto characters = [&](std::string_view part) {
    ForEachCharacter(part, [&](std::string_view c) { AddCharacter(c); });
  };
  std::string_view rest = addStr;
  while (!rest.empty()) {
    std::string_view before, tag;
    if (!SplitAtTag(P().normal, rest, before, tag)) {
      characters(rest);
      break;
    }
    characters(before);
    // Bold, size, material and quad tags are dropped here. Kept tags, such as italic and colour,
    // go to finalText alone and are not measured.
    if (!RE2::PartialMatch(Piece(tag), P().notNormal)) finalText += tag;
    rest = rest.substr(static_cast<std::size_t>(tag.data() + tag.size() - rest.data()));
  }
}

// White space becomes the invisible dash here even when spaceCheck is off, line breaks included.
void ChatRichTextScript::AddCharacter(std::string_view character) {
  const std::string_view shown = IsSpace(character) ? kInvisibleDash : character;
  AppendToWidget(shown);
  finalText += shown;
  ResetlinePreferred();
}

// Keeps the size of the current line apart from the totals, and must run after each piece that is
// added, since it works from the change since the last call. The 0.001 margin keeps rounding noise
// in the height from counting as a line change.
void ChatRichTextScript::ResetlinePreferred() {
  const float h = H();
  const float w = W();
  if (h > nowPreferredHeight + 0.001f) {
    // A new line began.
    linePreferredWidth = w - nowPreferredWidth;
    // With totals of 100 by 20 before and 110 by 40 now, the new line is 10 wide and 20 high. The
    // first character of a text also comes here, because the recorded height is still 0.
    nowPreferredWidth = w;
    linePreferredHeight = h - nowPreferredHeight;
    nowPreferredHeight = h;
    preferredList.push_back({linePreferredWidth, linePreferredHeight, nowPreferredWidth, nowPreferredHeight});
  } else if (!(nowPreferredHeight > h + 0.001f)) {
    // On the same line only the growth is added: from 110 to 118 the line goes from 10 to 18.
    linePreferredWidth += w - nowPreferredWidth;
    nowPreferredWidth = w;
  } else {
    // The text lost a line.
    const std::size_t n = preferredList.size();
    if (!preferredList.empty()) preferredList.pop_back();
    // With at most two entries before the drop, the text is back on its first line, so the whole
    // width belongs to that line.
    if (n <= 2 || preferredList.empty()) {
      linePreferredWidth = w;
      linePreferredHeight = h;
    } else {
      const PreferredTbl& last = preferredList.back();
      linePreferredWidth = w - last.nowPreferredWidth;
      linePreferredHeight = h - last.linePreferredHeight;
    }
    nowPreferredWidth = w;
    nowPreferredHeight = h;
  }
}

// Reserves room for an item by adding invisible dots until the width has grown by at least the
// item's: 10 units with dots of 4 take three dots. Returns true when the gap went over to a new
// line, which tells LayItem to place the item there.
bool ChatRichTextScript::AddWidth(float width) {
  const std::size_t oldLength = text->text.size();
  std::string addWidthStr(kSpacerOpen);
  tagPreferredWidth = W() + width;
  bool moved = false;
  while (W() < tagPreferredWidth) {
    // The copy lets a dot that turns out not to fit, or to take no room, be taken back.
    const engine::TextMeasure before = *measure;
    const float widthBefore = W();
    AppendToWidget(kSpacerDot);
    addWidthStr += kSpacerDot;
    if (!(W() > widthBefore)) {
      // A dot that takes no room would never fill the width.
      addWidthStr.pop_back();
      *measure = before;
      break;
    }
    if (H() > nowPreferredHeight + 0.001f) {
      // A second wrap means the item is wider than a whole line; the gap then ends with the last
      // dot that fitted.
      if (moved) {
        addWidthStr.pop_back();
        *measure = before;
        break;
      }
      ResetlinePreferred();
      // The dots that wrapped count towards the item.
      tagPreferredWidth = W() + width - linePreferredWidth;
      moved = true;
    } else {
      ResetlinePreferred();
    }
  }
  // The loop put bare dots into the widget's text, including one it may have taken back. They are
  // cut off and replaced by the coloured run that finalText also gets.
  text->text.resize(oldLength);
  text->text += addWidthStr;
  text->text += kClose;
  finalText += addWidthStr;
  finalText += kClose;
  return moved;
}

// x is the item's left edge, counted from the left of the widget, and the height comes from the
// current line, so ResetlinePreferred must be up to date.
void ChatRichTextScript::Place(engine::SceneObject* item, float w, float x) {
  engine::RectTransform* rect = RectOf(item);
  const engine::RectTransform* own = text->rectTransform();
  if (!rect || !own) return;
  rect->anchorMin = rect->anchorMax = engine::Vector2(0.5f, 1.0f);
  const float T = own->GetRect().width;
  rect->SetLocalPosition(
      engine::Vector3(x - T / 2 + w / 2, linePreferredHeight / 2 - nowPreferredHeight, 0.0f));
}

void ChatRichTextScript::LayItem(engine::SceneObject* item, float w, bool isGetHight) {
  // With no text yet the line height is still 0, so the dots must go in first to give Place a line
  // to centre on.
  if (text->text.empty()) {
    AddWidth(w);
    Place(item, w, 0.0f);
  } else {
    // Placed before the gap is added, while linePreferredWidth is still the item's left edge;
    // afterwards it would include the gap. If the gap wrapped, the item moves to the start of the
    // new line.
    Place(item, w, linePreferredWidth);
    if (AddWidth(w)) Place(item, w, 0.0f);
  }
  if (isGetHight) engine::DestroyImmediate(item);
}

void ChatRichTextScript::LayIcon(std::string_view tag, bool isGetHight) {
  re2::StringPiece groups[2];
  if (!P().image.Match(Piece(tag), 0, tag.size(), RE2::UNANCHORED, groups, 2)) return;
  const std::string name(View(groups[1]));
  engine::SceneObject* icon = engine::SceneObject::Create(name, text->GetTransform());
  auto* rect = icon->AddComponent<engine::RectTransform>();
  rect->GetTransform()->SetAsLastSibling();
  auto* image = icon->AddComponent<engine::Image>();
  // A name without an entry still gets an object and a gap, but no sprite.
  if (auto it = emotionDataList.find(name); it != emotionDataList.end()) {
    const EmotionDate& entry = it->second;
    rect->anchorMin = rect->anchorMax = engine::Vector2(0.5f, 1.0f);
    rect->sizeDelta = engine::Vector2(entry.Width, entry.Height);
    std::shared_ptr<engine::Sprite> sprite =
        Quillmore::Resources::ResourceManager::LoadSpriteFromAtlasBundle(icon, entry.Name, entry.AtlasName);
    image->sprite = sprite.get();
    // The sprite's own size, when it loaded.
    if (sprite) rect->sizeDelta = engine::Vector2(sprite->GetRect().width, sprite->GetRect().height);
  }
  // The gap is as wide as the rect, so the size must be final by now.
  LayItem(icon, rect->GetRect().width, isGetHight);
  // Listed so that ClearLayout can destroy it with the next line; with isGetHight, LayItem has
  // already destroyed it.
  if (!isGetHight) iconList.emplace_back(icon);
}

void ChatRichTextScript::LayLink(std::string_view tag, bool isGetHight) {
  const re2::StringPiece input = Piece(tag);
  re2::StringPiece groups[4];
  std::size_t from = 0;
  while (from < input.size() && P().link.Match(input, from, input.size(), RE2::UNANCHORED, groups, 4)) {
    // Moving past the whole match lets the loop go on to a further link in the same tag text and
    // end when there is none.
    from = static_cast<std::size_t>(groups[0].data() + groups[0].size() - input.data());
    engine::SceneObject* prefab = linkTextPrefab.Get();
    if (!prefab) {
      engine::Log::Error("ChatRichTextScript on {}: a link and no link template (linkTextPrefab)", Name());
      return;
    }
    const std::string id(View(groups[1]));
    const std::string_view lineSwitch = View(groups[2]);
    const std::string shown(View(groups[3]));

    engine::SceneObject* link = engine::Instantiate(*prefab);
    auto* script = link->GetComponent<RichTextLinkScript>();
    if (script) script->needClick = false;
    link->SetName(id);
    // A template kept as an inactive child of the panel gives inactive copies; the link is shown.
    link->SetActive(true);
    link->GetTransform()->SetParent(text->GetTransform(), false);
    link->GetTransform()->SetAsLastSibling();
    if (engine::RectTransform* rect = RectOf(link))
      rect->anchorMin = rect->anchorMax = engine::Vector2(0.5f, 1.0f);

    // The width LayItem will reserve; it stays 0 when the template has no script or text widget.
    float w = 0.0f;
    engine::Text* linkText = script ? script->text.Get() : nullptr;
    if (linkText) {
      // The font size must be copied before the width is measured, or the gap would not fit the
      // link as shown.
      linkText->fontSize = text->fontSize;
      linkText->color = text->color;
      linkText->text = shown;
      w = linkText->preferredWidth();
      if (engine::RectTransform* r = linkText->rectTransform()) {
        r->SetSizeWithCurrentAnchors(0, w);
        r->SetSizeWithCurrentAnchors(1, linkText->preferredHeight());
      }
    }
    if (engine::Text* line = script ? script->Line() : nullptr) {
      line->fontSize = text->fontSize;
      line->color = text->color;
      if (const std::size_t mark = shown.find(kColorMark); mark != std::string::npos) {
        // The seven characters from the first "#", then an opaque alpha; only when all seven are there.
        const std::size_t hash = shown.find('#');
        if (hash + 7 <= shown.size()) {
          try {
            // "<color=#00ff00>Sword</color>" gives "#00ff00ff". A colour that cannot be read is
            // logged, and the underline keeps the widget's colour.
            line->color = CommonTools::ConvertStringToColor(shown.substr(hash, 7) + "ff");
          } catch (const engine::FormatError& e) {
            engine::Log::Warning("ChatRichTextScript: link {}: {}", id, e.what());
          }
        }
      }
      line->text.clear();
      engine::TextGenerationSettings s = line->GenerationSettings();
      s.wrapWidth = 0.0f;
      engine::TextMeasure underline(s);
      // Underscores are added until they cover the link: with 8 units each, a link of 30 gets
      // four, 32 wide.
      while (underline.PreferredWidth() < w) {
        const float before = underline.PreferredWidth();
        underline.Append(kUnderline);
        if (!(underline.PreferredWidth() > before)) break;  // an underline character that takes no room
        line->text += kUnderline;
      }
      // Must follow the colour choice above, which it overrides. The underline is still built but
      // fully transparent, and only the exact word "false" hides it.
      if (lineSwitch == "false") line->color = CommonTools::ConvertStringToColor(kHiddenUnderline);
    }
    if (clickEvent && script) script->AddTextClickDelegate(clickEvent);
    LayItem(link, w, isGetHight);
    if (!isGetHight) linkList.emplace_back(link);
  }
}
