#pragma once
// Device and application facts, as one injectable record. The headless build reports the target
// device's platform (Android, 64-bit), so the Android branches of the system are the ones that run.

#include <string>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer, WindowsPlayer, OSXPlayer };

// How the device can reach the network: not at all, over the carrier's data network, or over a local
// area network (Wi-Fi or cable).
enum class Reachability { None, Carrier, LocalAreaNetwork };

// The kind of device, by the names the device report prints.
enum class DeviceType { Unknown, Handheld, Console, Desktop };
// How far textures whose sides are not powers of two are supported.
enum class NPOTSupport { None, Restricted, Full };

// "Unknown", "Handheld", "Console", "Desktop".
const char* DeviceTypeName(DeviceType type);
// "None", "Restricted", "Full".
const char* NPOTSupportName(NPOTSupport support);

struct DeviceFacts {
  // Writable per-application folder, without a trailing "/". Default: $XDG_DATA_HOME/zr5 or
  // ~/.local/share/zr5, else /tmp/zr5.
  std::string persistentDataPath;
  // Path of the installed application package: a plain folder whose "assets/" sub-folder is what the
  // "jar:file://<path>!/assets/" form names. Default: the current folder.
  std::string dataPath;
  RuntimePlatform platform = RuntimePlatform::Android;
  int pointerSize = 8;
  int qualityLevel = 2;
  int screenWidth = 1920;
  int screenHeight = 1080;
  float screenDpi = 440.0f;
  // The screen's sleep time-out in seconds; -1 never sleeps, -2 (default) keeps the system's setting.
  int sleepTimeout = -2;
  int systemMemoryMB = 4096;
  int graphicsMemoryMB = 1024;
  int processorCount = 8;
  std::string deviceModel = "headless";
  std::string deviceName = "headless";
  std::string deviceUniqueIdentifier = "00000000000000000000000000000000";
  std::string operatingSystem = "Android OS 12 / API-31";
  std::string processorType = "ARM64";
  std::string graphicsDeviceName = "headless";
  std::string graphicsDeviceVersion = "none";
  std::string applicationVersion = "1.0.0";
  // A development build, in which developer aids draw on the screen. Default: a release build.
  bool debugBuild = false;
  std::string bundleIdentifier = "com.zr5.client";
  Reachability networkReachability = Reachability::LocalAreaNetwork;
  // A development build, whose developer-only calls and texts are on: the build setting
  // ZR5_DEVELOPMENT_BUILD (off by default, a release build).
  bool developmentBuild = false;
  // Running inside the engine's authoring editor; headless never. Default false.
  bool isEditor = false;
  // The game is playing (not stopped in an editor); headless always. Default true.
  bool isPlaying = true;

  // System and graphics facts of the device report. The defaults describe the headless host as a
  // handheld with a common phone GPU's limits and no sensors.
  DeviceType deviceType = DeviceType::Handheld;
  int graphicsDeviceID = 0;
  std::string graphicsDeviceVendor = "headless";
  int graphicsDeviceVendorID = 0;
  int graphicsShaderLevel = 50;
  int maxTextureSize = 8192;
  NPOTSupport npotSupport = NPOTSupport::Full;
  int supportedRenderTargetCount = 8;
  bool supports3DTextures = true;
  bool supportsAccelerometer = false;
  bool supportsComputeShaders = true;
  bool supportsGyroscope = false;
  bool supportsImageEffects = true;
  bool supportsInstancing = true;
  bool supportsLocationService = false;
  bool supportsRenderToCubemap = true;
  bool supportsShadows = true;
  bool supportsSparseTextures = false;
  bool supportsVibration = false;
};

class Device {
 public:
  // The current facts; mutable so that the app and tests can inject their own.
  static DeviceFacts& Facts();
  static void Set(DeviceFacts facts);
  // Restores the defaults (tests).
  static void Reset();

  static bool IsAndroid() { return Facts().platform == RuntimePlatform::Android; }
};

}  // namespace engine
