#pragma once
// The screen the application draws to: its size in pixels and its density. The values live in the
// device facts, so an injected device and this facade always agree.

namespace engine {

class Screen {
 public:
  Screen() = delete;

  // Width and height in pixels. Default: the device facts' 1920 x 1080.
  static int Width();
  static int Height();
  // Dots per inch; 0 when the device does not report it. Default: 440.
  static float Dpi();

  // Sets the size in pixels (the app on a resize, and tests); values below 0 count as 0.
  static void SetSize(int width, int height);
  // Sets the size as SetSize does, and whether the app covers the whole screen. Full screen by default.
  static void SetResolution(int width, int height, bool fullScreen);
  static bool FullScreen();
  // Sets the density; a value below 0 counts as 0 (unknown).
  static void SetDpi(float dpi);

  // How long the screen stays lit without input, in seconds, or one of the two settings below. Default:
  // kSystemSetting.
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;
  static int SleepTimeout();
  static void SetSleepTimeout(int timeout);
};

}  // namespace engine
