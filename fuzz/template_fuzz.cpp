// Object templates and scene entries, our JSON forms of scene-object trees that bundles carry: any text is
// read or refused with a FormatError (never another exception, never a crash, whatever it nests); a
// template that reads builds its prototype, which copies; the log stays bounded.
#include <string>

#include "engine/asset/object_template.h"
#include "engine/asset/scene_asset.h"
#include "engine/core/scene_object.h"
#include "engine/log/error.h"
#include "engine/startup/engine_types.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  static const bool registered = (engine::RegisterEngineTypes(), true);
  (void)registered;
  try {
    engine::ObjectTemplate objectTemplate = engine::ObjectTemplate::FromText("fuzz", input.Text());
    engine::SceneObject* prototype = objectTemplate.Prototype();
    if (!prototype) zr5::fuzz::Fail("a template that reads builds no prototype");
    engine::SceneObject* copy = engine::Instantiate(*prototype);
    if (!copy) zr5::fuzz::Fail("a prototype does not copy");
    engine::DestroyImmediate(copy);
    engine::DestroyImmediate(prototype);
  } catch (const engine::FormatError&) {
  }
  try {
    (void)engine::SceneAsset::FromText("fuzz", input.Text());
  } catch (const engine::FormatError&) {
  }
  return 0;
}
