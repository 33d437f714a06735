#include "foundation/scene/engine_tools.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/log/error.h"
#include "engine/math/math.h"
#include "engine/math/random.h"
#include "engine/platform/clipboard.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "foundation/scene/engine_math.h"
#include "foundation/scene/extensions.h"

namespace {

// The engine's root namespace with its dot, which type names drop.
constexpr std::string_view kEngineNamespace = "Engine.";

engine::SceneObject* ObjectOf(engine::Object* obj) {
  if (auto* t = dynamic_cast<engine::Transform*>(obj)) return t->GetSceneObject();
  return dynamic_cast<engine::SceneObject*>(obj);
}

void ResetLocalPose(engine::Transform* t) {
  t->SetLocalPosition(engine::Vector3::Zero);
  t->SetLocalRotation(engine::Quaternion::Identity);
  t->SetLocalScale(engine::Vector3::One);
}

void PlaceUnder(engine::SceneObject* child, engine::SceneObject* parent) {
  engine::Transform* t = child->GetTransform();
  t->SetParent(parent->GetTransform(), false);
  ResetLocalPose(t);
  child->SetLayer(parent->Layer());
}

// The byte of the two hexadecimal digits at index and index + 1.
int HexByte(std::string_view text, long long index, const char* what) {
  if (index < 0 || static_cast<unsigned long long>(index) + 2 > text.size())
    throw engine::ArgumentError(std::string(what) + ": the text \"" + std::string(text) +
                                "\" has no two digits at index " + std::to_string(index));
  const auto i = static_cast<std::size_t>(index);
  return (EngineMath::HexToDecimal(text[i]) << 4) | EngineMath::HexToDecimal(text[i + 1]);
}

// The whole digit range is checked first, so that a short text reads nothing.
void CheckDigits(std::string_view text, int offset, int digits, const char* what) {
  if (offset < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(digits) > text.size())
    throw engine::ArgumentError(std::string(what) + ": the text \"" + std::string(text) + "\" has no " +
                                std::to_string(digits) + " digits from offset " + std::to_string(offset));
}

EngineTools::Points& SharedSides() {
  static EngineTools::Points sides{};
  return sides;
}

}  // namespace

int EngineTools::RandomRange(int min, int max) {
  if (min == max) return min;
  const int lo = std::min(min, max);
  const int hi = std::max(min, max);
  engine::Random& random = engine::Random::Shared();
  // Range excludes its upper bound: widen it by one at whichever end has room.
  if (hi < INT_MAX) return random.Range(lo, hi + 1);
  if (lo > INT_MIN) return random.Range(lo - 1, hi) + 1;
  return static_cast<int>(random.NextUInt());
}

std::string EngineTools::GetHierarchy(const engine::SceneObject* obj) {
  if (!obj) return {};
  std::vector<const engine::SceneObject*> chain;
  for (const engine::SceneObject* o = obj; o; o = o->ParentObject()) chain.push_back(o);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (it != chain.rbegin()) path += '\\';
    path += (*it)->Name();
  }
  return path;
}

std::string EngineTools::ShortTypeName(std::string_view fullName) {
  // Both tests match either way round (a prefix of either text); a name shorter than the cut gives "".
  if (Extensions::CustomStartsWith(fullName, "UI"))
    return std::string(fullName.substr(std::min<std::size_t>(2, fullName.size())));
  if (Extensions::CustomStartsWith(fullName, kEngineNamespace))
    return std::string(fullName.substr(std::min(kEngineNamespace.size(), fullName.size())));
  return std::string(fullName);
}

std::string EngineTools::GetTypeName(const engine::Object* obj) {
  if (!obj) return "Null";
  return ShortTypeName(obj->GetType().FullName());
}

void EngineTools::RegisterUndo(const engine::Object*, std::string_view) {}

void EngineTools::SetDirty(const engine::Object*) {}

engine::SceneObject* EngineTools::AddChild(engine::SceneObject* parent) {
  return AddChild(parent, false);
}

engine::SceneObject* EngineTools::AddChild(engine::SceneObject* parent, bool) {
  engine::SceneObject* go = engine::SceneObject::Create();
  if (parent) PlaceUnder(go, parent);
  return go;
}

engine::SceneObject* EngineTools::AddChild(engine::SceneObject* parent, const engine::SceneObject* prefab) {
  if (!prefab) return nullptr;
  engine::SceneObject* go = engine::Instantiate(*prefab);
  if (go && parent) PlaceUnder(go, parent);
  return go;
}

void EngineTools::SetParent(engine::SceneObject* obj, engine::SceneObject* parent) {
  if (!obj || !parent) return;
  engine::Transform* t = obj->GetTransform();
  t->SetParent(parent->GetTransform(), true);
  ResetLocalPose(t);
  SetLayer(obj, parent->Layer());
}

void EngineTools::SetChildLayer(engine::Transform* t, int layer) {
  if (!t) return;
  for (engine::Transform* child : t->Children()) {
    child->GetSceneObject()->SetLayer(layer);
    SetChildLayer(child, layer);
  }
}

void EngineTools::SetLayer(engine::SceneObject* go, int layer) {
  if (!go) return;
  go->SetLayer(layer);
  SetChildLayer(go->GetTransform(), layer);
}

engine::SceneObject* EngineTools::GetRoot(engine::SceneObject* go) {
  if (!go) return nullptr;
  return go->GetTransform()->Root()->GetSceneObject();
}

void EngineTools::Destroy(engine::Object* obj) {
  if (!obj) return;
  if (engine::SceneObject* go = ObjectOf(obj)) {
    // Out of the hierarchy at once: whoever walks the parent's children this frame no longer sees it.
    go->GetTransform()->SetParent(nullptr, true);
    engine::Destroy(go);
    return;
  }
  engine::Destroy(obj);
}

void EngineTools::DestroyImmediate(engine::Object* obj) {
  if (!obj) return;
  if (engine::SceneObject* go = ObjectOf(obj)) obj = go;
  engine::Destroy(obj);
}

bool EngineTools::IsChild(const engine::Transform* parent, const engine::Transform* child) {
  if (!parent || !child) return false;
  for (const engine::Transform* t = child; t; t = t->Parent())
    if (t == parent) return true;
  return false;
}

void EngineTools::Activate(engine::Transform* t, bool compatibilityMode) {
  if (!t) return;
  t->GetSceneObject()->SetActive(true);
  if (!compatibilityMode) return;
  const std::vector<engine::Transform*> children = t->Children();
  for (engine::Transform* child : children)
    if (child->GetSceneObject()->ActiveSelf()) return;
  for (engine::Transform* child : children) Activate(child, true);
}

void EngineTools::Deactivate(engine::Transform* t) {
  if (t) t->GetSceneObject()->SetActive(false);
}

void EngineTools::SetActive(engine::SceneObject* go, bool state, bool compatibilityMode) {
  if (!go || !go->IsAlive()) return;
  if (state)
    Activate(go->GetTransform(), compatibilityMode);
  else
    Deactivate(go->GetTransform());
}

void EngineTools::SetActiveSelf(engine::SceneObject* go, bool state) {
  if (go) go->SetActive(state);
}

void EngineTools::SetActiveChildren(engine::SceneObject* go, bool state) {
  if (!go) return;
  const std::vector<engine::Transform*> children = go->GetTransform()->Children();
  for (engine::Transform* child : children) {
    if (state)
      Activate(child, false);
    else
      Deactivate(child);
  }
}

bool EngineTools::IsActive(const engine::Component* mb) {
  return mb && mb->IsAlive() && mb->IsActiveAndEnabled();
}

bool EngineTools::GetActive(const engine::Component* mb) {
  return IsActive(mb);
}

bool EngineTools::GetActive(const engine::SceneObject* go) {
  return go && go->IsAlive() && go->ActiveInHierarchy();
}

engine::Vector3 EngineTools::Round(engine::Vector3 v) {
  return {engine::Math::Round(v.x), engine::Math::Round(v.y), engine::Math::Round(v.z)};
}

engine::Color EngineTools::ApplyPMA(engine::Color c) {
  if (c.a == 1.0f) return c;
  return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

std::string EngineTools::GetClipboard() {
  return engine::Clipboard::GetText();
}

void EngineTools::SetClipboard(std::string text) {
  engine::Clipboard::SetText(std::move(text));
}

engine::Vector2 EngineTools::screenSize() {
  return {static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
}

const EngineTools::Points& EngineTools::Sides(const engine::Camera* cam, const float* depth,
                                              const engine::Transform* relativeTo, bool corners) {
  if (!cam)
    throw engine::ArgumentError(corners ? "GetWorldCorners: the camera is none"
                                        : "GetSides: the camera is none");
  const float z = depth ? *depth : engine::Math::Lerp(cam->nearClipPlane, cam->farClipPlane, 0.5f);
  Points& points = SharedSides();
  if (cam->orthographic) {
    const float s = cam->orthographicSize;
    const engine::Vector2 screen = screenSize();
    const float a = (screen.x / screen.y) * (cam->rect.width / cam->rect.height);
    const engine::Transform* t = cam->GetTransform();
    const engine::Quaternion rotation = t->Rotation();
    engine::Vector3 position = t->Position();
    if (!corners) {
      // Half a pixel's shift keeps an odd-sized screen's content on whole pixels.
      if (engine::Math::RoundToInt(screen.x) % 2 != 0) position.x -= 1.0f / screen.x;
      if (engine::Math::RoundToInt(screen.y) % 2 != 0) position.y += 1.0f / screen.y;
    }
    const float x = s * a;
    const Points offsets = corners ? Points{engine::Vector3(-x, -s, z), engine::Vector3(-x, s, z),
                                            engine::Vector3(x, s, z), engine::Vector3(x, -s, z)}
                                   : Points{engine::Vector3(-x, 0.0f, z), engine::Vector3(0.0f, s, z),
                                            engine::Vector3(x, 0.0f, z), engine::Vector3(0.0f, -s, z)};
    for (std::size_t i = 0; i < 4; ++i) points[i] = rotation * offsets[i] + position;
  } else {
    const Points viewport = corners ? Points{engine::Vector3(0.0f, 0.0f, z), engine::Vector3(0.0f, 1.0f, z),
                                             engine::Vector3(1.0f, 1.0f, z), engine::Vector3(1.0f, 0.0f, z)}
                                    : Points{engine::Vector3(0.0f, 0.5f, z), engine::Vector3(0.5f, 1.0f, z),
                                             engine::Vector3(1.0f, 0.5f, z), engine::Vector3(0.5f, 0.0f, z)};
    for (std::size_t i = 0; i < 4; ++i) points[i] = cam->ViewportToWorldPoint(viewport[i]);
  }
  if (relativeTo)
    for (engine::Vector3& p : points) p = relativeTo->InverseTransformPoint(p);
  return points;
}

const EngineTools::Points& EngineTools::GetSides(const engine::Camera* cam) {
  return Sides(cam, nullptr, nullptr, false);
}

const EngineTools::Points& EngineTools::GetSides(const engine::Camera* cam, float depth) {
  return Sides(cam, &depth, nullptr, false);
}

const EngineTools::Points& EngineTools::GetSides(const engine::Camera* cam,
                                                 const engine::Transform* relativeTo) {
  return Sides(cam, nullptr, relativeTo, false);
}

const EngineTools::Points& EngineTools::GetSides(const engine::Camera* cam, float depth,
                                                 const engine::Transform* relativeTo) {
  return Sides(cam, &depth, relativeTo, false);
}

const EngineTools::Points& EngineTools::GetWorldCorners(const engine::Camera* cam) {
  return Sides(cam, nullptr, nullptr, true);
}

const EngineTools::Points& EngineTools::GetWorldCorners(const engine::Camera* cam, float depth) {
  return Sides(cam, &depth, nullptr, true);
}

const EngineTools::Points& EngineTools::GetWorldCorners(const engine::Camera* cam,
                                                        const engine::Transform* relativeTo) {
  return Sides(cam, nullptr, relativeTo, true);
}

const EngineTools::Points& EngineTools::GetWorldCorners(const engine::Camera* cam, float depth,
                                                        const engine::Transform* relativeTo) {
  return Sides(cam, &depth, relativeTo, true);
}

std::string EngineTools::GetFuncName(const engine::Object* obj, std::string_view method) {
  if (!obj) return "<null>";
  std::string name = obj->GetType().FullName();
  if (const std::size_t slash = name.rfind('/'); slash != std::string::npos && slash > 0)
    name.erase(0, slash + 1);
  if (!method.empty()) {
    name += '/';
    name += method;
  }
  return name;
}

float EngineTools::ParseAlpha(std::string_view text, int index) {
  const int value = HexByte(text, static_cast<long long>(index) + 1, "ParseAlpha");
  return engine::Math::Clamp01(static_cast<float>(value) / 255.0f);
}

engine::Color EngineTools::ParseColor(std::string_view text, int offset) {
  return ParseColor24(text, offset);
}

engine::Color EngineTools::ParseColor24(std::string_view text, int offset) {
  CheckDigits(text, offset, 6, "ParseColor24");
  const float k = EngineMath::kByteToFloat;
  return {static_cast<float>(HexByte(text, offset, "ParseColor24")) * k,
          static_cast<float>(HexByte(text, offset + 2, "ParseColor24")) * k,
          static_cast<float>(HexByte(text, offset + 4, "ParseColor24")) * k, 1.0f};
}

engine::Color EngineTools::ParseColor32(std::string_view text, int offset) {
  CheckDigits(text, offset, 8, "ParseColor32");
  const float k = EngineMath::kByteToFloat;
  return {static_cast<float>(HexByte(text, offset, "ParseColor32")) * k,
          static_cast<float>(HexByte(text, offset + 2, "ParseColor32")) * k,
          static_cast<float>(HexByte(text, offset + 4, "ParseColor32")) * k,
          static_cast<float>(HexByte(text, offset + 6, "ParseColor32")) * k};
}

void EngineTools::CallByName(engine::Object& obj, std::string_view funcName) {
  if (const engine::MethodInfo* method = obj.GetType().FindMethod(funcName, 0)) method->invoke(obj, {});
}
