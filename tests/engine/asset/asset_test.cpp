#include "engine/asset/asset.h"

#include <gtest/gtest.h>

#include <string_view>

namespace engine {
namespace {

std::span<const std::uint8_t> Span(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(TextAssetTest, TextDropsAByteOrderMarkBytesKeepEverything) {
  const TextAsset marked(Span("\xEF\xBB\xBFline\r\n"));
  EXPECT_EQ(marked.Text(), "line\r\n");
  EXPECT_EQ(marked.Bytes().size(), 9u);
  const TextAsset binary(Span(std::string_view("\x00\xEF\xBB\xBF", 4)));
  EXPECT_EQ(binary.Text(), std::string("\x00\xEF\xBB\xBF", 4));  // only a leading mark goes
}

TEST(AssetDecodersTest, TextAndBytesAreThereFromTheStart) {
  EXPECT_NE(AssetDecoders::Find(AssetType::Text), nullptr);
  EXPECT_NE(AssetDecoders::Find(AssetType::Bytes), nullptr);
  for (AssetType later :
       {AssetType::Template, AssetType::Texture, AssetType::Sprite, AssetType::Manifest, AssetType::Scene})
    EXPECT_EQ(AssetDecoders::Find(later), nullptr) << AssetTypeName(later);
  EXPECT_THROW(AssetDecoders::Register(AssetType{}, [](const AssetSource&) { return nullptr; }),
               ArgumentError);
  EXPECT_THROW(AssetDecoders::Register(AssetType::Scene, nullptr), ArgumentError);
}

}  // namespace
}  // namespace engine
