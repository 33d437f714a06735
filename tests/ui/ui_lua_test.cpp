#include "ui/ui_lua.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"
#include "ui/dialogs/message_box.h"
#include "ui/text/language_tips.h"

namespace Brimwick {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using Quillmore::MessageBox::MessageBox;
using zr5::test::ErrorOf;
using zr5::test::Eval;

std::string FixtureTemplate() {
  std::ifstream in(std::string(ZR5_TEST_DATA_DIR) + "/ui/Message Box.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Label(const engine::Handle<engine::Button>& b) {
  return b->GetSceneObject()->GetComponentInChildren<engine::Text>(true)->text;
}

class UiLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    package.WriteResource("Message Box.json", FixtureTemplate());
    LanguageTips::Initialize(R"([{"name": "OK", "value": "tip-ok"}, {"name": "YES", "value": "tip-yes"},
                                 {"name": "NO", "value": "tip-no"}, {"name": "CANCEL", "value": "tip-cancel"}])");
    engine::BindEngine(lua);
    BindUi(lua);
    lua.DoString(R"(
      MessageBox = Quillmore.MessageBox.MessageBox
      DialogResult = Quillmore.MessageBox.DialogResult
      MessageBoxButtons = Quillmore.MessageBox.MessageBoxButtons
      answers = {}
      function record(result) table.insert(answers, result) end
    )");
  }
  void TearDown() override {
    lua.Close();
    MessageBox::Localize = [](const std::string& s) { return s; };
    MessageBox::LocalizeTitleAndMessage = false;
    MessageBox::PrefabResourceName = "Message Box";
    engine::Engine::Reset();
  }
  static void Step() { engine::Engine::Get().Step(0.02f); }

  zr5::test::TempPackage package;
  engine::LuaState lua;
};

TEST_F(UiLuaTest, AScriptCallbackReceivesTheAnswerOfThePressedButton) {
  lua.DoString(R"(
    box = MessageBox.Show("Disk is full", record, MessageBoxButtons.OK)
    box.RightButton:Press()
  )");
  EXPECT_EQ(Eval<std::string>(lua, "table.concat(answers, ',')"), "2");
  EXPECT_TRUE(Eval<bool>(lua, "answers[1] == DialogResult.OK"));
  EXPECT_EQ(Eval<std::string>(lua, "box.Message.text"), "Disk is full");
  Step();
  EXPECT_FALSE(Eval<bool>(lua, "box:IsAlive()")) << "the box removes itself";

  // Close from code answers Yes; ForceClose answers nothing; the close button answers Close.
  lua.DoString(R"(
    answers = {}
    MessageBox.Show("a", "t", record, MessageBoxButtons.YesNo):Close()
    MessageBox.Show("b", "t", "Go", record, MessageBoxButtons.OKCancel):ForceClose()
    MessageBox.Show("c", nil, "Sure", "Nope", record, MessageBoxButtons.YesNoCustomText).CloseButton:Press()
  )");
  EXPECT_EQ(Eval<std::string>(lua, "table.concat(answers, ',')"), "0,7");

  // A callback made from a script function first.
  lua.DoString(R"(
    answers = {}
    local clicked = MessageBox.OnDialogClicked(record)
    MessageBox.Show("d", clicked, MessageBoxButtons.YesNo).LeftButton:Press()
    clicked(DialogResult.Retry)
  )");
  EXPECT_EQ(Eval<std::string>(lua, "table.concat(answers, ',')"), "1,5");
  EXPECT_EQ(Eval<int>(lua, "DialogResult.Close + MessageBoxButtons.YesNoCustomText"), 13);
}

TEST_F(UiLuaTest, LabelsTitlesAndTheTemplateFollowTheScriptsSettings) {
  lua.DoString(R"(
    MessageBox.Localize = function(text) return "[" .. text .. "]" end
    MessageBox.LocalizeTitleAndMessage = true
    custom = MessageBox.Show("m", "T", "Sure", nil, nil, MessageBoxButtons.YesNoCustomText)
    plain = MessageBox.Show(nil, nil, MessageBoxButtons.OK)
  )");
  auto* custom = Eval<MessageBox*>(lua, "custom");
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(Label(custom->RightButton), "Sure") << "a custom label is shown unchanged";
  EXPECT_EQ(Label(custom->LeftButton), "[tip-no]");
  EXPECT_EQ(custom->Title->text, "[T]");
  EXPECT_EQ(custom->Message->text, "[m]");
  auto* plain = Eval<MessageBox*>(lua, "plain");
  EXPECT_EQ(Label(plain->RightButton), "[tip-ok]");
  EXPECT_EQ(Eval<std::string>(lua, "MessageBox.Localize('x')"), "[x]");

  lua.DoString("MessageBox.Localize = nil; MessageBox.LocalizeTitleAndMessage = false");
  EXPECT_EQ(Label(Eval<MessageBox*>(lua, "MessageBox.Show('m', nil, 0)")->RightButton), "tip-ok");

  // A template that cannot be loaded reaches the script as an error; no box is made.
  lua.DoString("MessageBox.PrefabResourceName = 'Missing Box'");
  EXPECT_EQ(MessageBox::PrefabResourceName, "Missing Box");
  EXPECT_NE(ErrorOf(lua, "MessageBox.Show('m', nil, 0)"), "no error");
}

TEST_F(UiLuaTest, AFailingScriptCallbackIsLoggedAndTheBoxStaysOpen) {
  lua.DoString(R"(
    box = MessageBox.Show("m", function(result) error("callback failed") end, MessageBoxButtons.OK)
  )");
  LogCapture log;
  EXPECT_FALSE(Eval<bool>(lua, "box.RightButton:Press() and false"));
  EXPECT_TRUE(log.Contains("callback failed"));
  Step();
  EXPECT_TRUE(Eval<bool>(lua, "box:IsAlive()"));
}

TEST_F(UiLuaTest, AScriptLocalizerOutlivedByTheBoxesLeavesTextsAlone) {
  lua.DoString("MessageBox.Localize = function(text) return 'L:' .. text end");
  lua.Close();
  engine::Handle<MessageBox> box =
      MessageBox::Show("m", nullptr, Quillmore::MessageBox::MessageBoxButtons::OK);
  ASSERT_TRUE(box);
  EXPECT_EQ(Label(box->RightButton), "tip-ok");
}

}  // namespace
}  // namespace Brimwick
