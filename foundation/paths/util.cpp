/*
 * Builds data, package and script paths from the device facts and app constants, turns script
 * values into numbers, and applies small changes to scene objects and materials. Int and Long
 * share one range-checked integer path and Float has its own, but both split a text the same way
 * before parsing it. The scene lookups take null and hand null back, so Child and Peer can be
 * chained without tests in between. The one computed value kept between calls is the
 * packaged-assets path, which a mutex guards and an engine reset clears.
 */
#include "foundation/paths/util.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/lua/script_log.h"
#include "engine/math/random.h"
#include "engine/net/http.h"
#include "engine/platform/device.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "foundation/config/app_const.h"
#include "foundation/config/lua_const.h"
#include "foundation/crypto/md5.h"
#include "foundation/crypto/md5_context.h"
#include "foundation/paths/file_read.h"
#include "foundation/text/encoding.h"
#include "foundation/text/text_read.h"

namespace Brimwick {
namespace {

using foundation::CombinePath;

[[noreturn]] void NotConvertible(const char* op, const engine::Value& o) {
  throw engine::ArgumentError(fmt::format("{}: a {} value cannot be converted", op, o.TypeName()));
}

// Takes the value as text because callers have different things to show: the trimmed input when it
// did not fit any number, or a formatted number that missed the range.
[[noreturn]] void OutOfRange(const char* op, std::string_view shown) {
  throw engine::ArgumentError(fmt::format("{}: {} is outside the range of the result", op, shown));
}

// Plain comparisons instead of std::isdigit, which depends on the locale and is undefined for a
// negative char, as a UTF-8 byte can be.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A number's text without its blanks, and the part after an optional leading sign, which from_chars
// reads from the unsigned part or, for "-", from the whole text.
struct NumberText {
  // Both views point into the caller's text, so a NumberText must not outlive it.
  std::string_view whole;
  std::string_view unsignedPart;
  std::string_view ForParsing() const {
    // from_chars accepts a leading "-" but no "+": "-5" is handed over whole, "+5" as "5".
    return !whole.empty() && whole.front() == '-' ? whole : unsignedPart;
  }
};

NumberText SplitNumber(std::string_view text) {
  NumberText n{foundation::TrimAsciiWhite(text), {}};
  n.unsignedPart = n.whole;
  // Takes off one sign only, so "--5" leaves "-5", whose first character is no digit, and both
  // parsers refuse it.
  if (!n.unsignedPart.empty() && (n.unsignedPart.front() == '+' || n.unsignedPart.front() == '-'))
    n.unsignedPart.remove_prefix(1);
  return n;
}

// A decimal integer text: blanks around it and one leading sign allowed, nothing else.
std::int64_t ParseInteger(const char* op, std::string_view text) {
  const NumberText n = SplitNumber(text);
  // The empty test is needed because all_of is true for an empty range; without it "" and "-"
  // would get past this check.
  if (n.unsignedPart.empty() || !std::all_of(n.unsignedPart.begin(), n.unsignedPart.end(), IsDigit))
    throw engine::FormatError(fmt::format("{}: \"{}\" is not an integer", op, text));
  const std::string_view digits = n.ForParsing();
  std::int64_t value = 0;
  // With only digits left, the one way to fail is a number beyond 64 bits, hence a range error and
  // not a format error.
  if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc())
    OutOfRange(op, n.whole);
  return value;
}

// A decimal number text (fraction and exponent allowed): blanks around it and one leading sign allowed.
float ParseFloat(std::string_view text) {
  const NumberText n = SplitNumber(text);
  // Digits or a point first: from_chars would also read "inf" and "nan".
  const bool numeric =
      !n.unsignedPart.empty() && (IsDigit(n.unsignedPart.front()) || n.unsignedPart.front() == '.');
  const std::string_view number = n.ForParsing();
  const char* end = number.data() + number.size();
  float value = 0.0f;
  const auto [ptr, ec] = std::from_chars(number.data(), end, value, std::chars_format::general);
  // Comparing ptr with end refuses trailing characters, as in "1.5x". An out-of-range result
  // passes here because the text is still a well-formed number; the block below decides what it
  // becomes.
  if (!numeric || (ec != std::errc() && ec != std::errc::result_out_of_range) || ptr != end)
    throw engine::FormatError(fmt::format("Float: \"{}\" is not a number", text));
  if (ec == std::errc::result_out_of_range) {
    // Too small for a float reads as zero; too large (or beyond even a long double) is an error.
    long double wide = 0.0L;
    // from_chars reports too small and too large with the same code, so the text is read again in
    // a wider type: 1e-60 comes out below 1 and ends as 0, 1e60 does not and throws.
    if (std::from_chars(number.data(), end, wide, std::chars_format::general).ec != std::errc() ||
        !(std::fabs(wide) < 1.0L))
      OutOfRange("Float", n.whole);
    return static_cast<float>(wide);
  }
  return value;
}

// A value as an integer of the range min..max; numbers rounded with halves to the even neighbour.
std::int64_t ToInteger(const char* op, const engine::Value& o, std::int64_t min, std::int64_t max) {
  // None counts as zero, not as an error, and so do the matching cases in ToFloat.
  if (o.IsNil()) return 0;
  std::int64_t value = 0;
  if (const bool* b = o.Ptr<bool>()) {
    return *b ? 1 : 0;
  } else if (const std::int64_t* i = o.Ptr<std::int64_t>()) {
    value = *i;
  } else if (const double* d = o.Ptr<double>()) {
    // 2.5 becomes 2 and 3.5 becomes 4. Rounding comes before the range test, so for Int
    // 2147483647.4 still fits while 2147483647.5 rounds up to 2^31 and is refused. The upper bound
    // is -min, since the 64-bit max would itself round up to 2^63 as a double and let that value
    // through.
    const double r = std::nearbyint(*d);  // the default rounding mode: to nearest, ties to even
    // -min as a double is exactly 2^31 or 2^63; NaN fails both tests.
    if (!(r >= static_cast<double>(min) && r < -static_cast<double>(min)))
      OutOfRange(op, fmt::format("{}", *d));
    return static_cast<std::int64_t>(r);
  } else if (const std::string* s = o.Ptr<std::string>()) {
    value = ParseInteger(op, *s);
  } else {
    NotConvertible(op, o);
  }
  // Texts are parsed in 64 bits whatever the target, so "3000000000" gets this far and is refused
  // for Int but returned for Long.
  if (value < min || value > max) OutOfRange(op, std::to_string(value));
  return value;
}

// Unlike ToInteger, a number too large for the result is no error here: the double 1e60 gives
// infinity, while the text "1e60" throws in ParseFloat.
float ToFloat(const engine::Value& o) {
  if (o.IsNil()) return 0.0f;
  if (const bool* b = o.Ptr<bool>()) return *b ? 1.0f : 0.0f;
  if (const std::int64_t* i = o.Ptr<std::int64_t>()) return static_cast<float>(*i);
  if (const double* d = o.Ptr<double>()) {
    // From FLT_MAX plus half a float step on, rounding gives an infinity of the value's sign; written out,
    // since a plain cast of a value beyond the float range is undefined.
    constexpr double kFloatOverflow = 3.4028235677973366e38;  // 2^128 - 2^103
    if (*d >= kFloatOverflow) return std::numeric_limits<float>::infinity();
    if (*d <= -kFloatOverflow) return -std::numeric_limits<float>::infinity();
    // NaN fails both comparisons above and stays NaN through the cast.
    return static_cast<float>(*d);
  }
  if (const std::string* text = o.Ptr<std::string>()) return ParseFloat(*text);
  NotConvertible("Float", o);
}

// The UTF-16 code units of a UTF-8 text; invalid sequences count as U+FFFD, as when the text is decoded.
std::u16string Utf16Units(std::string_view text) {
  // Decoding first replaces broken sequences, and the loop below depends on it: it reads the
  // continuation bytes a lead byte promises without checking for the end.
  const std::string valid =
      Quillmore::Encoding::GetString({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  std::u16string units;
  // The byte count is enough room: one to three bytes make one unit, four bytes make two.
  units.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    const auto lead = static_cast<unsigned char>(valid[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte, 5, 4 or 3 of them for lengths 2, 3 and 4.
    // For the bytes C3 A9, 3 shifted by 6 and joined with 0x29 gives U+00E9.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
    i += static_cast<std::size_t>(length);
    if (cp < 0x10000) {
      units.push_back(static_cast<char16_t>(cp));
    } else {
      // Above U+FFFF a character becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
      // upper bits 0x3D give D83D and lower ten bits 0x200 give DE00.
      cp -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
  }
  return units;
}

// The 32-bit text hash: two interleaved multiply-by-33-and-xor chains over the code units, stopping at
// the end or at a zero unit, combined as h1 + h2 * 1566083941, all with wrapping 32-bit arithmetic.
std::int32_t TextHash(std::u16string_view units) {
  // Units at even positions feed h1, those at odd positions h2. For the single unit "a" (97), h1
  // becomes 177573 xor 97 = 177604, h2 stays 5381, and the result is 372029373.
  std::uint32_t h1 = 5381;
  std::uint32_t h2 = 5381;
  for (std::size_t i = 0; i < units.size() && units[i] != 0; i += 2) {
    h1 = (h1 * 33u) ^ units[i];
    // Keeps an odd-length text from being read past its end, and ends the hash when the zero unit
    // falls on an odd position, which the loop condition does not look at.
    if (i + 1 >= units.size() || units[i + 1] == 0) break;
    h2 = (h2 * 33u) ^ units[i + 1];
  }
  return static_cast<std::int32_t>(h1 + h2 * 1566083941u);
}

engine::Shader* NamedShader(std::string_view name) {
  if (engine::Shader* shader = engine::Shader::Find(name)) return shader;
  return engine::Shader::Register(std::string(name));
}

}  // namespace

// Put together on each call, so it follows the current device facts. LuaPath relies on the closing
// "/" when it appends "lua/" directly.
std::string Util::DataPath() {
  return fmt::format("{0}/{1}/", engine::Device::Facts().persistentDataPath, AppConst::AppName);
}

std::string Util::GetAssetPath(std::string_view path) {
  return CombinePath(DataPath(), path);
}

std::string Util::GetAssetDirectory(std::string_view path) {
  return CombinePath(DataPath(), path);
}

std::string Util::AppContentPath() {
  // Each branch ends its result with "/", so joining a name to it adds no second one.
  const engine::DeviceFacts& facts = engine::Device::Facts();
  switch (facts.platform) {
    case engine::RuntimePlatform::Android:
      return "jar:file://" + facts.dataPath + "!/assets/";
    case engine::RuntimePlatform::IPhonePlayer:
      return facts.dataPath + "/Raw/";
    default:
      return facts.dataPath + (AppConst::BundleDebugMode ? "/BundleDebug/" : "/StreamingAssets/");
  }
}

std::string Util::StreamingAssetsPath() {
  return fmt::format("jar:file://{0}!/assets/", engine::Device::Facts().dataPath);
}

const std::string& Util::AppAssetsPath() {
  // The mutex guards the cached path against both concurrent first calls and the reset listener,
  // which the static initialiser registers just once.
  static std::mutex mutex;
  static std::optional<std::string> path;
  // Taken again in the next run.
  static const bool resetRegistered = (engine::Engine::AddResetListener([] {
                                         std::lock_guard lock(mutex);
                                         path.reset();
                                       }),
                                       true);
  (void)resetRegistered;
  std::lock_guard lock(mutex);
  if (!path) path = CombinePath(AppContentPath(), LuaConst::osDir());
  // The reference points into the cached optional and outlives the lock, but the reset listener
  // destroys the string, so callers must not hold it across an engine reset.
  return *path;
}

std::string Util::LuaPath() {
  return AppConst::LuaBundleMode ? DataPath() + "lua/" : AppConst::FrameworkRoot() + "/Lua/";
}

bool Util::IsAndroid64bit() {
  return engine::Device::Facts().pointerSize == 8;
}

std::string Util::md5(std::string_view source) {
  foundation::Md5Context context;
  return Quillmore::MD5::ToString(
      context.Digest({reinterpret_cast<const std::uint8_t*>(source.data()), source.size()}));
}

std::string Util::md5file(std::string_view file) {
  try {
    foundation::Md5Context context;
    return Quillmore::MD5::ToString(context.DigestFile(file));
  } catch (const std::exception& e) {
    // The caller gets a plain engine::Error for a missing and for an unreadable file alike; only
    // the message tells them apart.
    throw engine::Error(std::string("md5file() fail, error:") + e.what());
  }
}

// ---- conversions and small values ----

int Util::Int(const engine::Value& o) {
  return static_cast<int>(ToInteger("Int", o, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max()));
}

float Util::Float(const engine::Value& o) {
  double value = ToFloat(o);
  // Two decimals as a double-precision round does it: scale, round half to even, scale back; magnitudes
  // this large have no decimals to round.
  if (std::fabs(value) < 1e16) value = std::nearbyint(value * 100.0) / 100.0;
  return static_cast<float>(value);
}

std::int64_t Util::Long(const engine::Value& o) {
  return ToInteger("Long", o, std::numeric_limits<std::int64_t>::min(),
                   std::numeric_limits<std::int64_t>::max());
}

int Util::Random(int min, int max) {
  // The argument types pick the overload, and with it the upper end: Random(1, 3) gives 1 or 2,
  // while the float form can also give 3.
  return engine::Random::Shared().Range(min, max);
}

float Util::Random(float min, float max) {
  return engine::Random::Shared().Range(min, max);
}

std::string Util::Uid(std::string_view uid) {
  // "a_b_42" gives "42", and a text ending in "_" gives the empty text.
  const std::size_t last = uid.rfind('_');
  return std::string(last == std::string_view::npos ? uid : uid.substr(last + 1));
}

std::int64_t Util::GetTime() {
  using namespace std::chrono;
  // This is the wall clock, which can be set back, so a later call may return a smaller number.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Util::GetFileText(std::string_view path) {
  return foundation::DecodeText(foundation::ReadAllBytes(path));
}

bool Util::NetAvailable() {
  return engine::Device::Facts().networkReachability != engine::Reachability::None;
}

bool Util::IsWifi() {
  return engine::Device::Facts().networkReachability == engine::Reachability::LocalAreaNetwork;
}

std::string Util::GetDeviceIdentifierString() {
  const std::int32_t hash = TextHash(Utf16Units(engine::Device::Facts().deviceUniqueIdentifier));
  // In 64 bits the absolute value is defined for every hash; the lowest one keeps its sign.
  const std::int64_t wide = hash;
  // The sign is dropped, so the hashes 5 and -5 both give "5".
  const std::int64_t shown =
      hash == std::numeric_limits<std::int32_t>::min() ? wide : (wide < 0 ? -wide : wide);
  return std::to_string(shown);
}

int Util::CheckRuntimeFile() {
  return 0;
}

// ---- scene objects ----

engine::SceneObject* Util::Child(engine::SceneObject* go, std::string_view subnode) {
  return go ? Child(go->GetTransform(), subnode) : nullptr;
}

engine::SceneObject* Util::Child(engine::Transform* go, std::string_view subnode) {
  if (!go) return nullptr;
  engine::Transform* found = go->Find(subnode);
  return found ? found->GetSceneObject() : nullptr;
}

engine::SceneObject* Util::Peer(engine::SceneObject* go, std::string_view subnode) {
  return go ? Peer(go->GetTransform(), subnode) : nullptr;
}

engine::SceneObject* Util::Peer(engine::Transform* go, std::string_view subnode) {
  // A root object has no parent; Child then receives null and returns none. The search starts at
  // the parent, so an object's own name can find the object itself.
  return go ? Child(go->Parent(), subnode) : nullptr;
}

void Util::ClearChild(engine::Transform* go) {
  if (!go) return;
  // Works on its own copy of the list. The objects go only at the end of the frame, so they are
  // still there on return, and children added after this call are not affected.
  const std::vector<engine::Transform*> children = go->Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) engine::Destroy((*it)->GetSceneObject());
}

void Util::RecursiveSetLayer(engine::Transform* t, int layer) {
  if (!t) return;
  t->GetSceneObject()->SetLayer(layer);
  for (engine::Transform* child : t->Children()) RecursiveSetLayer(child, layer);
}

void Util::SetOrderInLayer(engine::SceneObject* model, int LayerIndex) {
  if (!model) return;
  // Sets the value once: a renderer that is inactive now keeps its old order when it is activated
  // later.
  for (engine::Renderer* r : model->GetComponentsInChildren<engine::Renderer>()) r->sortingOrder = LayerIndex;
}

void Util::SetModelRenderQ(engine::SceneObject* model, int renderQ) {
  if (!model) return;
  for (engine::Renderer* r : model->GetComponentsInChildren<engine::Renderer>())
    for (const auto& m : r->GetMaterials())
      if (m) m->SetRenderQueue(renderQ);
}

// ---- model gray and colour ----

void Util::SetModelGray(engine::SceneObject* model, bool gray) {
  if (!model) return;
  // Ungraying sets this fixed shader; the one a material had before is not remembered.
  engine::Shader* shader = NamedShader(gray ? "Custom/BlackAndWhiteShader" : "Toon/Version 5/Lite/Default");
  for (engine::SkinnedMeshRenderer* r : model->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
    for (const auto& m : r->GetMaterials()) {
      if (!m) continue;
      // A shader switch gives the material the new shader's queue; the model keeps its own.
      const int queue = m->RenderQueue();
      m->SetShader(shader);
      m->SetRenderQueue(queue);
    }
  }
}

void Util::ResetShaderColor(engine::SceneObject* go, int r, int g, int b, int wr, int wg, int wb) {
  if (!go) return;
  for (engine::SkinnedMeshRenderer* renderer :
       go->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
    const std::shared_ptr<engine::Material> m = renderer->GetMaterial();
    if (!m) continue;
    // The name alone chooses the colour set, so a weapon material with wr at 0 stays as it is and
    // does not fall back to r, g, b.
    if (m->Name().find("weapon") != std::string::npos) {
      if (wr > 0) m->SetColor("_MainColor", engine::Color(wr / 255.0f, wg / 255.0f, wb / 255.0f, 1.0f));
    } else if (r > 0) {
      m->SetColor("_MainColor", engine::Color(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f));
    }
  }
}

void Util::ResetEnvironmentColor(const engine::Color& color) {
  engine::RenderSettings::SetAmbientSkyColor(color);
}

void Util::ResetShader(engine::SceneObject*) {}

void Util::AutoAdjustCameraRect(engine::Camera*, int, int, int, int) {}

// ---- curves ----

engine::Vector3 Util::CalculateCubicBezierPoint(float t, const engine::Vector3& p0, const engine::Vector3& p1,
                                                const engine::Vector3& p2) {
  // The three weights add up to 1: at t = 0.5 they are 0.25, 0.5 and 0.25, so the control point
  // pulls the curve without lying on it.
  const float u = 1.0f - t;
  const float tt = t * t;
  const float uu = u * u;
  engine::Vector3 p = uu * p0;
  p += 2.0f * u * t * p1;
  p += tt * p2;
  return p;
}

std::vector<engine::Vector3> Util::GetBeizerList(const engine::Vector3& startPoint,
                                                 const engine::Vector3& controlPoint,
                                                 const engine::Vector3& endPoint, int segmentNum) {
  std::vector<engine::Vector3> points;
  // Also keeps a negative count from turning into a huge size in reserve.
  if (segmentNum <= 0) return points;
  points.reserve(static_cast<std::size_t>(segmentNum));
  for (int i = 1; i <= segmentNum; ++i) {
    // Four segments give t = 0.25, 0.5, 0.75 and 1. Computing t from i, not by adding steps, makes
    // the last one exactly 1, so the curve ends on endPoint.
    const float t = static_cast<float>(i) / static_cast<float>(segmentNum);
    points.push_back(CalculateCubicBezierPoint(t, startPoint, controlPoint, endPoint));
  }
  return points;
}

// ---- logging ----

void Util::Log(std::string_view str) {
  engine::ScriptLog::Info(str);
}
void Util::LogWarning(std::string_view str) {
  engine::ScriptLog::Warning(str);
}
void Util::LogError(std::string_view str) {
  engine::ScriptLog::Error(str);
}

// ---- web requests ----

std::shared_ptr<engine::HttpRequest> Util::MakeWebRequest(std::string_view url) {
  const std::string scheme = engine::AsciiLower(url.substr(0, url.find(':')));
  // The colon is tested separately because without one substr takes the whole text, and a bare
  // "http" would pass as a scheme.
  if (url.find(':') == std::string_view::npos || (scheme != "http" && scheme != "https")) return nullptr;
  return std::make_shared<engine::HttpRequest>(std::string(url));
}

}  // namespace Brimwick
