/*
 * Checks that type registration can be repeated, and that afterwards the asset watchers and some
 * engine types are found by their full names while the bundle manager is not.
 */
#include "resources/resource_types.h"

#include <gtest/gtest.h>

#include "engine/core/type_info.h"

namespace Quillmore::Resources {
namespace {

TEST(ResourceTypesTest, WatchersAndEngineTypesAreNameableTheManagerIsNot) {
  RegisterTypes();
  RegisterTypes();
  for (const char* name : {"Quillmore.AssetWatcher", "Quillmore.TextureWatcher", "Quillmore.TextAssetWatcher",
                           "Engine.UI.Text", "Engine.Transform", "Engine.DataAsset"})
    EXPECT_NE(engine::TypeRegistry::Find(name), nullptr) << name;
  EXPECT_EQ(engine::TypeRegistry::Find("Quillmore.AssetBundleManager"), nullptr);
}

}  // namespace
}  // namespace Quillmore::Resources
