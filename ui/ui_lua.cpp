#include "ui/ui_lua.h"

#include <optional>
#include <string>

#include "engine/core/error.h"
#include "engine/lua/lua_state.h"
#include "ui/dialogs/message_box.h"

namespace Brimwick {
namespace {

using Quillmore::MessageBox::DialogResult;
using Quillmore::MessageBox::MessageBox;
using Quillmore::MessageBox::MessageBoxButtons;
// Texts that scripts may leave nil.
using Text = std::optional<std::string>;

void BindMessageBox(engine::LuaState& lua) {
  engine::LuaEnum<DialogResult>(lua, "Quillmore.MessageBox.DialogResult")
      .Value("Yes", DialogResult::Yes)
      .Value("No", DialogResult::No)
      .Value("OK", DialogResult::OK)
      .Value("Cancel", DialogResult::Cancel)
      .Value("Abort", DialogResult::Abort)
      .Value("Retry", DialogResult::Retry)
      .Value("Ignore", DialogResult::Ignore)
      .Value("Close", DialogResult::Close);
  engine::LuaEnum<MessageBoxButtons>(lua, "Quillmore.MessageBox.MessageBoxButtons")
      .Value("OK", MessageBoxButtons::OK)
      .Value("OKCancel", MessageBoxButtons::OKCancel)
      .Value("YesNo", MessageBoxButtons::YesNo)
      .Value("YesNoCancel", MessageBoxButtons::YesNoCancel)
      .Value("RetryCancel", MessageBoxButtons::RetryCancel)
      .Value("AbortRetryIgnore", MessageBoxButtons::AbortRetryIgnore)
      .Value("YesNoCustomText", MessageBoxButtons::YesNoCustomText);

  // The box's fields (LeftButton... and the base's Title, Message, Button, Panel), Close and ForceClose
  // come with its type description. The completion callback is a script function (or nil), called with
  // the answer's number.
  using Clicked = MessageBox::OnDialogClicked;
  engine::LuaClass<MessageBox>(lua)
      .Static("Show",
              [](Text message, Clicked onFinished, MessageBoxButtons buttons) {
                return MessageBox::Show(message.value_or(""), std::move(onFinished), buttons);
              })
      .Static("Show",
              [](Text message, Text title, Clicked onFinished, MessageBoxButtons buttons) {
                return MessageBox::Show(message.value_or(""), title.value_or(""), std::move(onFinished),
                                        buttons);
              })
      .Static("Show",
              [](Text message, Text title, Text yes, Clicked onFinished, MessageBoxButtons buttons) {
                return MessageBox::Show(message.value_or(""), title.value_or(""), yes.value_or(""),
                                        std::move(onFinished), buttons);
              })
      .Static("Show",
              [](Text message, Text title, Text yes, Text no, Clicked onFinished, MessageBoxButtons buttons) {
                return MessageBox::Show(message.value_or(""), title.value_or(""), yes.value_or(""),
                                        no.value_or(""), std::move(onFinished), buttons);
              })
      // A completion callback made from a script function, for scripts that build one before passing it.
      .Static("OnDialogClicked",
              [](Clicked onClicked) {
                if (!onClicked) throw engine::ArgumentError("OnDialogClicked needs a function");
                return onClicked;
              })
      .StaticField("PrefabResourceName", &MessageBox::PrefabResourceName)
      // A script function from text to text, or nil for the identity. Once its script state is gone the
      // texts pass unchanged.
      .StaticProperty(
          "Localize", [] { return MessageBox::Localize; },
          [](engine::LuaFunction localize) {
            if (!localize) {
              MessageBox::Localize = nullptr;
              return;
            }
            MessageBox::Localize = [localize](const std::string& text) {
              return localize.IsAlive() ? localize.Call<std::string>(text) : text;
            };
          })
      .StaticField("LocalizeTitleAndMessage", &MessageBox::LocalizeTitleAndMessage);
}

}  // namespace

void BindUi(engine::LuaState& lua) {
  BindMessageBox(lua);
}

}  // namespace Brimwick
