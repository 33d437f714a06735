/*
 * Checks a link made of a text and an underline text below it: its colours under the pointer, its
 * click handler, and its use from Lua. The script sets itself up in the first engine step, so a
 * test changes settings before that step and sends pointer events through the link's listener
 * after it.
 */
#include "ui/text/rich_text_link_script.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/event_data.h"
#include "engine/ui/rect_transform.h"
#include "support/fonts.h"
#include "support/lua_eval.h"
#include "ui/script_host.h"

namespace {

class RichTextLinkScriptTest : public ::testing::Test {
 protected:
  // The script is given only the link's own text. The underline is a text on a child object, which
  // the script has to find by itself.
  void SetUp() override {
    link = engine::SceneObject::Create("link");
    link->AddComponent<engine::RectTransform>();
    text = link->AddComponent<engine::Text>();
    text->font = font.get();
    script = link->AddComponent<RichTextLinkScript>();
    script->text = text;
    line = engine::SceneObject::Create("Line", link->GetTransform())->AddComponent<engine::Text>();
  }
  // The engine is reset while `font` still holds its reference, because the texts were given only
  // the raw pointer.
  void TearDown() override { engine::Engine::Reset(); }

  std::shared_ptr<engine::Font> font = zr5::test::TestFont();
  engine::SceneObject* link = nullptr;
  engine::Text* text = nullptr;
  engine::Text* line = nullptr;
  RichTextLinkScript* script = nullptr;
};

TEST_F(RichTextLinkScriptTest, AClickableLinkHighlightsUnderThePointer) {
  // This step gives the underline its font, colours the link and adds the listener; the checks
  // below depend on all three.
  engine::Engine::Get().Step(0.02f);
  EXPECT_EQ(line->font.Get(), font.get()) << "the underline takes the link's font";
  EXPECT_EQ(text->color, engine::Color(0, 0.9f, 0, 1));
  auto* listener = link->GetComponent<EventTriggerListener>();
  ASSERT_NE(listener, nullptr);
  engine::PointerEventData e;
  listener->OnPointerEnter(e);
  EXPECT_EQ(text->color, engine::Color(1, 0.6f, 0, 1));
  listener->OnPointerExit(e);
  EXPECT_EQ(text->color, engine::Color(0, 0.9f, 0, 1));
  // The link shows its normal colour at this point, so a highlight wrongly caused by the
  // underline's object would change it.
  script->OnTextHightLight(line->GetSceneObject(), &e);
  EXPECT_EQ(text->color, engine::Color(0, 0.9f, 0, 1)) << "only the link's own text object";

  std::string clicked;
  script->AddTextClickDelegate(
      [&](engine::SceneObject* go, engine::PointerEventData*) { clicked += "a:" + go->Name(); });
  script->AddTextClickDelegate(
      [&](engine::SceneObject* go, engine::PointerEventData*) { clicked += "b:" + go->Name(); });
  // Both handlers were added after the listener was created, so the click has to look up the
  // current handler when it happens.
  listener->OnPointerClick(e);
  EXPECT_EQ(clicked, "b:link") << "the later handler replaces the earlier";
}

TEST_F(RichTextLinkScriptTest, AChatLinkKeepsItsColourAndHasNoHover) {
  // Set before the first step, because that is when the script decides whether to recolour the
  // text and add a listener.
  script->needClick = false;
  text->color = engine::Color(0.2f, 0.3f, 0.4f, 1);
  engine::Engine::Get().Step(0.02f);
  EXPECT_EQ(text->color, engine::Color(0.2f, 0.3f, 0.4f, 1));
  EXPECT_EQ(link->GetComponent<EventTriggerListener>(), nullptr);
  EXPECT_EQ(line->font.Get(), font.get());
}

TEST_F(RichTextLinkScriptTest, ScriptsGiveTheLinkItsClickHandlerAndReadItsSettings) {
  // The host is local to the test, so it is destroyed before TearDown resets the engine.
  zr5::test::ScriptHost host;
  engine::Engine::Get().Step(0.02f);
  host.Do(R"(
    link = SceneObject.Find("link"):GetComponent("RichTextLinkScript")
    link:AddTextClickDelegate(function(go, event) note("clicked " .. go.name) end)
    settings = { tostring(link.needClick), tostring(link.text ~= nil), link.exitColor.g, link.hightLightColor.r }
  )");
  engine::PointerEventData e;
  link->GetComponent<EventTriggerListener>()->OnPointerClick(e);
  EXPECT_EQ(host.Notes(), "clicked link");
  EXPECT_EQ(zr5::test::Eval<std::string>(*host.lua, "settings[1] .. ' ' .. settings[2]"), "true true");
  // The colour part is a float, and 0.9f read as a double is not exactly 0.9, hence the tolerance.
  EXPECT_NEAR(zr5::test::Eval<double>(*host.lua, "settings[3]"), 0.9, 1e-6);
  EXPECT_NEAR(zr5::test::Eval<double>(*host.lua, "settings[4]"), 1, 1e-6);
}

}  // namespace
