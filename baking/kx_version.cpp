/*
 * Reads numbers out of the engine's version text, supplies UV channels with a filler for empty
 * ones, and finds the transforms that move a renderer. The UV getters return copies, so callers
 * may change the result without touching the mesh. GetBones can change the scene, because it may
 * restore a model's transform hierarchy before it reads the bones.
 */
#include "baking/kx_version.h"

#include <charconv>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/core/version.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace Quillmore::Vorn::Core {
namespace {

// Drops index pieces from the front, then reads up to the next dot. For "12.3.4" and index 1,
// "12." is removed, "3.4" remains and the piece is "3". With too few dots the rest becomes empty
// and the call throws.
int VersionPiece(std::size_t index) {
  const std::string& text = engine::EngineVersionText();
  std::string_view rest = text;
  for (std::size_t i = 0; i < index; ++i) {
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos) {
      rest = {};
      break;
    }
    rest.remove_prefix(dot + 1);
  }
  const std::string_view piece = rest.substr(0, rest.find('.'));
  int value = 0;
  const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // from_chars stops quietly at the first character that is no digit, so the end pointer is
  // compared as well. Without that, a piece such as "3b" would pass as 3.
  if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size())
    throw engine::FormatError(
        fmt::format("engine version \"{}\" has no number at piece {}", text, index + 1));
  return value;
}

std::vector<engine::Vector2> Filled(const engine::Mesh& m) {
  return std::vector<engine::Vector2>(static_cast<std::size_t>(m.VertexCount()), KXVersion::_HALF_UV);
}

}  // namespace

const engine::Vector2 KXVersion::_HALF_UV{0.5f, 0.5f};

// Null is accepted, so a message can be built without checking the object first.
std::string ObjectText(const engine::Object* o) {
  if (!o) return "null";
  return fmt::format("{} ({})", o->Name(), o->GetType().Name());
}

int KXVersion::GetMajorVersion() {
  return VersionPiece(0);
}

int KXVersion::GetMinorVersion() {
  return VersionPiece(1);
}

std::vector<engine::Vector2> KXVersion::GetMeshUV1s(const engine::Mesh& m, KXLogLevel LOG_LEVEL) {
  if (LOG_LEVEL >= KXLogLevel::warn)
    KXLog::LogDebug("The uv1 channel does not exist in current engine versions; reading the primary one.");
  if (!m.uv[0].empty()) return m.uv[0];
  if (LOG_LEVEL >= KXLogLevel::debug) KXLog::LogDebug("Mesh " + ObjectText(&m) + " has no uv1s. Generating");
  if (LOG_LEVEL >= KXLogLevel::warn)
    engine::Log::Warning("Mesh " + ObjectText(&m) + " didn't have uv1s. Generating uv1s.");
  return Filled(m);
}

std::vector<engine::Vector2> KXVersion::GetMeshUV3orUV4(const engine::Mesh& m, bool get3,
                                                        KXLogLevel LOG_LEVEL) {
  // The array counts from zero while the names count from one, so uv3 is entry 2 and uv4 is entry
  // 3.
  const std::vector<engine::Vector2>& channel = m.uv[get3 ? 2 : 3];
  if (!channel.empty()) return channel;
  if (LOG_LEVEL >= KXLogLevel::debug)
    KXLog::LogDebug("Mesh " + ObjectText(&m) + " has no uv" + (get3 ? "3" : "4") + ". Generating");
  return Filled(m);
}

std::optional<std::vector<engine::Handle<engine::Transform>>> KXVersion::GetBones(engine::Renderer* r) {
  if (auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(r)) {
    engine::Animator* animator = skinned->GetSceneObject()->GetComponentInParent<engine::Animator>(true);
    if (animator && !animator->hasTransformHierarchy) {
      if (!animator->canRestoreTransformHierarchy) {
        engine::Log::Error("Could not getBones. Bones optimized but could not create TransformHierarchy.");
        return std::nullopt;
      }
      // The hierarchy has to be restored before the bones are read below, and a model that cannot
      // restore it gives no result instead of an incomplete list.
      engine::RestoreTransformHierarchy(animator->GetSceneObject());
    }
    return skinned->bones;
  }
  // A plain mesh renderer is treated as if skinned to one bone, its own transform. The mesh
  // channel cache matches this with one identity bind pose and full weight on a single bone.
  if (dynamic_cast<engine::MeshRenderer*>(r)) {
    return std::vector<engine::Handle<engine::Transform>>{
        engine::Handle<engine::Transform>(r->GetTransform())};
  }
  // A null renderer ends up here too, since dynamic_cast of null gives null.
  engine::Log::Error("Could not getBones. Object is not a Renderer.");
  return std::nullopt;
}

}  // namespace Quillmore::Vorn::Core
