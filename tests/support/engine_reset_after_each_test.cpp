// Compiled into every test program whose library stands on the engine object (zr5_test_suite): after each
// case, once its fixture is gone, an engine reset gives the next case a clean slate (every object, and
// every run-wide static that registered a reset listener), so that a program passes run whole, repeated
// and shuffled as it does one case per process.

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace {

class EngineResetAfterEachTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo&) override { engine::Engine::Reset(); }
};

// GoogleTest owns the listener.
[[maybe_unused]] const bool kRegistered =
    (::testing::UnitTest::GetInstance()->listeners().Append(new EngineResetAfterEachTest), true);

}  // namespace
