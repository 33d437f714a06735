/*
 * Feeds lines with icon, link and style tags to the chat text component and compares the string it
 * writes, the objects it creates and their positions with values worked out from the same font
 * metrics. The fixture builds a 300-unit wide chat object with a link template and one registered
 * icon on top of a scene with a script host. An icon or a link is an object laid over a run of
 * invisible dots, so most checks first work out how many dots the line needs and then where the
 * object's centre falls. Later cases send clicks through to a Lua handler, feed overlong input,
 * and cover the escaping of player text.
 */
#include "ui/text/chat_rich_text_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/ui/image.h"
#include "engine/ui/text_generator.h"
#include "support/lua_eval.h"
#include "ui/inline_fixture.h"
#include "ui/text/rich_text_link_script.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// What a space turns into: a dash with alpha 0, which shows nothing but keeps its width. Measured
// strings in the tests therefore carry a plain "-" in its place.
const std::string kDash = "<color=#00000000>-</color>";

class ChatRichTextTest : public zr5::test::InlineFixture {
 protected:
  // onLink notes the clicked object's name and whether a second argument came with it, so that a
  // click on link 42 reads "click:42:true".
  std::string Scripts() const override {
    return R"(
      function onLink(go, e) note("click:" .. go.name .. ":" .. tostring(e ~= nil)) end
    )";
  }
  void SetUp() override {
    // The scene, its canvas and the font come from the base fixture, so its SetUp has to run
    // first.
    InlineFixture::SetUp();
    engine::SceneObject* o = engine::SceneObject::Create("Chat", scene->canvasRect);
    rect = o->AddComponent<engine::RectTransform>();
    // The width of 300 is where the 150 in the position checks comes from: with the pivot at the
    // centre, the left edge lies at x = -150.
    rect->sizeDelta = Vector2(300, 200);
    rect->pivot = Vector2(0.5f, 1.0f);  // items are placed from the top centre
    widget = o->AddComponent<engine::Text>();
    widget->font = font.get();
    widget->fontSize = 16;
    widget->color = engine::Color(0.2f, 0.3f, 0.4f, 1);
    chat = o->AddComponent<ChatRichTextScript>();
    chat->linkTextPrefab = LinkTemplate();
    // The size given here is 20 x 20 while the sprite itself is 30 wide, so a test can tell which
    // of the two was used.
    chat->AddEmotionDateDic("face_01", "atlas/chat", 20, 20);
  }
  // The link template as panels author it: a text with the link script and an underline child "Line".
  engine::SceneObject* LinkTemplate() const {
    engine::SceneObject* link = engine::SceneObject::CreatePrototype("LinkText");
    link->AddComponent<engine::RectTransform>();
    auto* text = link->AddComponent<engine::Text>();
    text->font = font.get();
    // The script's text is the one on the link object itself. The underline is a second text on
    // the child.
    link->AddComponent<RichTextLinkScript>()->text = text;
    engine::SceneObject* line = engine::SceneObject::Create("Line", link->GetTransform());
    line->AddComponent<engine::RectTransform>();
    line->AddComponent<engine::Text>()->font = font.get();
    return link;
  }
  engine::TextGenerationSettings Settings() const { return widget->GenerationSettings(); }
  // Measures with the chat widget's own settings, so the expected numbers follow the font and size
  // set above and are not written down as constants.
  float WidthOf(const std::string& s) const { return engine::TextGenerator::PreferredWidth(s, Settings()); }
  // The dots of the first spacer in the final text.
  static std::size_t SpacerDots(const std::string& final, std::size_t from = 0) {
    // The dot at the end of the pattern tells a spacer from an invisible dash, which opens with
    // the same colour tag. That tag is 17 characters long, so open + 17 is the first dot.
    const std::size_t open = final.find("<color=#00000000>.", from);
    if (open == std::string::npos) return 0;
    std::size_t n = 0;
    for (std::size_t i = open + 17; i < final.size() && final[i] == '.'; ++i) ++n;
    return n;
  }
  // What the layout must write for an item of width w after `before` on one line.
  std::size_t ExpectedDots(const std::string& before, float w) const {
    // Counts the fewest dots that make the line at least w wider than `before`. If a dot were 4
    // units wide and w were 30, 7 dots would give 28, which is too little, and 8 would give 32, so
    // the answer would be 8.
    std::size_t n = 0;
    const float target = WidthOf(before) + w;
    while (WidthOf(before + std::string(n, '.')) < target) ++n;
    return n;
  }
  static engine::RectTransform* RectOf(engine::SceneObject* o) {
    // The cast gives null for an object that has a plain transform, so this is meant for objects
    // laid out with a rectangle.
    return dynamic_cast<engine::RectTransform*>(o->GetTransform());
  }

  engine::RectTransform* rect = nullptr;
  engine::Text* widget = nullptr;
  ChatRichTextScript* chat = nullptr;
};

TEST_F(ChatRichTextTest, APlainLineIsItsTextWithSpacesAsInvisibleDashes) {
  chat->SetText("hello big world", nullptr);
  EXPECT_EQ(chat->FinalText(), "hello" + kDash + "big" + kDash + "world");
  EXPECT_EQ(widget->text, chat->FinalText());
  EXPECT_TRUE(chat->Icons().empty());
  EXPECT_TRUE(chat->Links().empty());
  // GetRichText gives the line as it was set, with its spaces, while FinalText holds what is
  // displayed.
  EXPECT_EQ(chat->GetRichText(), "hello big world");
  EXPECT_TRUE(chat->PreferredList().empty()) << "without a tag the line goes in whole, unmeasured";
  chat->SetText("<b>hi</b>", nullptr);
  EXPECT_EQ(chat->FinalText(), "<b>hi</b>") << "style tags go only from the words around an icon or a link";
  EXPECT_EQ(widget->lineSpacing, 1.1f);
  EXPECT_EQ(widget->verticalOverflow, engine::VerticalWrapMode::Overflow);
}

TEST_F(ChatRichTextTest, AnIconStandsOverARunOfDotsAsWideAsItsSprite) {
  chat->SetText("ab <image=face_01/> cd", nullptr);
  ASSERT_EQ(chat->Icons().size(), 1u);
  engine::SceneObject* icon = chat->Icons()[0].Get();
  EXPECT_EQ(icon->Name(), "face_01");
  EXPECT_EQ(icon->GetTransform()->Parent(), rect);
  auto* image = icon->GetComponent<engine::Image>();
  ASSERT_TRUE(image->sprite) << "the sprite of the chat atlas";
  EXPECT_EQ(image->sprite->Name(), "face_01");
  EXPECT_EQ(RectOf(icon)->GetRect().width, 30.0f) << "the sprite's own size replaces the entry's 20";
  EXPECT_EQ(RectOf(icon)->anchorMin, Vector2(0.5f, 1.0f));

  // The space before the icon has already become a dash when the line is measured.
  const std::string before = "ab-";
  const std::size_t dots = ExpectedDots(before, 30);
  EXPECT_EQ(SpacerDots(chat->FinalText()), dots);
  EXPECT_EQ(chat->FinalText(),
            "ab" + kDash + "<color=#00000000>" + std::string(dots, '.') + "</color>" + kDash + "cd");
  // Placed before its spacer, at the width the line had: x - T/2 + w/2, and half a line down.
  const float x = WidthOf(before);
  const float lineHeight = engine::TextGenerator::PreferredHeight("a", Settings());
  const Vector3 at = icon->GetTransform()->LocalPosition();
  // The 150 is half the rectangle's width and the 15 half the icon's 30. The dots begin at x, so
  // the icon's centre lies 15 further right.
  EXPECT_NEAR(at.x, x - 150 + 15, 1e-3f);
  // This comes to minus half a line: the pivot is at the top, so the centre of the first line lies
  // below zero.
  EXPECT_NEAR(at.y, lineHeight / 2 - lineHeight, 1e-3f);
}

TEST_F(ChatRichTextTest, StyleTagsStayOrGoAndButtonsLeaveNothing) {
  // Each line ends with an icon, so that its words are laid out one by one.
  struct Case {
    std::string line;
    std::string words;
  };
  // Bold, size, material and quad tags are dropped, while colour and italic tags stay. In the last
  // case the replaced space breaks up the image tag, so it stays as words and the one icon counted
  // is the "ghost" added behind it.
  const Case cases[] = {
      {"<b>x</b>y", "xy"},
      {"<color=#ff0000ff>x</color>", "<color=#ff0000ff>x</color>"},
      {"<i>x</i><size=20>y</size><material=1>z</material><quad w=1>", "<i>x</i>yz"},
      {"a<button=ab-cd,type=voice,time=3/>b", "ab"},
      {"<image=face_01 />", "<image=face_01" + kDash + "/>"},  // the space is replaced first
  };
  for (const Case& c : cases) {
    // "ghost" is not registered, yet it still makes an icon and a spacer. The spacer marks where
    // the words end.
    chat->SetText(c.line + "<image=ghost/>", nullptr);
    const std::string& final = chat->FinalText();
    EXPECT_EQ(final.substr(0, final.find("<color=#00000000>.")), c.words) << c.line;
    EXPECT_EQ(chat->Icons().size(), 1u) << c.line;
    EXPECT_TRUE(chat->Links().empty()) << c.line;
  }
  // A click tag's parameters run to the last "/>".
  chat->SetText("<image=ghost/>a<click=go,params=1/>b", nullptr);
  EXPECT_TRUE(chat->FinalText().ends_with("</color>ab")) << chat->FinalText();
  chat->SetRichText("<image=face_01 />", false);
  EXPECT_EQ(chat->Icons().size(), 1u) << "without space replacement the tag is one";
}

TEST_F(ChatRichTextTest, AnIconWhoseSpacerWrapsStartsTheNewLine) {
  // "abcdef..." fills the 300-unit line up to a few units short of its end.
  std::string words;
  while (WidthOf(words + "a") < 290) words += "a";
  // The loop above stops at the first width of 290 or more. That leaves at most 10 of the 300
  // units, too few for a spacer 30 wide.
  chat->SetText(words + "<image=face_01/>", nullptr);
  ASSERT_EQ(chat->Icons().size(), 1u);
  ASSERT_EQ(chat->PreferredList().size(), 2u) << "the spacer wrapped";
  const Vector3 at = chat->Icons()[0]->GetTransform()->LocalPosition();
  EXPECT_NEAR(at.x, 0 - 150 + 15, 1e-3f) << "x = 0 on the new line";
  const auto& second = chat->PreferredList()[1];
  EXPECT_NEAR(at.y, second.linePreferredHeight / 2 - second.nowPreferredHeight, 1e-3f);
}

TEST_F(ChatRichTextTest, LinksGetTheirTextTheirUnderlineAndTheChatsClickHandler) {
  struct Case {
    std::string tag;
    std::string shown;
    engine::Color underline;
  };
  const engine::Color chatColor = widget->color;
  // The underline takes the chat's colour unless the link's text opens with a colour tag that can
  // be read. With isShowLine=false it is still there but has alpha 0. The first case also shows
  // that a space after the comma is accepted when the line is set without space replacement.
  const Case cases[] = {
      {"<link=7, isShowLine=true/>Mira</link>", "Mira", chatColor},
      {"<link=7,isShowLine=false/>Mira</link>", "Mira", engine::Color(1, 1, 1, 0)},
      {"<link=7,isShowLine=true/><color=#00ff00>Mira</color></link>", "<color=#00ff00>Mira</color>",
       engine::Color(0, 1, 0, 1)},
      {"<link=7,isShowLine=true/>x<color=#12</link>", "x<color=#12", chatColor},  // fewer than seven: kept
      {"<link=7,isShowLine=true/><color=#zzzzzz>M</color></link>", "<color=#zzzzzz>M</color>", chatColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    chat->SetRichText(c.tag, false);
    ASSERT_EQ(chat->Links().size(), 1u);
    engine::SceneObject* link = chat->Links()[0].Get();
    EXPECT_EQ(link->Name(), "7");
    auto* script = link->GetComponent<RichTextLinkScript>();
    EXPECT_FALSE(script->needClick);
    engine::Text* shown = script->text.Get();
    EXPECT_EQ(shown->text, c.shown);
    EXPECT_EQ(shown->fontSize, 16);
    EXPECT_EQ(shown->color, chatColor);
    const float w = shown->preferredWidth();
    EXPECT_NEAR(shown->rectTransform()->GetRect().width, w, 1e-3f);
    engine::Text* line = script->Line();
    EXPECT_EQ(line->color, c.underline);
    // Underscores until the underline is as wide as the link.
    engine::TextGenerationSettings s = line->GenerationSettings();
    s.wrapWidth = 0;
    // Together with the next check this pins the shortest underline that will do: it covers w, and
    // with one underscore fewer it no longer would.
    EXPECT_GE(engine::TextGenerator::PreferredWidth(line->text, s), w);
    EXPECT_LT(engine::TextGenerator::PreferredWidth(line->text.substr(1), s), w);
    // The link opens the line, so nothing stands before its spacer and its dots are measured from
    // an empty string.
    EXPECT_EQ(SpacerDots(chat->FinalText()), ExpectedDots("", w));
  }
}

TEST_F(ChatRichTextTest, ALineWithANameLinkAnEmojiAndAColourIsLaidOutAndTheLinkAnswersClicks) {
  host->Do("chat = SceneObject.Find('Chat'):GetComponent('ChatRichTextScript')");
  const std::string typed = "hi <color=#ff0000>all</color> <link=9,isShowLine=true/>fake</link>";
  // Only the typed part goes through EscapeText. The name link and the icon are joined on outside
  // it and so remain tags.
  host->Do(
      "chat:SetText('<link=42,isShowLine=true/>Mira</link>: <image=face_01/> ' .. "
      "ChatRichTextScript.EscapeText('" +
      typed + "'), onLink)");
  ASSERT_EQ(chat->Links().size(), 1u) << "the player's link stays text";
  ASSERT_EQ(chat->Icons().size(), 1u);
  EXPECT_NE(chat->FinalText().find("fake"), std::string::npos);
  EXPECT_EQ(chat->FinalText().find("<color=#ff0000>"), std::string::npos)
      << "the player's colour is not a tag";

  engine::SceneObject* link = chat->Links()[0].Get();
  const float linkWidth = link->GetComponent<RichTextLinkScript>()->text->preferredWidth();
  // The spacers: the link's at the line's start, the icon's after the link's run, ":" and a dash.
  const std::size_t linkDots = ExpectedDots("", linkWidth);
  EXPECT_EQ(SpacerDots(chat->FinalText()), linkDots);
  // The measured text before the icon is the link's dots, the colon, and the dash that replaced
  // the space after it.
  const std::string beforeIcon = std::string(linkDots, '.') + ":-";
  // Searching from just past the first closing tag skips the link's spacer, so the next run of
  // dots found is the icon's.
  EXPECT_EQ(SpacerDots(chat->FinalText(), chat->FinalText().find("</color>") + 1),
            ExpectedDots(beforeIcon, 30));
  // The link's rectangle: at the left of the first line.
  const Vector3 at = link->GetTransform()->LocalPosition();
  EXPECT_NEAR(at.x, -150 + linkWidth / 2, 1e-3f);
  const Vector3 iconAt = chat->Icons()[0]->GetTransform()->LocalPosition();
  EXPECT_NEAR(iconAt.x, WidthOf(beforeIcon) - 150 + 15, 1e-3f);

  // A tap on the link's rectangle reaches the script's handler with the link's text object.
  Step();
  const auto corners = RectOf(link)->GetWorldCorners();
  // Corners 0 and 2 lie on a diagonal, so their average is the middle of the link.
  const Vector2 centre((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
  engine::test::UiScene::Tap(centre);
  EXPECT_EQ(host->Notes(), "click:42:true");
  engine::test::UiScene::Tap(Vector2(centre.x, centre.y - 150));
  // Reading the notes empties them, so the earlier click cannot show up again here.
  EXPECT_EQ(host->Notes(), "") << "a tap outside the link";
}

TEST_F(ChatRichTextTest, RegistrationsKeepTheFirstAndANewLineReplacesTheOldObjects) {
  // "face_01" was registered in SetUp. This second entry, with another atlas and size, must be
  // ignored.
  chat->AddEmotionDateDic("face_01", "other", 99, 99);
  chat->AddEmotionDateDic("ghost", "atlas/chat", 10, 10);
  chat->SetRichText("<image=face_01/><link=1,isShowLine=true/>a</link>", false);
  // A handle turns false once its object is destroyed, which is how the test sees that the old
  // icon went away.
  engine::Handle<engine::SceneObject> firstIcon = chat->Icons().at(0);
  EXPECT_EQ(firstIcon->GetComponent<engine::Image>()->sprite->Name(), "face_01") << "the first atlas stays";
  chat->SetText("<image=ghost/> x", nullptr);
  Step();
  EXPECT_FALSE(firstIcon) << "the earlier line's objects are gone";
  ASSERT_EQ(chat->Icons().size(), 1u);
  EXPECT_TRUE(chat->Links().empty());
  EXPECT_EQ(rect->GetTransform()->ChildCount(), 1);
  // A name whose sprite does not load keeps the entry's size; one not registered the default rectangle.
  EXPECT_EQ(RectOf(chat->Icons()[0].Get())->GetRect().width, 10.0f);
  chat->ClearEmotionDateDic();
  chat->SetText("<image=face_01/>", nullptr);
  EXPECT_EQ(RectOf(chat->Icons()[0].Get())->GetRect().width, 100.0f);
  EXPECT_FALSE(chat->Icons()[0]->GetComponent<engine::Image>()->sprite);
}

TEST_F(ChatRichTextTest, HostileLinesAreCutAndLaidOutWhole) {
  std::vector<std::string> lines;
  lines.push_back(std::string(2000, '<'));
  std::string nested;
  while (nested.size() < 2000) nested += "<b><i><color=#fff>";
  // The loop ends at 2,016 characters, 112 rounds of 18, so this line is over the 2,000 that are
  // kept and consists of nothing but opening tags.
  lines.push_back(nested);
  std::string icons;
  for (int i = 0; i < 1000; ++i) icons += "<image=face_01/>";
  lines.push_back(icons);
  std::string links;
  for (int i = 0; i < 300; ++i) links += "<link=" + std::to_string(i) + ",isShowLine=true/>n</link>";
  lines.push_back(links);
  for (const std::string& line : lines) {
    chat->SetText(line, nullptr);
    // An icon tag of this kind is 16 characters long, and the 1 leaves room for rounding. The 28
    // used for links is less than the 33 characters of the shortest link built here, so that bound
    // is a loose one.
    EXPECT_LE(chat->Icons().size(), ChatRichTextScript::kMaxLineLength / 16 + 1);
    EXPECT_LE(chat->Links().size(), ChatRichTextScript::kMaxLineLength / 28 + 1);
  }
  // The last line held only links, so no icon of the line before it may be left.
  EXPECT_EQ(chat->Icons().size(), 0u);
  chat->SetText(icons, nullptr);
  EXPECT_EQ(chat->Icons().size(), 125u) << "2,000 characters hold 125 icon tags";
  chat->SetText(std::string(2000, '<'), nullptr);
  // Exactly 2,000 characters pass uncut, and brackets that open no tag are shown as they are.
  EXPECT_EQ(widget->text, std::string(2000, '<'));
}

TEST_F(ChatRichTextTest, EscapedPlayerTextKeepsIconsAndNeutralisesEveryOtherTag) {
  struct Case {
    std::string typed;
    std::string escaped;
  };
  // The UTF-8 bytes of the zero-width space U+200B. Put right after a "<", it keeps the tag from
  // being recognised and leaves the visible text unchanged.
  const std::string z = "\xe2\x80\x8b";
  // A "<" gets the mark even when no tag follows, as in "a < b". Only the opening of an image tag
  // is passed over, with or without a space before its end.
  const Case cases[] = {
      {"a < b", "a <" + z + " b"},
      {"<link=1,isShowLine=true/>x</link>", "<" + z + "link=1,isShowLine=true/>x<" + z + "/link>"},
      {"<image=face_01/>", "<image=face_01/>"},
      {"<image=face_01 />", "<image=face_01 />"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChatRichTextScript::EscapeText(c.typed), c.escaped) << c.typed;
  chat->SetRichText(ChatRichTextScript::EscapeText("<b>bold</b><color=red>r</color>"), false);
  EXPECT_EQ(chat->FinalText(), ChatRichTextScript::EscapeText("<b>bold</b><color=red>r</color>"));
  // Position 6 counts bytes: "<", three for the zero-width space, "b" and ">". The typed tag thus
  // survives StripTags as ordinary text.
  EXPECT_EQ(engine::TextGenerator::StripTags(chat->FinalText()).find("bold"), 6u) << "shown as typed";
}

TEST_F(ChatRichTextTest, ScriptsReachEveryMember) {
  engine::LuaState& lua = *host->lua;
  lua.DoString(R"(
    local c = SceneObject.Find('Chat'):GetComponent('ChatRichTextScript')
    c:SetText('a b')
    r = { c:GetRichText(), c:ReplaceSpace('x y'), tostring(c:GetClickGo()), tostring(c.needShowSoundLen),
          tostring(c.text ~= nil), tostring(c.linkTextPrefab ~= nil) }
    c:SetText('<link=5,isShowLine=true/>n</link>', onLink)
    hasClick = c.clickEvent ~= nil
    c:ClearEvent()
    cleared = c.clickEvent == nil
    c.clickEvent = onLink
    c:SetRichText('<image=smile/> z', true)
    c:SetRichText('q', false, function() end)
    c:AddEmotionDateDic('smile', 'atlas/chat', 12, 12)
    c:ClearEmotionDateDic()
    c:SetImageBgSize(c.transform, 3, 4)
    c.needShowSoundLen = false
    escaped = ChatRichTextScript.EscapeText('<b>')
  )");
  // GetRichText keeps the space that ReplaceSpace turns into a dash, and GetClickGo is nil as long
  // as no link has been clicked.
  EXPECT_EQ(zr5::test::Eval<std::string>(lua, "table.concat(r, '|')"),
            "a b|x" + kDash + "y|nil|true|true|true");
  // `c` is a local of the chunk above, so looked up from another chunk it has to be nil.
  EXPECT_TRUE(zr5::test::Eval<bool>(lua, "hasClick and cleared and c == nil"));
  EXPECT_EQ(chat->GetRichText(), "q");
  // ClearEvent had emptied the handler. The later assignment and the function passed with 'q' each
  // set one again.
  EXPECT_TRUE(chat->clickEvent);
  EXPECT_FALSE(chat->needShowSoundLen);
  // SetImageBgSize was called with 3 and 4, and the second number is the one that ends up here.
  EXPECT_EQ(chat->minHight, 4.0f);
  // The literal is split because a hex escape takes in every hex digit after it: written in one
  // piece, the "b" would be read as part of \x8b.
  EXPECT_EQ(zr5::test::Eval<std::string>(lua, "escaped"),
            "<\xe2\x80\x8b"
            "b>");
}

}  // namespace
