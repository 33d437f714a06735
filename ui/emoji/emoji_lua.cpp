#include "ui/emoji/emoji_lua.h"

#include "engine/lua/lua_state.h"
#include "ui/emoji/inline_manager.h"
#include "ui/emoji/inline_text.h"

namespace Brimwick {

void BindEmoji(engine::LuaState& lua) {
  using Glimmet::EmojiRenderType;
  engine::LuaEnum<EmojiRenderType>(lua, "Glimmet.EmojiRenderType")
      .Value("RenderGroup", EmojiRenderType::RenderGroup)
      .Value("RenderUnit", EmojiRenderType::RenderUnit)
      .Value("RenderBoth", EmojiRenderType::RenderBoth);
  // HasInit, AnimationSpeed, RenderType, ForceRebuild and ClearAllSprites come with the description.
  engine::LuaClass<Glimmet::InlineManager>{lua};
  // SetVerticesDirty, preferredWidth and preferredHeight come with the descriptions.
  engine::LuaClass<Glimmet::InlineText>(lua)
      .Property("Manager", [](Glimmet::InlineText& t) { return t.Manager(); })
      .StaticProperty(
          "safeMode", [] { return Glimmet::InlineText::safeMode; },
          [](bool on) { Glimmet::InlineText::safeMode = on; });
}

}  // namespace Brimwick
