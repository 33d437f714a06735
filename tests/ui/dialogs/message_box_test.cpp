/*
 * Shows message boxes from a template written into a temporary package, reads their labels, places
 * and texts, presses their buttons and checks which DialogResult reaches the callback. Most tests
 * pass the callback from Record, which appends to a shared vector that the fixture clears before a
 * test starts. The static settings of MessageBox steer Show, so tests set them before the call and
 * TearDown puts them back. A closed box stays reachable through its handle until the frame ends,
 * which is why tests step the engine before they expect a dead handle. The last test drives
 * ModalBox by hand, without Show.
 */
#include "ui/dialogs/message_box.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/asset/font.h"
#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "support/temp_package.h"
#include "ui/text/language_tips.h"

namespace Quillmore::MessageBox {
namespace {

using engine::Engine;
using engine::Handle;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::Vector3;

std::string ReadFile(const std::string& path) {
  // Binary mode keeps the bytes as stored, so no newline conversion changes the template on its
  // way into the package.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FixtureTemplate() {
  return ReadFile(std::string(ZR5_TEST_DATA_DIR) + "/ui/Message Box.json");
}

// The scene object `name` in a template tree (a child of "Panel" unless it is "Panel").
nlohmann::json& Node(nlohmann::json& root, const std::string& name) {
  // Searches just the direct children of a root child named "Panel" and throws when none matches.
  // The result is a reference into the caller's tree, so an edit made through it is part of what
  // the caller dumps later. Because the tree is not const, operator[] adds a null member where a
  // key is absent.
  for (auto& panel : root["children"])
    if (panel["name"] == "Panel")
      for (auto& child : panel["children"])
        if (child["name"] == name) return child;
  throw std::runtime_error("no " + name);
}

// Lives at namespace scope so that the lambda from Record needs no capture. It keeps its contents
// from one test to the next, hence the clear in SetUp.
std::vector<DialogResult> answers;

// A component that a template can name by its type string and that counts calls in a static, so a
// test can read the count without finding the instance that the template created. It has to be
// registered before such a template is built.
class Recorder : public engine::Component {
  ZR5_TYPE(Recorder, engine::Component, "Test.Recorder")
 public:
  // The string given here is the method name that the onClick entry of a template must use.
  static void Describe(engine::TypeBuilder<Recorder>& t) { t.Method("Hit", &Recorder::Hit); }
  void Hit() { ++hits; }
  static inline int hits = 0;
};

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both are static state that an earlier test may have filled.
    answers.clear();
    Recorder::hits = 0;
    package.WriteResource("Message Box.json", FixtureTemplate());
    // The tip texts differ from the labels in the template ("OK", "No"), so a label reading
    // "tip-ok" proves that Show wrote it.
    LanguageTips::Initialize(R"([
      {"name": "OK", "value": "tip-ok"}, {"name": "CANCEL", "value": "tip-cancel"},
      {"name": "YES", "value": "tip-yes"}, {"name": "NO", "value": "tip-no"},
      {"name": "RETRY", "value": "tip-retry"}, {"name": "IGNORE", "value": "tip-ignore"},
      {"name": "ABORT", "value": "tip-abort"}])");
  }
  void TearDown() override {
    // These settings are static: a hook or a template name left behind would change the labels, or
    // the template used, in the next test.
    MessageBox::Localize = [](const std::string& s) { return s; };
    MessageBox::LocalizeTitleAndMessage = false;
    MessageBox::PrefabResourceName = "Message Box";
    // A test may have pointed this at a font on its own stack, so the pointer must not outlive the
    // test.
    engine::SharedUiFont::Set(nullptr);
    Engine::Reset();
  }

  static MessageBox::OnDialogClicked Record() {
    // Answers pile up in the order they arrive, across all boxes made with this callback, so a
    // test with several boxes compares the whole list, its size or its last entry.
    return [](DialogResult r) { answers.push_back(r); };
  }
  static std::string Label(const Handle<engine::Button>& b) {
    return b->GetSceneObject()->GetComponentInChildren<engine::Text>(true)->text;
  }
  static bool Shown(const Handle<engine::Button>& b) { return b->GetSceneObject()->ActiveSelf(); }
  static Vector3 At(const Handle<engine::Button>& b) { return b->GetTransform()->LocalPosition(); }

  zr5::test::TempPackage package;
};

// A single button uses the right-hand one, moved to the centre at x 0; sets of two stand at x -200
// and 200, sets of three at -250, 0 and 250.
TEST_F(MessageBoxTest, OkShowsOneRightButtonWithTheTipTextAndAnswersOk) {
  Handle<MessageBox> box = MessageBox::Show("Disk is full", Record(), MessageBoxButtons::OK);
  ASSERT_TRUE(box);
  SceneObject* object = box->GetSceneObject();
  EXPECT_EQ(object->Name(), "Message Box(Clone)");
  EXPECT_EQ(object->ParentObject(), nullptr);
  EXPECT_EQ(object->SceneHandle(), Engine::Get().ActiveSceneHandle());
  EXPECT_TRUE(object->ActiveInHierarchy());

  EXPECT_TRUE(Shown(box->RightButton));
  EXPECT_EQ(At(box->RightButton), Vector3(0, -150, 0));
  EXPECT_EQ(Label(box->RightButton), "tip-ok");
  EXPECT_FALSE(Shown(box->LeftButton));
  EXPECT_FALSE(Shown(box->MiddleButton));
  EXPECT_TRUE(Shown(box->CloseButton));
  EXPECT_EQ(box->Message->text, "Disk is full");
  EXPECT_EQ(box->PanelBg.Get(), object->GetTransform()->Find("Panel/PanelBg")->GetSceneObject());

  EXPECT_TRUE(box->RightButton->Press());
  EXPECT_EQ(answers, (std::vector<DialogResult>{DialogResult::OK}));
  // The numbers of the results are checked as well as their names. Across these tests Yes is 0, No
  // is 1, OK is 2 and Close is 7, so reordering the enumeration fails here.
  EXPECT_EQ(static_cast<int>(answers[0]), 2);
  EXPECT_TRUE(box);  // removed at the end of the frame
  Engine::Get().Step(0.02f);
  EXPECT_FALSE(box);
}

// Walks a table of six sets and shows each set three times, once for each button to be clicked,
// which makes 18 boxes. All three slots are checked on every box before the click.
TEST_F(MessageBoxTest, EachButtonSetPlacesLabelsAndAnswersItsButtons) {
  struct Slot {
    bool shown;
    Vector3 at;
    const char* label;                   // none: the label is not set
    std::optional<DialogResult> answer;  // none: pressing answers nothing
  };
  struct Case {
    MessageBoxButtons buttons;
    Slot left, middle, right;
  };
  // The first two places belong to sets of two, the other three to sets of three. In a set of two
  // the hidden middle button is still expected at the centre place.
  const Vector3 l(-200, -150, 0), r(200, -150, 0), tl(-250, -150, 0), tm(0, -150, 0), tr(250, -150, 0);
  const Case cases[] = {
      {MessageBoxButtons::OKCancel,
       {true, l, "tip-cancel", DialogResult::Cancel},
       {false, tm, nullptr, {}},
       {true, r, "tip-ok", DialogResult::OK}},
      {MessageBoxButtons::YesNo,
       {true, l, "tip-no", DialogResult::No},
       {false, tm, nullptr, {}},
       {true, r, "tip-yes", DialogResult::Yes}},
      {MessageBoxButtons::RetryCancel,
       {true, l, "tip-cancel", DialogResult::Cancel},
       {false, tm, nullptr, {}},
       {true, r, "tip-retry", DialogResult::Retry}},
      {MessageBoxButtons::YesNoCustomText,
       {true, l, "tip-no", DialogResult::No},
       {false, tm, nullptr, {}},
       {true, r, "tip-yes", DialogResult::Yes}},
      {MessageBoxButtons::YesNoCancel,
       {true, tl, "tip-no", DialogResult::No},
       {true, tm, "tip-cancel", DialogResult::Cancel},
       {true, tr, "tip-yes", DialogResult::Yes}},
      {MessageBoxButtons::AbortRetryIgnore,
       {true, tl, "tip-ignore", DialogResult::Ignore},
       {true, tm, "tip-abort", DialogResult::Abort},
       {true, tr, "tip-retry", DialogResult::Retry}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.buttons));
    // The pointer to member lets one lambda read whichever button it is given. The label is
    // compared just for slots that name one, because a hidden button gets no label from its set.
    auto check = [&](MessageBox& box, const Handle<engine::Button> MessageBox::*button, const Slot& slot) {
      const Handle<engine::Button>& b = box.*button;
      EXPECT_EQ(Shown(b), slot.shown);
      EXPECT_EQ(At(b), slot.at);
      if (slot.label) {
        EXPECT_EQ(Label(b), slot.label);
      }
    };
    for (auto button : {&MessageBox::LeftButton, &MessageBox::MiddleButton, &MessageBox::RightButton}) {
      // A box answers once, so each button needs a box of its own; on a shared one the second
      // click would stay silent.
      Handle<MessageBox> box = MessageBox::Show("m", "t", Record(), c.buttons);
      check(*box, &MessageBox::LeftButton, c.left);
      check(*box, &MessageBox::MiddleButton, c.middle);
      check(*box, &MessageBox::RightButton, c.right);
      // Picks the expectation for the button about to be clicked. For YesNo and the middle button
      // this is c.middle, which holds no answer, so the click must leave the list empty.
      const Slot& slot = button == &MessageBox::LeftButton     ? c.left
                         : button == &MessageBox::MiddleButton ? c.middle
                                                               : c.right;
      // Drops the answer of the previous round, so the comparison below sees this click alone.
      answers.clear();
      // A hidden button cannot be pressed; its handlers are checked through the event itself.
      ((*box).*button)->onClick.Invoke();
      if (slot.answer) {
        EXPECT_EQ(answers, (std::vector<DialogResult>{*slot.answer}));
      } else {
        EXPECT_TRUE(answers.empty());
      }
      // Clicking a hidden middle button answers nothing and leaves its box open. ForceClose ends
      // it without a callback, so no stray answer is added.
      box->ForceClose();
    }
  }
}

TEST_F(MessageBoxTest, CustomLabelsAreShownUnchangedTipLabelsPassThroughLocalize) {
  // Keeps the length and hides the content, so the number of X's tells which text went through the
  // hook: six for "tip-no", seven for "tip-yes".
  MessageBox::Localize = [](const std::string& s) { return std::string(s.size(), 'X'); };
  Handle<MessageBox> box =
      MessageBox::Show("m", "t", "Sure", "", Record(), MessageBoxButtons::YesNoCustomText);
  // Had the custom label passed through the hook it would read "XXXX".
  EXPECT_EQ(Label(box->RightButton), "Sure");
  EXPECT_EQ(Label(box->LeftButton), "XXXXXX");  // the tip text of "NO", localized
  // Title and message pass through Localize only when asked to.
  EXPECT_EQ(box->Title->text, "t");
  // The message is the first argument of Show and the title the second.
  EXPECT_EQ(box->Message->text, "m");

  Handle<MessageBox> both =
      MessageBox::Show("m", "t", "Go", "Stay", Record(), MessageBoxButtons::YesNoCustomText);
  EXPECT_EQ(Label(both->RightButton), "Go");
  EXPECT_EQ(Label(both->LeftButton), "Stay");
  // The OK set takes a custom yes label; sets that do not name them ignore both.
  Handle<MessageBox> ok = MessageBox::Show("m", "t", "Got it", Record(), MessageBoxButtons::OK);
  EXPECT_EQ(Label(ok->RightButton), "Got it");
  Handle<MessageBox> yesNo = MessageBox::Show("m", "t", "Go", "Stay", Record(), MessageBoxButtons::YesNo);
  // Seven X's are the localized "tip-yes" and six are "tip-no": the YesNo set took neither "Go"
  // nor "Stay".
  EXPECT_EQ(Label(yesNo->RightButton), "XXXXXXX");
  EXPECT_EQ(Label(yesNo->LeftButton), "XXXXXX");

  // The flag is set before Show because the texts are written there; boxes already shown are not
  // looked at again.
  MessageBox::LocalizeTitleAndMessage = true;
  Handle<MessageBox> localized = MessageBox::Show("abc", "ab", Record(), MessageBoxButtons::OK);
  EXPECT_EQ(localized->Title->text, "XX");
  EXPECT_EQ(localized->Message->text, "XXX");
  // An empty hook acts as the identity.
  MessageBox::Localize = nullptr;
  Handle<MessageBox> plain = MessageBox::Show("abc", Record(), MessageBoxButtons::OK);
  EXPECT_EQ(Label(plain->RightButton), "tip-ok");
}

// The cast yields a value that none of the button sets in the table above stands for, so no button
// is moved, labelled or given a handler.
TEST_F(MessageBoxTest, ASetBeyondTheEnumerationWiresOnlyTheCloseButton) {
  Handle<MessageBox> box = MessageBox::Show("m", Record(), static_cast<MessageBoxButtons>(7));
  // The template's state stays: all shown at their places with their own labels.
  EXPECT_TRUE(Shown(box->LeftButton) && Shown(box->MiddleButton) && Shown(box->RightButton));
  // A set of three uses the same place, so the place alone proves little. The labels below do:
  // "OK" and "No" come from the template, where Show would have written tip texts.
  EXPECT_EQ(At(box->LeftButton), Vector3(-250, -150, 0));
  EXPECT_EQ(Label(box->RightButton), "OK");
  EXPECT_EQ(Label(box->LeftButton), "No");
  // With no listener a press has nothing to call, so the box remains open and its close button can
  // still answer afterwards.
  for (auto* b : {&box->LeftButton, &box->MiddleButton, &box->RightButton}) {
    EXPECT_EQ((*b)->onClick.ListenerCount(), 0u);
    (*b)->Press();
  }
  EXPECT_TRUE(answers.empty());
  box->CloseButton->Press();
  EXPECT_EQ(answers, (std::vector<DialogResult>{DialogResult::Close}));
  EXPECT_EQ(static_cast<int>(answers[0]), 7);

  // The close button answers Close for every set.
  Handle<MessageBox> ok = MessageBox::Show("m", Record(), MessageBoxButtons::OK);
  ok->CloseButton->Press();
  EXPECT_EQ(answers.back(), DialogResult::Close);
}

// Each box has its own callback and its own list, so an answer that went to the wrong box would
// show up in the other vector.
TEST_F(MessageBoxTest, TwoBoxesAreIndependent) {
  std::vector<int> first, second;
  Handle<MessageBox> a = MessageBox::Show(
      "one", [&](DialogResult r) { first.push_back(static_cast<int>(r)); }, MessageBoxButtons::YesNo);
  Handle<MessageBox> b = MessageBox::Show(
      "two", [&](DialogResult r) { second.push_back(static_cast<int>(r)); }, MessageBoxButtons::YesNo);
  ASSERT_NE(a.Get(), b.Get());
  a->LeftButton->Press();
  // Ends the frame, which removes the answered box a and must leave b alone.
  Engine::Get().Step(0.02f);
  EXPECT_FALSE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Message->text, "two");
  // The left button of YesNo answers No, whose number is 1; the right one answers Yes, which is 0.
  EXPECT_EQ(first, (std::vector<int>{1}));
  EXPECT_TRUE(second.empty());
  b->RightButton->Press();
  EXPECT_EQ(second, (std::vector<int>{0}));
}

TEST_F(MessageBoxTest, CloseAnswersTheStoredResultForceCloseCallsNothing) {
  Handle<MessageBox> closed = MessageBox::Show("m", Record(), MessageBoxButtons::OKCancel);
  closed->Close();
  // Close passes on the result the box holds. No button was pressed here, and the held value is
  // Yes, number 0, although an OKCancel box offers no such button.
  EXPECT_EQ(answers, (std::vector<DialogResult>{DialogResult::Yes}));
  // A box closes once, even when pressed again before it is gone.
  closed->Close();
  // The handle is still valid because no frame has ended, so the press does reach the box, which
  // has to ignore it.
  closed->RightButton->Press();
  EXPECT_EQ(answers.size(), 1u);

  Handle<MessageBox> forced = MessageBox::Show("m", Record(), MessageBoxButtons::OKCancel);
  // ForceClose also counts as closing: the Close that follows finds the box done, and the total
  // stays at the one answer from the first box.
  forced->ForceClose();
  forced->Close();
  EXPECT_EQ(answers.size(), 1u);
  Engine::Get().Step(0.02f);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(forced);

  // A callback that closes its own box does not run again.
  int calls = 0;
  // Declared before Show and captured by reference, since the callback needs the handle when the
  // button is pressed, by which time the assignment below has filled it.
  Handle<MessageBox> self;
  self = MessageBox::Show(
      "m",
      [&](DialogResult) {
        ++calls;
        // Closes the box from inside its own callback. One call in total shows that the box
        // already counts as closed while the callback runs; otherwise this would recurse.
        self->Close();
      },
      MessageBoxButtons::OK);
  self->RightButton->Press();
  EXPECT_EQ(calls, 1);
  Engine::Get().Step(0.02f);
  EXPECT_FALSE(self);
}

// A throwing callback takes two routes. Through a click the exception ends up in the log, while a
// direct Close hands it to the caller. Either way the box counts as open again and can still
// answer.
TEST_F(MessageBoxTest, AFailingCallbackIsLoggedByTheClickAndTheBoxStaysOpen) {
  bool fail = true;
  std::vector<DialogResult> got;
  Handle<MessageBox> box = MessageBox::Show(
      "m",
      [&](DialogResult r) {
        if (fail) throw std::runtime_error("callback broke");
        got.push_back(r);
      },
      MessageBoxButtons::OKCancel);
  LogCapture log;
  box->LeftButton->Press();
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "callback broke"));
  // A box that had closed would be gone after this step, so the live handle below proves that it
  // stayed.
  Engine::Get().Step(0.02f);
  ASSERT_TRUE(box);
  // Code that closes the box gets the failure itself.
  EXPECT_THROW(box->Close(), std::runtime_error);
  // The failing calls threw before push_back, so the list is still empty and the OK click adds its
  // single entry.
  fail = false;
  box->RightButton->Press();
  EXPECT_EQ(got, (std::vector<DialogResult>{DialogResult::OK}));
  Engine::Get().Step(0.02f);
  EXPECT_FALSE(box);
}

// "Notice" is the title written in the template. The form of Show without a title leaves it alone,
// while the message is always replaced.
TEST_F(MessageBoxTest, WithoutATitleTheTemplatesTitleStays) {
  Handle<MessageBox> untitled = MessageBox::Show("", Record(), MessageBoxButtons::OK);
  EXPECT_EQ(untitled->Title->text, "Notice");
  EXPECT_EQ(untitled->Message->text, "");
  Handle<MessageBox> titled = MessageBox::Show("body", "Heading", Record(), MessageBoxButtons::OK);
  EXPECT_EQ(titled->Title->text, "Heading");
  EXPECT_EQ(titled->Message->text, "body");
}

// A ModalBox made by hand runs a layout pass at its first fixed step and then sets isSetup, as the
// last test shows. For a box from Show that pass must not happen, or the places chosen for its
// buttons could be overwritten.
TEST_F(MessageBoxTest, TheLayoutNeverChangesAfterShow) {
  Handle<MessageBox> box = MessageBox::Show("m", Record(), MessageBoxButtons::YesNo);
  for (int i = 0; i < 5; ++i) Engine::Get().Step(0.02f);
  EXPECT_FALSE(box->isSetup);
  EXPECT_EQ(At(box->LeftButton), Vector3(-200, -150, 0));
  EXPECT_EQ(At(box->RightButton), Vector3(200, -150, 0));
}

TEST_F(MessageBoxTest, TemplateHandlersStayAndFontsGoToTheActiveTexts) {
  // The template refers to the component by its type string, so the type must be known before Show
  // builds the box.
  engine::TypeRegistry::Register<Recorder>();
  Recorder::hits = 0;
  nlohmann::json tree = nlohmann::json::parse(FixtureTemplate());
  tree["components"].push_back({{"type", "Test.Recorder"}});
  // Relies on the fixture listing the button component second, at index 1. Each onClick entry
  // pairs a target component with a method name.
  Node(tree, "RightButton")["components"][1]["fields"]["onClick"] =
      nlohmann::json::parse(R"([[{"ref": "", "component": "Test.Recorder"}, "Hit"]])");
  // Switched off in the template, so its label is inactive when Show hands out the font; the font
  // check on the close button depends on this.
  Node(tree, "CloseButton")["active"] = false;
  package.WriteResource("Message Box Variant.json", tree.dump());
  MessageBox::PrefabResourceName = "Message Box Variant";

  // A local object that the shared setting merely points to, so the setting is cleared again
  // before the test returns.
  engine::Font font("shared");
  engine::SharedUiFont::Set(&font);
  Handle<MessageBox> box = MessageBox::Show("m", Record(), MessageBoxButtons::OK);
  // Show has already read the name, so it can be put back at once; the last box of this test uses
  // the normal template.
  MessageBox::PrefabResourceName = "Message Box";
  EXPECT_EQ(box->Message->font.Get(), &font);
  EXPECT_EQ(box->Title->font.Get(), &font);
  EXPECT_EQ(box->RightButton->GetSceneObject()->GetComponentInChildren<engine::Text>(true)->font.Get(),
            &font);
  EXPECT_EQ(box->CloseButton->GetSceneObject()->GetComponentInChildren<engine::Text>(true)->font, nullptr);

  // One press runs both the handler from the template and the one added by Show: Show adds to the
  // listeners and does not replace them.
  box->RightButton->Press();
  EXPECT_EQ(Recorder::hits, 1);
  EXPECT_EQ(answers, (std::vector<DialogResult>{DialogResult::OK}));

  // Without a shared font the texts keep their own (none here).
  engine::SharedUiFont::Set(nullptr);
  Handle<MessageBox> plain = MessageBox::Show("m", Record(), MessageBoxButtons::OK);
  EXPECT_EQ(plain->Message->font, nullptr);
}

// The failure reaches the caller as an exception, not as a null handle, and no half-built object
// may remain at the root of a loaded scene.
TEST_F(MessageBoxTest, ATemplateThatCannotBeLoadedFailsTheCall) {
  MessageBox::PrefabResourceName = "No Such Box";
  EXPECT_THROW(MessageBox::Show("m", Record(), MessageBoxButtons::OK), engine::Error);
  MessageBox::PrefabResourceName = "Message Box";
  for (const auto& scene : Engine::Get().Scenes())
    if (scene->kind == engine::SceneKind::Loaded) {
      EXPECT_TRUE(scene->roots.empty());
    }
}

TEST_F(MessageBoxTest, TheSamplePackageTemplateBuildsCleanly) {
  package.WriteResource("Message Box.json",
                        ReadFile(std::string(ZR5_SOURCE_DIR) + "/sample/resources/Message Box.json"));
  LogCapture log;
  Handle<MessageBox> box = MessageBox::Show("m", "t", Record(), MessageBoxButtons::YesNoCancel);
  // The text after << is evaluated just when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->PanelBg && box->Title && box->Message && box->LeftButton && box->RightButton &&
              box->MiddleButton && box->CloseButton);
  EXPECT_NE(box->GetSceneObject()->GetComponent<engine::Canvas>(), nullptr);
}

// Builds the menu by hand, with the button inside "Options", because SetText takes buttonParent
// from the parent of the button.
TEST_F(MessageBoxTest, TheMenuFormOfSetTextRemovesEmptyElements) {
  SceneObject* root = SceneObject::Create("menu");
  ModalBox* box = root->AddComponent<ModalBox>();
  SceneObject* options = SceneObject::Create("Options", root->GetTransform());
  box->Button = SceneObject::Create("Option", options->GetTransform())->AddComponent<engine::Button>();
  box->Title = SceneObject::Create("Title", root->GetTransform())->AddComponent<engine::Text>();
  box->Message = SceneObject::Create("Message", root->GetTransform())->AddComponent<engine::Text>();
  // Taken while box->Title is still set; after the second SetText that field is null and the
  // object could no longer be reached through the box.
  Handle<SceneObject> title(box->Title->GetSceneObject());
  box->SetText("", "Pick one");
  EXPECT_EQ(box->buttonParent.Get(), options->GetTransform());
  // The text given in second place ends up in the title element, and the message element is
  // dropped.
  EXPECT_EQ(box->Title->text, "Pick one");
  EXPECT_EQ(box->Message, nullptr);
  box->SetText("", "");
  EXPECT_EQ(box->Title, nullptr);
  // Does two things: the end of the frame destroys the removed title object, and the first fixed
  // step runs the layout pass.
  Engine::Get().Step(0.02f);
  EXPECT_FALSE(title);
  // The layout pass runs once, at the first fixed step.
  EXPECT_TRUE(box->isSetup);
}

}  // namespace
}  // namespace Quillmore::MessageBox
