/*
 * Plays one skill of a hero block by block. NewPlaySkill picks the block, notes which frames carry
 * events and starts either the pose player's clip or a routine that counts frames itself. Both
 * paths raise OnDoBlockEvent with the events of a frame and finish in OnNewPlayEnd, which starts
 * the next block through NewPlaySkill or raises OnAllBlockEnd after the last one. Listeners run
 * inside the raise and may destroy the player, so code that goes on after OnDoBlockEvent first
 * checks that the player still exists.
 */
#include "skill/skill_player_process.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "foundation/scene/ienumerator_tool.h"

namespace {

using QV::Ostrel::AnimationState;
using Zal::Skill::G_SkillBlock;
using Zal::Skill::G_SkillEventList;

// The virtual block's frame: 0.03333333 s of scaled time.
constexpr float kVirtualFrame = 0.03333333f;

void EventsAt(const G_SkillBlock& block, int frame, G_SkillEventList& out) {
  out.clear();
  for (const auto& e : block.Events)
    if (e && e->FrameId == frame) out.push_back(e);
}

// The frames the block's events fall on.
std::vector<int> FramesOf(const G_SkillBlock& block) {
  std::vector<int> frames;
  frames.reserve(block.Events.size());
  for (const auto& e : block.Events)
    if (e) frames.push_back(e->FrameId);
  return frames;
}

bool HasFrame(const std::vector<int>& frames, int frame) {
  return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

constexpr int kFrameBits = 64;

// Guards the shift by a frame number: shifting a 64-bit value by a negative count, or by 64 or
// more, is undefined. Frame 63 is the last one held as a bit; -1 and 64 go to the list.
bool InBits(int frame) {
  return frame >= 0 && frame < kFrameBits;
}

}  // namespace

void SkillPlayer_TBS::OnStart() {
  if (!SkillText) engine::Log::Error("没有技能动画文件:{}", GetSceneObject()->Name());
}

SkillPlayerProcess::SkillPlayerProcess(QV::Ostrel::AniPlayer* player, const engine::TextAsset* skillConfig)
    : aniPlayer(player) {
  if (skillConfig) GSkills_ = Zal::Skill::ReadSkills(*skillConfig, PlayerName());
  if (!GSkills_) {
    engine::Log::Error("技能数据有误! 英雄id:{}:", PlayerName());
    GSkills_ = std::make_shared<Zal::Skill::G_Skills>();
  }
}

std::string SkillPlayerProcess::PlayerName() const {
  const QV::Ostrel::AniPlayer* player = aniPlayer.Get();
  return player && player->GetSceneObject() ? player->GetSceneObject()->Name() : std::string();
}

void SkillPlayerProcess::OnDestroy() {
  GSkills_.reset();
  aniPlayer.Reset();
}

void SkillPlayerProcess::NewPlaySkill(int skillId, int blockIndex) {
  if (CurPlayGraphicGSkill_ && blockIndex >= static_cast<int>(CurPlayGraphicGSkill_->Blocks.size())) {
    CurPlaySkillBlockIndex_ = -1;
    return;
  }
  engine::Log::Info("-------播放block:{}------", blockIndex);
  CurPlaySkillBlockIndex_ = blockIndex;
  curSkillId = skillId;
  const std::shared_ptr<Zal::Skill::G_Skill>* found = GSkills_ ? GSkills_->Find(skillId) : nullptr;
  if (!found || blockIndex < 0 || blockIndex >= static_cast<int>((*found)->Blocks.size())) {
    engine::Log::Info("没找到动画 或者block! id:{} skillindex:{}  blockindex：{}", PlayerName(), skillId,
                      CurPlaySkillBlockIndex_);
    OnAllBlockEnd.Invoke(nullptr);
    return;
  }
  // The shared copies keep the skill and its block alive while they play, even if the timeline is
  // dropped or replaced meanwhile.
  CurPlayGraphicGSkill_ = *found;
  curGSkillBlock = CurPlayGraphicGSkill_->Blocks[static_cast<std::size_t>(blockIndex)];
  curBlockFrameBits_ = 0;
  curBlockFrames_.clear();
  if (curGSkillBlock)
    for (const auto& e : curGSkillBlock->Events) {
      if (!e) continue;
      // Events on frames 3, 3 and 70 set the one bit 1 << 3 and put 70 in the list.
      if (InBits(e->FrameId))
        curBlockFrameBits_ |= std::uint64_t{1} << e->FrameId;
      else
        curBlockFrames_.push_back(e->FrameId);
    }
  const std::string& clipName = curGSkillBlock->AniName;
  QV::Ostrel::AniPlayer* player = aniPlayer.Get();
  if (player && player->GetClip(clipName)) {
    player->AddListener(clipName, AnimationState::OnPlayEnd,
                        engine::Listener<int>(this, &SkillPlayerProcess::OnNewPlayEnd));
    player->AddListener(clipName, AnimationState::OnUpdate,
                        engine::Listener<int>(this, &SkillPlayerProcess::OnNewFrameUpdate));
    player->Play(clipName);
    return;
  }
  if (engine::AsciiLower(clipName) == "extenframe") {
    // A block without events has no length: it ends at its first step.
    const int maxFrame = curGSkillBlock->Events.empty() ? -1 : curGSkillBlock->Events.back()->FrameId;
    vId = IEnumeratorTool::StartCoroutine(
        IE_PlayVirtualAnimation(engine::Handle<SkillPlayerProcess>(this), maxFrame, curGSkillBlock));
    return;
  }
  engine::Log::Info("curGSkillBlock.AniName = {}", clipName);
  OnAllBlockEnd.Invoke(nullptr);
}

void SkillPlayerProcess::OnNewFrameUpdate(int fid) {
  const QV::Ostrel::AniPlayer* player = aniPlayer.Get();
  if (!player || !curGSkillBlock) return;
  if (lastAniFrame == player->CurAniFrame()) return;
  lastAniFrame = player->CurAniFrame();
  // With just bit 3 set, fid 3 shifts down to 1 and goes on, while fid 4 gives 0 and returns.
  if (InBits(fid) ? !(curBlockFrameBits_ >> fid & 1) : !HasFrame(curBlockFrames_, fid)) return;
  // The list is a local that borrows the kept room: a handler may destroy this player or reach another
  // frame update of it, and the list it reads stays whole either way.
  G_SkillEventList events = std::move(frameEvents_);
  EventsAt(*curGSkillBlock, fid, events);
  if (events.empty()) {
    frameEvents_ = std::move(events);
    return;
  }
  // Taken before the raise, because the shared flag can still be read after a listener has
  // destroyed this object. In that case no member may be touched, and the borrowed list is freed
  // with the local.
  const std::shared_ptr<engine::Liveness> life = Life();
  OnDoBlockEvent.Invoke(&events);
  if (!life->alive.load(std::memory_order_acquire)) return;
  events.clear();
  frameEvents_ = std::move(events);
}

void SkillPlayerProcess::OnNewPlayEnd(int /*frameid*/) {
  // Has to come before NewPlaySkill, which replaces curGSkillBlock: the clip name would be lost,
  // and a next block with the same clip would be listened to twice.
  if (QV::Ostrel::AniPlayer* player = aniPlayer.Get(); player && curGSkillBlock) {
    player->RemoveListener(curGSkillBlock->AniName, AnimationState::OnPlayEnd,
                           engine::Listener<int>(this, &SkillPlayerProcess::OnNewPlayEnd));
    player->RemoveListener(curGSkillBlock->AniName, AnimationState::OnUpdate,
                           engine::Listener<int>(this, &SkillPlayerProcess::OnNewFrameUpdate));
  }
  const int blockCount = CurPlayGraphicGSkill_ ? static_cast<int>(CurPlayGraphicGSkill_->Blocks.size()) : 0;
  // With 3 blocks, index 2 gives 3 == 2 + 1 and ends the skill; index 0 goes on to block 1.
  if (blockCount == CurPlaySkillBlockIndex_ + 1) {
    engine::Log::Info("---------all block end -----");
    // Reset before the raise, so that a listener which starts another skill keeps the index it
    // sets.
    CurPlaySkillBlockIndex_ = -1;
    OnAllBlockEnd.Invoke(nullptr);
    return;
  }
  engine::Log::Info("-------------block end -----{}", CurPlaySkillBlockIndex_);
  ++CurPlaySkillBlockIndex_;
  NewPlaySkill(curSkillId, CurPlaySkillBlockIndex_);
}

// Time left over after a frame carries into the next step. With steps of 0.04 s and maxFrame 2,
// frames 0, 1 and 2 fall in the first three steps, and the fourth finds i at 3 and ends the block.
// A single step of 0.11 s runs all three frames at once. The `block` parameter keeps the events
// alive even when the player has moved on.
engine::Routine SkillPlayerProcess::IE_PlayVirtualAnimation(engine::Handle<SkillPlayerProcess> self,
                                                            int maxFrame,
                                                            std::shared_ptr<const G_SkillBlock> block) {
  if (!self) co_return;
  self->playedTimer = 0;
  const std::vector<int> frames = FramesOf(*block);
  int i = 0;
  for (;;) {
    if (engine::Time::TimeScale() == 0) {
      // Held: the next step goes on without this check.
      co_await engine::NextFrame{};
      if (!self) co_return;
    }
    self->playedTimer += engine::Time::DeltaTime();
    if (i > maxFrame) {
      // This may start the next block with a routine of its own that uses the same playedTimer, so
      // this routine has to stop here.
      self->OnNewPlayEnd(i);
      co_return;
    }
    while (self->playedTimer >= kVirtualFrame) {
      self->playedTimer -= kVirtualFrame;
      G_SkillEventList events;
      if (HasFrame(frames, i)) EventsAt(*block, i, events);
      if (!events.empty()) {
        engine::Log::Info(" exten - frame fid:{} 事件:{}", i, events.size());
        self->OnDoBlockEvent.Invoke(&events);
        if (!self) co_return;
      }
      ++i;
    }
    co_await engine::NextFrame{};
    if (!self) co_return;
  }
}
