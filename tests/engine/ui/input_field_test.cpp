/*
 * Drives an input field through simulated taps, typed text and key presses, stepping the engine so
 * that the field handles them. The fixture builds a field with a label and a placeholder and
 * records what its two events report. The cases compare those records with the stored text, the
 * label and the focus. A field has to be tapped before it takes typing, while SetText works
 * without focus.
 */
#include "engine/ui/input_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui_scene.h"

namespace engine {
namespace {

class InputFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RectTransform* box = ui.Add("field", {0, 0}, {300, 60});
    field = box->GetSceneObject()->AddComponent<InputField>();
    SceneObject* label = SceneObject::Create("Text", box);
    label->AddComponent<RectTransform>();
    field->textComponent = label->AddComponent<Text>();
    SceneObject* hint = SceneObject::Create("Placeholder", box);
    hint->AddComponent<RectTransform>();
    field->placeholder = hint->AddComponent<Text>();
    // Both listeners capture the fixture, so they may run only while it lives; the records keep
    // the order in which the events fired.
    field->onValueChanged.Add([this](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.Add([this](const std::string& t) { ends.push_back(t); });
    ui.Add("elsewhere", {0, 200}, {100, 100});
    test::UiScene::Step();
  }
  void TearDown() override { Engine::Reset(); }
  static void Type(const char* text) {
    Input::TypeText(text);
    test::UiScene::Step();
  }
  static void Key(KeyCode key) {
    Input::PressKey(key);
    Input::ReleaseKey(key);
    test::UiScene::Step();
    test::UiScene::Step();
  }

  test::UiScene ui;
  InputField* field = nullptr;
  std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, ATapFocusesTheFieldWhichTakesTypedTextUpToItsLimit) {
  Type("ignored");
  EXPECT_EQ(field->GetText(), "") << "not focused yet";
  EXPECT_TRUE(field->placeholder->IsEnabled());
  test::UiScene::Tap(ui.ScreenAt());
  EXPECT_TRUE(field->IsFocused());
  field->characterLimit = 4;
  Type("ab");
  // "ab" uses two of the four characters and the CJK pair the other two, so "xyz" is dropped. The
  // limit counts characters, not bytes: the text kept is 8 bytes long.
  Type("\xe5\x90\x8d\xe5\xad\x97xyz");  // two CJK characters count as two
  EXPECT_EQ(field->GetText(), "ab\xe5\x90\x8d\xe5\xad\x97");
  EXPECT_EQ(field->textComponent->text, field->GetText());
  EXPECT_FALSE(field->placeholder->IsEnabled());
  // Backspace takes off one whole character, here three bytes, and so never leaves half a UTF-8
  // sequence.
  Key(KeyCode::Backspace);
  EXPECT_EQ(field->GetText(), "ab\xe5\x90\x8d");
  Key(KeyCode::Return);
  EXPECT_FALSE(field->IsFocused());
  // The adjacent literals "a" "b" join into one "ab", so three changes are expected: one for each
  // accepted Type call and one for Backspace. The text typed before the focus left no entry.
  EXPECT_EQ(changes, (std::vector<std::string>{"a"
                                               "b",
                                               "ab\xe5\x90\x8d\xe5\xad\x97", "ab\xe5\x90\x8d"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"ab\xe5\x90\x8d"}));
}

TEST_F(InputFieldTest, EscapeRestoresTheTextAndDeselectionEndsTheEdit) {
  field->SetText("keep");
  field->contentType = InputField::ContentType::Password;
  field->SetText("kept");
  // The mask goes to the label only; GetText still returns the real characters.
  EXPECT_EQ(field->textComponent->text, "****");
  test::UiScene::Tap(ui.ScreenAt());
  Type("!!");
  EXPECT_EQ(field->GetText(), "kept!!");
  Key(KeyCode::Escape);
  EXPECT_EQ(field->GetText(), "kept");
  // Escape ends the edit too, and the event carries the restored text rather than the abandoned
  // "kept!!".
  EXPECT_EQ(ends, (std::vector<std::string>{"kept"}));
  test::UiScene::Tap(ui.ScreenAt());
  Type("?");
  test::UiScene::Tap(ui.ScreenAt({0, 200}));
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ends.back(), "kept?");
  field->SetText("a long text");
  field->characterLimit = 3;
  // Set again because the first call ran before the limit was 3; the space counts as a character,
  // which gives "a l".
  field->SetText("a long text");
  EXPECT_EQ(field->GetText(), "a l") << "a text set by code is cut to the limit too";
}

}  // namespace
}  // namespace engine
