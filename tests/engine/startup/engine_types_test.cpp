#include "engine/startup/engine_types.h"

#include <gtest/gtest.h>

#include <string_view>

#include "engine/asset/asset.h"
#include "engine/asset/builtin_resources.h"
#include "engine/core/type_info.h"
#include "engine/render/texture.h"
#include "support/images.h"
#include "support/temp_package.h"

namespace engine {
namespace {

// Every engine library's registration is reached from the one call: a library left out would leave its
// types unnamed in templates and its bundle entries undecodable.
TEST(EngineTypesTest, OneCallMakesEveryLibrarysTypesDecodersAndBuiltInKindsKnown) {
  RegisterEngineTypes();
  RegisterEngineTypes();  // again: nothing changes, nothing throws

  for (std::string_view name :
       {"Engine.Transform", "Engine.DataAsset", "Engine.Camera", "Engine.MeshRenderer",
        "Engine.SkinnedMeshRenderer", "Engine.AudioListener", "Engine.SpawnPool", "Engine.UI.RectTransform",
        "Engine.UI.Graphic", "Engine.UI.Text", "Engine.UI.Image", "Engine.UI.RawImage", "Engine.UI.Button",
        "Engine.UI.Canvas", "Engine.UI.EventSystem", "Engine.UI.ScrollRect", "Engine.UI.VerticalLayoutGroup",
        "Engine.TweenRunner"})
    EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;

  for (int tag = 1; tag <= static_cast<int>(AssetType::Skeleton); ++tag)
    EXPECT_NE(AssetDecoders::Find(static_cast<AssetType>(tag)), nullptr)
        << AssetTypeName(static_cast<AssetType>(tag));

  zr5::test::TempPackage package;
  package.WriteResource("Other/bg.png", zr5::test::AsText(zr5::test::MakePng(2, 2)));
  EXPECT_NE(dynamic_cast<Texture2D*>(BuiltinResources::Load("Other/bg", Texture::StaticType())), nullptr);
}

}  // namespace
}  // namespace engine
