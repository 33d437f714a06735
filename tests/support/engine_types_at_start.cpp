// Compiled into the test programs of the layers above the engine (not into the support library, whose
// unreferenced objects the linker would drop): they start as the application does (startup/boot.cpp), with
// the engine's types, asset decoders and built-in resource kinds registered before any case runs.

#include <gtest/gtest.h>

#include "engine/startup/engine_types.h"

namespace {

class EngineTypesAtStart : public ::testing::Environment {
 public:
  void SetUp() override { engine::RegisterEngineTypes(); }
};

// GoogleTest owns the environment.
[[maybe_unused]] ::testing::Environment* const kEngineTypesAtStart =
    ::testing::AddGlobalTestEnvironment(new EngineTypesAtStart);

}  // namespace
