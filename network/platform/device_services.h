#pragma once
// Two small bridges the scripts call on the app's Android side: PlatformHelper copies a text to the system
// clipboard and restarts the application; NativeSDK starts the app's push manager. Neither catches: a
// missing Android side or a failing call reaches the calling script as an error. Main thread only.

#include <cstdint>
#include <string>

class PlatformHelper {
 public:
  // The engine's player activity class; its static "currentActivity" is the activity a restart starts
  // from. A deployment setting.
  static inline std::string playerClass = "com.zr5.engine.PlayerActivity";
  // Android's new-task and clear-task flags: the relaunched task replaces the running one.
  static constexpr std::int32_t kRestartFlags = 0x10008000;

  // "copyToClipboard"(text) on the app's main activity (SDKInterfaceAndroid::activityClass).
  static void CopyToClipboard(const std::string& text);
  // Starts the package's launch intent as a new task, finishes the running activity and kills the own
  // process, so the new task starts a fresh one.
  static void RestartOrKillApp();
};

class NativeSDK {
 public:
  // The app's push manager class, whose static "getInstance" gives the manager. A deployment setting.
  static inline std::string pushManagerClass = "com.zr5.client.push.PushManager";

  // "startPushServices"(pushText) on the push manager.
  static void StartPushService(const std::string& pushText);
};
