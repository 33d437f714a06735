#pragma once
// The framework's palette: named opaque colours for texts, outlines, toggles, the four lineup elements and
// scene characters, and three indexed lists. Each property gives a new colour on every read; the lists are
// filled once, at first use. Not visible to scripts.

#include <vector>

#include "engine/math/color.h"

namespace Quillmore {

class MyColor {
 public:
  MyColor() = delete;

  static engine::Color white();
  static engine::Color green();
  static engine::Color blue();
  static engine::Color sky_blue();
  static engine::Color purple();
  static engine::Color orange();
  static engine::Color red();
  static engine::Color black();
  static engine::Color gray();
  static engine::Color yellow();
  static engine::Color dark_red();
  static engine::Color dark_golden();
  static engine::Color setting_color();
  static engine::Color light_green();
  static engine::Color brown();
  static engine::Color outline_color_0();
  static engine::Color outline_color_1();
  static engine::Color outline_blue();
  static engine::Color outline_green();
  static engine::Color outline_purple();
  static engine::Color outline_orange();
  static engine::Color outline_golden();
  static engine::Color toggle_green();
  static engine::Color toggle_gray();
  static engine::Color lineup_di();
  static engine::Color lineup_shui();
  static engine::Color lineup_huo();
  static engine::Color lineup_feng();
  // Parsed from "#ffea09ff" and "#983201ff" on every read.
  static engine::Color scene_npc_color();
  static engine::Color scene_npc_outline_color();

  // white, then the four outline colours (245, 241, 204), then outline_golden: index 0 to 5 match white,
  // outline_blue, outline_green, outline_purple, outline_orange and outline_golden.
  static const std::vector<engine::Color>& outline_colors();
  // white, lineup_di, lineup_shui, lineup_huo, lineup_feng.
  static const std::vector<engine::Color>& lineup_colors();
  // white, then the lineup colours for dark backgrounds (252, 231, 0), (11, 215, 253), (255, 35, 35) and
  // (88, 199, 21).
  static const std::vector<engine::Color>& lineup_darkbg_colors();
};

}  // namespace Quillmore
