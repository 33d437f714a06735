#include "foundation/scene/engine_math.h"

#include <fmt/format.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/core/transform.h"
#include "engine/log/error.h"
#include "engine/math/math.h"
#include "engine/platform/device.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"

using engine::Math;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

namespace {

// One step of the springs per millisecond, at most one second's worth.
int SpringSteps(float deltaTime) {
  if (deltaTime > 1.0f) deltaTime = 1.0f;
  return Math::RoundToInt(deltaTime * 1000.0f);
}

// The displacement factor of SpringDampen, (k^n - 1) / ln k, in double like the target's float
// functions, rounded to float. For k = 1 (no damping) the quotient is 0 / 0; its limit there is n.
void DampenFactors(float strength, float deltaTime, float& damping, float& displacement) {
  const int steps = SpringSteps(deltaTime);
  const float k = 1.0f - strength * 0.001f;
  damping = static_cast<float>(std::pow(static_cast<double>(k), static_cast<double>(steps)));
  if (k == 1.0f) {
    displacement = static_cast<float>(steps);
  } else {
    displacement = (damping - 1.0f) / static_cast<float>(std::log(static_cast<double>(k)));
  }
}

void RequireCamera(const engine::Camera* camera, const char* name) {
  if (!camera) throw engine::ArgumentError(fmt::format("{} is none", name));
}

}  // namespace

float EngineMath::Lerp(float from, float to, float factor) {
  return to * factor + (1.0f - factor) * from;
}

int EngineMath::ClampIndex(int val, int max) {
  if (val < 0) return 0;
  return val < max ? val : max - 1;
}

int EngineMath::RepeatIndex(int val, int max) {
  if (max <= 0) return 0;
  // The remainder gives what adding or subtracting max one step at a time would, without the steps.
  int r = val % max;
  if (r < 0) r += max;
  return r;
}

float EngineMath::WrapAngle(float angle) {
  if (!std::isfinite(angle)) return std::numeric_limits<float>::quiet_NaN();
  // Whole turns first, exactly: subtracting 360 at a time never ends for huge angles.
  angle = std::fmod(angle, 360.0f);
  while (angle > 180.0f) angle -= 360.0f;
  while (angle < -180.0f) angle += 360.0f;
  return angle;
}

float EngineMath::Wrap01(float val) {
  return val - static_cast<float>(Math::FloorToInt(val));
}

float EngineMath::RotateTowards(float from, float to, float maxAngle) {
  float diff = WrapAngle(to - from);
  if (std::fabs(diff) > maxAngle) diff = maxAngle * Math::Sign(diff);
  return from + diff;
}

int EngineMath::HexToDecimal(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'E') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'e') return ch - 'a' + 10;
  return 15;
}

char EngineMath::DecimalToHexChar(int num) {
  if (num > 15) return 'F';
  if (num > 9) return static_cast<char>('A' + num - 10);
  return static_cast<char>('0' + num);
}

std::string EngineMath::DecimalToHex8(int num) {
  return fmt::format("{:02X}", static_cast<unsigned>(num) & 0xFFu);
}

std::string EngineMath::DecimalToHex24(int num) {
  return fmt::format("{:06X}", static_cast<unsigned>(num) & 0xFFFFFFu);
}

std::string EngineMath::DecimalToHex32(int num) {
  return fmt::format("{:08X}", static_cast<std::uint32_t>(num));
}

int EngineMath::ColorToInt(const engine::Color& c) {
  auto part = [](float v) { return static_cast<std::uint32_t>(Math::RoundToInt(v * 255.0f)); };
  const std::uint32_t packed = part(c.r) << 24 | part(c.g) << 16 | part(c.b) << 8 | part(c.a);
  return static_cast<int>(packed);
}

engine::Color EngineMath::IntToColor(int val) {
  const auto u = static_cast<std::uint32_t>(val);
  auto part = [u](int shift) { return static_cast<float>((u >> shift) & 0xFFu) * kByteToFloat; };
  return {part(24), part(16), part(8), part(0)};
}

engine::Color EngineMath::HexToColor(std::uint32_t val) {
  return IntToColor(static_cast<int>(val));
}

std::string EngineMath::IntToBinary(int val, int bits) {
  std::string text;
  if (bits <= 0) return text;
  text.reserve(static_cast<std::size_t>(bits) + 3);
  for (int i = bits; i > 0; --i) {
    if (i == 24 || i == 16 || i == 8) text += ' ';
    const int bit = i - 1;
    const bool set = bit >= 31 ? val < 0 : ((val >> bit) & 1) != 0;
    text += set ? '1' : '0';
  }
  return text;
}

Rect EngineMath::ConvertToTexCoords(const Rect& rect, int width, int height) {
  if (width == 0 || height == 0) return rect;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  return Rect::MinMaxRect((rect.xMin() + 0.5f) / w, 1.0f - (rect.yMax() - 0.5f) / h, (rect.xMax() - 0.5f) / w,
                          1.0f - (rect.yMin() + 0.5f) / h);
}

Rect EngineMath::ConvertToPixels(const Rect& rect, int width, int height, bool round) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  float xMin = rect.xMin() * w;
  float xMax = rect.xMax() * w;
  float yMin = (1.0f - rect.yMax()) * h;
  float yMax = (1.0f - rect.yMin()) * h;
  if (round) {
    xMin = Math::Round(xMin);
    xMax = Math::Round(xMax);
    yMin = Math::Round(yMin);
    yMax = Math::Round(yMax);
  }
  return Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

Rect EngineMath::MakePixelPerfect(const Rect& rect) {
  Rect r = rect;
  r.SetXMin(Math::Round(r.xMin()));
  r.SetYMin(Math::Round(r.yMin()));
  r.SetXMax(Math::Round(r.xMax()));
  r.SetYMax(Math::Round(r.yMax()));
  return r;
}

Rect EngineMath::MakePixelPerfect(const Rect& rect, int width, int height) {
  return ConvertToTexCoords(MakePixelPerfect(ConvertToPixels(rect, width, height, true)), width, height);
}

Vector2 EngineMath::ConstrainRect(Vector2 minRect, Vector2 maxRect, Vector2 minArea, Vector2 maxArea) {
  Vector2 offset;
  for (int axis = 0; axis < 2; ++axis) {
    const float content = maxRect[axis] - minRect[axis];
    const float area = maxArea[axis] - minArea[axis];
    if (content > area) {
      const float diff = content - area;
      minArea[axis] -= diff;
      maxArea[axis] += diff;
    }
    if (minRect[axis] < minArea[axis]) offset[axis] += minArea[axis] - minRect[axis];
    if (maxRect[axis] > maxArea[axis]) offset[axis] -= maxRect[axis] - maxArea[axis];
  }
  return offset;
}

float EngineMath::SpringLerp(float strength, float deltaTime) {
  return SpringLerp(0.0f, 1.0f, strength, deltaTime);
}

float EngineMath::SpringLerp(float from, float to, float strength, float deltaTime) {
  const int steps = SpringSteps(deltaTime);
  const float t = Math::Clamp01(strength * 0.001f);
  float x = from;
  for (int i = 0; i < steps; ++i) x = x + (to - x) * t;
  return x;
}

Vector2 EngineMath::SpringLerp(Vector2 from, Vector2 to, float strength, float deltaTime) {
  return Vector2::Lerp(from, to, SpringLerp(strength, deltaTime));
}

Vector3 EngineMath::SpringLerp(Vector3 from, Vector3 to, float strength, float deltaTime) {
  return Vector3::Lerp(from, to, SpringLerp(strength, deltaTime));
}

engine::Quaternion EngineMath::SpringLerp(engine::Quaternion from, engine::Quaternion to, float strength,
                                          float deltaTime) {
  return engine::Quaternion::Slerp(from, to, SpringLerp(strength, deltaTime));
}

Vector2 EngineMath::SpringDampen(Vector2& velocity, float strength, float deltaTime) {
  float damping = 0.0f, displacement = 0.0f;
  DampenFactors(strength, deltaTime, damping, displacement);
  const Vector2 total = velocity * displacement;
  velocity = velocity * damping;
  return total * 0.06f;
}

Vector3 EngineMath::SpringDampen(Vector3& velocity, float strength, float deltaTime) {
  float damping = 0.0f, displacement = 0.0f;
  DampenFactors(strength, deltaTime, damping, displacement);
  const Vector3 total = velocity * displacement;
  velocity = velocity * damping;
  return total * 0.06f;
}

float EngineMath::DistancePointToLineSegment(Vector2 point, Vector2 a, Vector2 b) {
  const Vector2 ab = b - a;
  const float lengthSquared = ab.SqrMagnitude();
  if (lengthSquared == 0.0f) return (point - a).Magnitude();
  const float t = Vector2::Dot(point - a, ab) / lengthSquared;
  if (t < 0.0f) return (point - a).Magnitude();
  if (t > 1.0f) return (point - b).Magnitude();
  return (point - (a + ab * t)).Magnitude();
}

float EngineMath::DistanceToRectangle(std::span<const Vector2> screenPoints, Vector2 mousePos) {
  if (screenPoints.size() < 4) throw engine::ArgumentError("screenPoints: four points are needed");
  // Crossing test over the four edges; the first step pairs point 0 with itself and never counts.
  bool inside = false;
  int j = 4;
  for (int i = 0; i < 5; ++i) {
    const Vector2 p = screenPoints[i % 4];
    const Vector2 q = screenPoints[j % 4];
    if ((p.y > mousePos.y) != (q.y > mousePos.y) &&
        mousePos.x < p.x + (mousePos.y - p.y) * (q.x - p.x) / (q.y - p.y)) {
      inside = !inside;
    }
    j = i;
  }
  if (inside) return 0.0f;
  float closest = -1.0f;
  for (int i = 0; i < 4; ++i) {
    const float d = DistancePointToLineSegment(mousePos, screenPoints[i], screenPoints[(i + 1) % 4]);
    if (closest < 0.0f || d < closest) closest = d;
  }
  return closest;
}

float EngineMath::DistanceToRectangle(std::span<const Vector3> worldPoints, Vector2 mousePos,
                                      const engine::Camera* cam) {
  if (worldPoints.size() < 4) throw engine::ArgumentError("worldPoints: four points are needed");
  RequireCamera(cam, "cam");
  Vector2 screen[4];
  for (int i = 0; i < 4; ++i) screen[i] = Vector2(cam->WorldToScreenPoint(worldPoints[i]));
  return DistanceToRectangle(screen, mousePos);
}

int EngineMath::AdjustByDPI(float height) {
  float dpi = engine::Screen::Dpi();
  if (dpi == 0.0f) {
    const auto platform = engine::Device::Facts().platform;
    const bool phone =
        platform == engine::RuntimePlatform::Android || platform == engine::RuntimePlatform::IPhonePlayer;
    dpi = phone ? 160.0f : 96.0f;
  }
  int h = Math::RoundToInt(96.0f / dpi * height);
  // Odd values go up to the next even one; the largest int, odd and saturated, goes down instead.
  if (h % 2 != 0) h = h == INT_MAX ? h - 1 : h + 1;
  return h;
}

Vector3 EngineMath::WorldToLocalPoint(Vector3 worldPos, const engine::Camera* worldCam,
                                      const engine::Camera* uiCam, const engine::Transform* relativeTo) {
  RequireCamera(worldCam, "worldCam");
  RequireCamera(uiCam, "uiCam");
  const Vector3 position = uiCam->ViewportToWorldPoint(worldCam->WorldToViewportPoint(worldPos));
  if (relativeTo && relativeTo->Parent()) return relativeTo->Parent()->InverseTransformPoint(position);
  return position;
}

void EngineMath::OverlayPosition(engine::Transform* trans, Vector3 worldPos, const engine::Camera* worldCam,
                                 const engine::Camera* myCam) {
  if (!trans) throw engine::ArgumentError("trans is none");
  RequireCamera(worldCam, "worldCam");
  RequireCamera(myCam, "myCam");
  const Vector3 position = myCam->ViewportToWorldPoint(worldCam->WorldToViewportPoint(worldPos));
  const engine::Transform* parent = trans->Parent();
  trans->SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}
