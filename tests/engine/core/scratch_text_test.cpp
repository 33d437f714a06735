/*
 * Checks where formatted text lives: a block's views point into scratch memory that a later block
 * on the same thread takes over, so a view must not be read after its block ends. Blocks open at
 * the same time get separate memory.
 */
#include "engine/core/scratch_text.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(ScratchTextTest, BlocksOfAThreadReuseOneScratchAndNestedBlocksKeepTheirOwn) {
  const char* first = nullptr;
  {
    ScratchText block;
    const std::string_view text = block.Format("{}lua/{}", "/data/", 7);
    EXPECT_EQ(text, "/data/lua/7");
    first = text.data();
  }
  ScratchText outer;
  const std::string_view a = outer.Format("outer {}", 1);
  EXPECT_EQ(a.data(), first) << "a later block formats into the same scratch";
  {
    ScratchText inner;
    const std::string_view b = inner.Format("inner {}", 2);
    EXPECT_NE(b.data(), a.data());
    EXPECT_EQ(b, "inner 2");
  }
  EXPECT_EQ(a, "outer 1") << "the inner block left the outer text alone";
}

TEST(ScratchTextTest, ALongTextComesOutWholeAndANewScratchLeavesOpenBlocksAlone) {
  ScratchText block;
  // Three times the capacity cannot fit the scratch, so this takes the path for oversized text,
  // which must not cut it short.
  const std::string longText(ScratchText::kCapacity * 3, 'x');
  EXPECT_EQ(block.Format("{}!", longText), longText + "!");
  const std::string_view kept = block.Format("kept");
  ScratchText::InstallScratch();
  EXPECT_EQ(kept, "kept");
  ScratchText next;
  EXPECT_EQ(next.Format("{}", 3), "3");
  EXPECT_EQ(kept, "kept");
}

}  // namespace
}  // namespace engine
