// One frame of a user interface: a root canvas of rows, each row a horizontal layout group of ten elements,
// every other element a text and the rest images with a layout element. The argument is the number of
// elements (1,000 or 5,000). Unchanged: nothing is written between frames, so a frame should cost next to
// nothing. One changed: one element's text changes every frame, which lays its row out again and rebuilds
// that text's mesh, not the canvas. Beside them, the bare engine step over the same number of plain
// objects with no UI on them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/screen.h"
#include "engine/startup/engine_types.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

constexpr int kPerRow = 10;
constexpr float kFrame = 1.0f / 30;

struct Ui {
  explicit Ui(int elements) {
    engine::RegisterEngineTypes();
    engine::Screen::SetSize(1280, 720);
    engine::SceneObject* root = engine::SceneObject::Create("Canvas");
    engine::Transform* canvas = root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>();
    root->AddComponent<engine::CanvasScaler>();
    const int rows = elements / kPerRow;
    for (int r = 0; r < rows; ++r) {
      engine::SceneObject* row = engine::SceneObject::Create("Row" + std::to_string(r), canvas);
      auto* rect = row->AddComponent<engine::RectTransform>();
      rect->sizeDelta = engine::Vector2(1200, 20);
      rect->SetAnchoredPosition(engine::Vector2(0, static_cast<float>(300 - (r % 30) * 20)));
      row->AddComponent<engine::HorizontalLayoutGroup>()->spacing = 4;
      for (int e = 0; e < kPerRow; ++e) {
        engine::SceneObject* o = engine::SceneObject::Create("Cell" + std::to_string(e), row->GetTransform());
        o->AddComponent<engine::RectTransform>();
        if (e % 2 == 0) {
          auto* text = o->AddComponent<engine::Text>();
          text->text = "cell " + std::to_string(r * kPerRow + e);
          texts.push_back(text);
        } else {
          o->AddComponent<engine::Image>();
          o->AddComponent<engine::LayoutElement>()->SetPreferredWidth(40);
        }
      }
    }
    // The first frames lay everything out and build every mesh.
    for (int i = 0; i < 3; ++i) engine::Engine::Get().Step(kFrame);
  }
  ~Ui() { engine::Engine::Reset(); }

  std::vector<engine::Text*> texts;
};

void BM_UiCanvasUnchanged(benchmark::State& state) {
  Ui ui(static_cast<int>(state.range(0)));
  for (auto _ : state) engine::Engine::Get().Step(kFrame);
  state.counters["elements"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_UiCanvasUnchanged)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_UiCanvasOneChanged(benchmark::State& state) {
  Ui ui(static_cast<int>(state.range(0)));
  engine::Text* changing = ui.texts[ui.texts.size() / 2];
  int n = 0;
  for (auto _ : state) {
    changing->SetText(n++ % 2 ? "a longer text" : "short");
    engine::Engine::Get().Step(kFrame);
  }
  state.counters["elements"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_UiCanvasOneChanged)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The same number of scene objects, each with a plain transform and nothing else.
void BM_UiBareEngineStep(benchmark::State& state) {
  engine::RegisterEngineTypes();
  for (int i = 0; i < state.range(0); ++i) engine::SceneObject::Create("Cell" + std::to_string(i));
  for (auto _ : state) engine::Engine::Get().Step(kFrame);
  engine::Engine::Reset();
}
BENCHMARK(BM_UiBareEngineStep)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
