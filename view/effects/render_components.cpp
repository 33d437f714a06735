/*
 * Changes how the object a component sits on is drawn or turned: its sorting order, rotation,
 * texture coordinates or shader. The material components other than the image one go through
 * OwnMaterial, so they write to the renderer's own copy and do nothing without a renderer. The
 * sprite mapping is set up at start, the scrolling and spinning advance with each update, and the
 * see-through shader waits for a call and is undone by a second one or by destruction.
 */
#include "view/effects/render_components.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/image.h"

namespace {

constexpr const char* kMainTex = "_MainTex";
constexpr const char* kColor = "_Color";

// The renderer's own material (copied from the shared one on first use), or none.
std::shared_ptr<engine::Material> OwnMaterial(const engine::Component& component) {
  auto* renderer = component.GetSceneObject()->GetComponent<engine::Renderer>();
  return renderer ? renderer->GetMaterial() : nullptr;
}

}  // namespace

void SetRenderSortingOrder::OnStart() {
  if (auto* renderer = GetSceneObject()->GetComponent<engine::Renderer>()) renderer->sortingOrder = order;
}

void SM_rotateThis::OnEnable() {
  engine::Transform* transform = GetTransform();
  // Only the first enable reads the angles; later ones write them back, which drops the turning
  // OnUpdate has added since.
  if (firstEnable) {
    const engine::Vector3 angles = transform->LocalEulerAngles();
    startX = angles.x;
    startY = angles.y;
    startZ = angles.z;
    firstEnable = false;
  } else {
    transform->SetLocalEulerAngles(engine::Vector3(startX, startY, startZ));
  }
}

void SM_rotateThis::OnUpdate() {
  // Scaling by the frame time keeps the speed independent of the frame rate: 90 degrees per second
  // over a 0.02 second frame turns 1.8 degrees.
  GetTransform()->Rotate(rotationVector * engine::Time::DeltaTime(), engine::Transform::Space::Self);
}

void ScaleTexcoord::SetupMultipleSpriteTecoord() {
  auto* image = GetSceneObject()->GetComponent<engine::Image>();
  if (!image || !image->sprite || !image->material) return;
  const auto& texture = image->sprite->GetTexture();
  // The sizes are divisors below.
  if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return;
  const engine::Rect& rect = image->sprite->GetRect();
  const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
  // A 64 by 32 sprite at (128, 0) in a 256 by 128 texture gives (0.25, 0.25, 0.5, 0).
  image->material->SetVector("_ScaleandOffset",
                             engine::Vector4(rect.width / w, rect.height / h, rect.x / w, rect.y / h));
}

void Transparent::InvokeTranparent() {
  const auto material = OwnMaterial(*this);
  if (!material) return;
  engine::Shader* current = material->GetShader();
  // A second call must stop here, or it would remember the see-through shader as the original and
  // CancelTransparent could not bring the real one back.
  if (current && current->Name() == kTransparentShader) return;
  engine::Shader* transparent = engine::Shader::Find(kTransparentShader);
  // Without the shader the swap could not be undone: the material would lose its shader for good.
  if (!transparent) {
    engine::Log::Error(std::string("Transparent: no shader ") + kTransparentShader);
    return;
  }
  defaultShaderName = current ? current->Name() : std::string();
  material->SetShader(transparent);
  engine::Color color = material->GetColor(kColor);
  if (color.a > 0.3f) {
    color.a = 0.2f;
    material->SetColor(kColor, color);
  }
}

void Transparent::CancelTransparent() {
  const auto material = OwnMaterial(*this);
  // This check lets OnDestroy call in freely: a material that was not swapped keeps its shader and
  // its alpha.
  if (!material || !material->GetShader() || material->GetShader()->Name() != kTransparentShader) return;
  if (engine::Shader* original = engine::Shader::Find(defaultShaderName)) material->SetShader(original);
  engine::Color color = material->GetColor(kColor);
  color.a = 1.0f;
  material->SetColor(kColor, color);
}

void uv_d::OnUpdate() {
  const auto material = OwnMaterial(*this);
  if (!material || !material->HasProperty(kMainTex)) return;
  // The product is formed in double and narrowed last, so a long running time does not lose
  // precision before the multiplication. At speed 0.5, 10 seconds give an offset of -5.
  material->SetTextureOffset(
      kMainTex,
      engine::Vector2(0.0f, static_cast<float>(-engine::Time::TimeSinceStartDouble() * scrollSpeed)));
}

// Same calculation as uv_d, but on the horizontal axis.
void uv_l::OnUpdate() {
  const auto material = OwnMaterial(*this);
  if (!material) return;
  material->SetTextureOffset(
      kMainTex,
      engine::Vector2(static_cast<float>(-engine::Time::TimeSinceStartDouble() * scrollSpeed), 0.0f));
}
