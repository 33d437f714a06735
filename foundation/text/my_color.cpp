#include "foundation/text/my_color.h"

#include "foundation/scene/scene_helper.h"

namespace Quillmore {
namespace {

constexpr engine::Color Rgb(int r, int g, int b) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
          1.0f};
}

}  // namespace

engine::Color MyColor::white() {
  return Rgb(196, 212, 209);
}
engine::Color MyColor::green() {
  return Rgb(0, 255, 0);
}
engine::Color MyColor::blue() {
  return Rgb(8, 98, 196);
}
engine::Color MyColor::sky_blue() {
  return Rgb(171, 242, 255);
}
engine::Color MyColor::purple() {
  return Rgb(199, 0, 242);
}
engine::Color MyColor::orange() {
  return Rgb(255, 161, 0);
}
engine::Color MyColor::red() {
  return Rgb(255, 35, 35);
}
engine::Color MyColor::black() {
  return Rgb(0, 0, 0);
}
engine::Color MyColor::gray() {
  return {0.5f, 0.5f, 0.5f, 1.0f};
}
engine::Color MyColor::yellow() {
  return Rgb(237, 252, 0);
}
engine::Color MyColor::dark_red() {
  return Rgb(153, 0, 0);
}
engine::Color MyColor::dark_golden() {
  return Rgb(164, 123, 2);
}
engine::Color MyColor::setting_color() {
  return Rgb(164, 123, 2);
}
engine::Color MyColor::light_green() {
  return Rgb(41, 144, 1);
}
engine::Color MyColor::brown() {
  return Rgb(110, 74, 38);
}
engine::Color MyColor::outline_color_0() {
  return Rgb(52, 120, 10);
}
engine::Color MyColor::outline_color_1() {
  return Rgb(190, 32, 30);
}
engine::Color MyColor::outline_blue() {
  return Rgb(245, 241, 204);
}
engine::Color MyColor::outline_green() {
  return Rgb(245, 241, 204);
}
engine::Color MyColor::outline_purple() {
  return Rgb(245, 241, 204);
}
engine::Color MyColor::outline_orange() {
  return Rgb(245, 241, 204);
}
engine::Color MyColor::outline_golden() {
  return Rgb(152, 50, 1);
}
engine::Color MyColor::toggle_green() {
  return Rgb(139, 255, 0);
}
engine::Color MyColor::toggle_gray() {
  return Rgb(187, 187, 187);
}
engine::Color MyColor::lineup_di() {
  return Rgb(254, 233, 9);
}
engine::Color MyColor::lineup_shui() {
  return Rgb(0, 115, 221);
}
engine::Color MyColor::lineup_huo() {
  return Rgb(225, 80, 3);
}
engine::Color MyColor::lineup_feng() {
  return Rgb(2, 144, 53);
}
engine::Color MyColor::scene_npc_color() {
  return CommonTools::ConvertStringToColor("#ffea09ff");
}
engine::Color MyColor::scene_npc_outline_color() {
  return CommonTools::ConvertStringToColor("#983201ff");
}

const std::vector<engine::Color>& MyColor::outline_colors() {
  static const std::vector<engine::Color> colors{
      white(),        Rgb(245, 241, 204), Rgb(245, 241, 204), Rgb(245, 241, 204), Rgb(245, 241, 204),
      Rgb(152, 50, 1)};
  return colors;
}

const std::vector<engine::Color>& MyColor::lineup_colors() {
  static const std::vector<engine::Color> colors{white(), lineup_di(), lineup_shui(), lineup_huo(),
                                                 lineup_feng()};
  return colors;
}

const std::vector<engine::Color>& MyColor::lineup_darkbg_colors() {
  static const std::vector<engine::Color> colors{
      white(), CommonTools::ConvertStringToColor("#fce700ff"), CommonTools::ConvertStringToColor("#0bd7fdff"),
      CommonTools::ConvertStringToColor("#ff2323ff"), CommonTools::ConvertStringToColor("#58c715ff")};
  return colors;
}

}  // namespace Quillmore
