/*
 * Runs Lua scripts against the bound UI types: the message box, the localization manager, the
 * localized text and the toast record. Each fixture binds the engine and then the UI to its own
 * Lua state, a test runs a script, and the result is read back through Eval or directly from the
 * C++ objects. Script functions used as callbacks or as the localizer are held on the C++ side, so
 * several tests check what happens when they fail or when their Lua state has been closed. Static
 * settings changed by scripts are restored in TearDown.
 */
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
#include "ui/text/localization_components.h"
#include "ui/text/localization_fixture.h"
#include "ui/text/localization_manager.h"

namespace Brimwick {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using Quillmore::MessageBox::MessageBox;
using zr5::test::ErrorOf;
using zr5::test::Eval;

// Read in binary mode so that the template reaches the package byte for byte.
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
    // Each tip differs from its name, so a label such as "tip-ok" shows that it came from these
    // records and not from the button's name.
    LanguageTips::Initialize(R"([{"name": "OK", "value": "tip-ok"}, {"name": "YES", "value": "tip-yes"},
                                 {"name": "NO", "value": "tip-no"}, {"name": "CANCEL", "value": "tip-cancel"}])");
    engine::BindEngine(lua);
    BindUi(lua);
    // Short names for the tests, and `record`, which appends each answer to a list, so a test can
    // check the order and the number of answers as well as their values.
    lua.DoString(R"(
      MessageBox = Quillmore.MessageBox.MessageBox
      DialogResult = Quillmore.MessageBox.DialogResult
      MessageBoxButtons = Quillmore.MessageBox.MessageBoxButtons
      answers = {}
      function record(result) table.insert(answers, result) end
    )");
  }
  // The settings of MessageBox are static and outlive the test. A script may have put one of its
  // functions into Localize, so the plain C++ default is put back after the Lua state is closed.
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
  // An answer reaches the script as a number: 2 is DialogResult.OK, as the next check confirms.
  EXPECT_EQ(Eval<std::string>(lua, "table.concat(answers, ',')"), "2");
  EXPECT_TRUE(Eval<bool>(lua, "answers[1] == DialogResult.OK"));
  EXPECT_EQ(Eval<std::string>(lua, "box.Message.text"), "Disk is full");
  // The pressed box is looked at only after a frame, which gives its removal time to take effect.
  Step();
  EXPECT_FALSE(Eval<bool>(lua, "box:IsAlive()")) << "the box removes itself";

  // Close from code answers Yes; ForceClose answers nothing; the close button answers Close.
  lua.DoString(R"(
    answers = {}
    MessageBox.Show("a", "t", record, MessageBoxButtons.YesNo):Close()
    MessageBox.Show("b", "t", "Go", record, MessageBoxButtons.OKCancel):ForceClose()
    MessageBox.Show("c", nil, "Sure", "Nope", record, MessageBoxButtons.YesNoCustomText).CloseButton:Press()
  )");
  // Three boxes but two answers: 0 for Yes, nothing from ForceClose, and 7 for Close. The calls
  // also pass a title, one custom label and two custom labels, so the binding has to tell the
  // forms of Show apart by their arguments.
  EXPECT_EQ(Eval<std::string>(lua, "table.concat(answers, ',')"), "0,7");

  // A callback made from a script function first.
  lua.DoString(R"(
    answers = {}
    local clicked = MessageBox.OnDialogClicked(record)
    MessageBox.Show("d", clicked, MessageBoxButtons.YesNo).LeftButton:Press()
    clicked(DialogResult.Retry)
  )");
  // The left button of a YesNo box answers 1, No. The callback is then called from the script
  // itself, outside any box, and passes on 5, Retry.
  EXPECT_EQ(Eval<std::string>(lua, "table.concat(answers, ',')"), "1,5");
  // Close is 7, as seen above, which leaves 6 for YesNoCustomText.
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
  // The left label was passed as nil, so the default tip is used, and unlike a custom label it
  // goes through the localizer.
  EXPECT_EQ(Label(custom->LeftButton), "[tip-no]");
  EXPECT_EQ(custom->Title->text, "[T]");
  EXPECT_EQ(custom->Message->text, "[m]");
  auto* plain = Eval<MessageBox*>(lua, "plain");
  EXPECT_EQ(Label(plain->RightButton), "[tip-ok]");
  EXPECT_EQ(Eval<std::string>(lua, "MessageBox.Localize('x')"), "[x]");

  // Setting Localize to nil takes the script's function away again, so the tip appears without
  // brackets. The button set is given as the plain number 0, which stands for OK here.
  lua.DoString("MessageBox.Localize = nil; MessageBox.LocalizeTitleAndMessage = false");
  EXPECT_EQ(Label(Eval<MessageBox*>(lua, "MessageBox.Show('m', nil, 0)")->RightButton), "tip-ok");

  // A template that cannot be loaded reaches the script as an error; no box is made.
  lua.DoString("MessageBox.PrefabResourceName = 'Missing Box'");
  EXPECT_EQ(MessageBox::PrefabResourceName, "Missing Box");
  // ErrorOf gives "no error" when the script succeeds, so any other text means that Show raised an
  // error.
  EXPECT_NE(ErrorOf(lua, "MessageBox.Show('m', nil, 0)"), "no error");
}

TEST_F(UiLuaTest, AFailingScriptCallbackIsLoggedAndTheBoxStaysOpen) {
  lua.DoString(R"(
    box = MessageBox.Show("m", function(result) error("callback failed") end, MessageBoxButtons.OK)
  )");
  LogCapture log;
  // The added "and false" makes the call an expression that Eval can run and whose result is
  // known. Getting it back shows that the callback's error did not reach the calling script.
  EXPECT_FALSE(Eval<bool>(lua, "box.RightButton:Press() and false"));
  EXPECT_TRUE(log.Contains("callback failed"));
  Step();
  // In the first test an answered box is gone after one step; here the failed callback keeps it
  // alive.
  EXPECT_TRUE(Eval<bool>(lua, "box:IsAlive()"));
}

TEST_F(UiLuaTest, AScriptLocalizerOutlivedByTheBoxesLeavesTextsAlone) {
  lua.DoString("MessageBox.Localize = function(text) return 'L:' .. text end");
  // Localize still refers to a function of the state closed here. Show then has to use the text
  // unchanged, "tip-ok" instead of "L:tip-ok". TearDown closes the state a second time.
  lua.Close();
  engine::Handle<MessageBox> box =
      MessageBox::Show("m", nullptr, Quillmore::MessageBox::MessageBoxButtons::OK);
  ASSERT_TRUE(box);
  EXPECT_EQ(Label(box->RightButton), "tip-ok");
}

// ---- Localization ----

class LocalizationLuaTest : public zr5::test::LocalizationFixture {
 protected:
  void SetUp() override {
    LocalizationFixture::SetUp();
    // The cell of A holds a backslash and an n, not a line break, so the tests can tell the
    // sheet's raw cell from the converted text in the table.
    Bundles({SheetBundle(nlohmann::json::array({{"A", "alpha\\nomega"}, {"B", "beta"}}))});
    engine::BindEngine(lua);
    BindUi(lua);
    lua.DoString("L = LocalizationManager Language = LocalizationManager.LanguageType");
  }
  // The Lua state is closed first, because the base TearDown unloads the bundles and resets the
  // engine whose objects scripts may still refer to.
  void TearDown() override {
    lua.Close();
    LocalizationFixture::TearDown();
  }
  engine::LuaState lua;
};

TEST_F(LocalizationLuaTest, ScriptsReadAndWriteTheLanguageAndLookTextsUp) {
  EXPECT_EQ(Eval<std::string>(lua, "L.RESOURCES_EXCELASSETS"), "Language/MultiLanguage.asset");
  EXPECT_TRUE(Eval<bool>(lua, "L.curLanguage == Language.ZH_CN and L.GetCurLanguage() == 'ZH_CN'"));
  // Reading the language loads nothing: the table is empty and the sheet nil until a script asks
  // for a rebuild.
  EXPECT_TRUE(Eval<bool>(lua, "not L.IsAvalibleLanguage() and L.m_MultiLanguage == nil"));

  lua.DoString("L.curLanguage = Language.EN L.InitLanguage()");
  EXPECT_EQ(LocalizationManager::curLanguage, LocalizationManager::LanguageType::EN);
  EXPECT_TRUE(Eval<bool>(lua, "not L.IsAvalibleLanguage() and L.GetLocalText('A') == nil"));
  // Numbers outside the enum are refused on assignment, above its range as well as below, and the
  // language stays EN.
  EXPECT_NE(ErrorOf(lua, "L.curLanguage = 7").find("7 is not a language"), std::string::npos);
  EXPECT_NE(ErrorOf(lua, "L.curLanguage = -1"), "no error");
  EXPECT_EQ(Eval<std::string>(lua, "L.GetCurLanguage()"), "EN") << "a refused value changes nothing";

  EXPECT_NE(ErrorOf(lua, "L.SetLanguage('English')").find("\"English\" is not a language"),
            std::string::npos);
  // SetLanguage only chooses the language here; OnUpdateLanguage then fills the table that EN had
  // left empty.
  lua.DoString("L.SetLanguage('Default') L.OnUpdateLanguage()");
  EXPECT_EQ(Eval<int>(lua, "L.curLanguage"), 0);
  EXPECT_EQ(Eval<std::string>(lua, "L.GetLocalText('A')"), "alpha\nomega");
  EXPECT_TRUE(Eval<bool>(
      lua, "L.GetLocalText(nil) == nil and L.GetLocalText('') == nil and L.GetLocalText('Z') == nil"));

  // The table and the sheet as scripts see them.
  EXPECT_EQ(Eval<int>(lua, "L.m_LanguageTextDic.Count"), 2);
  EXPECT_TRUE(
      Eval<bool>(lua, "L.m_LanguageTextDic:ContainsKey('B') and not L.m_LanguageTextDic:ContainsKey('C')"));
  // TryGetValue returns the found flag first and the text second, so select(2, ...) picks the
  // text.
  EXPECT_EQ(Eval<std::string>(lua, "select(2, L.m_LanguageTextDic:TryGetValue('B'))"), "beta");
  EXPECT_FALSE(Eval<bool>(lua, "L.m_LanguageTextDic:TryGetValue('C')"));
  EXPECT_EQ(Eval<std::string>(lua, "L.m_MultiLanguage.SheetName"), "MultiLanguage");
  // Script arrays start at 1, so the first index reads row A and the second row B. The text column
  // can be read as zh_cn and, as the next check shows, as ZH_CN.
  EXPECT_EQ(Eval<std::string>(
                lua, "L.m_MultiLanguage.dataArray[1].ID .. '=' .. L.m_MultiLanguage.dataArray[2].zh_cn"),
            "A=beta");
  EXPECT_EQ(Eval<std::string>(lua, "L.m_MultiLanguage.dataArray[1].ZH_CN"), "alpha\\nomega")
      << "the sheet keeps its cell";
}

TEST_F(LocalizationLuaTest, ScriptsReachTheComponentsAndTheToastRecord) {
  LocalizationManager::InitLanguage();
  engine::SceneObject* label = engine::SceneObject::Create("Label");
  auto* text = label->AddComponent<engine::Text>();
  text->text = "authored";
  // The object is already active, so the component is created at once, with an empty id, and the
  // authored text stays.
  label->AddComponent<LocalizationText>()->text = text;
  lua.DoString(R"(
    local c = SceneObject.Find('Label'):GetComponent('LocalizationText')
    c.languageID = 'B'
    c:OnModifiedProperties()
  )");
  // Changing languageID from the script is followed by OnModifiedProperties, which looks the new
  // id up and writes the text.
  EXPECT_EQ(text->text, "beta");

  EXPECT_TRUE(
      Eval<bool>(lua, "MsgInfo.New().type == 1 and MsgInfo.New().msg == '' and MsgInfo.New().sprite == nil"));
  // The three arguments are message, type and sprite. The type can be written as well as read: 3
  // becomes 4, which gives "saved4".
  lua.DoString("m = MsgInfo.New('saved', 3, nil) m.type = m.type + 1");
  EXPECT_EQ(Eval<std::string>(lua, "m.msg .. m.type"), "saved4");
}

}  // namespace
}  // namespace Brimwick
