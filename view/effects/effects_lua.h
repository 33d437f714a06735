#pragma once
// The effects' script surface: AutoDestroy (InvokeAutoDestroy, Action, lifetime, onDestroyCallback,
// cachePool), ParticleCache (New, OnInit, Destroy, ParticlePool) and ParticlePrefabLoader's loaders (cache,
// LoadParticlePrefabDynamical with two to four arguments, LoadSceneParticleDynamical, ClearParticlePrefab,
// LoadParticlePrefabStatic, SetParticleLayer, SetParticleScale).

namespace engine {
class LuaState;
}

// Binds the classes into `lua`, once per state.
void BindEffects(engine::LuaState& lua);
