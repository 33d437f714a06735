#pragma once
// The SDK tests' Android side: the main activity's class with its "currentActivity" object, and a clean
// SDK state after each test.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/android_double.h"
#include "network/platform/sdk_interface.h"

namespace zr5::test {

class SdkTest : public ::testing::Test {
 protected:
  static constexpr const char* kActivity = "activity";

  void SetUp() override {
    android.DefineClass(SDKInterfaceAndroid::activityClass);
    android.DefineStaticObject(SDKInterfaceAndroid::activityClass, "currentActivity", kActivity);
  }
  void TearDown() override {
    SDKInterface::ResetInstance();
    SDKInterface::status = 0;
    SDKInterface::sdkInit = false;
    engine::AndroidDouble::Reset();
    engine::Engine::Reset();
  }

  engine::AndroidDouble& android = engine::AndroidDouble::Get();
};

}  // namespace zr5::test
