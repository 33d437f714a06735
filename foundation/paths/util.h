#pragma once
// Static helpers that every subsystem calls. Script-visible unless a member says otherwise.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/value.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {
class Camera;
class Component;
class DataAsset;
class HttpRequest;
class Material;
class SceneObject;
class Transform;
}  // namespace engine

namespace Brimwick {

class Util {
 public:
  Util() = delete;

  // --- Data folder and packaged-content paths: pure text, no file access. ---

  // The writable data folder: persistent data path + "/zr5/"; always ends with "/".
  static std::string DataPath();
  // DataPath joined with `path`: the empty text gives DataPath, an absolute path ("/...") is returned
  // unchanged, anything else is appended.
  static std::string GetAssetPath(std::string_view path);
  // The same join, for results that name a folder.
  static std::string GetAssetDirectory(std::string_view path);
  // Root of the packaged content: on Android "jar:file://" + application data path + "!/assets/"; on iOS
  // the data path + "/Raw/"; elsewhere (development runs) the data path + "/StreamingAssets/", or
  // + "/BundleDebug/" when AppConst::BundleDebugMode is set.
  static std::string AppContentPath();
  // "jar:file://" + application data path + "!/assets/" on every platform.
  static std::string StreamingAssetsPath();
  // AppContentPath() joined with the platform folder name ("Android"); computed on the first call and
  // kept for the run (until an engine reset), whatever changes later.
  static const std::string& AppAssetsPath();
  // Script folder: DataPath + "lua/" when AppConst::LuaBundleMode is set, else FrameworkRoot + "/Lua/".
  static std::string LuaPath();
  // The system targets Android: both are always false.
  static constexpr bool isIOS() { return false; }
  static constexpr bool isEditor() { return false; }
  // True when native pointers are 8 bytes wide. Not script-visible.
  static bool IsAndroid64bit();

  // --- Digests: a hash object of their own per call. ---

  // Lower-case hexadecimal MD5 (32 digits) of the UTF-8 bytes of `source`.
  static std::string md5(std::string_view source);
  // Lower-case hexadecimal MD5 of a file, read as a stream. Any failure throws engine::Error with the
  // message "md5file() fail, error:" followed by the underlying error's message.
  static std::string md5file(std::string_view file);

  // --- Script calls and the memory clean (defined with the Lua host, core/script/lua_manager.*). ---

  // Calls the script function module + "." + func with the arguments in order, through the facade's Lua
  // manager; does nothing (and logs nothing) without one or without the function. Include
  // "core/script/lua_manager.h" to call it.
  template <typename... A>
  static void CallMethod(std::string_view module, std::string_view func, const A&... args);
  // A full memory clean: the engine's unloading of unreferenced assets, then, with a Lua manager, a full
  // Lua collection.
  static void ClearMemory();

  // --- Widget gray effect and the data-asset shortcut (defined with the resource facade,
  // resources/util_resources.*). ---

  // SetGray on `target` and on each of its descendants that is active in the hierarchy, parents before
  // children; nothing for none.
  static void SetUIGray(engine::SceneObject* target, bool bState);
  // Grays a widget with the one shared gray material, or gives it back its default material. An object
  // that carries a text element is never touched. Graying records the object in GrayCount and, when there
  // is no GrayMaterial yet, makes it a copy of the built-in material "Other/UIGray" (a resource that is
  // missing or no material leaves the widget as it is). Un-graying a widget's graphic removes the object
  // from GrayCount. Whenever GrayCount ends up empty, GrayMaterial is let go at once; the next gray
  // request makes a new copy.
  static void SetGray(engine::SceneObject* target, bool bState);
  // The data asset of that name from the bundles, through the resource facade; none outside bundle mode or
  // when there is no such asset.
  static std::shared_ptr<engine::DataAsset> LoadAssetBundle(std::string_view assetName);
  // The objects grayed by SetGray, by instance id, and the shared material (none while nothing is gray).
  static std::map<int, engine::Handle<engine::SceneObject>> GrayCount;
  static std::shared_ptr<engine::Material> GrayMaterial;

  // --- Conversions and small values. ---

  // The value as a 32-bit integer: numbers rounded to the nearest integer, halves to the even neighbour;
  // texts parsed as decimal integers (blanks around and a sign allowed); true 1, false 0; none 0.
  // A text that is no integer throws engine::FormatError; a value outside the range, or of another kind,
  // throws engine::ArgumentError.
  static int Int(const engine::Value& o);
  // The value as a float (texts parsed as decimal numbers), then rounded to 2 decimals with halves to the
  // even neighbour, computed in double precision; magnitudes of 1e16 and more are not rounded. Errors as Int.
  static float Float(const engine::Value& o);
  // The value as a 64-bit integer, with the rules of Int.
  static std::int64_t Long(const engine::Value& o);
  // The engine's shared random generator: min up to but not including max (min when max <= min).
  static int Random(int min, int max);
  // The engine's shared random generator: from min to max, both included.
  static float Random(float min, float max);
  // The text after the last "_", or the whole text when it has none.
  static std::string Uid(std::string_view uid);
  // Milliseconds since 1970-01-01 00:00 UTC, now; the fraction dropped.
  static std::int64_t GetTime();
  // The whole file as text, its encoding taken from a byte-order mark (UTF-8 without one). A missing file
  // throws engine::FileNotFoundError, an unreadable one engine::IoError.
  static std::string GetFileText(std::string_view path);
  // The device reports some network reachability.
  static bool NetAvailable();
  // The device reports reachability over a local area network (Wi-Fi).
  static bool IsWifi();
  // The decimal text of the absolute value of the 32-bit text hash of the device's unique identifier; the
  // hash -2147483648, which has no positive counterpart, is given unchanged with its sign.
  static std::string GetDeviceIdentifierString();
  // 0: the runtime files are only checked in the editor, and this is never the editor.
  static int CheckRuntimeFile();

  // --- Scene objects. None arguments are ignored (nothing happens, none comes back). "Active" below means
  // active in the hierarchy: renderers of inactive objects are left alone. ---

  // The descendant at the "/"-separated path of names below the object, or none.
  static engine::SceneObject* Child(engine::SceneObject* go, std::string_view subnode);
  static engine::SceneObject* Child(engine::Transform* go, std::string_view subnode);
  // The same lookup from the object's parent; none for a root object.
  static engine::SceneObject* Peer(engine::SceneObject* go, std::string_view subnode);
  static engine::SceneObject* Peer(engine::Transform* go, std::string_view subnode);
  // Destroys every child object, the last child first, at the end of the frame.
  static void ClearChild(engine::Transform* go);
  // The layer of the object of `t` and then, depth first in child order, of every descendant.
  static void RecursiveSetLayer(engine::Transform* t, int layer);
  // The sorting order of every renderer of the object and its descendants that are active.
  static void SetOrderInLayer(engine::SceneObject* model, int LayerIndex);
  // The render queue of every material of every renderer of the object and its descendants that are
  // active; those renderers' materials become their own (see engine::Renderer::GetMaterials).
  static void SetModelRenderQ(engine::SceneObject* model, int renderQ);

  // --- Components below an object (defined in foundation/paths/util_components.h; include it to call them).
  // Nothing in the system calls them; they are not script-visible. ---

  // Destroys every T of the object (at the end of the frame), adds a new T and returns it; none for no
  // object. The transform form works on the transform's object.
  template <typename T>
  static T* Add(engine::SceneObject* go);
  template <typename T>
  static T* Add(engine::Transform* go);
  // The T of the child at the path `subnode` below the component's transform, or none when the child has
  // none. A missing component or child is the caller's error: engine::ArgumentError naming the path.
  template <typename T>
  static T* Get(engine::Component* component, std::string_view subnode);
  // The T of the child at `subnode` below the object; none when the object or the child is missing.
  template <typename T>
  static T* Get(engine::SceneObject* go, std::string_view subnode);
  template <typename T>
  static T* Get(engine::Transform* go, std::string_view subnode);

  // --- Model gray and colour. ---

  // For each material (made the renderer's own) of every skinned mesh renderer of the model and its
  // descendants, inactive ones included: the shader becomes "Custom/BlackAndWhiteShader" when `gray`,
  // else "Toon/Version 5/Lite/Default", and the material keeps the render queue it had. Either shader is
  // registered by name when nobody has yet.
  static void SetModelGray(engine::SceneObject* model, bool gray);
  // For every skinned mesh renderer of the object and its descendants, inactive ones included, that has a
  // first material (made the renderer's own):
  // "_MainColor" becomes (wr, wg, wb)/255 with alpha 1 on a material whose name contains "weapon" when
  // wr > 0, or (r, g, b)/255 on any other material when r > 0. Components are 0 to 255.
  static void ResetShaderColor(engine::SceneObject* go, int r, int g, int b, int wr, int wg, int wb);
  // The scene's ambient sky colour.
  static void ResetEnvironmentColor(const engine::Color& color);
  // Hooks that do nothing; callers keep calling them.
  static void ResetShader(engine::SceneObject* go);
  static void AutoAdjustCameraRect(engine::Camera* camera, int scaleWidth, int scaleHeight, int designWidth,
                                   int desginHeight);

  // --- Curves. ---

  // The point (1-t)²·p0 + 2(1-t)t·p1 + t²·p2 of the quadratic Bezier curve. Not script-visible.
  static engine::Vector3 CalculateCubicBezierPoint(float t, const engine::Vector3& p0,
                                                   const engine::Vector3& p1, const engine::Vector3& p2);
  // segmentNum points of the curve, at t = i/segmentNum for i = 1..segmentNum: the start point is not
  // among them, the end point is the last. Empty for segmentNum <= 0.
  static std::vector<engine::Vector3> GetBeizerList(const engine::Vector3& startPoint,
                                                    const engine::Vector3& controlPoint,
                                                    const engine::Vector3& endPoint, int segmentNum);

  // --- Logging, at the information, warning and error levels, through the script binding's logger
  // (engine/lua/script_log.h): nothing while its switch is off. ---

  static void Log(std::string_view str);
  static void LogWarning(std::string_view str);
  static void LogError(std::string_view str);
  // --- Web requests. ---

  // A new HTTP request for `url` when its scheme is "http" or "https" (any letter case), else none (a file
  // address, say). Requests speak HTTP/1.1 and validate the server certificate against the system's
  // certificate store; nothing turns that off.
  static std::shared_ptr<engine::HttpRequest> MakeWebRequest(std::string_view url);
};

}  // namespace Brimwick
