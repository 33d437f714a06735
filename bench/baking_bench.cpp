// Texture baking from character part files to finished atlases, beside the floor of the work no bake can
// skip: reading the files, decoding their images (the same decoders) and one row copy per target row into
// the same rectangles. And the atlas packer alone, beside stb_rect_pack placing the same padded rectangles
// in the same atlas; and the shared-submesh check on two submeshes of 10,000 triangles.
//
// K part files of 128 to 512 pixels (the part table's sizes, cycling through the eight parts), slot 0 a
// PNG and slot 1 a JPEG of a gradient; each material has its own texture offset, so every file is its own
// texture set and its own rectangle in both atlases.

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "baking/atlas/kx_texture_packer.h"
#include "baking/kexforge_utility.h"
#include "baking/texture/texture_combiner.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/render/image_file.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "support/temp_package.h"

#include <stb_rect_pack.h>

namespace {

using Quillmore::Vorn::AtlasesAndRects;
using Quillmore::Vorn::Core::KXLogLevel;
using Quillmore::Vorn::Core::KXTexturePacker;
using Quillmore::Vorn::Core::TextureCombiner;
using Bytes = std::vector<std::uint8_t>;

struct PartKind {
  const char* part;
  int size;
};
constexpr PartKind kParts[8] = {{"chest", 512},  {"face", 128},   {"feet", 128},   {"head", 256},
                                {"L_hand", 128}, {"R_hand", 128}, {"weapon", 256}, {"wings", 256}};

// Material names by the part rule: an id of 7 characters and the part, 7 characters for a weapon, 5 for
// wings.
std::string MaterialName(int i, const PartKind& kind) {
  const std::string part = kind.part;
  if (part == "weapon") return "p" + std::string(6 - std::to_string(i).size(), '0') + std::to_string(i);
  if (part == "wings") return "w" + std::string(4 - std::to_string(i).size(), '0') + std::to_string(i);
  return "m" + std::string(6 - std::to_string(i).size(), '0') + std::to_string(i) + "_" + part;
}

Bytes Gradient(int size, int seed) {
  Bytes pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      std::uint8_t* p = &pixels[3 * (static_cast<std::size_t>(y) * size + x)];
      p[0] = static_cast<std::uint8_t>(x + seed);
      p[1] = static_cast<std::uint8_t>(y * 2 + seed);
      p[2] = static_cast<std::uint8_t>((x ^ y) + seed);
    }
  return pixels;
}

void Length(Bytes& out, std::size_t n) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
}

struct Bench {
  explicit Bench(int k) {
    engine::Log::SetConsole(false);
    engine::Device::Facts().persistentDataPath = folder.Path().string();
    const std::filesystem::path parts = folder.Path() / "zr5" / "combinedtextures";
    std::filesystem::create_directories(parts);
    engine::Shader* shader = engine::Shader::Register("Bench/Part", {"_MainTex", "_BumpMap"});
    result = std::make_shared<engine::Material>(shader);
    for (int i = 0; i < k; ++i) {
      const PartKind& kind = kParts[i % 8];
      const Bytes pixels = Gradient(kind.size, i);
      const Bytes png = engine::EncodePng(kind.size, kind.size, 3, pixels);
      const Bytes jpeg = engine::EncodeJpeg(kind.size, kind.size, 3, pixels, 90);
      Bytes file;
      Length(file, png.size());
      file.insert(file.end(), png.begin(), png.end());
      Length(file, jpeg.size());
      file.insert(file.end(), jpeg.begin(), jpeg.end());
      const std::string name = MaterialName(i, kind);
      // Part files are named in lower case.
      std::string fileName = name + ".bytes";
      for (char& c : fileName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::ofstream(parts / fileName, std::ios::binary)
          .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
      files.push_back(parts / fileName);
      sizes.push_back(kind.size);

      auto material = std::make_shared<engine::Material>(shader);
      material->SetName(name);
      // An offset of its own: one texture set per file, none merged.
      material->SetTextureOffset("_MainTex", {static_cast<float>(3 * i), 0});
      material->SetTextureOffset("_BumpMap", {static_cast<float>(3 * i), 0});
      engine::SceneObject* go = engine::SceneObject::Create(name);
      auto mesh = std::make_shared<engine::Mesh>();
      mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
      mesh->uv[0] = {{0, 0}, {1, 0}, {0, 1}};
      mesh->SetTriangles({0, 1, 2}, 0);
      go->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
      go->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({material});
      objects.emplace_back(go);
    }
  }
  ~Bench() { engine::Engine::Reset(); }

  // One bake from the files; false when it failed.
  bool Bake(AtlasesAndRects& out, TextureCombiner& combiner) {
    combiner.atlasPadding(1);
    combiner.maxAtlasSize(4096);
    combiner.LOG_LEVEL = KXLogLevel::error;
    Quillmore::Vorn::Core::CombineTexturesIntoAtlasesResult outcome;
    combiner.CombineTexturesIntoAtlases(out, result.get(), &objects, nullptr, outcome);
    return outcome.success;
  }

  zr5::test::TempFolder folder;
  std::shared_ptr<engine::Material> result;
  TextureCombiner::ObjectList objects;
  std::vector<std::filesystem::path> files;
  std::vector<int> sizes;
};

void BM_BakeFromPartFiles(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  int atlasW = 0, atlasH = 0;
  for (auto _ : state) {
    TextureCombiner combiner;
    AtlasesAndRects out;
    if (!bench.Bake(out, combiner)) {
      state.SkipWithError("the bake failed");
      break;
    }
    atlasW = out.atlases[0]->Width();
    atlasH = out.atlases[0]->Height();
    benchmark::DoNotOptimize(out.atlases[1]->Pixels().data());
  }
  state.counters["atlas_w"] = atlasW;
  state.counters["atlas_h"] = atlasH;
}
BENCHMARK(BM_BakeFromPartFiles)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

// The floor: read each file, decode its two images with the same decoders, and copy one source row per
// target row into the rectangles the bake places them in (both atlases).
void BM_FloorDecodeAndRowCopies(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  TextureCombiner combiner;
  AtlasesAndRects out;
  if (!bench.Bake(out, combiner)) {
    state.SkipWithError("the bake failed");
    return;
  }
  const std::vector<engine::Rect> rects = combiner.__createAtlasesKXTexturePacker;
  const int w = out.atlases[0]->Width(), h = out.atlases[0]->Height();
  Bytes atlas[2] = {Bytes(static_cast<std::size_t>(w) * h * 3), Bytes(static_cast<std::size_t>(w) * h * 3)};
  for (auto _ : state) {
    for (std::size_t i = 0; i < bench.files.size(); ++i) {
      std::ifstream in(bench.files[i], std::ios::binary | std::ios::ate);
      Bytes file(static_cast<std::size_t>(in.tellg()));
      in.seekg(0);
      in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
      std::size_t at = 0;
      const engine::Rect& r = rects[i];
      const int tx = static_cast<int>(r.x * static_cast<float>(w)),
                ty = static_cast<int>(r.y * static_cast<float>(h));
      const int tw = static_cast<int>(r.width * static_cast<float>(w)),
                th = static_cast<int>(r.height * static_cast<float>(h));
      for (Bytes& target : atlas) {
        std::uint32_t n = 0;
        std::memcpy(&n, file.data() + at, 4);
        std::string error;
        const std::optional<engine::RgbImage> image = engine::DecodeImageRgb24(
            std::span<const std::uint8_t>(file.data() + at + 4, n), bench.sizes[i], error);
        at += 4 + n;
        if (!image) {
          state.SkipWithError("an image does not decode");
          return;
        }
        const std::size_t row = static_cast<std::size_t>(std::min(tw, image->width)) * 3;
        for (int y = 0; y < th; ++y)
          std::memcpy(&target[3 * (static_cast<std::size_t>(ty + y) * w + tx)],
                      image->pixels.data() + static_cast<std::size_t>(y % image->height) * image->width * 3,
                      row);
      }
    }
    benchmark::DoNotOptimize(atlas[1].data());
  }
}
BENCHMARK(BM_FloorDecodeAndRowCopies)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

// The packer's input for K sets of the part sizes: ideal sizes (a power of two less the padding).
std::vector<engine::Vector2> IdealSizes(int k) {
  std::vector<engine::Vector2> sizes;
  for (int i = 0; i < k; ++i) {
    const float s = static_cast<float>(kParts[i % 8].size - 2);
    sizes.emplace_back(s, s);
  }
  return sizes;
}

void BM_PackerAlone(benchmark::State& state) {
  const std::vector<engine::Vector2> sizes = IdealSizes(static_cast<int>(state.range(0)));
  int w = 0, h = 0;
  for (auto _ : state) {
    KXTexturePacker packer;
    packer.LOG_LEVEL = KXLogLevel::error;
    benchmark::DoNotOptimize(packer.GetRects(sizes, 8192, 1, w, h));
  }
  state.counters["atlas_w"] = w;
  state.counters["atlas_h"] = h;
}
BENCHMARK(BM_PackerAlone)->Arg(8)->Arg(32)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// The same padded rectangles placed by stb_rect_pack in the atlas our packer chose.
void BM_StbRectPack(benchmark::State& state) {
  const std::vector<engine::Vector2> sizes = IdealSizes(static_cast<int>(state.range(0)));
  KXTexturePacker packer;
  packer.LOG_LEVEL = KXLogLevel::error;
  int w = 0, h = 0;
  packer.GetRects(sizes, 8192, 1, w, h);
  std::vector<stbrp_node> nodes(static_cast<std::size_t>(w));
  std::vector<stbrp_rect> rects(sizes.size());
  bool all = true;
  for (auto _ : state) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      rects[i] = stbrp_rect{};
      rects[i].id = static_cast<int>(i);
      rects[i].w = static_cast<int>(sizes[i].x) + 2;
      rects[i].h = static_cast<int>(sizes[i].y) + 2;
    }
    stbrp_context context;
    stbrp_init_target(&context, w, h, nodes.data(), static_cast<int>(nodes.size()));
    all = stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size())) == 1;
    benchmark::DoNotOptimize(rects.data());
  }
  state.counters["all_packed"] = all ? 1 : 0;
}
BENCHMARK(BM_StbRectPack)->Arg(8)->Arg(32)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// Two submeshes of 10,000 triangles each, sharing one vertex at the end (the worst case for a scan that
// stops at the first shared vertex).
void BM_SharedSubmeshCheck(benchmark::State& state) {
  const int triangles = static_cast<int>(state.range(0));
  engine::Mesh mesh(2);
  mesh.vertices.resize(static_cast<std::size_t>(triangles) * 6);
  for (int s = 0; s < 2; ++s) {
    std::vector<int> list;
    for (int t = 0; t < triangles; ++t)
      for (int c = 0; c < 3; ++c) list.push_back(s * triangles * 3 + t * 3 + c);
    if (s == 1) list.back() = 0;
    mesh.SetTriangles(std::move(list), s);
  }
  Quillmore::Vorn::Core::MeshAnalysisResult result;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        Quillmore::Vorn::Core::KexforgeUtility::doSubmeshesShareVertsOrTris(mesh, result));
}
BENCHMARK(BM_SharedSubmeshCheck)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
