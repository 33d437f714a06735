/*
 * Supplies the free functions that the atlas bake leans on: checking settings, choosing and
 * resetting shader properties, measuring submeshes, driving step routines and writing pixels.
 * CollectPropertyNames filters the standard table and the custom names by what the result material
 * has, and AdjustNonTextureProperties takes a list of that kind to reset the matching scalars and
 * colours. CopyScaledAndPad does the pixel work: it turns placements into clipped copy plans, then
 * writes the atlas band by band. The functions share no mutable state; the one static, the
 * property table, is built on first use and then read.
 */
#include "baking/texture/detail/combiner_steps.h"

#include <algorithm>
#include <cstring>

namespace Quillmore::Vorn::Core::detail {

// The list is returned by reference and its entries are shared pointers, so property lists filled
// from it point at the same objects; changing an entry would change it for every holder. Table
// order becomes the order of the collected properties.
const ShaderTexturePropertyList& StandardTextureProperties() {
  static const ShaderTexturePropertyList table = [] {
    ShaderTexturePropertyList t;
    for (const char* name :
         {"_MainTex", "_BumpMap", "_Normal", "_BumpSpecMap", "_DecalTex", "_Detail", "_GlossMap", "_Illum",
          "_LightTextureB0", "_ParallaxMap", "_ShadowOffset", "_TranslucencyMap", "_SpecMap", "_SpecGlossMap",
          "_TranspMap", "_MetallicGlossMap", "_OcclusionMap", "_EmissionMap", "_DetailMask"}) {
      const std::string n = name;
      // The flag marks a normal map and is set for these two names alone; _BumpSpecMap, for
      // example, stays unflagged and gets the plain fallback colour from ColorIfNoTexture.
      t.push_back(std::make_shared<ShaderTextureProperty>(n, n == "_BumpMap" || n == "_Normal"));
    }
    return t;
  }();
  return table;
}

// The normal-map flag is tested before any name. Its colour encodes a normal pointing straight out
// of the surface, so a missing map adds no relief; white for occlusion likewise means unoccluded.
// Names not listed get white with zero alpha.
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

// Each value is followed by its precision in the argument list, because the nested braces take the
// next argument. With decimals 2, an x of 0.25 prints as "x:0.25" and a width of 1 as
// "width:1.00".
std::string RectText(const DRect& r, int decimals) {
  const engine::Rect f = r.GetRect();
  return fmt::format("(x:{:.{}f}, y:{:.{}f}, width:{:.{}f}, height:{:.{}f})", f.x, decimals, f.y, decimals,
                     f.width, decimals, f.height, decimals);
}

// Runs a nested routine to its end before the outer one takes its next step. Only the call at
// depth 0 sets and clears the running flag, so callers must start there for the flag to be right.
void RunRoutineToEnd(engine::StepRoutine& cor, int recursionDepth, bool& running) {
  if (recursionDepth == 0) running = true;
  // Cleared however the routine ends, an error of its body included.
  struct Clear {
    int depth;
    bool& flag;
    ~Clear() {
      if (depth == 0) flag = false;
    }
  } clear{recursionDepth, running};
  // Depths 0 to 20 run. A routine at depth 21 is logged and left unstepped, while its parent
  // carries on with its own next step.
  if (recursionDepth > 20) {
    Log::Error("Recursion Depth Exceeded.");
    return;
  }
  while (cor.MoveNext())
    if (engine::StepRoutine* nested = cor.CurrentRoutine())
      RunRoutineToEnd(*nested, recursionDepth + 1, running);
}

// Sums half the cross product's length per triangle: corners (0,0,0), (2,0,0), (0,3,0) give 6 / 2
// = 3. An unknown submesh counts as 0.
float SubmeshArea(const engine::Mesh& m, int submeshIdx) {
  if (submeshIdx < 0 || submeshIdx >= m.SubMeshCount()) return 0.0f;
  const std::vector<int>& tris = m.GetTriangles(submeshIdx);
  // An index outside the vertex array yields a default vector instead of reading past the end.
  auto vertex = [&](int i) {
    return i >= 0 && static_cast<std::size_t>(i) < m.vertices.size() ? m.vertices[static_cast<std::size_t>(i)]
                                                                     : engine::Vector3();
  };
  float area = 0.0f;
  // Adding 2 to i, not subtracting from the unsigned size, keeps an empty list from wrapping
  // around; one or two leftover indices are ignored.
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    const engine::Vector3 a = vertex(tris[i]), b = vertex(tris[i + 1]), c = vertex(tris[i + 2]);
    area += engine::Vector3::Cross(b - a, c - a).Magnitude() / 2.0f;
  }
  return area;
}

// With all set, every failing check is logged before false comes back; otherwise the first failure
// ends the run.
bool CheckSettings(bool hasObjects, const BakeSettings& s, int maxAtlasPadding, bool all) {
  bool ok = true;
  // The return value tells the caller whether to stop now. The && at each use means it runs, and
  // logs, only when the check has failed.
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

// Appends to out without clearing it, standard names first and then custom ones. Only a null
// material makes it fail; a custom name the material lacks is skipped, with a warning if those are
// on.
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

// A setting is touched only when its texture property is in props and the material has the setting
// itself.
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

// Nearest-pixel copy with a frame of repeated edge pixels. Without grow, atlas must already hold w
// * h * 3 bytes; with grow, it should come in empty, so that resizing supplies zeros wherever no
// placement writes.
void CopyScaledAndPad(const std::vector<Placement>& placed, int padding, std::vector<std::uint8_t>& atlas,
                      int w, int h, bool rowsFromTop, bool grow) {
  // Per-placement values worked out once, before any row is written. The x and y bounds are
  // inclusive atlas coordinates, jTo is exclusive, and yFrom to yTo covers the frame rows too.
  struct Plan {
    CopySource src;
    std::size_t sourceRow;
    std::int64_t yStep, x0, y0, x1, y1, jFrom, jTo, yFrom, yTo;
    bool straight;                       // one source column a target column
    bool bgr;                            // 3-byte blue, green, red pixels, the baking buffers'
    std::vector<std::uint32_t> offsets;  // of each written column's source pixel within its row
  };
  if (w < 1 || h < 1) return;
  const std::int64_t p = std::max(padding, 0);
  std::vector<Plan> plans;
  for (const Placement& placement : placed) {
    const CopySource& src = placement.src;
    const TargetRect& t = placement.t;
    // Empty sides are dropped here because the steps below divide by the target size.
    if (src.width < 1 || src.height < 1 || t.w < 1 || t.h < 1) continue;
    Plan plan;
    plan.src = src;
    plan.sourceRow = static_cast<std::size_t>(src.width) * static_cast<std::size_t>(src.pixelBytes);
    // Source pixels per target pixel in 16.16 fixed point, rounded down so the last target column
    // stays inside the source. Scaling 4 columns to 2 gives 131072, which picks columns 0 and 2.
    const std::int64_t xStep = static_cast<std::int64_t>(src.width) * 65536 / t.w;
    plan.yStep = static_cast<std::int64_t>(src.height) * 65536 / t.h;
    plan.x0 = t.x, plan.y0 = t.y, plan.x1 = plan.x0 + t.w - 1, plan.y1 = plan.y0 + t.h - 1;
    // Clips the columns to the atlas: x0 = -2 with width 8 in an atlas 4 wide gives jFrom 2 and
    // jTo 6, landing on columns 0 to 3.
    plan.jFrom = std::max<std::int64_t>(0, -plan.x0);
    plan.jTo = std::min<std::int64_t>(t.w, w - plan.x0);
    plan.yFrom = std::max<std::int64_t>(plan.y0 - p, 0);
    plan.yTo = std::min<std::int64_t>(plan.y1 + p, h - 1);
    plan.straight = xStep == 65536;
    plan.bgr = src.pixelBytes == 3 && src.r == 2 && src.g == 1 && src.b == 0;
    if (!plan.straight)
      for (std::int64_t j = plan.jFrom; j < plan.jTo; ++j)
        plan.offsets.push_back(static_cast<std::uint32_t>(src.pixelBytes * ((j * xStep) >> 16)));
    plans.push_back(std::move(plan));
  }
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
  auto writeRow = [&](const Plan& plan, std::int64_t y, std::uint8_t* row) {
    // The rectangle row this row repeats; a frame row repeats only a row that is in the atlas.
    const std::int64_t ry = std::clamp(y, plan.y0, plan.y1);
    if (ry < 0 || ry >= h || plan.jFrom >= plan.jTo) return;
    const CopySource& src = plan.src;
    // With 4 source rows stretched over 8, yStep is 32768, so rectangle row 5 reads source row 5 *
    // 32768 >> 16 = 2.
    const std::int64_t sy = ((ry - plan.y0) * plan.yStep) >> 16;  // from the bottom
    const std::uint8_t* from =
        src.bytes + static_cast<std::size_t>(src.rowsFromTop ? src.height - 1 - sy : sy) * plan.sourceRow;
    std::uint8_t* out = row + 3 * static_cast<std::size_t>(plan.x0 + plan.jFrom);
    const std::size_t n = static_cast<std::size_t>(plan.jTo - plan.jFrom);
    if (plan.bgr && plan.straight) {
      const std::uint8_t* q = from + 3 * static_cast<std::size_t>(plan.jFrom);
      for (std::size_t j = 0; j < 3 * n; j += 3) {
        out[j] = q[j + 2];
        out[j + 1] = q[j + 1];
        out[j + 2] = q[j];
      }
    } else if (plan.bgr) {
      for (std::size_t j = 0; j < n; ++j, out += 3) {
        const std::uint8_t* q = from + plan.offsets[j];
        out[0] = q[2];
        out[1] = q[1];
        out[2] = q[0];
      }
    } else {
      const std::size_t step = static_cast<std::size_t>(src.pixelBytes);
      for (std::size_t j = 0; j < n; ++j, out += 3) {
        const std::uint8_t* q =
            from + (plan.straight ? (static_cast<std::size_t>(plan.jFrom) + j) * step : plan.offsets[j]);
        out[0] = q[src.r];
        out[1] = q[src.g];
        out[2] = q[src.b];
      }
    }
    if (p == 0) return;
    // The side frames copy from pixels just written to this row, so they must come after the
    // image. A side whose edge column is clipped away has no pixel to repeat and gets no frame.
    if (plan.x0 >= 0 && plan.x0 < w) {
      const std::uint8_t* edge = row + 3 * static_cast<std::size_t>(plan.x0);
      for (std::int64_t x = std::max<std::int64_t>(plan.x0 - p, 0); x < plan.x0; ++x)
        std::memcpy(row + 3 * static_cast<std::size_t>(x), edge, 3);
    }
    if (plan.x1 >= 0 && plan.x1 < w) {
      const std::uint8_t* edge = row + 3 * static_cast<std::size_t>(plan.x1);
      for (std::int64_t x = plan.x1 + 1; x <= std::min<std::int64_t>(plan.x1 + p, w - 1); ++x)
        std::memcpy(row + 3 * static_cast<std::size_t>(x), edge, 3);
    }
  };
  constexpr std::int64_t kBand = 16;
  for (std::int64_t m0 = 0; m0 < h; m0 += kBand) {
    const std::int64_t m1 = std::min<std::int64_t>(m0 + kBand, h);
    // Must come before atlas.data() is read below, since growing may move the buffer.
    if (grow) atlas.resize(static_cast<std::size_t>(m1) * rowBytes);
    // Storage rows m0..m1-1 are atlas rows yLow..yHigh.
    const std::int64_t yLow = rowsFromTop ? h - m1 : m0, yHigh = rowsFromTop ? h - 1 - m0 : m1 - 1;
    // Every atlas row falls in one band and plans run in list order, so where placements or their
    // frames overlap, the later one wins whatever the band height. For h = 20 stored top first,
    // the bands cover atlas rows 4 to 19, then 0 to 3.
    for (const Plan& plan : plans)
      for (std::int64_t y = std::max(yLow, plan.yFrom); y <= std::min(yHigh, plan.yTo); ++y)
        writeRow(plan, y, atlas.data() + static_cast<std::size_t>(rowsFromTop ? h - 1 - y : y) * rowBytes);
  }
}

}  // namespace Quillmore::Vorn::Core::detail
