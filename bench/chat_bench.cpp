// The user interface's player texts: a 2,000-character chat line laid out whole (its layout measures as it
// grows, so the time follows the line's length), and an inline text of a thousand sprite tags parsed and
// built into its mesh.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/asset/font.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/startup/engine_types.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_update.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/emoji/inline_manager.h"
#include "ui/emoji/inline_text.h"
#include "ui/text/chat_rich_text_script.h"
#include "ui/text/rich_text_link_script.h"
#include "ui/ui_types.h"

namespace {

// Builds the scene that the benchmarks here hang their text objects on: component types are
// registered first, the screen size is set to 1000 by 500, then a root with a rect and a canvas is
// made. The caller gets a plain pointer and ends its run with Engine::Reset() instead of deleting
// the root, so every run builds its scene anew.
engine::SceneObject* Canvas() {
  engine::RegisterEngineTypes();
  RegisterUiComponentTypes();
  engine::Screen::SetSize(1000, 500);
  engine::SceneObject* root = engine::SceneObject::Create("Canvas");
  root->AddComponent<engine::RectTransform>();
  root->AddComponent<engine::Canvas>();
  return root;
}

void BM_ChatLine(benchmark::State& state, const std::string& line) {
  engine::SceneObject* root = Canvas();
  engine::SceneObject* o = engine::SceneObject::Create("Chat", root->GetTransform());
  o->AddComponent<engine::RectTransform>()->sizeDelta = engine::Vector2(300, 200);
  o->AddComponent<engine::Text>()->fontSize = 16;
  auto* chat = o->AddComponent<ChatRichTextScript>();
  // "face" is the name that the tags of BM_ChatLineOfIcons refer to.
  chat->AddEmotionDateDic("face", "none", 30, 30);
  // The engine step is timed together with SetText, so the figure holds one frame's work and the
  // clearing of old objects besides the layout.
  for (auto _ : state) {
    chat->SetText(line, nullptr);
    benchmark::DoNotOptimize(chat->FinalText().size());
    engine::Engine::Get().Step(0.02f);  // the last line's objects go
  }
  // Counts the characters of the raw line, tags included, not those of FinalText().
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
  engine::Engine::Reset();
}

// Appends whole pieces only, so the result can fall short of `length`: the 12 characters of "hello
// there " fit 166 times into 2000 and give 1992. `piece` must not be empty, or the loop would
// never end.
std::string Repeat(const std::string& piece, std::size_t length) {
  std::string out;
  while (out.size() + piece.size() <= length) out += piece;
  return out;
}

void BM_ChatLineOfWords(benchmark::State& state) {
  BM_ChatLine(state, Repeat("hello there ", 2000));
}
void BM_ChatLineOfIcons(benchmark::State& state) {
  BM_ChatLine(state, Repeat("<image=face/>", 2000));
}
void BM_ChatLineOfUnclosedTags(benchmark::State& state) {
  // Exactly 2000 characters with no '>' among them, so no tag is ever completed.
  BM_ChatLine(state, std::string(2000, '<'));
}
BENCHMARK(BM_ChatLineOfWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatLineOfIcons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatLineOfUnclosedTags)->Unit(benchmark::kMillisecond);

void BM_InlineTextThousandTags(benchmark::State& state) {
  engine::SceneObject* root = Canvas();
  engine::SceneObject* holder = engine::SceneObject::Create("Emoji", root->GetTransform());
  holder->AddComponent<engine::RectTransform>();
  auto* manager = holder->AddComponent<Glimmet::InlineManager>();
  auto atlas = std::make_shared<Glimmet::SpriteAsset>();
  // The ID and the group's tag below are the two halves of "[1#heart]" in the text.
  atlas->ID = 1;
  atlas->texSource = std::make_shared<engine::Texture2D>(64, 32);
  Glimmet::SpriteInfoGroup heart;
  heart.tag = "heart";
  heart.spritegroups.resize(1);
  atlas->listSpriteGroup.push_back(heart);
  manager->PushRenderAtlas(atlas);
  manager->RebuildTagList();
  auto font = std::make_shared<engine::Font>(std::string("bench"));
  engine::SceneObject* t = engine::SceneObject::Create("Inline", holder->GetTransform());
  t->AddComponent<engine::RectTransform>()->sizeDelta = engine::Vector2(100000, 40);
  auto* text = t->AddComponent<Glimmet::InlineText>();
  // The text gets a bare pointer here; the local `font` keeps the object alive until after the
  // reset at the end.
  text->font = font.get();
  // The piece is 10 characters long, so 10000 holds exactly 1000 tags, each after an "x".
  const std::string tags = Repeat("x[1#heart]", 10000);
  bool flip = false;
  for (auto _ : state) {
    // A different text each time, so that each is parsed.
    text->text = flip ? tags : tags + " ";
    flip = !flip;
    text->SetVerticesDirty();
    // The engine is not stepped in this loop, so the canvas update is run by hand before the mesh
    // is read.
    engine::CanvasUpdateRegistry::PerformUpdate();
    benchmark::DoNotOptimize(text->GetMesh().VertexCount());
  }
  engine::Engine::Reset();
}
BENCHMARK(BM_InlineTextThousandTags)->Unit(benchmark::kMillisecond);

}  // namespace
