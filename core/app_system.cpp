/*
 * Averages per-frame rates over windows of scaled time, samples the profiler's allocated memory
 * and formats the device facts as text. OnFrameUpdate stores the step in delta before updateFps
 * reads it, so those two must stay in that order. FPS and Memory cope with a null Instance(), and
 * Dump needs no instance.
 */
#include "core/app_system.h"

#include <utility>

#include <fmt/format.h>

#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/platform/profiler.h"

namespace Quillmore {
namespace {

std::string Int(std::int64_t value) {
  return fmt::format("{}", value);
}
std::string Bool(bool value) {
  return value ? "True" : "False";
}

}  // namespace

int AppSystem::FPS() {
  AppSystem* self = Instance();
  return self ? self->fps : 0;
}

int AppSystem::Memory() {
  AppSystem* self = Instance();
  // With no instance the figure comes straight from the profiler and is stored nowhere.
  if (!self) return static_cast<int>(engine::Profiler::TotalAllocatedMemory() / KBSize);
  self->updateMemorySample();
  return self->memory;
}

void AppSystem::updateMemorySample() {
  memory = static_cast<int>(engine::Profiler::TotalAllocatedMemory() / KBSize);
}

void AppSystem::OnFrameUpdate() {
  delta = engine::Time::DeltaTime();
  updateFps();
}

void AppSystem::updateFps() {
  // A zero step has no rate; counting it would put an infinity or NaN into the window.
  if (delta <= 0.0f) return;
  remainTime -= delta;
  // The step is already scaled, so multiplying by the time scale cancels it: at scale 2 a real
  // 0.02 s frame has delta 0.04, and 2 / 0.04 counts as 50.
  accum += engine::Time::TimeScale() / delta;
  ++frames;
  if (remainTime <= 0.0f) {
    // frames is at least 1 here, and the cast drops the fraction. With steps of 0.2 s, remainTime
    // goes 0.3, 0.1, -0.1, so the third frame closes the window with 15 / 3 = 5; the overshoot is
    // not carried into the next window.
    fps = static_cast<int>(accum / static_cast<float>(frames));
    remainTime = updateInterval;
    accum = 0.0f;
    frames = 0;
  }
}

std::string AppSystem::Dump() {
  const engine::DeviceFacts& f = engine::Device::Facts();
  const std::string stars(54, '*');
  // The 29 rows and four star lines make up the header's 33 lines, so a new row changes that
  // count.
  const std::pair<const char*, std::string> rows[] = {
      {"** 设备模型：", f.deviceModel},
      {"** 设备名称：", f.deviceName},
      {"** 设备类型：", engine::DeviceTypeName(f.deviceType)},
      {"** 设备唯一标识符：", f.deviceUniqueIdentifier},
      {"** 显卡标识符：", Int(f.graphicsDeviceID)},
      {"** 显卡设备名称：", f.graphicsDeviceName},
      {"** 显卡厂商：", f.graphicsDeviceVendor},
      {"** 显卡厂商ID:", Int(f.graphicsDeviceVendorID)},
      {"** 显卡支持版本:", f.graphicsDeviceVersion},
      {"** 显存（M）：", Int(f.graphicsMemoryMB)},
      {"** 显卡支持Shader层级：", Int(f.graphicsShaderLevel)},
      {"** 支持最大图片尺寸：", Int(f.maxTextureSize)},
      {"** npotSupport：", engine::NPOTSupportName(f.npotSupport)},
      {"** 操作系统：", f.operatingSystem},
      {"** CPU处理核数：", Int(f.processorCount)},
      {"** CPU类型：", f.processorType},
      {"** supportedRenderTargetCount：", Int(f.supportedRenderTargetCount)},
      {"** supports3DTextures：", Bool(f.supports3DTextures)},
      {"** supportsAccelerometer：", Bool(f.supportsAccelerometer)},
      {"** supportsComputeShaders：", Bool(f.supportsComputeShaders)},
      {"** supportsGyroscope：", Bool(f.supportsGyroscope)},
      {"** supportsImageEffects：", Bool(f.supportsImageEffects)},
      {"** supportsInstancing：", Bool(f.supportsInstancing)},
      {"** supportsLocationService：", Bool(f.supportsLocationService)},
      {"** supportsRenderToCubemap：", Bool(f.supportsRenderToCubemap)},
      {"** supportsShadows：", Bool(f.supportsShadows)},
      {"** supportsSparseTextures：", Bool(f.supportsSparseTextures)},
      {"** supportsVibration：", Bool(f.supportsVibration)},
      {"** 内存大小：", Int(f.systemMemoryMB)},
  };
  std::string report = stars + "\n" + stars + "\n";
  for (const auto& [label, value] : rows) report += std::string(label) + value + "\n";
  report += stars + "\n" + stars + "\n";
  return report;
}

}  // namespace Quillmore
