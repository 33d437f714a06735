#pragma once
// The chat line's script surface: ChatRichTextScript with SetText, SetRichText, GetRichText,
// AddEmotionDateDic, ClearEmotionDateDic, ClearEvent, ReplaceSpace, SetImageBgSize, GetClickGo, the
// properties text, clickEvent, linkTextPrefab and needShowSoundLen, and the static EscapeText for what
// players typed; and the link template's RichTextLinkScript.

namespace engine {
class LuaState;
}

namespace Brimwick {

void BindChat(engine::LuaState& lua);

}  // namespace Brimwick
