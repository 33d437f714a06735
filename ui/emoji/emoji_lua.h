#pragma once
// The inline sprite text's script surface: Glimmet.InlineText (SetVerticesDirty, Manager, preferredWidth,
// preferredHeight and the static safeMode; the text through the text widget's own property), the manager
// Glimmet.InlineManager with its described members, and Glimmet.EmojiRenderType.

namespace engine {
class LuaState;
}

namespace Brimwick {

void BindEmoji(engine::LuaState& lua);

}  // namespace Brimwick
