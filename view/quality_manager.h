#pragma once
// QualityManager: the engine's quality level and the listeners of its changes. The level drives shadows,
// the colour adjustment, particle quality and the shadow kind of fight units; levels 0, 1 and 2 are used.
// Main thread only.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/singleton.h"

class QualityManager : public Quillmore::ASingleton<QualityManager> {
 public:
  // Receives the new level.
  using OnQualityChanged = std::function<void(std::int32_t)>;
  // Names one registration, for its removal.
  using Token = std::uint64_t;

  // Appends the callback (a callback may be added more than once) and returns its token; a none callback
  // is not added, logs "Added quality callback is null" and gives 0.
  Token AddQualityChangeDelegate(OnQualityChanged callback);
  // Removes the registration of that token; 0 logs "Remove quality callback is null".
  void RemoveQualityChangeDelegate(Token token);

  // When `quality` differs from the engine's level: sets the level, then calls every callback in
  // registration order with it (the list is read anew before each call, so callbacks may add or remove
  // others). Nothing when the level is already `quality`.
  void SetQuality(std::int32_t quality);

  // The engine's current quality level.
  static std::int32_t currentQuality();

 private:
  std::vector<std::pair<Token, OnQualityChanged>> eventDelegates;
  Token next_ = 1;
};
