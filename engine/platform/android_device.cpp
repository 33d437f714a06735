/*
 * Scripts the recording double with the fake classes, objects and methods of the device services.
 * Install fills the double's tables, and the bodies it registers answer from a battery state
 * shared in this file or return names of further fake objects, so a caller can walk from a class
 * to an object to its methods. Install has to run again after the double is reset.
 */
#include "engine/platform/android_device.h"

#include <variant>
#include <vector>

#include "engine/platform/android_double.h"
#include "engine/platform/clipboard.h"

namespace engine {
namespace {

struct Battery {
  std::int32_t stats = 0;
  std::int32_t level = 100;
};

// Kept outside the double, so AndroidDouble::Reset leaves it alone; Install is what restores the
// defaults.
Battery& BatteryState() {
  static Battery battery;
  return battery;
}

using Args = std::vector<BridgeValue>;

BridgeValue Nothing(const AndroidSide&, const Args&) {
  return {};
}

}  // namespace

void AndroidDevice::Install(const AndroidDeviceNames& names) {
  AndroidDouble& android = AndroidDouble::Get();
  // SetBattery must follow Install: SetBattery(1, 80) and then Install answers 0 and 100 again.
  BatteryState() = Battery{};

  android.DefineClass(names.activityClass);
  android.DefineStaticObject(names.activityClass, "currentActivity", "activity");
  android.DefineMethod("activity", "copyToClipboard", [](const AndroidSide&, const Args& args) {
    const auto* text = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
    // Reached for no argument or a first one that is not a string; further arguments are ignored.
    if (!text) throw AndroidError("copyToClipboard takes a text");
    Clipboard::SetText(*text);
    return BridgeValue{};
  });
  android.DefineMethod("activity", "getBatteryStats",
                       [](const AndroidSide&, const Args&) { return BridgeValue{BatteryState().stats}; });
  android.DefineMethod("activity", "getBatteryLevel",
                       [](const AndroidSide&, const Args&) { return BridgeValue{BatteryState().level}; });

  android.DefineClass(names.pushManagerClass);
  // Defined on the class name, hence static; the name it returns is the owner of
  // "startPushServices" below.
  android.DefineMethod(names.pushManagerClass, "getInstance", [](const AndroidSide&, const Args&) {
    return BridgeValue{AndroidRef{"pushManager"}};
  });
  android.DefineMethod("pushManager", "startPushServices", Nothing);

  // A restart: the launch intent of the package, started with the flags, then the activity finished and
  // the process killed. Recorded only.
  android.DefineClass(names.playerClass);
  // The field has the same name as the main activity's, but the object differs, so recorded
  // targets tell them apart. Equal class names would make this replace "activity".
  android.DefineStaticObject(names.playerClass, "currentActivity", "playerActivity");
  android.DefineMethod("playerActivity", "getPackageManager", [](const AndroidSide&, const Args&) {
    return BridgeValue{AndroidRef{"packageManager"}};
  });
  android.DefineMethod("packageManager", "getLaunchIntentForPackage", [](const AndroidSide&, const Args&) {
    return BridgeValue{AndroidRef{"launchIntent"}};
  });
  // Answers the same intent, so a caller can go on with the returned object.
  android.DefineMethod("launchIntent", "setFlags", [](const AndroidSide&, const Args&) {
    return BridgeValue{AndroidRef{"launchIntent"}};
  });
  android.DefineMethod("playerActivity", "startActivity", Nothing);
  android.DefineMethod("playerActivity", "finish", Nothing);
  android.DefineClass("android.os.Process");
  android.DefineMethod("android.os.Process", "myPid",
                       [](const AndroidSide&, const Args&) { return BridgeValue{kPid}; });
  android.DefineMethod("android.os.Process", "killProcess", Nothing);
}

void AndroidDevice::SetBattery(std::int32_t stats, std::int32_t level) {
  // Replaces both values; the battery bodies read them when called, so the next call sees the
  // change without a new Install.
  BatteryState() = Battery{stats, level};
}

}  // namespace engine
