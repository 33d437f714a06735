/*
 * Checks that ClearMemory makes the engine drop unused decoded assets and then calls the Lua
 * collection, if one is set.
 */
#include "resources/memory_clean.h"

#include <gtest/gtest.h>

#include "engine/asset/bundle.h"

namespace Quillmore::Resources {
namespace {

TEST(MemoryCleanTest, UnloadsUnusedAssetsThenRunsTheLuaCollection) {
  engine::BundleWriter w("clean.ab");
  w.Add("a.txt", engine::AssetType::Text, std::string_view("a"));
  engine::Handle<engine::Bundle> bundle = engine::Bundle::LoadFromMemory(w.Finish());
  // Held weakly, so nothing here keeps the asset alive and expired() shows whether the unload
  // dropped it.
  std::weak_ptr<engine::Asset> decoded = bundle->LoadAsset("a.txt");
  ClearMemory();
  EXPECT_TRUE(decoded.expired()) << "without a collection the engine's unload still runs";

  decoded = bundle->LoadAsset("a.txt");
  bool expiredWhenCollected = false;
  int collections = 0;
  SetLuaCollection([&] {
    ++collections;
    expiredWhenCollected = decoded.expired();
  });
  ClearMemory();
  EXPECT_EQ(collections, 1);
  EXPECT_TRUE(expiredWhenCollected) << "the unload comes first";
  // The hook captures locals by reference, so it is removed before they go out of scope.
  SetLuaCollection(nullptr);
  ClearMemory();
  EXPECT_EQ(collections, 1);
  engine::Bundle::UnloadAll(true);
}

}  // namespace
}  // namespace Quillmore::Resources
