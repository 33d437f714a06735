#pragma once
// FightManager: the one-attack-at-a-time fight flow, a component singleton. So far it carries its waking
// (the routine runner on its own object, the skill-event handlers registered) and the count of hit
// reactions an attack still expects.

#include "engine/core/object.h"
#include "foundation/singleton.h"

class FightManager : public Quillmore::Singleton<FightManager> {
  ZR5_TYPE(FightManager, Quillmore::Singleton<FightManager>, "FightManager")

 public:
  static FightManager* GetInstance() { return Instance(); }

  // Offers every registered type to the skill-event registry, which keeps the handler classes.
  static void SkillManagerInit();
  // One expected hit reaction has ended (the count may go below 0).
  static void OnBeHurtComplete() { --_beHurtCount; }

  // Hit reactions still expected in the current attack.
  static inline int _beHurtCount = 0;

 protected:
  // Adds the routine runner to its own object and registers the skill-event handlers.
  void Init() override;
};
