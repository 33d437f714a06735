/*
 * Answers small questions about scenes, cameras and described types, and makes small changes to
 * cameras and renderers, through static functions that keep no results between calls. Two
 * replaceable slots let other layers supply the download test read by GetSceneFileList and the
 * switch called by SetParticleActiveMgrEnable. The camera functions funnel down: a layer name
 * becomes a number, the main-camera forms supply the camera, and the index forms edit or test one
 * bit of the mask. The member lookups scan a list gathered from the type up through its bases and
 * take the first match.
 */
#include "foundation/scene/scene_helper.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/physics.h"
#include "engine/scene/scenes.h"
#include "foundation/config/app_const.h"
#include "foundation/paths/util.h"

namespace {

// The culling-mask bit of a layer: layer modulo 32 in two's complement, without a negative shift.
std::uint32_t LayerBit(int layer) {
  // Layer 33 selects bit 1; layer -1 becomes 0xFFFFFFFF, and masking with 31 gives bit 31. An
  // unknown layer name therefore acts on bit 31 instead of being skipped.
  return 1u << (static_cast<std::uint32_t>(layer) & 31u);
}

// The camera holds its mask as a signed int while the bit work is unsigned; this and MaskOf carry
// bit 31 across unchanged.
void SetMask(engine::Camera* cam, std::uint32_t mask) {
  cam->cullingMask = static_cast<int>(mask);
}

std::uint32_t MaskOf(const engine::Camera* cam) {
  return static_cast<std::uint32_t>(cam->cullingMask);
}

// The result must be tested for -1 before it is used in arithmetic.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const engine::Vector3 SceneHelper::rayOffset{0.0f, 3.0f, 0.0f};

// Until a function is installed, the default answers false, so GetSceneFileList does not put
// "10002" at the front.
foundation::Slot<std::function<bool()>> SceneHelper::finishedBackgroundDownloading{
    "SceneHelper.finishedBackgroundDownloading", [] { return false; }};
foundation::Slot<std::function<void(bool)>> SceneHelper::particleActiveMgrSwitch{
    "SceneHelper.particleActiveMgrSwitch", [](bool) {}};

std::string SceneHelper::GetCurrentSceneName() {
  std::string name = engine::Scenes::ActiveName();
  // The character passes through unsigned char because std::tolower is undefined for negative
  // values other than EOF.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

// Starting above the position also finds ground that lies somewhat higher than it. For y = 10 the
// ray runs from 13 down to 7, three units to either side.
engine::Vector3 SceneHelper::GetPosToPlane(engine::Vector3 position) {
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(position + rayOffset, -rayOffset, hit, 6.0f,
                               engine::Layers::GetMask({"NavMesh"})))
    return hit.point;
  return position;
}

std::shared_ptr<engine::Texture2D> SceneHelper::CaptureCamera(engine::Camera* camera,
                                                              const engine::Rect& rect,
                                                              engine::Camera* camera2) {
  if (!camera) throw engine::ArgumentError("CaptureCamera: the camera is none");
  // The size test below is a negated "all hold" condition, so a NaN width or height fails it as
  // well. A width of 100.9 passes and becomes 100 pixels.
  const float width = rect.width;
  const float height = rect.height;
  // Whole pixels, the fraction cut; checked before anything is rendered or changed.
  if (!(width >= 1.0f && height >= 1.0f && width <= engine::Texture2D::kMaxSize &&
        height <= engine::Texture2D::kMaxSize))
    throw engine::ArgumentError("CaptureCamera: the area " + std::to_string(width) + " x " +
                                std::to_string(height) + " is not a texture size");
  // The target size is fixed and does not follow rect.
  auto target = std::make_unique<engine::RenderTexture>(1280, 720, 0);
  camera->targetTexture = target.get();
  camera->Render();
  // The second camera renders into the same target after the first, so the order of the two Render
  // calls matters.
  if (camera2) {
    camera2->targetTexture = target.get();
    camera2->Render();
  }
  engine::RenderTexture::SetActive(target.get());
  auto shot = std::make_shared<engine::Texture2D>(static_cast<int>(width), static_cast<int>(height),
                                                  engine::TextureFormat::RGB24, false);
  // Both cameras and the active render texture let go of the target before it is destroyed;
  // otherwise they would keep a dangling pointer. A target texture that a camera had before the
  // call is not put back.
  camera->targetTexture = nullptr;
  if (camera2) camera2->targetTexture = nullptr;
  engine::RenderTexture::SetActive(nullptr);
  target.reset();
  return shot;
}

void SceneHelper::SetParticleActiveMgrEnable(bool enable) {
  // Get() fetches the installed function and the second pair of parentheses calls it.
  particleActiveMgrSwitch.Get()(enable);
}

std::vector<std::string> SceneHelper::GetSceneFileList() {
  std::vector<std::string> ids;
  if (!Brimwick::AppConst::AssetBundleMode) return ids;
  if (finishedBackgroundDownloading.Get()()) ids.emplace_back("10002");

  namespace fs = std::filesystem;
  const fs::path folder = Brimwick::Util::GetAssetDirectory("scenes/level");
  std::error_code error;
  // A missing folder is skipped without a warning, and the fixed ids below are still added.
  if (fs::is_directory(folder, error)) {
    // The error_code forms keep a file system failure from throwing. If listing stops halfway, the
    // ids found so far are kept and a warning is logged.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const fs::path& path = it->path();
      // The extension comparison is case-sensitive, so a file ending in ".AB" is passed over.
      if (path.extension() != ".ab" || !it->is_regular_file(error)) continue;
      // "10003_day.ab" has the stem "10003_day", which is cut to "10003"; a second file
      // "10003_night.ab" adds "10003" again.
      std::string id = path.stem().string();
      if (const std::size_t cut = id.find('_'); cut != std::string::npos) id.erase(cut);
      ids.push_back(std::move(id));
    }
    if (error)
      engine::Log::Warning("GetSceneFileList: listing {} failed: {}", folder.string(), error.message());
  }

  // With the download finished and a single file "10000_a.ab", the result is "10002", "10000",
  // "10001".
  for (const char* fixed : {"10001", "10000"})
    if (std::find(ids.begin(), ids.end(), fixed) == ids.end()) ids.emplace_back(fixed);
  return ids;
}

void CameraUtil::ShowLayerIndex(engine::Camera* cam, int layer) {
  if (cam) SetMask(cam, MaskOf(cam) | LayerBit(layer));
}

void CameraUtil::HideLayerIndex(engine::Camera* cam, int layer) {
  if (cam) SetMask(cam, MaskOf(cam) & ~LayerBit(layer));
}

void CameraUtil::ToggleLayerIndex(engine::Camera* cam, int layerIndex) {
  if (cam) SetMask(cam, MaskOf(cam) ^ LayerBit(layerIndex));
}

void CameraUtil::ShowLayerName(engine::Camera* cam, std::span<const std::string> layerNames) {
  // Each name is applied on its own, so layers not named keep their state and an empty span
  // changes nothing.
  for (const std::string& name : layerNames) ShowLayerIndex(cam, engine::Layers::NameToLayer(name));
}

void CameraUtil::HideLayerName(engine::Camera* cam, std::span<const std::string> layerNames) {
  for (const std::string& name : layerNames) HideLayerIndex(cam, engine::Layers::NameToLayer(name));
}

void CameraUtil::ToggleLayerName(engine::Camera* cam, std::string_view layerName) {
  ToggleLayerIndex(cam, engine::Layers::NameToLayer(layerName));
}

bool CameraUtil::IsLayerIndex(const engine::Camera* cam, int layerIndex) {
  return cam && (MaskOf(cam) & LayerBit(layerIndex)) != 0;
}

bool CameraUtil::IsLayerName(const engine::Camera* cam, std::string_view layerName) {
  return IsLayerIndex(cam, engine::Layers::NameToLayer(layerName));
}

void CameraUtil::ShowMainCameraLayer(std::string_view layerName) {
  // Main() may give none; ShowLayerIndex then ignores the call, which is why there is no test
  // here.
  ShowLayerIndex(engine::Camera::Main(), engine::Layers::NameToLayer(layerName));
}

void CameraUtil::HideMainCameraLayer(std::string_view layerName) {
  HideLayerIndex(engine::Camera::Main(), engine::Layers::NameToLayer(layerName));
}

bool CameraUtil::IsMainCameraLayer(std::string_view layerName) {
  return IsLayerName(engine::Camera::Main(), layerName);
}

// "#FF8000FF" gives 1, 128 / 255 (about 0.502), 0 and 1. A wrong length is tolerated with white,
// while a bad digit throws, so callers passing unchecked text must expect both outcomes.
engine::Color CommonTools::ConvertStringToColor(std::string_view colorStr) {
  if (colorStr.size() != 9) {
    engine::Log::Warning("颜色码位数不对");
    return engine::Color::White;
  }
  float channels[4];
  // Pair i sits at positions 1 + 2i and 2 + 2i; the last pair reads 7 and 8, which the length
  // check above guarantees exist.
  for (std::size_t i = 0; i < 4; ++i) {
    const int high = HexDigit(colorStr[1 + 2 * i]);
    const int low = HexDigit(colorStr[2 + 2 * i]);
    if (high < 0 || low < 0)
      throw engine::FormatError("ConvertStringToColor: \"" + std::string(colorStr.substr(1 + 2 * i, 2)) +
                                "\" in \"" + std::string(colorStr) + "\" is not a hexadecimal number");
    channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
  }
  return {channels[0], channels[1], channels[2], channels[3]};
}

int CommonTools::GetPlayerShape(int shape, int, int fashion) {
  // Tested first, so that a fashion value cannot replace this shape. For other shapes, shape 5
  // gives 7 with fashion 7, and 5 with fashion 0. The second argument has no influence.
  if (shape == 2010019) return 2010019;
  return fashion != 0 ? fashion : shape;
}

void CommonTools::SetGameObjectSortOrder(engine::SceneObject* go, int order) {
  if (!go) return;
  for (engine::Renderer* renderer : go->GetComponentsInChildren<engine::Renderer>())
    renderer->sortingOrder = order;
}

std::string ActionTypes::GetActionName(int action) {
  // Action has a fixed underlying type, so casting an id without an enumerator is well defined and
  // reaches the default. Action_None ends there too.
  switch (static_cast<Action>(action)) {
    case Action::Action_Idle:
      return "idle";
    case Action::Action_Attack01:
      return "attack1";
    case Action::Action_Attack02:
      return "attack2";
    case Action::Action_Attack03:
      return "attack3";
    case Action::Action_Hurt:
      return "hurt";
    case Action::Action_Die:
      return "die";
    case Action::Action_Enter:
      return "entrance";
    case Action::Action_Revive:
      return "revive";
    case Action::Action_Show:
      return "show";
    case Action::Action_Victory:
      return "victory";
    default:
      return "";
  }
}

namespace Quillmore {
namespace {

// Data members have a copy; computed values (properties) have none.
template <typename Keep>
std::vector<const engine::FieldInfo*> Members(const engine::TypeInfo& type, Keep keep) {
  // Starting at the type itself and moving to its bases makes the lookups below find a derived
  // member before a base member of the same name. The list itself keeps both.
  std::vector<const engine::FieldInfo*> out;
  for (const engine::TypeInfo* t = &type; t; t = t->Base())
    for (const engine::FieldInfo& f : t->Fields())
      if (keep(f)) out.push_back(&f);
  return out;
}

// IsField and IsProperty are exact opposites, so a described member appears in one of the two
// lists and never in both.
bool IsField(const engine::FieldInfo& f) {
  return static_cast<bool>(f.copy);
}

bool IsProperty(const engine::FieldInfo& f) {
  return !f.copy;
}

}  // namespace

const engine::FieldInfo* Reflection::GetRuntimeField(const engine::TypeInfo& type, std::string_view name) {
  // Each lookup gathers the whole list again; code that asks for many names does less work by
  // calling GetRuntimeFields once.
  for (const engine::FieldInfo* f : GetRuntimeFields(type))
    if (f->name == name) return f;
  return nullptr;
}

std::vector<const engine::FieldInfo*> Reflection::GetRuntimeFields(const engine::TypeInfo& type) {
  return Members(type, IsField);
}

const engine::FieldInfo* Reflection::GetRuntimeProperty(const engine::TypeInfo& type, std::string_view name) {
  for (const engine::FieldInfo* f : GetRuntimeProperties(type))
    if (f->name == name) return f;
  return nullptr;
}

std::vector<const engine::FieldInfo*> Reflection::GetRuntimeProperties(const engine::TypeInfo& type) {
  return Members(type, IsProperty);
}

const engine::EventInfo* Reflection::GetRuntimeEvent(const engine::TypeInfo& type, std::string_view name) {
  for (const engine::EventInfo* e : GetRuntimeEvents(type))
    if (e->name == name) return e;
  return nullptr;
}

std::vector<const engine::EventInfo*> Reflection::GetRuntimeEvents(const engine::TypeInfo& type) {
  std::vector<const engine::EventInfo*> out;
  for (const engine::TypeInfo* t = &type; t; t = t->Base())
    for (const engine::EventInfo& e : t->Events()) out.push_back(&e);
  return out;
}

const engine::MethodInfo* Reflection::GetRuntimeMethod(const engine::TypeInfo& type, std::string_view name,
                                                       std::span<const std::type_info* const> parameters) {
  for (const engine::MethodInfo* m : GetRuntimeMethods(type)) {
    // The count must match before the types are compared, because std::equal reads as many entries
    // of m->parameters as the caller passed.
    if (m->name != name || m->parameters.size() != parameters.size()) continue;
    // Compares the type_info objects, not their addresses, since one type may have several such
    // objects. The match is exact, without conversions: asking for int does not find a method
    // taking long. The pointers must not be null.
    if (std::equal(parameters.begin(), parameters.end(), m->parameters.begin(),
                   [](const std::type_info* a, const std::type_info* b) { return *a == *b; }))
      return m;
  }
  return nullptr;
}

std::vector<const engine::MethodInfo*> Reflection::GetRuntimeMethods(const engine::TypeInfo& type) {
  std::vector<const engine::MethodInfo*> out;
  for (const engine::TypeInfo* t = &type; t; t = t->Base())
    for (const engine::MethodInfo& m : t->Methods()) out.push_back(&m);
  return out;
}

}  // namespace Quillmore

void OnDestroyAction::OnDestroy() {
  // Calling an empty std::function would throw std::bad_function_call.
  if (Action) Action();
}
