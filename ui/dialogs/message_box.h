#pragma once
// The modal message box: a message, an optional title, one to three answer buttons and a close button, and
// one completion callback that receives the answer. Every Show makes a new, independent box from the built-in
// template "Message Box"; nothing queues, counts or replaces boxes, so a caller that must not show two at
// once keeps the returned box and closes it itself. Main thread only.
//
// The template holds, under its root: "Panel/PanelBg"; the text elements "Panel/Title" and "Panel/Message";
// the buttons "Panel/LeftButton", "Panel/RightButton", "Panel/MiddleButton" and "Panel/CloseButton", each
// with a text element in its own hierarchy. It need not carry the MessageBox component.
//
// The menu box shows one button per option. Its template "Menu Box" carries the MenuBox component with
// Title, Message, Button and Panel assigned; Panel carries a vertical layout group, and Title, Message and
// the option button carry layout elements. At its first fixed step the box fits the panel's height to its
// content, once.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/services/notices.h"

namespace Quillmore::MessageBox {

// DialogResult and MessageBoxButtons are declared with the notices (foundation/services/notices.h), whose
// answers they are too.

// Base of the modal dialogs: the title and message elements, the option button a menu clones, and the panel
// whose height a layout pass fits once.
class ModalBox : public engine::Component {
  ZR5_TYPE(ModalBox, engine::Component, "Quillmore.MessageBox.ModalBox")

 public:
  static void Describe(engine::TypeBuilder<ModalBox>& t) {
    t.Field("Title", &ModalBox::Title)
        .Field("Message", &ModalBox::Message)
        .Field("Button", &ModalBox::Button)
        .Field("Panel", &ModalBox::Panel)
        .Field("buttonParent", &ModalBox::buttonParent)
        .Field("isSetup", &ModalBox::isSetup)
        .Method("Close", &ModalBox::Close);
  }

  // Text element of the title; none once removed.
  engine::Handle<engine::Text> Title;
  // Text element of the message; none once removed.
  engine::Handle<engine::Text> Message;
  // The option button that a menu clones.
  engine::Handle<engine::Button> Button;
  // The dialog panel's rectangle.
  engine::Handle<engine::RectTransform> Panel;
  // The transform under which the option buttons lie; taken from Button by SetText.
  engine::Handle<engine::Transform> buttonParent;
  // Set when the layout pass has run.
  bool isSetup = false;

  // The layout pass, run at the first fixed step after creation and never again (it sets isSetup first):
  // the title's and the message's layout elements get their texts' preferred heights as minimum heights (a
  // message under 20 high is aligned to the upper centre), each option button with a text and a layout
  // element of its own gets its text's preferred height + 10, and the panel's height becomes the preferred
  // height of its vertical layout group, its width staying.
  virtual void Setup();
  // Destroys the dialog object; the engine removes it at the end of the frame.
  virtual void Close();
  // Takes buttonParent from Button; a title or message that is empty removes its element (its object is
  // destroyed and the field cleared), otherwise it becomes the element's text, passed through
  // MessageBox::Localize when MessageBox::LocalizeTitleAndMessage is set.
  virtual void SetText(std::string_view message, std::string_view title);

 protected:
  void OnFixedStep() override { Setup(); }
};

class MessageBox : public ModalBox {
  ZR5_TYPE(MessageBox, ModalBox, "Quillmore.MessageBox.MessageBox")

 public:
  // The completion callback: receives the answer when the box closes.
  using OnDialogClicked = std::function<void(DialogResult)>;

  static void Describe(engine::TypeBuilder<MessageBox>& t) {
    t.Field("LeftButton", &MessageBox::LeftButton)
        .Field("RightButton", &MessageBox::RightButton)
        .Field("MiddleButton", &MessageBox::MiddleButton)
        .Field("CloseButton", &MessageBox::CloseButton)
        .Field("PanelBg", &MessageBox::PanelBg)
        .Field("result", &MessageBox::result)
        .Method("ForceClose", &MessageBox::ForceClose);
  }

  engine::Handle<engine::Button> LeftButton;
  engine::Handle<engine::Button> RightButton;
  engine::Handle<engine::Button> MiddleButton;
  engine::Handle<engine::Button> CloseButton;
  engine::Handle<engine::SceneObject> PanelBg;
  // The answer; Yes until a button is pressed.
  DialogResult result = DialogResult::Yes;
  // Called when the box closes; may be none.
  OnDialogClicked onFinish;

  // The built-in template the boxes are made from.
  static inline std::string PrefabResourceName = "Message Box";
  // Applied to every tip label (and, with LocalizeTitleAndMessage, to titles and messages); the identity at
  // first. Left empty it acts as the identity.
  static inline std::function<std::string(const std::string&)> Localize = [](const std::string& s) {
    return s;
  };
  static inline bool LocalizeTitleAndMessage = false;

  // Make and show a new box at the scene root and return it at once; `onFinished` (may be none) receives the
  // answer when a button closes the box. Without a title the template's title text stays; `yes` and `no`
  // are custom labels of the right and left buttons for the sets that use them (an empty one means the tip
  // label). Throws engine::Error when the template cannot be loaded; no box is made then.
  static engine::Handle<MessageBox> Show(std::string_view message, OnDialogClicked onFinished,
                                         MessageBoxButtons buttons);
  static engine::Handle<MessageBox> Show(std::string_view message, std::string_view title,
                                         OnDialogClicked onFinished, MessageBoxButtons buttons);
  static engine::Handle<MessageBox> Show(std::string_view message, std::string_view title,
                                         std::string_view yes, OnDialogClicked onFinished,
                                         MessageBoxButtons buttons);
  static engine::Handle<MessageBox> Show(std::string_view message, std::string_view title,
                                         std::string_view yes, std::string_view no,
                                         OnDialogClicked onFinished, MessageBoxButtons buttons);

  // Calls onFinish with the stored result, when set, then destroys the box. When the callback throws, the
  // exception reaches the caller and the box stays open. A box closes once: later calls, and calls from
  // inside the callback, do nothing.
  void Close() override;
  // Destroys the box without calling onFinish.
  void ForceClose();

  // Shows, hides and places the answer buttons for `buttons` (local positions of their rectangles); the
  // close button is not touched, and sets outside the enumeration change nothing.
  void ResizeBox(MessageBoxButtons buttons);
  // Labels the answer buttons of `buttons` (tip texts through Localize, or the custom `yes` and `no` labels
  // unchanged) and adds to each a handler that stores its answer and closes the box; the close button's
  // handler answers Close for every set. Handlers the template already has stay and run first.
  void SetUpButtons(MessageBoxButtons buttons, std::string_view yes, std::string_view no);
  // A non-empty title or message becomes its element's text (through Localize when LocalizeTitleAndMessage
  // is set); an empty one leaves the template's text.
  void SetText(std::string_view message, std::string_view title) override;
  // Message boxes never change their layout after Show.
  void Setup() override {}

 private:
  void Bind(engine::SceneObject& instance);
  void Wire(const engine::Handle<engine::Button>& button, DialogResult answer);

  bool closing_ = false;
  bool closed_ = false;
};

class MenuBox : public ModalBox {
  ZR5_TYPE(MenuBox, ModalBox, "Quillmore.MessageBox.MenuBox")

 public:
  using Action = std::function<void()>;

  // The built-in template the menus are made from.
  static inline std::string PrefabResourceName = "Menu Box";

  // Makes a menu at the scene root with one copy of the template's button per option, in order: labelled
  // with the option, running its action and then closing the box. The message element is removed, and the
  // title element too when `title` is empty. Throws engine::ArgumentError, creating nothing, when the counts
  // differ, and engine::Error when the template cannot be loaded or lacks the component or its button.
  static engine::Handle<MenuBox> Show(const std::vector<std::string>& options,
                                      const std::vector<Action>& actions, std::string_view title);

 private:
  void CreateButton(const std::string& label, Action action);
};

// Settings a run changed go with the run: an engine reset gives them their initial values.
inline const bool kMessageBoxRestoredAtReset = engine::RestoreAtReset(
    MessageBox::PrefabResourceName, MessageBox::Localize, MessageBox::LocalizeTitleAndMessage);

}  // namespace Quillmore::MessageBox
