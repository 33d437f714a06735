#pragma once
// The skill player of one hero: plays a skill's blocks on the hero's pose player, one after the other.
// A clip block plays its clip and reports the events of every newly reached frame; a virtual block
// ("extenframe") steps frames at 30 per second of scaled time on the routine runner. After the last block
// it reports the end. It knows nothing of handlers: its listeners (the fight manager) turn the reported
// events into handlers. SkillPlayer_TBS is the component of a hero model that holds the timeline text.
// Main thread only; not visible to scripts.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/listener.h"
#include "engine/asset/asset.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/routine/routine.h"
#include "fight/pose/ani_player.h"
#include "skill/skill_data.h"

// The component on every hero model template that holds the hero's timeline text.
class SkillPlayer_TBS : public engine::Component {
  ZR5_TYPE(SkillPlayer_TBS, engine::Component, "SkillPlayer_TBS")

 public:
  static void Describe(engine::TypeBuilder<SkillPlayer_TBS>& t) {
    t.Field("SkillText", &SkillPlayer_TBS::SkillText);
  }

  // The timeline text (an asset reference of the template); none by default.
  engine::Handle<engine::TextAsset> SkillText;

 protected:
  // Logs "没有技能动画文件:" and the object's name when there is no text.
  void OnStart() override;
};

// A listener of the player: called with the events of a frame, or with none (the end of the skill).
using PlayerState = engine::Listener<const Zal::Skill::G_SkillEventList*>;

class SkillPlayerProcess : public engine::Object {
  ZR5_TYPE(SkillPlayerProcess, engine::Object, "SkillPlayerProcess")

 public:
  // Reads the timeline text; a text that yields no record logs "技能数据有误! 英雄id:" with the pose
  // player's object name and leaves a timeline without skills.
  SkillPlayerProcess(QV::Ostrel::AniPlayer* aniPlayer, const engine::TextAsset* skillConfig);

  // Raised with the events of each newly reached frame that has events.
  engine::ListenerList<const Zal::Skill::G_SkillEventList*> OnDoBlockEvent;
  // Declared; never raised.
  engine::ListenerList<const Zal::Skill::G_SkillEventList*> OnCurBlockEnd;
  // Raised with none when the skill ends or cannot be played.
  engine::ListenerList<const Zal::Skill::G_SkillEventList*> OnAllBlockEnd;

  // Plays block `blockIndex` of the skill `skillId`, then the blocks after it. A missing skill or block,
  // or a clip the pose player lacks, logs the fact and raises OnAllBlockEnd at once.
  void NewPlaySkill(int skillId, int blockIndex);
  bool CheckSkill(int skillid) const { return GSkills() && GSkills()->Find(skillid); }
  void OnAllEnd() { CurPlaySkillBlockIndex_ = -1; }
  // Drops the timeline and the pose player (the skill controller's tear-down).
  void OnDestroy();

  // The timeline; none after OnDestroy.
  const std::shared_ptr<Zal::Skill::G_Skills>& GSkills() const { return GSkills_; }
  void SetGSkills(std::shared_ptr<Zal::Skill::G_Skills> skills) { GSkills_ = std::move(skills); }
  const std::shared_ptr<Zal::Skill::G_Skill>& CurPlayGraphicGSkill() const { return CurPlayGraphicGSkill_; }
  int CurPlaySkillBlockIndex() const { return CurPlaySkillBlockIndex_; }
  void SetCurPlaySkillBlockIndex(int index) { CurPlaySkillBlockIndex_ = index; }

  // The pose player's listeners of a clip block.
  void OnNewFrameUpdate(int fid);
  void OnNewPlayEnd(int frameid);

  int curSkillId = -1;
  int checkStateTaskId = -1;
  // Routine id of the last virtual block.
  int vId = -1;
  // Scaled seconds of the running virtual block.
  float playedTimer = 0;
  // The pose player's frame of the last frame update handled; kept across blocks and skills.
  int lastAniFrame = -1;

 private:
  // A virtual block: frames of 1/30 s of scaled time up to `maxFrame`, then the block end. Does nothing more
  // once the player is gone.
  static engine::Routine IE_PlayVirtualAnimation(engine::Handle<SkillPlayerProcess> self, int maxFrame,
                                                 std::shared_ptr<const Zal::Skill::G_SkillBlock> block);
  std::string PlayerName() const;

  std::shared_ptr<Zal::Skill::G_Skills> GSkills_;
  engine::Handle<QV::Ostrel::AniPlayer> aniPlayer;
  std::shared_ptr<Zal::Skill::G_Skill> CurPlayGraphicGSkill_;
  int CurPlaySkillBlockIndex_ = -1;
  std::shared_ptr<Zal::Skill::G_SkillBlock> curGSkillBlock;
  // The frames of the current block's events, taken when the block starts: a frame update looks here
  // before it looks at the events themselves. Frames 0..63 are bits held in the player itself, so that a
  // frame without events reads no other memory; the rest are listed.
  std::uint64_t curBlockFrameBits_ = 0;
  std::vector<int> curBlockFrames_;
  // The room of the last frame's list of events, lent to the next event frame so it makes no list of its own.
  Zal::Skill::G_SkillEventList frameEvents_;
};
