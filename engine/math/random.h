#pragma once
// Seedable, deterministic pseudo-random numbers: Marsaglia's xorshift128 (x, y, z, w of 32 bits; each
// step t = x ^ (x << 11), then x, y, z = y, z, w and w = w ^ (w >> 19) ^ t ^ (t >> 8), giving w).
// InitState(seed) sets x = seed and each following word to the previous one times 1812433253 plus 1.
// The same seed therefore gives the same sequence on every machine and build.

#include <cstdint>

#include "engine/math/vector.h"

namespace engine {

class Random {
 public:
  struct State {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t z = 0;
    std::uint32_t w = 0;
    friend constexpr bool operator==(const State&, const State&) = default;
  };

  explicit Random(int seed) { InitState(seed); }

  // The process-wide generator, seeded from the system's entropy source on first use so that each run
  // differs; call InitState on it for a repeatable sequence. Main thread only.
  static Random& Shared();

  void InitState(int seed);
  State GetState() const { return state_; }
  // Restores a state taken with GetState. An all-zero state would repeat 0 forever and throws
  // std::invalid_argument.
  void SetState(State state);

  // The next raw 32-bit output.
  std::uint32_t NextUInt();
  // min up to but not including max; min when max <= min.
  int Range(int min, int max);
  // From min to max with both included (either order).
  float Range(float min, float max);
  // 0 to 1 with both included: the top 23 bits of the next output over 2^23 - 1.
  float Value();
  // A point inside the unit circle (edge included), uniform over the area.
  Vector2 InsideUnitCircle();
  // A point inside the unit sphere (surface included), uniform over the volume.
  Vector3 InsideUnitSphere();
  // A point on the unit sphere, uniform over the surface.
  Vector3 OnUnitSphere();

 private:
  State state_;
};

}  // namespace engine
