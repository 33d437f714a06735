/*
 * Opens sample message boxes and menus, one kind for each test operation. Answers come back
 * through callbacks: boxes given ShowResult lead to a second box that names the answer by way of
 * ResultName. Menus take two parallel lists, option texts and actions, so both must be filled in
 * the same order and to the same length. Clicked and NumberedMenu build those lists.
 * TestLocalization is the one operation that changes shared state, the MessageBox::Localize hook,
 * and its answer callback puts that back.
 */
#include "ui/dialogs/message_box_example.h"

#include <functional>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/code_points.h"
#include "ui/dialogs/message_box.h"

namespace {

using Quillmore::MessageBox::DialogResult;
using Quillmore::MessageBox::MenuBox;
using Quillmore::MessageBox::MessageBox;
using Quillmore::MessageBox::MessageBoxButtons;

void ShowResult(DialogResult result) {
  MessageBox::Show("You Clicked " + MessageBoxExample::ResultName(result), "Dialog Result", nullptr,
                   MessageBoxButtons::OK);
}

// The number is captured by value, because the returned action may run long after the caller's
// loop variable is gone.
std::function<void()> Clicked(int option) {
  return [option] {
    MessageBox::Show("You clicked on Option " + std::to_string(option), nullptr, MessageBoxButtons::OK);
  };
}

// Appends to whatever options and actions the caller passes, then shows the menu. Both are taken
// by value, so the caller's lists stay unchanged. Numbering starts at 1: a count of 15 adds
// "Option 1" to "Option 15", and a count of 0 adds nothing.
void NumberedMenu(int count, std::string_view title, std::vector<std::string> options = {},
                  std::vector<std::function<void()>> actions = {}) {
  for (int i = 1; i <= count; ++i) {
    options.push_back("Option " + std::to_string(i));
    actions.push_back(Clicked(i));
  }
  MenuBox::Show(options, actions, title);
}

}  // namespace

std::string MessageBoxExample::ResultName(DialogResult result) {
  switch (result) {
    case DialogResult::Yes:
      return "Yes";
    case DialogResult::No:
      return "No";
    case DialogResult::OK:
      return "OK";
    case DialogResult::Cancel:
      return "Cancel";
    case DialogResult::Abort:
      return "Abort";
    case DialogResult::Retry:
      return "Retry";
    case DialogResult::Ignore:
      return "Ignore";
    case DialogResult::Close:
      return "Close";
  }
  // Reached by a value outside the named answers, which is shown as its number.
  return std::to_string(static_cast<int>(result));
}

void MessageBoxExample::OnStart() {
  // A name that finds no object is skipped, so the scene may hold both copies, one or neither.
  for (const char* name : {"Message Box", "Menu Box"})
    if (engine::SceneObject* copy = engine::SceneObject::Find(name)) engine::Destroy(copy);
}

void MessageBoxExample::Test() {
  MessageBox::Show(kLoremIpsum, nullptr, MessageBoxButtons::OK);
}

void MessageBoxExample::TestWithTitle() {
  MessageBox::Show("This is a message with a title.", "Message Box Title", nullptr, MessageBoxButtons::OK);
}

void MessageBoxExample::TestWithCallback() {
  MessageBox::Show("This is a message with a callback.", "Message Box Callback Example", ShowResult,
                   MessageBoxButtons::OK);
}

void MessageBoxExample::TestOKCancelButtons() {
  MessageBox::Show("Are you sure you wish to delete your save game?", "Delete Save", ShowResult,
                   MessageBoxButtons::OKCancel);
}

void MessageBoxExample::TestRetryCancelButtons() {
  MessageBox::Show("This is a message with a set of buttons selected.", "Message Box Buttons Example",
                   ShowResult, MessageBoxButtons::RetryCancel);
}

void MessageBoxExample::TestYesNoButtons() {
  MessageBox::Show("Give us five stars?", "Review Game", ShowResult, MessageBoxButtons::YesNo);
}

void MessageBoxExample::TestYesNoCancelButtons() {
  MessageBox::Show("This is a message with a set of buttons selected.", "Message Box Buttons Example",
                   ShowResult, MessageBoxButtons::YesNoCancel);
}

void MessageBoxExample::TestAbortRetryIgnoreButtons() {
  MessageBox::Show("Not ready reading drive A", "Message Box Buttons Example", ShowResult,
                   MessageBoxButtons::AbortRetryIgnore);
}

void MessageBoxExample::TestLocalization() {
  // The hook is copied before it is replaced, and the answer callback carries that copy. Restoring
  // it here, right after Show, could give a label looked up later its normal text again.
  auto remembered = MessageBox::Localize;
  MessageBox::Localize = [](const std::string& text) {
    // One X for each code point, not each byte, so "Abort" gives XXXXX and an accented letter
    // still counts as one.
    return std::string(engine::CodePointCount(text.data(), text.size()), 'X');
  };
  MessageBox::Show(
      "Button Localization Test", [remembered](DialogResult) { MessageBox::Localize = remembered; },
      MessageBoxButtons::AbortRetryIgnore);
}

void MessageBoxExample::TestMenu5() {
  const std::vector<std::string> options = {"Option 1\nOption description can go here.", "Option 2\nTwo",
                                            "Option 3\nThree", "Option 4\nFour", "Option 5\nFive of Nine?"};
  std::vector<std::function<void()>> actions;
  // The bound must match the five texts above, as the action at index i - 1 belongs to option i.
  for (int i = 1; i <= 5; ++i) actions.push_back(Clicked(i));
  MenuBox::Show(options, actions, "");
}

void MessageBoxExample::TestMenu10() {
  std::vector<std::string> options;
  std::vector<std::function<void()>> actions;
  for (int i = 1; i <= 9; ++i) {
    options.push_back("Option " + std::to_string(i));
    actions.push_back(Clicked(i));
  }
  options.push_back("Show an even bigger menu!");
  // The tenth choice opens another menu in place of a result box.
  actions.push_back([] { NumberedMenu(15, "Fifteen Item Test Menu"); });
  MenuBox::Show(options, actions, "Ten Item Test Menu");
}

void MessageBoxExample::TestMenu15() {
  NumberedMenu(15, "Fifteen Item Test Menu");
}
