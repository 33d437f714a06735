#pragma once
// The app's Android side of the device services, played by the recording double (android_double.h): the
// main activity's "copyToClipboard", "getBatteryStats" and "getBatteryLevel", the push manager's
// "startPushServices", and the calls of a restart (the running activity's package manager, launch intent,
// "startActivity" and "finish", android.os.Process "myPid" and "killProcess"). Every call is recorded by
// the double; none of them reaches anything outside this process: a copied text becomes the headless
// clipboard's text (clipboard.h), and a restart or a push start is only recorded, never carried out.
// Main thread only.
//
//   engine::AndroidDevice::Install({.activityClass = "com.zr5.client.MainActivity"});
//   engine::AndroidDevice::SetBattery(1, 80);     // charging, 80 %
//   ... code under test ...
//   engine::AndroidDouble::Get().CallsTo("killProcess");

#include <cstdint>
#include <string>

namespace engine {

// The Android names the device services are reached by.
struct AndroidDeviceNames {
  // The app's main activity class; its static "currentActivity" answers the clipboard and battery calls.
  std::string activityClass = "com.zr5.client.MainActivity";
  // The engine's player activity class; its static "currentActivity" is the running activity a restart
  // starts from.
  std::string playerClass = "com.zr5.engine.PlayerActivity";
  // The app's push manager class, whose static "getInstance" gives the push manager.
  std::string pushManagerClass = "com.zr5.client.push.PushManager";
};

class AndroidDevice {
 public:
  AndroidDevice() = delete;

  // Defines the classes, objects and methods above on the double (adding to what it holds, replacing
  // methods of the same names). The main activity object is named "activity", as the SDK's tests name it.
  static void Install(const AndroidDeviceNames& names = {});

  // What "getBatteryStats" (1 means charging) and "getBatteryLevel" (percent) answer. Defaults: 0 and 100.
  static void SetBattery(std::int32_t stats, std::int32_t level);

  // The process id "myPid" answers.
  static constexpr std::int32_t kPid = 4242;
};

}  // namespace engine
