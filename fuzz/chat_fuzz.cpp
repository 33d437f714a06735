// Texts players type, through the inline sprite text's tag parser and the chat line's layout: any text
// lays out without a crash, a sanitizer report or an unbounded log; every sprite record names a run of
// placeholders in the laid-out text; a chat line gets at most one object per tag its bounded length holds.
// tools/fuzz.sh gives each input two seconds.
#include <memory>
#include <string>

#include "engine/asset/font.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/startup/engine_types.h"
#include "engine/ui/canvas.h"
#include "engine/ui/code_points.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "fuzz/fuzz_support.h"
#include "ui/emoji/inline_manager.h"
#include "ui/emoji/inline_text.h"
#include "ui/text/chat_rich_text_script.h"
#include "ui/text/rich_text_link_script.h"
#include "ui/ui_types.h"

namespace {

// One scene for the run: a canvas, a manager knowing atlas 1 (smile in two frames, heart), an inline text
// and a chat line with its link template.
struct World {
  World() {
    engine::RegisterEngineTypes();
    RegisterUiComponentTypes();
    engine::Screen::SetSize(1000, 500);
    engine::SceneObject* root = engine::SceneObject::Create("Canvas");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>();
    font = std::make_shared<engine::Font>(std::string("fuzz"));

    engine::SceneObject* holder = engine::SceneObject::Create("Emoji", root->GetTransform());
    holder->AddComponent<engine::RectTransform>()->sizeDelta = engine::Vector2(1000, 500);
    manager = holder->AddComponent<Glimmet::InlineManager>();
    auto atlas = std::make_shared<Glimmet::SpriteAsset>();
    atlas->AssetName = "fuzz";
    atlas->ID = 1;
    atlas->texSource = std::make_shared<engine::Texture2D>(64, 32);
    for (const char* tag : {"smile", "heart"}) {
      Glimmet::SpriteInfoGroup group;
      group.tag = tag;
      group.spritegroups.resize(tag[0] == 's' ? 2 : 1);
      atlas->listSpriteGroup.push_back(group);
    }
    manager->PushRenderAtlas(atlas);
    manager->RebuildTagList();

    engine::SceneObject* t = engine::SceneObject::Create("Inline", holder->GetTransform());
    t->AddComponent<engine::RectTransform>()->sizeDelta = engine::Vector2(400, 100);
    inlineText = t->AddComponent<Glimmet::InlineText>();
    inlineText->font = font.get();

    engine::SceneObject* c = engine::SceneObject::Create("Chat", root->GetTransform());
    c->AddComponent<engine::RectTransform>()->sizeDelta = engine::Vector2(300, 200);
    c->AddComponent<engine::Text>();
    chat = c->AddComponent<ChatRichTextScript>();
    engine::SceneObject* link = engine::SceneObject::CreatePrototype("LinkText");
    link->AddComponent<engine::RectTransform>();
    link->AddComponent<RichTextLinkScript>()->text = link->AddComponent<engine::Text>();
    engine::SceneObject::Create("Line", link->GetTransform())->AddComponent<engine::Text>();
    chat->linkTextPrefab = link;
    chat->AddEmotionDateDic("face_01", "atlas/chat", 20, 20);
  }

  std::shared_ptr<engine::Font> font;
  Glimmet::InlineManager* manager = nullptr;
  Glimmet::InlineText* inlineText = nullptr;
  ChatRichTextScript* chat = nullptr;
};

// The characters of a text as layout counts them.
std::u32string Characters(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) out.push_back(engine::NextCodePoint(s.data(), s.size(), i));
  return out;
}

void CheckRecords(const Glimmet::InlineText& text) {
  const auto* records = text.PopEmojiData();
  if (!records) return;
  const std::u32string output = Characters(text.OutputText());
  for (const auto& r : *records) {
    const int idx = r->GetPositionIdx();
    const int n = r->GetFillCnt();
    if (n <= 0 || idx < 4 * n - 1 || (idx + 1) % 4 != 0) zr5::fuzz::Fail("a record's run is malformed");
    const std::size_t last = static_cast<std::size_t>((idx + 1) / 4 - 1);
    if (last >= output.size()) zr5::fuzz::Fail("a record's run lies beyond the laid-out text");
    for (int k = 0; k < n; ++k)
      if (output[last - static_cast<std::size_t>(k)] != U'1')
        zr5::fuzz::Fail("a record's run is not placeholders");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  static World& world = *new World();
  const std::string text(input.Text());

  world.inlineText->text = text;
  world.inlineText->SetVerticesDirty();
  CheckRecords(*world.inlineText);
  engine::Engine::Get().Step(0.02f);
  engine::Engine::Get().Step(0.02f);

  for (bool spaces : {true, false}) {
    if (spaces)
      world.chat->SetText(text, nullptr);
    else
      world.chat->SetRichText(ChatRichTextScript::EscapeText(text), false);
    // The shortest icon tag is "<image=a/>", the shortest link "<link=,isShowLine=a/></link>".
    if (world.chat->Icons().size() > ChatRichTextScript::kMaxLineLength / 10 + 1)
      zr5::fuzz::Fail("more icons than the bounded line holds tags");
    if (world.chat->Links().size() > ChatRichTextScript::kMaxLineLength / 28 + 1)
      zr5::fuzz::Fail("more links than the bounded line holds tags");
    if (!spaces && !world.chat->Links().empty()) zr5::fuzz::Fail("an escaped text made a live link");
  }
  engine::Engine::Get().Step(0.02f);
  return 0;
}
