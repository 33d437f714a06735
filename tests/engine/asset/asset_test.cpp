#include "engine/asset/asset.h"

#include <gtest/gtest.h>

#include <string_view>

#include "engine/startup/engine_types.h"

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

TEST(AssetDecodersTest, TheAssetKindsAreThereFromTheStartEveryKindOnceTheEngineRegistered) {
  for (AssetType own : {AssetType::Text, AssetType::Bytes, AssetType::Template, AssetType::Manifest,
                        AssetType::Scene, AssetType::Font, AssetType::Data, AssetType::Skeleton})
    EXPECT_NE(AssetDecoders::Find(own), nullptr) << AssetTypeName(own);
  RegisterEngineTypes();
  for (int tag = 1; tag <= static_cast<int>(AssetType::Skeleton); ++tag) {
    const auto type = static_cast<AssetType>(tag);
    EXPECT_NE(AssetDecoders::Find(type), nullptr) << AssetTypeName(type);
    EXPECT_THROW(AssetDecoders::Register(type, [](const AssetSource&) { return nullptr; }), DuplicateKeyError)
        << AssetTypeName(type);
  }
  EXPECT_EQ(AssetDecoders::Find(static_cast<AssetType>(900)), nullptr);
  EXPECT_THROW(AssetDecoders::Register(AssetType{}, [](const AssetSource&) { return nullptr; }),
               ArgumentError);
  EXPECT_THROW(AssetDecoders::Register(static_cast<AssetType>(900), nullptr), ArgumentError);
}

}  // namespace
}  // namespace engine
