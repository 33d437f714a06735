// The menu box, touches on both dialogs, and the demonstration panel.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/log/error.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "support/temp_package.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/message_box_example.h"
#include "ui/text/language_tips.h"
#include "ui/ui_types.h"

namespace Quillmore::MessageBox {
namespace {

using engine::Engine;
using engine::Handle;
using engine::Input;
using engine::SceneObject;
using engine::Text;
using engine::Vector2;

// Reads a dialog template from the test data directory. A missing file throws here, so the test
// fails with the file's name and not later on an empty resource.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(ZR5_TEST_DATA_DIR) + "/ui/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Shows dialogs built from the real templates and answers them with simulated touches, so layout,
// hit testing and button handling all take part. Dialogs vanish once answered, so tests hold them
// by Handle, which turns false when its object is gone.
class DialogTouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiComponentTypes();
    package.WriteResource("Message Box.json", ReadFixture("Message Box.json"));
    package.WriteResource("Menu Box.json", ReadFixture("Menu Box.json"));
    // Every button name gets its own value, so a label such as "tip-retry" shows both which button
    // it is and that the lookup took place.
    LanguageTips::Initialize(R"([
      {"name": "OK", "value": "tip-ok"}, {"name": "CANCEL", "value": "tip-cancel"},
      {"name": "YES", "value": "tip-yes"}, {"name": "NO", "value": "tip-no"},
      {"name": "RETRY", "value": "tip-retry"}, {"name": "IGNORE", "value": "tip-ignore"},
      {"name": "ABORT", "value": "tip-abort"}])");
    // A fixed size keeps the button positions, and so the touch points, the same on every run.
    engine::Screen::SetSize(1280, 720);
    SceneObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  }
  void TearDown() override {
    // Localize is static and TestLocalization replaces it, so an identity function is put back
    // even when a test stopped before answering its box.
    MessageBox::Localize = [](const std::string& s) { return s; };
    Engine::Reset();
  }

  static void Step() { Engine::Get().Step(0.02f); }
  // A tap on the centre of `button`: an overlay canvas of scale 1 places its elements in screen pixels.
  static void Tap(const Handle<engine::Button>& button) {
    // A failed ASSERT in this helper returns from Tap only; the calling test goes on, so its later
    // checks may fail as well.
    ASSERT_TRUE(button);
    // The position is taken once, before the touch, because the press may destroy the button.
    // Callers must have run a Step after showing the dialog so that it is laid out.
    const engine::Vector3 at = button->GetTransform()->Position();
    // Press and release go into separate frames, so that the event system sees the touch begin in
    // one and end in the next.
    Input::BeginTouch(0, Vector2(at.x, at.y));
    Step();
    Input::EndTouch(0);
    Step();
    // Taps on one spot would count up as double clicks.
    Engine::Get().Step(0.4f);
  }
  static std::string Label(const engine::Button* b) {
    return b->GetSceneObject()->GetComponentInChildren<Text>(true)->text;
  }
  // The live message boxes, oldest first.
  static std::vector<MessageBox*> Boxes() {
    // Only scene roots are searched, and prototype scenes are skipped so that the loaded templates
    // are not counted. The IsAlive check drops boxes that have already been destroyed.
    std::vector<MessageBox*> boxes;
    for (const auto& scene : Engine::Get().Scenes())
      for (SceneObject* root :
           scene->kind == engine::SceneKind::Prototypes ? std::vector<SceneObject*>() : scene->roots)
        if (auto* b = root->GetComponent<MessageBox>(); b && root->IsAlive()) boxes.push_back(b);
    return boxes;
  }
  // The option buttons of a menu, in order.
  static std::vector<engine::Button*> Options(const Handle<MenuBox>& menu) {
    // The title may share this parent, so children without a Button are passed over, as are
    // destroyed and inactive ones. The remaining order is the order of the options.
    std::vector<engine::Button*> buttons;
    for (engine::Transform* child : menu->buttonParent->Children())
      if (auto* b = child->GetSceneObject()->GetComponent<engine::Button>();
          b && child->GetSceneObject()->IsAlive() && child->GetSceneObject()->ActiveSelf())
        buttons.push_back(b);
    return buttons;
  }

  zr5::test::TempPackage package;
};

TEST_F(DialogTouchTest, TouchesPressTheButtonsOfAMessageBox) {
  std::vector<DialogResult> answers;
  auto record = [&](DialogResult r) { answers.push_back(r); };
  Handle<MessageBox> yesNo = MessageBox::Show("Delete?", "Title", record, MessageBoxButtons::YesNo);
  Step();
  // In the YesNo set the left button answers No. The handle is false afterwards, so an answer also
  // closes the box.
  Tap(yesNo->LeftButton);
  EXPECT_EQ(answers, (std::vector<DialogResult>{DialogResult::No}));
  EXPECT_FALSE(yesNo);

  Handle<MessageBox> first = MessageBox::Show("One", record, MessageBoxButtons::OK);
  Handle<MessageBox> second = MessageBox::Show("Two", record, MessageBoxButtons::OKCancel);
  Step();
  // The close button reports Close, a result of its own, and not Cancel. Only the box that was
  // touched may go; the first one still waits for its answer.
  Tap(second->CloseButton);
  EXPECT_EQ(answers.back(), DialogResult::Close);
  EXPECT_FALSE(second);
  ASSERT_TRUE(first) << "the other box stays";
  // With the OK set the right button is the one that answers.
  Tap(first->RightButton);
  EXPECT_EQ(answers.back(), DialogResult::OK);
  EXPECT_EQ(answers.size(), 3u);
}

TEST_F(DialogTouchTest, AMenuShowsOneButtonPerOptionAndAPressRunsItsActionThenCloses) {
  std::vector<int> ran;
  // Options and actions are paired by position, and each action records a different number, so
  // pressing the second option must leave exactly {2}.
  Handle<MenuBox> menu = MenuBox::Show(
      {"Alpha", "Beta", "Gamma"},
      {[&] { ran.push_back(1); }, [&] { ran.push_back(2); }, [&] { ran.push_back(3); }}, "Pick one");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->Title->text, "Pick one");
  EXPECT_FALSE(menu->Message) << "a menu never has a message";
  Step();
  std::vector<engine::Button*> options = Options(menu);
  ASSERT_EQ(options.size(), 3u) << "the template button is gone";
  EXPECT_EQ(Label(options[0]), "Alpha");
  EXPECT_EQ(Label(options[2]), "Gamma");
  // Screen y grows upwards, so the earlier option has the larger y.
  EXPECT_GT(options[0]->GetTransform()->Position().y, options[1]->GetTransform()->Position().y)
      << "options follow one another downwards";
  Tap(Handle<engine::Button>(options[1]));
  EXPECT_EQ(ran, (std::vector<int>{2}));
  EXPECT_FALSE(menu);
}

TEST_F(DialogTouchTest, TheMenuFitsItsPanelHeightOnceAtTheFirstFixedStep) {
  // Show demands as many actions as labels, so this makes n that do nothing.
  auto actions = [](int n) { return std::vector<MenuBox::Action>(static_cast<std::size_t>(n), [] {}); };
  std::vector<std::string> labels;
  for (int i = 1; i <= 15; ++i) labels.push_back("Option " + std::to_string(i));
  Handle<MenuBox> big = MenuBox::Show(labels, actions(15), "");
  Handle<MenuBox> small = MenuBox::Show({"Option 1\nTwo lines"}, actions(1), "Small");
  EXPECT_FALSE(big->Title) << "no title: the element is removed";
  EXPECT_FALSE(big->isSetup);
  // The height is noted before the first step, so that the later comparison proves the pass
  // changed it.
  const float before = big->Panel->sizeDelta.y;
  // The pass measures the labels as they are at the first fixed step, before any layout.
  std::vector<float> labels15;
  for (engine::Button* b : Options(big))
    labels15.push_back(b->GetSceneObject()->GetComponentInChildren<Text>(true)->preferredHeight());
  Step();
  ASSERT_TRUE(big->isSetup);
  const float height = big->Panel->sizeDelta.y;
  auto* group = big->Panel->GetSceneObject()->GetComponent<engine::VerticalLayoutGroup>();
  // The panel takes the preferred height of its own layout group, so more options make it taller:
  // fifteen against one here.
  EXPECT_FLOAT_EQ(height, group->preferredHeight());
  EXPECT_NE(height, before);
  EXPECT_GT(height, small->Panel->sizeDelta.y);
  ASSERT_EQ(Options(big).size(), labels15.size());
  // Each option's minimum height is its label's preferred height plus 10, so a label measuring 20
  // would give 30. The heights were collected before the step because layout may change what the
  // text reports.
  for (std::size_t i = 0; i < labels15.size(); ++i)
    EXPECT_FLOAT_EQ(Options(big)[i]->GetSceneObject()->GetComponent<engine::LayoutElement>()->minHeight(),
                    labels15[i] + 10.0f);
  // A two-line label makes a taller button. The title, a child of the buttons' parent with a text and a
  // layout element of its own, is measured as the buttons are, after its own height: its text's + 10.
  EXPECT_GT(Options(small)[0]->GetSceneObject()->GetComponent<engine::LayoutElement>()->minHeight(),
            Options(big)[0]->GetSceneObject()->GetComponent<engine::LayoutElement>()->minHeight());
  EXPECT_FLOAT_EQ(small->Title->GetSceneObject()->GetComponent<engine::LayoutElement>()->minHeight(),
                  small->Title->preferredHeight() + 10.0f);
  // Never again: a changed label leaves the height as it is.
  Options(big)[0]->GetSceneObject()->GetComponentInChildren<Text>(true)->text = "A\nB\nC\nD";
  Step();
  Step();
  EXPECT_FLOAT_EQ(big->Panel->sizeDelta.y, height);
}

TEST_F(DialogTouchTest, ACountMismatchRaisesItsErrorAndCreatesNothing) {
  try {
    // Two options with one action must throw, which makes the FAIL() below reachable only when no
    // error comes.
    MenuBox::Show({"a", "b"}, {[] {}}, "t");
    FAIL() << "no error";
  } catch (const engine::ArgumentError& e) {
    EXPECT_STREQ(e.what(), "MenuBox.Show must be called with an equal number of options and actions.");
  }
  // Instances carry the "(Clone)" suffix, so finding none shows that the counts are compared
  // before anything is created.
  EXPECT_EQ(SceneObject::Find("Menu Box(Clone)"), nullptr);
  // No options: no buttons, open until code closes it.
  Handle<MenuBox> empty = MenuBox::Show({}, {}, "Nothing");
  Step();
  EXPECT_TRUE(Options(empty).empty());
  empty->Close();
  Step();
  EXPECT_FALSE(empty);
}

class ExampleTest : public DialogTouchTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, since it registers the component types and writes the
    // templates the example's boxes need. The example has not started yet when this returns; the
    // first Step does that.
    DialogTouchTest::SetUp();
    example = SceneObject::Create("Example")->AddComponent<MessageBoxExample>();
  }
  MessageBoxExample* example = nullptr;
};

TEST_F(ExampleTest, StartingRemovesTheTemplateCopiesOfTheTestScene) {
  // These objects must exist before the first step, because the example looks for them when it
  // starts. "Other" proves that it removes by name and does not clear the scene.
  SceneObject::Create("Message Box");
  SceneObject::Create("Menu Box");
  SceneObject::Create("Other");
  Step();
  Step();
  EXPECT_EQ(SceneObject::Find("Message Box"), nullptr);
  EXPECT_EQ(SceneObject::Find("Menu Box"), nullptr);
  EXPECT_NE(SceneObject::Find("Other"), nullptr);
}

TEST_F(ExampleTest, EachOperationShowsItsBoxAndAnAnswerOpensTheResultBox) {
  struct Case {
    std::function<void(MessageBoxExample&)> run;
    std::string message, title;
    bool hasResultBox;
  };
  const std::vector<Case> cases = {
      {&MessageBoxExample::Test, MessageBoxExample::kLoremIpsum, "Notice", false},
      {&MessageBoxExample::TestWithTitle, "This is a message with a title.", "Message Box Title", false},
      {&MessageBoxExample::TestWithCallback, "This is a message with a callback.",
       "Message Box Callback Example", true},
      {&MessageBoxExample::TestYesNoButtons, "Give us five stars?", "Review Game", true},
      {&MessageBoxExample::TestAbortRetryIgnoreButtons, "Not ready reading drive A",
       "Message Box Buttons Example", true},
  };
  // The example starts here, so that its removal of template copies is over before any box is
  // shown.
  Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The cases store pointers to member functions, which std::function calls on the object passed
    // in.
    c.run(*example);
    ASSERT_EQ(Boxes().size(), 1u);
    MessageBox* box = Boxes()[0];
    EXPECT_EQ(box->Message->text, c.message);
    EXPECT_EQ(box->Title->text, c.title) << "no title keeps the template's";
    Step();
    Tap(box->RightButton);
    // The answered box is gone by now, so a count of 1 means the callback opened a new one. Its
    // title is checked next to tell it from the old box.
    ASSERT_EQ(Boxes().size(), c.hasResultBox ? 1u : 0u);
    if (!c.hasResultBox) continue;
    EXPECT_EQ(Boxes()[0]->Title->text, "Dialog Result");
    EXPECT_TRUE(Boxes()[0]->RightButton->GetSceneObject()->ActiveSelf());
    EXPECT_FALSE(Boxes()[0]->LeftButton->GetSceneObject()->ActiveSelf()) << "the result box has the OK set";
    // The result box must be closed too, because the next case expects to find exactly one box.
    Tap(Boxes()[0]->RightButton);
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST_F(ExampleTest, CancelInTheDeleteBoxSaysYouClickedCancel) {
  Step();
  example->TestOKCancelButtons();
  // at(0) throws when no box was opened, where [0] would read past the end.
  MessageBox* box = Boxes().at(0);
  EXPECT_EQ(box->Title->text, "Delete Save");
  Step();
  Tap(box->LeftButton);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0]->Message->text, "You Clicked Cancel");
}

TEST_F(ExampleTest, TheLocalizationTestShowsRunsOfXUntilAnswered) {
  Step();
  example->TestLocalization();
  MessageBox* box = Boxes().at(0);
  // The hook works on the text already looked up, turning it into as many X as it has characters:
  // "tip-retry" gives 9 and "tip-ignore" gives 10.
  EXPECT_EQ(Label(box->RightButton.Get()), std::string(std::string("tip-retry").size(), 'X'));
  EXPECT_EQ(Label(box->LeftButton.Get()), std::string(std::string("tip-ignore").size(), 'X'));
  EXPECT_EQ(Label(box->MiddleButton.Get()), std::string(std::string("tip-abort").size(), 'X'));
  EXPECT_EQ(box->Message->text, "Button Localization Test");
  Step();
  Tap(box->MiddleButton);
  EXPECT_TRUE(Boxes().empty()) << "its callback only restores the hook";
  // A fresh box shows the plain "tip-retry" again, which proves that answering the previous one
  // restored the hook.
  MessageBox::Show("Again", nullptr, MessageBoxButtons::RetryCancel);
  EXPECT_EQ(Label(Boxes().at(0)->RightButton.Get()), "tip-retry");
}

TEST_F(ExampleTest, MenusOpenTheirOptionsAndTheTenItemMenuOpensTheFifteenItemOne) {
  Step();
  example->TestMenu10();
  Step();
  // Finds live menus by the same rules as Boxes(): roots only, without prototypes or destroyed
  // objects.
  auto menus = [] {
    std::vector<MenuBox*> found;
    for (const auto& scene : Engine::Get().Scenes())
      for (SceneObject* root :
           scene->kind == engine::SceneKind::Prototypes ? std::vector<SceneObject*>() : scene->roots)
        if (auto* m = root->GetComponent<MenuBox>(); m && root->IsAlive()) found.push_back(m);
    return found;
  };
  ASSERT_EQ(menus().size(), 1u);
  Handle<MenuBox> ten(menus()[0]);
  EXPECT_EQ(ten->Title->text, "Ten Item Test Menu");
  std::vector<engine::Button*> options = Options(ten);
  ASSERT_EQ(options.size(), 10u);
  EXPECT_EQ(Label(options[9]), "Show an even bigger menu!");
  // The last option closes its own menu and opens the next, so the count is still 1. The new title
  // shows that it is a different menu.
  Tap(Handle<engine::Button>(options[9]));
  ASSERT_EQ(menus().size(), 1u);
  Handle<MenuBox> fifteen(menus()[0]);
  EXPECT_EQ(fifteen->Title->text, "Fifteen Item Test Menu");
  ASSERT_EQ(Options(fifteen).size(), 15u);
  // Index 3 is the fourth option, hence "Option 4" in the message.
  Tap(Handle<engine::Button>(Options(fifteen)[3]));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0]->Message->text, "You clicked on Option 4");

  // The message box is answered first, so that it does not lie over the menu opened next.
  Tap(Boxes()[0]->RightButton);
  example->TestMenu5();
  Step();
  ASSERT_EQ(menus().size(), 1u);
  Handle<MenuBox> five(menus()[0]);
  EXPECT_FALSE(five->Title);
  ASSERT_EQ(Options(five).size(), 5u);
  EXPECT_EQ(Label(Options(five)[4]), "Option 5\nFive of Nine?");
}

}  // namespace
}  // namespace Quillmore::MessageBox
