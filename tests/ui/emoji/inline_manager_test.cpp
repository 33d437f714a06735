/*
 * Covers the manager that loads sprite atlases and answers which ids and tags can be drawn, along
 * with the memory counter, size formatter and object pools around it. Atlases named up front are
 * loaded and indexed when the manager starts, while one fetched later by name joins the list but
 * not the tag index until that is rebuilt. The memory counter and the pools are reached through
 * static calls, so the memory test compares against a starting value and not against zero.
 */
#include "ui/emoji/inline_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/gui.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "ui/emoji/emoji_pools.h"
#include "ui/emoji/emoji_tools.h"
#include "ui/emoji/inline_text.h"
#include "ui/inline_fixture.h"

namespace Glimmet {
namespace {

using engine::Vector2;

class InlineManagerTest : public zr5::test::InlineFixture {};

TEST_F(InlineManagerTest, PreparedAtlasesLoadFromTheBundlesWithTheirFramesAndTags) {
  InlineManager* manager = AddManager({"emoji", "zero"});
  // No step has run yet: the atlases are loaded by the time the manager has been added.
  EXPECT_TRUE(manager->HasInit());
  ASSERT_EQ(manager->SharedAtlases().size(), 2u);
  std::shared_ptr<SpriteAsset> emoji = manager->FindAtlas(1);
  ASSERT_TRUE(emoji);
  EXPECT_EQ(emoji->AssetName, "emoji");
  ASSERT_TRUE(emoji->texSource);
  EXPECT_EQ(emoji->texSource->Width(), 64);
  ASSERT_EQ(emoji->listSpriteGroup.size(), 2u);
  const SpriteInfoGroup& smile = emoji->listSpriteGroup[0];
  EXPECT_EQ(smile.tag, "smile");
  EXPECT_EQ(smile.size, 12.0f);
  ASSERT_EQ(smile.spritegroups.size(), 2u);
  EXPECT_EQ(smile.spritegroups[1].tag, "smile_1");
  // Corners run clockwise from the top left, with v pointing up. In the 64-pixel-wide texture this
  // frame covers the columns from 16 to 32.
  EXPECT_EQ(smile.spritegroups[1].uv,
            (QuadUV{Vector2(0.25f, 1), Vector2(0.5f, 1), Vector2(0.5f, 0.5f), Vector2(0.25f, 0.5f)}));
  EXPECT_TRUE(manager->CanRendering(1));
  EXPECT_TRUE(manager->CanRendering(0));
  EXPECT_FALSE(manager->CanRendering(2));
  EXPECT_TRUE(manager->CanRendering("star"));
  EXPECT_FALSE(manager->CanRendering("moon"));
  std::shared_ptr<SpriteAsset> holder;
  EXPECT_EQ(manager->FindSpriteGroup("star", holder)->tag, "star");
  EXPECT_EQ(holder, manager->FindAtlas(std::int32_t{0}));
  // The atlas comes back through the second argument. It still holds the star's atlas here, so the
  // null below shows that a miss clears it and leaves no stale result.
  EXPECT_EQ(manager->FindSpriteGroup("nothing", holder), nullptr);
  EXPECT_EQ(holder, nullptr);
  EXPECT_TRUE(manager->isRendering(emoji));

  // By name: loaded once, then found; a name that does not load leaves nothing behind.
  EXPECT_EQ(manager->FindAtlas("minus")->ID, -1);
  EXPECT_EQ(manager->SharedAtlases().size(), 3u);
  EXPECT_EQ(manager->FindAtlas("minus"), manager->FindAtlas(-1));
  engine::LogCapture log;
  EXPECT_EQ(manager->FindAtlas("absent"), nullptr);
  EXPECT_EQ(manager->SharedAtlases().size(), 3u);
  EXPECT_FALSE(manager->CanRendering("moon")) << "tags become known only through RebuildTagList";
  manager->RebuildTagList();
  EXPECT_TRUE(manager->CanRendering("moon"));
}

TEST_F(InlineManagerTest, ARepeatedTagIsLoggedAndTheLaterAtlasDrawsIt) {
  // Capture has to start before the manager is added, because the clash is logged while the
  // atlases load.
  engine::LogCapture log;
  InlineManager* manager = AddManager({"emoji", "twin"});
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "already exist :smile "));
  std::shared_ptr<SpriteAsset> holder;
  manager->FindSpriteGroup("smile", holder);
  EXPECT_EQ(holder->ID, 3);
  InlineText* text = AddText("t", Vector2(400, 40), 14, manager->GetTransform());
  text->text = "a[3#smile]";
  Steps(2);
  // PopEmojiData leaves the records in place despite its name: the second call still finds the one
  // read by the first.
  ASSERT_EQ(text->PopEmojiData()->size(), 1u);
  EXPECT_EQ(text->PopEmojiData()->at(0)->ID(), 3);
}

TEST_F(InlineManagerTest, TextsMadeBeforeTheManagerPickUpTheirTagsWhenItIsMade) {
  engine::SceneObject* panel = engine::SceneObject::Create("Panel", scene->canvasRect);
  panel->AddComponent<engine::RectTransform>();
  // Inactive while it is put together, so PreparedAtlas is filled in before activation starts the
  // manager. The text already exists by then and still has to find it.
  panel->SetActive(false);
  InlineText* text = AddText("early", Vector2(400, 40), 14, panel->GetTransform());
  text->text = "a[1#heart]";
  auto* manager = panel->AddComponent<InlineManager>();
  manager->PreparedAtlas = {"animationImg/emoji.asset"};
  panel->SetActive(true);
  Steps(2);
  EXPECT_EQ(text->Manager(), manager);
  EXPECT_EQ(text->OutputText(), "a1");
}

TEST_F(InlineManagerTest, TheMemoryCountFollowsTheObjectsAndTheDumpShowsIt) {
  // The count runs across the whole process, so only differences from this value mean anything.
  const std::int64_t start = EmojiTools::TotalMemory();
  InlineManager* manager = AddManager({"emoji"});
  InlineText* text = AddText("t", Vector2(400, 40), 14, manager->GetTransform());
  text->text = "a[1#heart]";
  Steps(3);
  // The graphics of the holder count as well: ten were made, one is the text's.
  const auto graphic = static_cast<std::int64_t>(sizeof(SpriteGraphic));
  const auto base = static_cast<std::int64_t>(sizeof(InlineManager));
  EXPECT_EQ(EmojiTools::TotalMemory() - start,
            base + static_cast<std::int64_t>(sizeof(InlineText)) + 10 * graphic);
  engine::Destroy(text->GetSceneObject());
  // Destroy takes effect during the step, so the count may be read only after it. The graphic is a
  // child of the text and goes with it, leaving the nine in the holder.
  Step();
  EXPECT_EQ(EmojiTools::TotalMemory() - start, base + 9 * graphic) << "the text and its graphic went";

  engine::LogCapture log;
  // The line is both returned and logged, and the two are compared.
  const std::string line = EmojiTools::DumpDebugInfo();
  EXPECT_TRUE(line.starts_with("<color=red>")) << line;
  EXPECT_NE(line.find(EmojiTools::Getsize(EmojiTools::TotalMemory())), std::string::npos);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Log, line));

  // The dump component is attached to a camera's object, so a camera must exist before
  // StartDumpGUI is called.
  engine::SceneObject* eye = engine::SceneObject::Create("Camera");
  eye->AddComponent<engine::Camera>();
  EmojiTools::StartDumpGUI();
  auto* dump = eye->GetComponent<DumpClass>();
  ASSERT_NE(dump, nullptr);
  Step();
  ASSERT_FALSE(engine::Gui::Drawn().empty());
  EXPECT_NE(engine::Gui::Drawn().back().text.find("inline sprite text"), std::string::npos)
      << "a label of the interface pass";
  EmojiTools::EndDumpGUI();
  // Ending the dump disables the component and leaves it on the camera.
  EXPECT_FALSE(dump->IsEnabled());
}

TEST(EmojiToolsTest, SizesInTheirLargestUnit) {
  struct Case {
    std::int64_t bytes;
    const char* text;
  };
  // At most two decimals, without trailing zeros: 1100 / 1024 = 1.074 gives 1.07, 1536 gives 1.5.
  // PB is the last unit, so 2^62 / 2^50 stays 4096 PB.
  const Case cases[] = {{0, "0 B"},        {1023, "1023 B"},    {1024, "1 KB"},      {1536, "1.5 KB"},
                        {1100, "1.07 KB"}, {5LL << 20, "5 MB"}, {3LL << 40, "3 TB"}, {1LL << 62, "4096 PB"}};
  for (const Case& c : cases) EXPECT_EQ(EmojiTools::Getsize(c.bytes), c.text) << c.bytes;
}

TEST(EmojiPoolsTest, PooledObjectsComeBackEmptyAndARepeatedReleaseIsRefused) {
  // The list asks for room for 16, so the zero capacity seen after its return shows that the
  // storage is given up and not merely emptied.
  auto list = ListPool<int>::Get(16);
  list->assign({1, 2, 3});
  ListPool<int>::Release(list);
  auto again = ListPool<int>::Get();
  EXPECT_EQ(again, list) << "the same list";
  EXPECT_TRUE(again->empty());
  EXPECT_EQ(again->capacity(), 0u) << "without storage";

  ObjectPool<std::vector<int>> pool(nullptr, [](std::vector<int>& v) { v.clear(); });
  auto a = pool.Get();
  auto b = pool.Get();
  EXPECT_EQ(pool.countAll, 2);
  EXPECT_EQ(pool.countActive(), 2);
  pool.Release(a);
  engine::LogCapture log;
  // Pushing the same object twice would let two later callers share it, so the repeat is logged
  // and dropped.
  pool.Release(a);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "already released to pool"));
  EXPECT_EQ(pool.countInactive(), 1) << "not pushed a second time";
  // Free but no longer on top of the stack: refused all the same.
  pool.Release(b);
  // The stack now has a at the bottom and b on top, so a check against the top alone would let
  // this release through.
  pool.Release(a);
  EXPECT_EQ(pool.countInactive(), 2);
  EXPECT_NE(pool.Get(), pool.Get()) << "two gets never share one object";

  auto q = QueuePool<int>::Get();
  q->push_back(4);
  QueuePool<int>::Release(q);
  EXPECT_TRUE(QueuePool<int>::Get()->empty());
  auto mesh = UnitMeshInfoPool::Get();
  // Gives the mesh content to lose, so the zero count below shows that it was cleared on its way
  // through the pool.
  mesh->SetVertLen(4);
  UnitMeshInfoPool::Release(mesh);
  EXPECT_EQ(UnitMeshInfoPool::Get()->VertCnt(), 0);
}

}  // namespace
}  // namespace Glimmet
