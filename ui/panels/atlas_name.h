#pragma once
// The paths of the shared sprite atlases, as the atlas argument of
// ResourceManager::LoadSpriteFromAtlasBundle.

struct AtlasName {
  static constexpr const char* Main = "Atlas/main/main";
  static constexpr const char* Common = "Atlas/common/common";
  static constexpr const char* Title = "Atlas/title/title";
  static constexpr const char* Npc = "Atlas/npc/npc";
  static constexpr const char* Fight = "Atlas/fight/fight";
};
