#pragma once
// The world of the inline sprite text and the chat line: a data folder in bundle mode whose bundle
// "ui/emoji.ab" holds the sprite atlases (found through the bundle map as "animationImg/<name>.asset") and
// the chat icons' sheet "atlas/chat", a Lua host, an overlay canvas of 1000 x 500 with an event system, and
// the test font.
//
// Atlases: "emoji" (id 1: smile, two frames, and heart, one), "zero" (id 0: star), "minus" (id -1: moon),
// "twin" (id 3: smile again, for repeated tags). Each frame is a 16 x 16 sprite of its atlas's texture. The
// groups' size is `groupSize`.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/asset/bundle_format.h"
#include "engine/asset/bundle_manifest.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "foundation/config/app_const.h"
#include "foundation/paths/util.h"
#include "resources/asset_bundle_manager.h"
#include "support/files.h"
#include "support/fonts.h"
#include "support/images.h"
#include "support/ui_scene.h"
#include "ui/emoji/inline_manager.h"
#include "ui/emoji/inline_text.h"
#include "ui/script_host.h"

namespace zr5::test {

class InlineFixture : public ::testing::Test {
 protected:
  // Script functions Main.lua defines besides the host's helpers.
  virtual std::string Scripts() const { return ""; }

  void SetUp() override {
    host = std::make_unique<ScriptHost>(Scripts());
    Brimwick::AppConst::AssetBundleMode = true;
    std::filesystem::create_directories(Brimwick::Util::DataPath());
    WriteBundles();
    scene = std::make_unique<engine::test::UiScene>(1000, 500);
    font = TestFont();
  }
  void TearDown() override {
    scene.reset();
    host.reset();
  }

  static nlohmann::json Atlas(const std::string& name, int id, std::vector<std::pair<std::string, int>> tags,
                              float size) {
    nlohmann::json groups = nlohmann::json::array();
    for (const auto& [tag, frames] : tags) {
      nlohmann::json names = nlohmann::json::array();
      for (int f = 0; f < frames; ++f) names.push_back(frames == 1 ? tag : tag + "_" + std::to_string(f));
      groups.push_back({{"tag", tag}, {"size", size}, {"frames", names}});
    }
    return {{"type", "Glimmet.SpriteAsset"},
            {"fields",
             {{"AssetName", name},
              {"ID", id},
              {"sheet", "assets/res/animationImg/" + name + ".sprites"},
              {"listSpriteGroup", groups}}}};
  }
  // A 64 x 32 sheet of 16 x 16 sprites, in a row along its top.
  static nlohmann::json Sheet(const std::string& texture, const std::vector<std::string>& sprites,
                              int edge = 16) {
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < sprites.size(); ++i)
      list.push_back({{"name", sprites[i]}, {"rect", {static_cast<int>(i) * edge, 32 - edge, edge, edge}}});
    return {{"texture", texture}, {"sprites", list}};
  }

  void WriteBundles() const {
    engine::BundleWriter w("ui/emoji.ab");
    struct Entry {
      std::string name;
      int id;
      std::vector<std::pair<std::string, int>> tags;
    };
    const std::vector<Entry> atlases = {{"emoji", 1, {{"smile", 2}, {"heart", 1}}},
                                        {"zero", 0, {{"star", 1}}},
                                        {"minus", -1, {{"moon", 1}}},
                                        {"twin", 3, {{"smile", 1}}}};
    std::string map;
    for (const Entry& a : atlases) {
      const std::string base = "assets/res/animationImg/" + a.name;
      std::vector<std::string> sprites;
      for (const auto& [tag, frames] : a.tags)
        for (int f = 0; f < frames; ++f) sprites.push_back(frames == 1 ? tag : tag + "_" + std::to_string(f));
      w.Add(base + ".png", engine::AssetType::Texture, MakePng(64, 32));
      w.Add(base + ".sprites", engine::AssetType::Sprite, Sheet(base + ".png", sprites).dump());
      w.Add(base + ".asset", engine::AssetType::Data, Atlas(a.name, a.id, a.tags, groupSize).dump());
      map += "animationimg/" + a.name + "|ui/emoji.ab|0\n";
    }
    // The chat's icons: a 30 x 30 face.
    w.Add("assets/res/atlas/chat.png", engine::AssetType::Texture, MakePng(64, 32));
    w.Add("assets/res/atlas/chat.sprites", engine::AssetType::Sprite,
          Sheet("assets/res/atlas/chat.png", {"face_01"}, 30).dump());
    map += "atlas/chat|ui/emoji.ab|0\n";
    Write("ui/emoji.ab", w.Finish());
    engine::BundleWriter m("Android");
    m.Add("AssetBundleManifest", engine::AssetType::Manifest,
          engine::BundleManifest::ToText({{"ui/emoji.ab", {}}}));
    Write("android.ab", m.Finish());
    WriteFile(std::filesystem::path(Brimwick::Util::DataPath()) / "bundlemap.txt", map);
    Quillmore::AssetBundleManager& manager = *Quillmore::AssetBundleManager::Instance();
    manager.LoadAssetbundleMap();
    manager.LoadManifest();
  }

  // A manager on a new object "Emoji" under the canvas that loads these atlases by name when it is made
  // (as a panel's manager does), with `type` as its render type.
  Glimmet::InlineManager* AddManager(const std::vector<std::string>& atlases,
                                     Glimmet::EmojiRenderType type = Glimmet::EmojiRenderType::RenderUnit) {
    engine::SceneObject* o = engine::SceneObject::Create("Emoji", scene->canvasRect);
    o->AddComponent<engine::RectTransform>()->sizeDelta = engine::Vector2(1000, 500);
    o->SetActive(false);
    auto* manager = o->AddComponent<Glimmet::InlineManager>();
    for (const std::string& a : atlases)
      manager->PreparedAtlas.push_back("Assets/Res/animationImg/" + a + ".asset");
    manager->_renderType = type;
    o->SetActive(true);
    return manager;
  }

  // An inline text under `parent` (the canvas by default): its rectangle `size` with the pivot at its
  // centre, the test font at `fontSize`.
  Glimmet::InlineText* AddText(const std::string& name, engine::Vector2 size, int fontSize = 14,
                               engine::Transform* parent = nullptr) {
    engine::SceneObject* o = engine::SceneObject::Create(name, parent ? parent : scene->canvasRect);
    o->AddComponent<engine::RectTransform>()->sizeDelta = size;
    auto* text = o->AddComponent<Glimmet::InlineText>();
    text->font = font.get();
    text->fontSize = fontSize;
    return text;
  }

  static void Step(float dt = 0.02f) { engine::Engine::Get().Step(dt); }
  static void Steps(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) Step(dt);
  }

  float groupSize = 12.0f;
  std::unique_ptr<ScriptHost> host;
  std::unique_ptr<engine::test::UiScene> scene;
  std::shared_ptr<engine::Font> font;

 private:
  static void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    WriteFile(std::filesystem::path(Brimwick::Util::DataPath()) / name, bytes);
  }
};

}  // namespace zr5::test
