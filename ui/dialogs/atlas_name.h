#pragma once
// The paths of the five shared sprite atlases, for the resource manager's sprite-from-atlas load.

struct AtlasName {
  static constexpr const char* Main = "Atlas/main/main";
  static constexpr const char* Common = "Atlas/common/common";
  static constexpr const char* Title = "Atlas/title/title";
  static constexpr const char* Npc = "Atlas/npc/npc";
  static constexpr const char* Fight = "Atlas/fight/fight";
};
