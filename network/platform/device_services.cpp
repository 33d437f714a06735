/*
 * Reaches Android by looking up a class by name, taking an object from one of its static members
 * and calling that object, with no handle kept between calls.
 */
#include "network/platform/device_services.h"

#include "engine/platform/android_bridge.h"
#include "engine/platform/device.h"
#include "network/platform/sdk_interface.h"

void PlatformHelper::CopyToClipboard(const std::string& text) {
  engine::AndroidClass::Find(SDKInterfaceAndroid::activityClass)
      .GetStaticObject("currentActivity")
      .Call("copyToClipboard", {text});
}

void PlatformHelper::RestartOrKillApp() {
  engine::AndroidObject activity = engine::AndroidClass::Find(playerClass).GetStaticObject("currentActivity");
  engine::AndroidObject intent =
      activity.CallObject("getPackageManager")
          .CallObject("getLaunchIntentForPackage", {engine::Device::Facts().bundleIdentifier});
  // Checked before anything is torn down: without an intent the error leaves the running activity
  // and process as they were.
  if (!intent) throw engine::AndroidError("The package has no launch intent");
  intent.CallObject("setFlags", {kRestartFlags});
  activity.Call("startActivity", {intent.Ref()});
  activity.Call("finish");
  // Killing comes last because nothing after it would run; the relaunch must already have been
  // requested.
  const engine::AndroidClass process = engine::AndroidClass::Find("android.os.Process");
  process.CallStatic("killProcess", {process.CallStaticInt("myPid")});
}

void NativeSDK::StartPushService(const std::string& pushText) {
  engine::AndroidClass::Find(pushManagerClass)
      .CallStaticObject("getInstance")
      .Call("startPushServices", {pushText});
}
