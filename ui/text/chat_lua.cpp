/*
 * Exposes the chat line and its link template to Lua by wrapping their C++ methods in small
 * lambdas. The wrappers take text as an optional string and turn a missing one into an empty
 * string, so the C++ side receives a valid view.
 */
#include "ui/text/chat_lua.h"

#include <optional>
#include <string>

#include "engine/lua/lua_state.h"
#include "ui/text/chat_rich_text_script.h"
#include "ui/text/rich_text_link_script.h"

namespace Brimwick {

// The two forms of SetText differ in the click action: the short one passes null, which leaves a
// clickEvent set earlier in place. Assigning the clickEvent property replaces it directly, without
// laying the line out again, so links already built are not given the new action here.
void BindChat(engine::LuaState& lua) {
  using C = ChatRichTextScript;
  using Click = C::ClickDelegate;
  using Text = std::optional<std::string>;
  // GetRichText, AddEmotionDateDic, ClearEmotionDateDic, ClearEvent and the fields text, linkTextPrefab and
  // needShowSoundLen come with the description.
  engine::LuaClass<C>(lua)
      .Method("SetText", [](C& c, Text str) { c.SetText(str.value_or(""), nullptr); })
      .Method("SetText", [](C& c, Text str, Click action) { c.SetText(str.value_or(""), std::move(action)); })
      .Method("SetRichText",
              [](C& c, Text line, bool spaceCheck) { c.SetRichText(line.value_or(""), spaceCheck); })
      .Method("SetRichText",
              [](C& c, Text line, bool spaceCheck, std::function<void()> voidDelegate) {
                c.SetRichText(line.value_or(""), spaceCheck, std::move(voidDelegate));
              })
      .Method("SetImageBgSize", &C::SetImageBgSize)
      .Method("ReplaceSpace", [](C& c, Text source) { return c.ReplaceSpace(source.value_or("")); })
      .Method("GetClickGo", [](const C& c) { return c.GetClickGo(); })
      .Property(
          "clickEvent", [](const C& c) { return c.clickEvent; },
          [](C& c, Click action) { c.clickEvent = std::move(action); })
      .Static("EscapeText", [](Text playerText) { return C::EscapeText(playerText.value_or("")); });
  // The link template's fields come with its description.
  engine::LuaClass<RichTextLinkScript>(lua).Method(
      "AddTextClickDelegate", [](RichTextLinkScript& s, Click d) { s.AddTextClickDelegate(std::move(d)); });
}

}  // namespace Brimwick
