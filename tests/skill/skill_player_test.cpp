/*
 * Plays JSON attack timelines on a spawned hero and checks which events fire, in what order and
 * when, and that the end of an attack is reported once. The fixture puts a model template into the
 * character pool, spawns a fight unit from it and subscribes to the two callbacks of the skill
 * player. Each test starts a skill and steps the engine by hand, so timing depends on the step
 * length and the time scale alone. Reports collect in fired and ends, which a test resets itself
 * when it plays more than one attack.
 */
#include "skill/skill_player_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "skill/skill_hero.h"

namespace zr5::test {
namespace {

using engine::LogCapture;
using engine::LogLevel;

// Skill 1: a clip block (events at 0, 3, 3, the last frame 9 and beyond it at 12), a virtual block whose
// last event (frame 4) comes after a later one (frame 6), and a clip block with an event at frame 0.
// Skill 2: a block whose clip the hero lacks. Skill 3: a virtual block without events. Skill 4: a clip of
// one frame before a clip whose frame 0 has an event.
constexpr const char* kTimeline = R"({"SkillList": [
  {"Id": 1, "Blocks": [
    {"AniName": "attack1.QVAni", "Events": [
      {"FrameId": 0, "EventName": "A"}, {"FrameId": 3, "EventName": "B"}, {"FrameId": 3, "EventName": "C"},
      {"FrameId": 12, "EventName": "Never"}, {"FrameId": 9, "EventName": "D"}, {"FrameId": -1, "EventName": "N"}]},
    {"AniName": "EXTENFRAME", "Events": [{"FrameId": 6, "EventName": "Never"}, {"FrameId": 2, "EventName": "E"},
      {"FrameId": 4, "EventName": "F"}]},
    {"AniName": "attack2.QVAni", "Events": [{"FrameId": 0, "EventName": "G"}]}]},
  {"Id": 2, "Blocks": [{"AniName": "attack9.QVAni", "Events": [{"FrameId": 0, "EventName": "X"}]}]},
  {"Id": 3, "Blocks": [{"AniName": "extenframe"}]},
  {"Id": 4, "Blocks": [{"AniName": "one.QVAni", "Events": [{"FrameId": 0, "EventName": "P"}]},
    {"AniName": "attack2.QVAni", "Events": [{"FrameId": 0, "EventName": "Lost"}, {"FrameId": 1, "EventName": "Q"}]}]},
  {"Id": 1, "Blocks": []}
]})";

struct Fired {
  int frame;  // the pose player's frame, or the virtual frame
  std::string name;
  double at;  // scaled seconds since the attack started
  // The time is left out of the comparison, so expected lists can carry 0 for it; the tests check
  // times separately.
  bool operator==(const Fired& o) const { return frame == o.frame && name == o.name; }
};

class SkillPlayerTest : public SkillHeroTest {
 protected:
  void SetUp() override {
    SkillHeroTest::SetUp();
    // The template must be in the pool before SpawnUnit, whose model holder loads it from there.
    // The clips have different offsets, so the x of a bone tells which clip posed it: frame 2 of
    // attack2 gives 52, frame 2 of hurt gives 202.
    MakeTemplate({{"idle.QVAni", 5, 100},
                  {"attack1.QVAni", 10, 0},
                  {"attack2.QVAni", 4, 50},
                  {"hurt.QVAni", 3, 200},
                  {"one.QVAni", 1, 500}},
                 kTimeline);
    unit = SpawnUnit(1);
    // SpawnUnit gives up after three frames, so the controller may still be null here; the
    // assertion stops the setup before the next lines use it.
    ASSERT_TRUE(unit->skillCom);
    process = unit->skillCom->SkillPlayer();
    pose = unit->skillCom->AniPlayer();
    process->OnDoBlockEvent.Add(PlayerState(
        [this](const Zal::Skill::G_SkillEventList* events) {
          // This stores the frame the event was authored with, not a frame read back from the pose
          // player.
          for (const auto& e : *events)
            fired.push_back({e->FrameId, e->EventName, engine::Time::TimeSinceStartDouble() - start});
          // Runs after the whole list is recorded and still inside the report, so a test can
          // change the hero or the clock in the middle of a block.
          if (onEvents) onEvents();
        },
        nullptr));
    process->OnAllBlockEnd.Add(PlayerState([this](const Zal::Skill::G_SkillEventList* e) {
      EXPECT_EQ(e, nullptr);
      ++ends;
    }));
  }
  void Play(int skill) {
    start = engine::Time::TimeSinceStartDouble();
    process->NewPlaySkill(skill, 0);
  }
  void Run(float dt, int frames) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(dt);
  }

  SceneEntity* unit = nullptr;
  SkillPlayerProcess* process = nullptr;
  QV::Ostrel::AniPlayer* pose = nullptr;
  std::vector<Fired> fired;
  std::function<void()> onEvents;
  int ends = 0;
  double start = 0;
};

TEST_F(SkillPlayerTest, ASkillFiresEveryFrameOnceAtItsTimeWhateverTheFrameLengthAndEndsOnce) {
  // Twelve lies past the clip's last frame 9, and -1 is never reached, so neither event appears.
  // The virtual block ends with its last listed event, frame 4, which drops the one at frame 6.
  const std::vector<Fired> expected = {{0, "A", 0}, {3, "B", 0}, {3, "C", 0}, {9, "D", 0},
                                       {2, "E", 0}, {4, "F", 0}, {0, "G", 0}};
  for (const float dt : {1.0f / 30, 1.0f / 20, 0.1f}) {
    SCOPED_TRACE(dt);
    // At half speed the three steps advance scaled time by 1/60, 1/40 and 1/20 s. The last is
    // longer than a clip frame of 1/30 s, so some engine frames have to catch up on several clip
    // frames without skipping events.
    engine::Time::SetTimeScale(0.5f);
    fired.clear();
    ends = 0;
    Play(1);
    // Pose records are written as the frames are set: at each report the bones hold the frame's record.
    std::vector<std::pair<int, float>> poses;
    pose->AddListener("attack1.QVAni", QV::Ostrel::AnimationState::OnUpdate,
                      engine::Listener<int>([&](int f) {
                        poses.emplace_back(f, unit->model->GetTransform()->Find("B0")->LocalPosition().x);
                      }));
    Run(dt, 200);
    // The listener refers to the local poses, so it has to go before this round of the loop ends.
    pose->RemoveAllListener();
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(process->CurPlaySkillBlockIndex(), -1);
    ASSERT_FALSE(poses.empty());
    // attack1 has offset 0, so the x of B0 equals the frame number; a pose left over from idle
    // would show 100 or more.
    for (const auto& [f, x] : poses) EXPECT_FLOAT_EQ(x, static_cast<float>(f)) << "frame " << f;
    // Clip frame k is set at the (k + 1)-th step of 1/30 s after the block starts (the player's timer
    // may already hold part of a step): in the frame that reaches that time.
    const double scaledStep = dt * 0.5;
    // The first four entries belong to attack1. For D at frame 9 with a step of 0.1 the window
    // runs from 0.3 s to 10/30 + 0.05, about 0.383 s.
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_GE(fired[i].at, fired[i].frame / 30.0 - 1e-4) << fired[i].name;
      EXPECT_LT(fired[i].at, (fired[i].frame + 1) / 30.0 + scaledStep + 1e-4) << fired[i].name;
    }
    // Strictly later: the next block does not report in the same engine frame as the last event of
    // the block before it.
    EXPECT_LT(fired[3].at, fired[4].at);
    EXPECT_LT(fired[5].at, fired[6].at);
    engine::Time::SetTimeScale(1);
    // Returns the hero to idle at normal speed, so that the next step length starts from the same
    // state.
    unit->skillCom->OnIdle();
    Run(1.0f / 30, 2);
  }
}

TEST_F(SkillPlayerTest, AClipReplacedBeforeItsEndEndsTheBlockAndTheNextOneStarts) {
  Play(1);
  onEvents = [this] {
    // The hurt reaction replaces attack1 after frame 3. D at frame 9 is therefore lost, while the
    // two later blocks still play in full.
    if (fired.back().name == "C") unit->skillCom->OnBeHurt(1);
  };
  Run(1.0f / 30, 100);
  EXPECT_EQ(fired, (std::vector<Fired>{
                       {0, "A", 0}, {3, "B", 0}, {3, "C", 0}, {2, "E", 0}, {4, "F", 0}, {0, "G", 0}}));
  EXPECT_EQ(ends, 1);
}

TEST_F(SkillPlayerTest, TimeScaleZeroHoldsAVirtualBlockAndABlockWithoutEventsEndsOnItsFirstStep) {
  Play(1);
  onEvents = [this] {
    // Stops the clock inside the virtual block, after A, B, C, D and E; F and G must wait until
    // the scale is 1 again.
    if (fired.back().name == "E") engine::Time::SetTimeScale(0);
  };
  Run(1.0f / 30, 60);
  EXPECT_EQ(fired.size(), 5u);
  EXPECT_EQ(ends, 0) << "held, not ended";
  engine::Time::SetTimeScale(1);
  Run(1.0f / 30, 60);
  EXPECT_EQ(fired.size(), 7u);
  EXPECT_EQ(ends, 1);

  ends = 0;
  // The block name is in lower case here and still counts as virtual: a missing clip would have
  // ended the attack inside Play, before any step.
  Play(3);
  EXPECT_EQ(ends, 0);
  Run(1.0f / 30, 1);
  EXPECT_EQ(ends, 1) << "no events: no length";
}

TEST_F(SkillPlayerTest, TheLastFrameHandledCarriesOverSoABlockStartingAtThatIndexLosesItsFirstReport) {
  Play(4);
  Run(1.0f / 30, 20);
  // The one-frame clip leaves 0 as the last handled index, so frame 0 of attack2 looks handled
  // already and only frame 1 reports. In skill 1 the index before attack2 was 4, which is why G
  // does fire.
  EXPECT_EQ(fired, (std::vector<Fired>{{0, "P", 0}, {1, "Q", 0}}));
  EXPECT_EQ(ends, 1);
}

TEST_F(SkillPlayerTest, MissingSkillsBlocksAndClipsEndTheAttackAtOnce) {
  LogCapture log;
  Play(7);
  // The end is reported from within the call, with no engine step between.
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(log.Contains(
      LogLevel::Log, "没找到动画 或者block! id:" + unit->model->Name() + " skillindex:7  blockindex：0"));
  Play(2);
  EXPECT_EQ(ends, 2);
  EXPECT_TRUE(log.Contains(LogLevel::Log, "curGSkillBlock.AniName = attack9.QVAni"));
  // Past the last block of the skill played last: silently nothing.
  process->NewPlaySkill(2, 1);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(process->CurPlaySkillBlockIndex(), -1);
  Run(1.0f / 30, 20);
  EXPECT_TRUE(fired.empty());
}

TEST_F(SkillPlayerTest, ATimelineThatIsNoRecordLeavesAHeroWithoutSkills) {
  LogCapture log;
  auto text = std::make_shared<engine::TextAsset>();
  // The capture has to exist first, because the constructor reads the text and logs the error.
  SkillPlayerProcess bad(pose, text.get());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "技能数据有误! 英雄id:" + unit->model->Name() + ":"));
  // The skill list object exists even after a failed read, so callers get an empty list rather
  // than null.
  ASSERT_TRUE(bad.GSkills());
  EXPECT_TRUE(bad.GSkills()->SkillList.empty());
  int endsHere = 0;
  bad.OnAllBlockEnd.Add(PlayerState([&](const Zal::Skill::G_SkillEventList*) { ++endsHere; }));
  bad.NewPlaySkill(1, 0);
  EXPECT_EQ(endsHere, 1);
}

TEST_F(SkillPlayerTest, AModelWithoutTimelineTextIsReportedAndEveryAttackOfItEndsAtOnce) {
  // Built by hand because MakeTemplate always attaches a timeline text and SpawnUnit always loads
  // model 1001.
  engine::SceneObject* model = engine::SceneObject::CreatePrototype("1002");
  model->AddComponent<QV::Ostrel::AniPlayer>()->Clips.emplace_back(clips.front().get());
  model->AddComponent<SkillPlayer_TBS>();
  RoleManager::Instance()->Cache->NormalPool()->SpawnPrefabPool(model);
  LogCapture log;
  engine::SceneObject* unitObject = engine::SceneObject::Create("fightEntity");
  auto* holder = unitObject->AddComponent<CharacterEntity>();
  auto* bare = unitObject->AddComponent<SceneEntity>();
  bare->charEntity = holder;
  bare->InitCharRes("RoleModels/Char/1002", [bare](CharacterEntity* loaded) {
    bare->model = loaded->MeshRoot()->GetSceneObject();
    bare->skillCom = std::make_unique<SkillComponent>(bare);
    bare->skillCom->Init(loaded->MeshRoot());
  });
  Run(1.0f / 30, 3);
  ASSERT_TRUE(bare->skillCom);
  // Read after the load, since the messages carry the name of the spawned instance.
  const std::string name = bare->model->Name();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "没有技能动画文件:" + name)) << "when its holder starts";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "技能数据有误! 英雄id:" + name + ":"));
  SkillPlayerProcess* player = bare->skillCom->SkillPlayer();
  ASSERT_TRUE(player->GSkills());
  EXPECT_TRUE(player->GSkills()->SkillList.empty());
  int endsHere = 0;
  player->OnAllBlockEnd.Add(PlayerState([&](const Zal::Skill::G_SkillEventList*) { ++endsHere; }));
  player->NewPlaySkill(1, 0);
  EXPECT_EQ(endsHere, 1);
}

}  // namespace
}  // namespace zr5::test
