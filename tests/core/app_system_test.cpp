/*
 * The tests step the engine by hand and check three things: the frame rate averaged over windows
 * of half a second, the memory figure, and the text of the device report. The frame rate moves
 * only when a component passes the engine's update on to the singleton, so a test adds that
 * component before the frames it wants counted. Device facts and allocated memory are set globally
 * and read back through the static calls.
 */
#include "core/app_system.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/device.h"
#include "engine/platform/profiler.h"

namespace Quillmore {
namespace {

// Stands in for the game manager, which drives the frame-rate step from its per-frame hook.
class Driver : public engine::Component {
  ZR5_TYPE(Driver, engine::Component, "Test.Driver")
 public:
  void OnUpdate() override { AppSystem::Instance()->OnFrameUpdate(); }
};

class AppSystemTest : public ::testing::Test {
 protected:
  // The tests write to global device facts and to the global memory figure, so these are reset
  // together with the engine; otherwise a later test in the same process would start from them.
  void TearDown() override {
    engine::Engine::Reset();
    engine::Device::Reset();
    engine::Profiler::Reset();
  }
  // The component has to sit on a scene object for the engine's step to reach its update hook.
  static void Drive() { engine::SceneObject::Create("game")->AddComponent<Driver>(); }
};

struct WindowCase {
  const char* name;
  float realStep;
  float timeScale;
  int frames;
  int fps;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failures instead of its raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << c.name;
}

// One process per case: the singleton is made once per run.
class FrameRateWindows : public AppSystemTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(FrameRateWindows, MeanOfThePerFrameRates) {
  const WindowCase& c = GetParam();
  Drive();
  engine::Time::SetTimeScale(c.timeScale);
  // In the longest case seven steps of 0.25 s make 1.75 s: three full windows and a fourth still
  // open.
  for (int i = 0; i < c.frames; ++i) engine::Engine::Get().Step(c.realStep);
  // The published rate changes only when a window closes, which is why a single frame of 0.25 s
  // still reads 0.
  EXPECT_EQ(AppSystem::FPS(), c.fps);
}

// Half a second of scaled time per window; the first window counts from 0.
INSTANTIATE_TEST_SUITE_P(AppSystem, FrameRateWindows,
                         ::testing::Values(WindowCase{"FirstWindowStillOpen", 0.25f, 1.0f, 1, 0},
                                           WindowCase{"FirstWindowClosed", 0.25f, 1.0f, 2, 4},
                                           WindowCase{"LaterWindows", 0.25f, 1.0f, 7, 4},
                                           WindowCase{"EightASecond", 0.125f, 1.0f, 4, 8},
                                           WindowCase{"DoubleSpeedReadsTheRealRate", 0.125f, 2.0f, 2, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppSystemTest, OnlyTheDriverStepsTheWindowAndPausedFramesDoNotCount) {
  AppSystem* app = AppSystem::Instance();
  // One second passes, twice the window's length, yet without the component neither the rate nor
  // the remaining time moves.
  for (int i = 0; i < 4; ++i) engine::Engine::Get().Step(0.25f);
  EXPECT_EQ(AppSystem::FPS(), 0);
  EXPECT_FLOAT_EQ(app->remainTime, 0.5f);

  Drive();
  engine::Engine::Get().Step(0.25f);
  // At time scale 0 the scaled frame time is 0 as well, so a paused frame has no rate of its own.
  // The count and the sum must stay as the one driven frame left them: 1 and 1 / 0.25 = 4.
  engine::Time::SetTimeScale(0.0f);
  for (int i = 0; i < 3; ++i) engine::Engine::Get().Step(0.25f);
  EXPECT_EQ(app->frames, 1);
  EXPECT_FLOAT_EQ(app->accum, 4.0f);
  engine::Time::SetTimeScale(1.0f);
  // The second counted frame uses up the half second: the sum is 8 over 2 frames, so the mean is
  // 4.
  engine::Engine::Get().Step(0.25f);
  EXPECT_EQ(AppSystem::FPS(), 4);
}

TEST_F(AppSystemTest, MemoryInWholeMebibytes) {
  // The division drops the remainder: 3670016 bytes are 3.5 MiB and give 3, and one byte short of
  // a mebibyte gives 0.
  const std::pair<std::int64_t, int> cases[] = {{3670016, 3}, {1048575, 0}, {1048576, 1}, {0, 0}};
  for (auto [bytes, mib] : cases) {
    engine::Profiler::SetAllocatedMemory(bytes);
    EXPECT_EQ(AppSystem::Memory(), mib) << bytes;
    EXPECT_EQ(AppSystem::Instance()->memory, mib);
  }
}

TEST_F(AppSystemTest, DeviceReportLinesAndLabels) {
  engine::DeviceFacts f;
  f.deviceModel = "Pixel 7";
  f.deviceName = "my phone";
  f.deviceType = engine::DeviceType::Desktop;
  f.deviceUniqueIdentifier = "abc123";
  f.graphicsDeviceID = 77;
  f.graphicsDeviceName = "Adreno 740";
  f.graphicsDeviceVendor = "Qualcomm";
  f.graphicsDeviceVendorID = 20803;
  f.graphicsDeviceVersion = "OpenGL ES 3.2";
  f.graphicsMemoryMB = 2048;
  f.graphicsShaderLevel = 45;
  f.maxTextureSize = 16384;
  f.npotSupport = engine::NPOTSupport::Restricted;
  f.operatingSystem = "Android OS 13 / API-33";
  f.processorCount = 6;
  f.processorType = "ARMv8";
  f.supportedRenderTargetCount = 4;
  // The flags alternate in the order in which the report prints them, so two neighbours that were
  // swapped would show.
  f.supports3DTextures = false;
  f.supportsAccelerometer = true;
  f.supportsComputeShaders = false;
  f.supportsGyroscope = true;
  f.supportsImageEffects = false;
  f.supportsInstancing = true;
  f.supportsLocationService = false;
  f.supportsRenderToCubemap = true;
  f.supportsShadows = false;
  f.supportsSparseTextures = true;
  f.supportsVibration = false;
  f.systemMemoryMB = 5821;
  engine::Device::Set(f);

  const std::string stars = "******************************************************\n";
  // The text is compared byte for byte, so punctuation counts: the labels end in a full-width
  // colon except those for the graphics vendor ID and version, which have a plain one. Flags read
  // True or False, and enum values appear by name.
  const std::string expected = stars + stars +
                               "** 设备模型：Pixel 7\n"
                               "** 设备名称：my phone\n"
                               "** 设备类型：Desktop\n"
                               "** 设备唯一标识符：abc123\n"
                               "** 显卡标识符：77\n"
                               "** 显卡设备名称：Adreno 740\n"
                               "** 显卡厂商：Qualcomm\n"
                               "** 显卡厂商ID:20803\n"
                               "** 显卡支持版本:OpenGL ES 3.2\n"
                               "** 显存（M）：2048\n"
                               "** 显卡支持Shader层级：45\n"
                               "** 支持最大图片尺寸：16384\n"
                               "** npotSupport：Restricted\n"
                               "** 操作系统：Android OS 13 / API-33\n"
                               "** CPU处理核数：6\n"
                               "** CPU类型：ARMv8\n"
                               "** supportedRenderTargetCount：4\n"
                               "** supports3DTextures：False\n"
                               "** supportsAccelerometer：True\n"
                               "** supportsComputeShaders：False\n"
                               "** supportsGyroscope：True\n"
                               "** supportsImageEffects：False\n"
                               "** supportsInstancing：True\n"
                               "** supportsLocationService：False\n"
                               "** supportsRenderToCubemap：True\n"
                               "** supportsShadows：False\n"
                               "** supportsSparseTextures：True\n"
                               "** supportsVibration：False\n"
                               "** 内存大小：5821\n" +
                               stars + stars;
  const std::string report = AppSystem::Dump();
  EXPECT_EQ(report, expected);
  // 29 fact lines plus two star lines above and two below.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 33);
}

TEST_F(AppSystemTest, DeviceReportOfTheHeadlessDefaults) {
  // No facts are set here, so the report shows what the device layer holds after a reset.
  const std::string report = AppSystem::Dump();
  EXPECT_NE(report.find("** 设备类型：Handheld\n"), std::string::npos);
  EXPECT_NE(report.find("** npotSupport：Full\n"), std::string::npos);
  EXPECT_NE(report.find("** supportsShadows：True\n"), std::string::npos);
  EXPECT_NE(report.find("** supportsVibration：False\n"), std::string::npos);
  EXPECT_NE(report.find("** 内存大小：4096\n"), std::string::npos);
}

}  // namespace
}  // namespace Quillmore
