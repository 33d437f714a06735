#include "baking/texture/detail/combiner_steps.h"

namespace Quillmore::Vorn::Core::detail {

const ShaderTexturePropertyList& StandardTextureProperties() {
  static const ShaderTexturePropertyList table = [] {
    ShaderTexturePropertyList t;
    for (const char* name :
         {"_MainTex", "_BumpMap", "_Normal", "_BumpSpecMap", "_DecalTex", "_Detail", "_GlossMap", "_Illum",
          "_LightTextureB0", "_ParallaxMap", "_ShadowOffset", "_TranslucencyMap", "_SpecMap", "_SpecGlossMap",
          "_TranspMap", "_MetallicGlossMap", "_OcclusionMap", "_EmissionMap", "_DetailMask"}) {
      const std::string n = name;
      t.push_back(std::make_shared<ShaderTextureProperty>(n, n == "_BumpMap" || n == "_Normal"));
    }
    return t;
  }();
  return table;
}

engine::Color ColorIfNoTexture(const ShaderTextureProperty& p) {
  if (p.isNormalMap) return engine::Color(0.5f, 0.5f, 1.0f, 1.0f);
  if (p.name == "_ParallaxMap" || p.name == "_EmissionMap" || p.name == "_DetailMask")
    return engine::Color(0.0f, 0.0f, 0.0f, 0.0f);
  if (p.name == "_OcclusionMap") return engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
  return engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
}

std::string Milliseconds(double ms) {
  return fmt::format("{:.5f}", ms);
}

std::string RectText(const DRect& r, int decimals) {
  const engine::Rect f = r.GetRect();
  return fmt::format("(x:{:.{}f}, y:{:.{}f}, width:{:.{}f}, height:{:.{}f})", f.x, decimals, f.y, decimals,
                     f.width, decimals, f.height, decimals);
}

bool CheckSettings(bool hasObjects, const BakeSettings& s, int maxAtlasPadding, bool all) {
  bool ok = true;
  auto fail = [&](const std::string& message) {
    Log::Error(message);
    ok = false;
    return !all;
  };
  if (!hasObjects && fail("No meshes to combine. Please assign some meshes to combine.")) return false;
  if (s.atlasPadding < 0 && fail("Atlas padding must be zero or greater.")) return false;
  // Wider frames would only push every image out of any atlas; the packer's padded sizes stay small.
  if (s.atlasPadding > maxAtlasPadding &&
      fail("Atlas padding must be " + std::to_string(maxAtlasPadding) + " or less."))
    return false;
  if ((s.maxTilingBakeSize < 2 || s.maxTilingBakeSize > 4096) &&
      fail("Invalid value for max tiling bake size."))
    return false;
  return ok;
}

bool CollectPropertyNames(ShaderTexturePropertyList& out, const engine::Material* resultMaterial,
                          const ShaderTexturePropertyList& custom, const BakeSettings& s) {
  if (!resultMaterial) {
    Log::Error("Please assign a result material. The combined mesh will use this material.");
    return false;
  }
  const bool warn = s.fullReport && s.At(KXLogLevel::warn);
  for (const auto& p : StandardTextureProperties()) {
    if (!resultMaterial->HasProperty(p->name)) continue;
    out.push_back(p);
    if (!warn) continue;
    if (resultMaterial->GetTextureOffset(p->name) != engine::Vector2(0, 0))
      Log::Warning("Result material has non-zero offset. This is may be incorrect.");
    if (resultMaterial->GetTextureScale(p->name) != engine::Vector2(1, 1))
      Log::Warning("Result material should have tiling of 1,1");
  }
  for (const auto& p : custom) {
    if (!p) continue;
    if (resultMaterial->HasProperty(p->name)) {
      out.push_back(p);
      if (!warn) continue;
      if (resultMaterial->GetTextureOffset(p->name) != engine::Vector2(0, 0))
        Log::Warning("Result material has non-zero offset. This is probably incorrect.");
      if (resultMaterial->GetTextureScale(p->name) != engine::Vector2(1, 1))
        Log::Warning("Result material should probably have tiling of 1,1.");
    } else if (warn) {
      Log::Warning("Result material shader does not use property " + p->name +
                   " in the list of custom shader property names");
    }
  }
  return true;
}

void AdjustNonTextureProperties(engine::Material* resultMaterial, const ShaderTexturePropertyList& props,
                                const BakeSettings& s) {
  if (!resultMaterial || props.empty()) return;
  if (s.At(KXLogLevel::debug)) Log::Info("Adjusting non texture properties on result material");
  // Each setting on its own: one that fails leaves the others to be made.
  auto set = [&](const char* name, const std::function<void()>& apply) {
    if (!resultMaterial->HasProperty(name)) return;
    try {
      apply();
    } catch (const std::exception&) {
    }
  };
  for (const auto& p : props) {
    if (p->name == "_BumpMap") {
      set("_BumpScale", [&] { resultMaterial->SetFloat("_BumpScale", 1.0f); });
    } else if (p->name == "_ParallaxMap") {
      set("_Parallax", [&] { resultMaterial->SetFloat("_Parallax", 0.02f); });
    } else if (p->name == "_OcclusionMap") {
      set("_OcclusionStrength", [&] { resultMaterial->SetFloat("_OcclusionStrength", 1.0f); });
    } else if (p->name == "_EmissionMap") {
      set("_EmissionColor", [&] { resultMaterial->SetColor("_EmissionColor", engine::Color(0, 0, 0, 0)); });
      set("_EmissionScaleUI", [&] { resultMaterial->SetFloat("_EmissionScaleUI", 1.0f); });
    }
  }
}

}  // namespace Quillmore::Vorn::Core::detail
