// Bone-pose stepping for a fight's worth of characters: 12 models of 40 bones each, every one playing a
// looped clip, one pose step per engine frame. Beside it, a bare loop that writes the same records into the
// same bone transforms: the difference is the player's cost over the data it must touch.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "fight/pose/ani_clip.h"
#include "fight/pose/ani_player.h"
#include "fight/pose/pose_types.h"

namespace {

using QV::Ostrel::AniClip;
using QV::Ostrel::AniPlayer;

constexpr int kModels = 12;
constexpr int kBones = 40;
constexpr int kFrames = 30;

// A looped clip over a chain of bones "b0", "b0/b1", ...: every part of every bone changes every frame.
std::shared_ptr<AniClip> MakeClip() {
  auto clip = std::make_shared<AniClip>();
  clip->SetName("idle.QVAni");
  clip->loop = true;
  std::string path;
  for (int b = 0; b < kBones; ++b) {
    path += (b ? "/b" : "b") + std::to_string(b);
    clip->boneinfo.push_back(path);
  }
  for (int f = 0; f < kFrames; ++f) {
    auto frame = std::make_shared<QV::Ostrel::Frame>();
    frame->fid = f;
    for (int b = 0; b < kBones; ++b) {
      auto m = std::make_shared<QV::Ostrel::PoseBoneMatrix>();
      m->t = engine::Vector3(static_cast<float>(f), static_cast<float>(b), 0);
      m->s = engine::Vector3::One * (1 + 0.01f * static_cast<float>(f));
      m->r = engine::Quaternion::Euler(engine::Vector3(0, static_cast<float>(f * 3), 0));
      m->tag = QV::Ostrel::changetag::All;
      frame->bonesinfo.push_back(m);
    }
    clip->frames.push_back(std::move(frame));
  }
  return clip;
}

struct Crowd {
  Crowd() {
    QV::Ostrel::RegisterPoseTypes();
    clip = MakeClip();
    for (int m = 0; m < kModels; ++m) {
      engine::SceneObject* model = engine::SceneObject::Create("model" + std::to_string(m));
      engine::Transform* parent = model->GetTransform();
      std::vector<engine::Transform*> chain;
      for (int b = 0; b < kBones; ++b) {
        parent = engine::SceneObject::Create("b" + std::to_string(b), parent)->GetTransform();
        chain.push_back(parent);
      }
      bones.push_back(std::move(chain));
      auto* player = model->AddComponent<AniPlayer>();
      player->Clips.emplace_back(clip.get());
      player->Play("idle.QVAni");
    }
  }
  ~Crowd() { engine::Engine::Reset(); }

  std::shared_ptr<AniClip> clip;
  std::vector<std::vector<engine::Transform*>> bones;
};

void BM_PosePlayerStep(benchmark::State& state) {
  Crowd crowd;
  for (auto _ : state) engine::Engine::Get().Step(AniPlayer::REFFPS);
  state.SetItemsProcessed(state.iterations() * kModels);
  state.counters["bones"] = kModels * kBones;
}
BENCHMARK(BM_PosePlayerStep);

// The same records into the same transforms, one frame per iteration, without a player or an engine step.
void BM_BareRecordCopy(benchmark::State& state) {
  Crowd crowd;
  int frame = 0;
  for (auto _ : state) {
    const auto& records = crowd.clip->frames[static_cast<std::size_t>(frame)]->bonesinfo;
    for (const auto& chain : crowd.bones)
      for (int b = 0; b < kBones; ++b) {
        const QV::Ostrel::PoseBoneMatrix& m = *records[static_cast<std::size_t>(b)];
        engine::Transform* t = chain[static_cast<std::size_t>(b)];
        t->SetLocalPosition(m.t);
        t->SetLocalRotation(m.r);
        t->SetLocalScale(m.s);
      }
    benchmark::ClobberMemory();
    frame = (frame + 1) % kFrames;
  }
  state.SetItemsProcessed(state.iterations() * kModels);
  state.counters["bones"] = kModels * kBones;
}
BENCHMARK(BM_BareRecordCopy);

}  // namespace
