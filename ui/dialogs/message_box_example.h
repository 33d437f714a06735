#pragma once
// MessageBoxExample: the demonstration panel of the message box and the menu box; each operation shows
// one kind of dialog, and the test scene's buttons call them. An answered box opens a second one that
// says which answer it was ("You Clicked OK").

#include <string>

#include "engine/core/component.h"
#include "foundation/services/notices.h"

class MessageBoxExample : public engine::Component {
  ZR5_TYPE(MessageBoxExample, engine::Component, "MessageBoxExample")

 public:
  static void Describe(engine::TypeBuilder<MessageBoxExample>& t) {
    t.Method("Test", &MessageBoxExample::Test)
        .Method("TestWithTitle", &MessageBoxExample::TestWithTitle)
        .Method("TestWithCallback", &MessageBoxExample::TestWithCallback)
        .Method("TestOKCancelButtons", &MessageBoxExample::TestOKCancelButtons)
        .Method("TestRetryCancelButtons", &MessageBoxExample::TestRetryCancelButtons)
        .Method("TestYesNoButtons", &MessageBoxExample::TestYesNoButtons)
        .Method("TestYesNoCancelButtons", &MessageBoxExample::TestYesNoCancelButtons)
        .Method("TestAbortRetryIgnoreButtons", &MessageBoxExample::TestAbortRetryIgnoreButtons)
        .Method("TestLocalization", &MessageBoxExample::TestLocalization)
        .Method("TestMenu5", &MessageBoxExample::TestMenu5)
        .Method("TestMenu10", &MessageBoxExample::TestMenu10)
        .Method("TestMenu15", &MessageBoxExample::TestMenu15);
  }

  static inline const std::string kLoremIpsum =
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore "
      "et "
      "dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut "
      "aliquip "
      "ex ea commodo consequat. Duis aute irure dolor in reprehenderit in voluptate velit esse cillum dolore "
      "eu "
      "fugiat nulla pariatur. Excepteur sint occaecat cupidatat non proident, sunt in culpa qui officia "
      "deserunt mollit anim id est laborum.";

  void Test();
  void TestWithTitle();
  void TestWithCallback();
  void TestOKCancelButtons();
  void TestRetryCancelButtons();
  void TestYesNoButtons();
  void TestYesNoCancelButtons();
  void TestAbortRetryIgnoreButtons();
  // Labels become runs of X as long as the tip texts until the box is answered.
  void TestLocalization();
  void TestMenu5();
  void TestMenu10();
  void TestMenu15();

  // The name of an answer, as the result box shows it ("OK", "Cancel").
  static std::string ResultName(Quillmore::MessageBox::DialogResult result);

 protected:
  // Removes the template copies placed in the test scene ("Message Box", "Menu Box").
  void OnStart() override;
};
