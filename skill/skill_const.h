#pragma once
// Fixed world-space tables of the battle positions: the six places of each side, the facing and size of each
// side's units, the middle of each side's formation and two sets of four places that area skills aim at.
// Side 1 is unit ids 101 to 106 (index id - 101), side 2 ids 201 to 206 (index id - 201).

#include <array>

#include "engine/math/vector.h"

struct SkillConst {
  static constexpr std::array<engine::Vector3, 6> FIGHT_LEFT_POS_LIST{{{100.7f, 0, 91.9f},
                                                                       {110, 0, 91.3f},
                                                                       {93, 0, 82.1f},
                                                                       {102.5f, 0, 83.3f},
                                                                       {108.1f, 0, 81},
                                                                       {102, 0, 70}}};
  static constexpr std::array<engine::Vector3, 6> FIGHT_RIGHT_POS_LIST{
      {{93, 0, 110}, {104, 0, 110}, {93, 0, 122}, {101, 0, 119}, {111, 0, 121}, {111, 0, 130}}};
  // Local Euler angles: [0] ids up to 200, [1] ids above 200.
  static constexpr std::array<engine::Vector3, 2> FIGHT_ROTATIONS{{{0, 50, 0}, {0, 230, 0}}};
  // Uniform local scale: [0] ids up to 200, [1] ids above 200.
  static constexpr std::array<float, 2> FIGHT_SCALES{1.0f, 1.1f};
  // The middle of side 1 and of side 2.
  static constexpr std::array<engine::Vector3, 2> FIGHT_TARGET_MID_POS_LIST{{{101, 0, 90}, {101, 0, 114}}};
  // Four places of side 2, then four of side 1.
  static constexpr std::array<engine::Vector3, 4> SKILL_YULEI_TARGET_LIST0{
      {{93, 0, 110}, {93, 0, 122}, {101, 0, 119}, {111, 0, 121}}};
  static constexpr std::array<engine::Vector3, 4> SKILL_YULEI_TARGET_LIST1{
      {{100.7f, 0, 91.9f}, {93, 0, 82.1f}, {102.5f, 0, 83.3f}, {108.1f, 0, 81}}};
};
