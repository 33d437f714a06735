/*
 * Compares the palette with byte values written out here, first the named colours through a table
 * of getters, then the lists that are read by index. Components are compared exactly, without a
 * tolerance, so the expected values have to be computed with the same single-precision division.
 */
#include "foundation/text/my_color.h"

#include <gtest/gtest.h>

#include <vector>

namespace Quillmore {
namespace {

// Takes components from 0 to 255 and fixes alpha at 1. Dividing by 255.0f keeps the sum in float:
// 196 becomes the float nearest 196 / 255.
engine::Color Rgb(int r, int g, int b) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
          1.0f};
}

TEST(MyColorTest, NamedColours) {
  // Holding function pointers lets one loop call the getters and print the name of a failing one.
  // Gray is given in floats because 0.5 is no byte over 255: 128 / 255 is about 0.502.
  struct Case {
    const char* name;
    engine::Color (*get)();
    engine::Color expected;
  } cases[] = {
      {"white", &MyColor::white, Rgb(196, 212, 209)},
      {"green", &MyColor::green, Rgb(0, 255, 0)},
      {"blue", &MyColor::blue, Rgb(8, 98, 196)},
      {"sky_blue", &MyColor::sky_blue, Rgb(171, 242, 255)},
      {"purple", &MyColor::purple, Rgb(199, 0, 242)},
      {"orange", &MyColor::orange, Rgb(255, 161, 0)},
      {"red", &MyColor::red, Rgb(255, 35, 35)},
      {"black", &MyColor::black, Rgb(0, 0, 0)},
      {"gray", &MyColor::gray, {0.5f, 0.5f, 0.5f, 1.0f}},
      {"yellow", &MyColor::yellow, Rgb(237, 252, 0)},
      {"dark_red", &MyColor::dark_red, Rgb(153, 0, 0)},
      {"dark_golden", &MyColor::dark_golden, Rgb(164, 123, 2)},
      {"setting_color", &MyColor::setting_color, Rgb(164, 123, 2)},
      {"light_green", &MyColor::light_green, Rgb(41, 144, 1)},
      {"brown", &MyColor::brown, Rgb(110, 74, 38)},
      {"outline_color_0", &MyColor::outline_color_0, Rgb(52, 120, 10)},
      {"outline_color_1", &MyColor::outline_color_1, Rgb(190, 32, 30)},
      {"outline_blue", &MyColor::outline_blue, Rgb(245, 241, 204)},
      {"outline_green", &MyColor::outline_green, Rgb(245, 241, 204)},
      {"outline_purple", &MyColor::outline_purple, Rgb(245, 241, 204)},
      {"outline_orange", &MyColor::outline_orange, Rgb(245, 241, 204)},
      {"outline_golden", &MyColor::outline_golden, Rgb(152, 50, 1)},
      {"toggle_green", &MyColor::toggle_green, Rgb(139, 255, 0)},
      {"toggle_gray", &MyColor::toggle_gray, Rgb(187, 187, 187)},
      {"lineup_di", &MyColor::lineup_di, Rgb(254, 233, 9)},
      {"lineup_shui", &MyColor::lineup_shui, Rgb(0, 115, 221)},
      {"lineup_huo", &MyColor::lineup_huo, Rgb(225, 80, 3)},
      {"lineup_feng", &MyColor::lineup_feng, Rgb(2, 144, 53)},
      {"scene_npc_color", &MyColor::scene_npc_color, Rgb(255, 234, 9)},
      {"scene_npc_outline_color", &MyColor::scene_npc_outline_color, Rgb(152, 50, 1)},
  };
  for (const Case& c : cases) {
    const engine::Color got = c.get();
    // Exact components: each is the byte over 255 in single precision.
    EXPECT_EQ(got.r, c.expected.r) << c.name;
    EXPECT_EQ(got.g, c.expected.g) << c.name;
    EXPECT_EQ(got.b, c.expected.b) << c.name;
    // Compared with 1 directly and not with the table, since no named colour is translucent.
    EXPECT_EQ(got.a, 1.0f) << c.name;
  }
}

TEST(MyColorTest, IndexedLists) {
  const std::vector<engine::Color>& outline = MyColor::outline_colors();
  ASSERT_EQ(outline.size(), 6u);
  // White takes index 0 and the outline colours follow, so index 1 is blue and 5 is golden.
  // outline_color_0 and outline_color_1 are not part of the list.
  const engine::Color byName[] = {MyColor::white(),          MyColor::outline_blue(),
                                  MyColor::outline_green(),  MyColor::outline_purple(),
                                  MyColor::outline_orange(), MyColor::outline_golden()};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(outline[i], byName[i]) << i;

  const std::vector<engine::Color>& lineup = MyColor::lineup_colors();
  ASSERT_EQ(lineup.size(), 5u);
  // Position carries the meaning for callers that index the list, so inserting an entry before
  // these would shift them.
  EXPECT_EQ(lineup[2], MyColor::lineup_shui());
  EXPECT_EQ(lineup[4], MyColor::lineup_feng());

  const std::vector<engine::Color>& dark = MyColor::lineup_darkbg_colors();
  ASSERT_EQ(dark.size(), 5u);
  EXPECT_EQ(dark[0], MyColor::white());
  // Holds entries 1 to 4, as white at index 0 is checked above; hence the i + 1 in the loop. These
  // are shades of their own: entry 1 is (252, 231, 0) while lineup_di is (254, 233, 9).
  const engine::Color expected[] = {Rgb(252, 231, 0), Rgb(11, 215, 253), Rgb(255, 35, 35), Rgb(88, 199, 21)};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(dark[i + 1], expected[i]) << i;
  for (const auto* list : {&outline, &lineup, &dark})
    for (const engine::Color& c : *list) EXPECT_EQ(c.a, 1.0f);
  // The same address on a second call shows that the list is kept and not rebuilt, so references
  // to it stay good.
  EXPECT_EQ(&MyColor::lineup_colors(), &lineup) << "filled once";
}

}  // namespace
}  // namespace Quillmore
