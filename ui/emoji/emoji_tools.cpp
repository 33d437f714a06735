/*
 * Keeps one signed byte total for the inline sprite text and reports it as readable sizes.
 * Components add and subtract their own size, and the dump formats that total beside the heap
 * figure. The label component asks for a dump at every interface pass, so while it is enabled each
 * pass also writes a log line.
 */
#include "ui/emoji/emoji_tools.h"

#include <fmt/format.h>
#include <malloc.h>

#include "engine/core/engine.h"
#include "engine/core/gui.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"

namespace Glimmet {
namespace {

std::int64_t& Total() {
  static std::int64_t total = 0;
  return total;
}

// The flag only gives the listener a place to register during static initialisation.
[[maybe_unused]] const bool kResetRegistered = (engine::Engine::AddResetListener([] { Total() = 0; }), true);

// The first camera of the scene, enabled or not.
engine::Camera* FirstCamera() {
  for (engine::Camera* camera : engine::Camera::AllCameras()) return camera;
  return nullptr;
}

}  // namespace

std::int64_t EmojiTools::TotalMemory() {
  return Total();
}

void EmojiTools::AddObjectMemory(std::size_t bytes) {
  Total() += static_cast<std::int64_t>(bytes);
}

void EmojiTools::RemoveObjectMemory(std::size_t bytes) {
  Total() -= static_cast<std::int64_t>(bytes);
}

std::string EmojiTools::Getsize(std::int64_t size) {
  double value = static_cast<double>(size);
  std::size_t unit = 0;
  // Stops at the last unit, so larger sizes stay in PB; a negative size skips the loop and prints
  // in bytes.
  while (value >= 1024.0 && unit + 1 < units.size()) {
    value /= 1024.0;
    ++unit;
  }
  std::string number = fmt::format("{:.2f}", value);
  // "0.##": at most two decimals, none that are zero.
  while (number.back() == '0') number.pop_back();
  // The point ends the stripping above, so "100.00" becomes "100." and then "100", not "1".
  if (number.back() == '.') number.pop_back();
  return fmt::format("{} {}", number, units[unit]);
}

std::string EmojiTools::DumpDebugInfo() {
  const struct mallinfo2 heap = mallinfo2();
  std::string line = fmt::format("<color=red>heap in use: {}  inline sprite text: {}</color>",
                                 Getsize(static_cast<std::int64_t>(heap.uordblks)), Getsize(Total()));
  engine::Log::Info(line);
  return line;
}

void EmojiTools::StartDumpGUI() {
  engine::Camera* camera = FirstCamera();
  if (!camera) return;
  engine::SceneObject* owner = camera->GetSceneObject();
  DumpClass* dump = owner->GetComponent<DumpClass>();
  // Reusing the component keeps repeated starts from stacking labels.
  if (!dump) dump = owner->AddComponent<DumpClass>();
  dump->SetEnabled(true);
}

void EmojiTools::EndDumpGUI() {
  if (engine::Camera* camera = FirstCamera())
    if (DumpClass* dump = camera->GetSceneObject()->GetComponent<DumpClass>()) dump->SetEnabled(false);
}

void DumpClass::OnGui() {
  engine::Gui::Label(engine::Rect(0, 0, 600, 40), EmojiTools::DumpDebugInfo());
}

}  // namespace Glimmet
