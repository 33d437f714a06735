/*
 * Steps frames by hand to drive a joystick range indicator, a timed warning area and three skill
 * tips, and reads back the transforms and tints they leave in the scene. Pressing the joystick or
 * setting an area type queues element loads, so a test steps enough frames for them before it
 * looks the elements up by name under a holder on the unit. The joystick's elements sit under
 * "SkillArea" and the warning's under "PreSkillArea". Joystick elements are hidden and reused on
 * release, while cleared warning elements go back to the effect pool.
 */
#include "skill/template/skill_area.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "support/vector_expect.h"
#include "template_skill_fixture.h"
#include "view/effects/particle_prefab_loader.h"

namespace zr5::test {
namespace {

using engine::Handle;
using engine::SceneObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using Element = SkillArea::SKillAreaElement;
using PreElement = PreSkillArea::PreSKillAreaElement;

// The unit stands at (10, 0, 10), away from the origin, so a world position and a position local
// to the unit cannot be mistaken for each other in the expectations.
class SkillAreaTest : public TemplateSkillTest {
 protected:
  void SetUp() override {
    TemplateSkillTest::SetUp();
    // The warning areas run on real time; the frames here are stepped, so real time follows them.
    engine::Time::SetRealtimeFromSteps(true);
    // Each element gets the same bare renderer with one shared material; Tint reads its colour
    // from that material, so a template without it would break the tint checks.
    const Json flat =
        Json::array({{{"type", "Engine.MeshRenderer"},
                      {"fields", {{"sharedMaterials", Json::array({{{"asset", "tint.mat"}}})}}}}});
    std::map<std::string, Json> templates;
    // These five names are the whole set of element templates. The test that asks for a sector of
    // 135 degrees depends on there being none for it here.
    for (const char* name : {"quan_hero", "chang_hero", "shan_hero_45", "shan_hero_60", "shan_hero_90"})
      templates[std::string("Prefab/SceneEffect/skillarea/") + name] = flat;
    Templates(templates, {}, {},
              {{"tint.mat", {engine::AssetType::Material, R"({"name": "tint", "shader": "Custom/Area"})"}}});
    SceneObject* cameraObject = SceneObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    camera = cameraObject->AddComponent<engine::Camera>();
    unit = SceneObject::Create("unit");
    unit->GetTransform()->SetPosition({10, 0, 10});
    area = SceneObject::Create("area")->AddComponent<SkillArea>();
    // Both components get their unit before the first Step, so their first frame already runs with
    // a player.
    area->player = unit;
    pre = SceneObject::Create("pre")->AddComponent<PreSkillArea>();
    pre->player = unit;
    Step();
  }
  void TearDown() override {
    // The prefab cache is reached through a static call and would otherwise carry its spawned
    // effects into the next test; it goes before the base fixture is torn down.
    ParticlePrefabLoader::cache()->Destroy();
    TemplateSkillTest::TearDown();
  }
  // The queued loads run one after the other, a few frames each.
  static void Load() { Step(12); }
  // Gives null in three cases: the holder does not exist, it has no child of that name, or the
  // child is inactive itself. An inactive parent does not count, since ActiveSelf looks at the
  // object's own flag.
  Transform* Shown(const char* holder, const std::string& name) const {
    Transform* parent = unit->GetTransform()->Find(holder);
    Transform* t = parent ? parent->Find(name) : nullptr;
    return t && t->GetSceneObject()->ActiveSelf() ? t : nullptr;
  }
  // Needs a non-null transform with a renderer and a material, so callers check the result of
  // Shown first.
  static engine::Color Tint(Transform* t) {
    return t->GetSceneObject()->GetComponent<engine::MeshRenderer>()->GetSharedMaterial()->GetColor(
        "_TintColor");
  }

  engine::Camera* camera = nullptr;
  SceneObject* unit = nullptr;
  SkillArea* area = nullptr;
  PreSkillArea* pre = nullptr;
};

TEST_F(SkillAreaTest, AJoystickShowsTheReachAndTheAimedSectorAndReleasingHidesThem) {
  EXPECT_EQ(area->AreaType(), SkillAreaType::OuterCircle_InnerSector);
  area->OnJoystickDownEvent({1, 0});
  Load();
  Transform* outer = Shown("SkillArea", "OuterCircle");
  Transform* sector = Shown("SkillArea", "Sector60");
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(sector, nullptr);
  // A circle is scaled by its diameter and a sector by its radius: the default reach of 6 gives 12
  // for the circle and 6 for the sector.
  EXPECT_EQ(outer->LocalScale(), Vector3(12, 1, 12));
  EXPECT_EQ(sector->LocalScale(), Vector3(6, 1, 6));
  EXPECT_EQ(outer->LocalPosition(), Vector3::Zero);
  ExpectVectorNear(sector->Forward(), Vector3(1, 0, 0), 1e-5f);  // it faces the point 1 along +x
  EXPECT_EQ(Tint(sector), SkillArea::hitColor);

  // One call recolours both the outer and the inner element; the miss tint set here is also what
  // the second press below has to undo.
  area->ChangeAreaColorByType(false);
  EXPECT_EQ(Tint(outer), SkillArea::noHitColor);
  EXPECT_EQ(Tint(sector), SkillArea::noHitColor);

  // The aim follows the joystick in the camera's ground frame.
  camera->GetTransform()->SetEulerAngles({30, 90, 0});
  // With the camera at yaw 90 its right is -z and its forward is +x, so joystick x aims along -z
  // and joystick y along +x. The pitch of 30 does not shorten the aim: full deflection still gives
  // a length of 6.
  area->OnJoystickMoveEvent({1, 0});
  Step();
  ExpectVectorNear(sector->Forward(), Vector3(0, 0, -1), 1e-5f);
  ExpectVectorNear(area->GetDirToLookAt({0, 1}), Vector3(6, 0, 0), 1e-5f);

  area->OnJoystickUpEvent();
  Step();
  EXPECT_EQ(Shown("SkillArea", "OuterCircle"), nullptr);
  EXPECT_EQ(Shown("SkillArea", "Sector60"), nullptr);

  // Pressed again: the same instances come back, tinted for a hit.
  area->OnJoystickDownEvent({0, 1});
  Step();
  // Comparing pointers shows reuse, and the child count of 2 shows that no second pair was made
  // beside the hidden one.
  EXPECT_EQ(Shown("SkillArea", "OuterCircle"), outer);
  EXPECT_EQ(Tint(outer), SkillArea::hitColor);
  EXPECT_EQ(unit->GetTransform()->Find("SkillArea")->ChildCount(), 2);
}

TEST_F(SkillAreaTest, EachKindShowsItsInnerElementSizedByTheSettingsAndTheUnitsScale) {
  // Outer radius 8 and inner radius 3 come out as diameters, 16 and 6.
  area->SetSkillAreaType(SkillAreaType::OuterCircle_InnerCircle, 0, 8, 3, 0);
  area->OnJoystickDownEvent({0, 0.5f});
  Load();
  Transform* inner = Shown("SkillArea", "InnerCircle");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->LocalScale(), Vector3(6, 1, 6));
  EXPECT_EQ(Shown("SkillArea", "OuterCircle")->LocalScale(), Vector3(16, 1, 16));
  // Half deflection of a reach of 8 is 4 units, and the unreturned camera yaw of 0 makes joystick
  // up +z: 10 + 4 = 14.
  ExpectVectorNear(inner->Position(), Vector3(10, 0, 14), 1e-5f);  // 4 in front of the unit
  area->OnJoystickUpEvent();

  // The scales are local to a unit scaled by 2. A rectangle set with 4, 10, 4 measures 4 by 10 in
  // the world, so it reads (2, 0.5, 5); a sector of radius 4 reads 2, and the height of 1 reads
  // 0.5.
  struct Case {
    const char* what;
    SkillAreaType type;
    int angle;
    const char* element;  // the inner element, or none
    Vector3 scale;        // halved by the unit's scale of 2
  } cases[] = {
      {"a rectangle", SkillAreaType::OuterCircle_InnerCube, 0, "Cube", {2, 0.5f, 5}},
      {"a sector of 90 degrees", SkillAreaType::OuterCircle_InnerSector, 90, "Sector90", {2, 0.5f, 2}},
      {"another angle: the outer circle alone", SkillAreaType::OuterCircle_InnerSector, 30, nullptr, {}},
      {"the outer circle kind", SkillAreaType::OuterCircle, 0, nullptr, {}},
  };
  unit->GetTransform()->SetLocalScale({2, 2, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    area->SetSkillAreaType(c.type, c.angle, 4, 10, 4);
    area->OnJoystickDownEvent({1, 0});
    Load();
    // Radius 4 is a diameter of 8, and 8 / 2 = 4.
    EXPECT_EQ(Shown("SkillArea", "OuterCircle")->LocalScale(), Vector3(4, 0.5f, 4)) << "halved by the unit";
    // Active children are counted instead of all children, because elements of earlier cases may
    // still hang hidden under the same holder.
    int shown = 0;
    for (Transform* child : unit->GetTransform()->Find("SkillArea")->Children())
      shown += child->GetSceneObject()->ActiveSelf();
    EXPECT_EQ(shown, c.element ? 2 : 1);
    if (c.element) {
      EXPECT_EQ(Shown("SkillArea", c.element)->LocalScale(), c.scale);
    }
    area->OnJoystickUpEvent();
    Step();
  }

  // Without a unit nothing is made, and the aim is the origin.
  area->player = nullptr;
  EXPECT_EQ(area->LookAtPoint(), Vector3::Zero);
  // Nothing is expected after this press; it passes as long as neither the press nor the loads
  // need the missing unit.
  area->OnJoystickDownEvent({1, 0});
  Load();
}

TEST_F(SkillAreaTest, AMissingElementTemplateIsLoggedAndTheRestStillShows) {
  // The capture has to exist before the loads run, as the errors are logged while they do.
  engine::LogCapture log;
  area->SetSkillAreaType(SkillAreaType::OuterCircle_InnerSector, 135, 6, 0, 0);
  area->OnJoystickDownEvent({1, 0});
  Load();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "skillarea load error!"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, ", Sector135"));
  EXPECT_NE(Shown("SkillArea", "OuterCircle"), nullptr);
}

TEST_F(SkillAreaTest, AWarningAreaGrowsItsFillOverItsLifetimeFacingTheUnitsTurnedYaw) {
  unit->GetTransform()->SetEulerAngles({0, 90, 0});
  // The lifetime is 2 s, counted from the real time passed in, and the last argument of 90 is
  // taken off the unit's yaw.
  pre->SetSkillAreaType(PreSkillAreaType::Sector, 60, 5, 0, 0, 2, engine::Time::RealtimeSinceStartup(), 90);
  Load();
  Transform* outline = Shown("PreSkillArea", "Sector60");
  Transform* fill = Shown("PreSkillArea", "Sector60_Fill");
  ASSERT_NE(outline, nullptr);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(outline->LocalScale(), Vector3(5, 1, 5));
  ExpectVectorNear(outline->Forward(), Vector3(0, 0, 1), 1e-5f);  // yaw 90 less 90 faces +z
  ExpectVectorNear(fill->Forward(), Vector3(0, 0, 1), 1e-5f);
  EXPECT_EQ(Tint(outline), SkillArea::noHitColor) << "made for a miss";
  // 12 frames of loads, then to 1 s: half the outline's scale; from 2 s on the whole of it.
  Step(18);
  // The fill is the outline's scale times elapsed time over lifetime, height included: 30 frames
  // are 1 s, 1 / 2 = 0.5, so (5, 1, 5) becomes (2.5, 0.5, 2.5).
  ExpectVectorNear(fill->LocalScale(), Vector3(2.5f, 0.5f, 2.5f), 1e-4f);
  Step(30);
  EXPECT_EQ(fill->LocalScale(), outline->LocalScale());
  // Past the lifetime the share stays at 1; without that limit the fill would outgrow its outline
  // here.
  Step(10);
  EXPECT_EQ(fill->LocalScale(), outline->LocalScale());

  pre->ChangeAreaColor(true, PreElement::Sector60);
  EXPECT_EQ(Tint(outline), SkillArea::hitColor);

  pre->Clear();
  EXPECT_FALSE(outline->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(ParticlePrefabLoader::cache()->ParticlePool()->IsSpawned(outline))
      << "back in the effect pool";
  // Cleared elements also leave the holder, so a pooled effect does not stay parented to a unit
  // that may go away.
  EXPECT_EQ(unit->GetTransform()->Find("PreSkillArea")->ChildCount(), 0);

  // The circle kind does not turn; an angle without a sector shows nothing at all.
  pre->SetSkillAreaType(PreSkillAreaType::Circle, 0, 3, 0, 0, 0, engine::Time::RealtimeSinceStartup(), 0);
  Load();
  EXPECT_EQ(Shown("PreSkillArea", "Circle")->LocalScale(), Vector3(6, 1, 6));
  EXPECT_EQ(Shown("PreSkillArea", "Circle_Fill")->LocalScale(), Vector3(6, 1, 6))
      << "no lifetime: full at once";
  // The circle keeps the unit's facing.
  ExpectVectorNear(Shown("PreSkillArea", "Circle")->Forward(), Vector3(1, 0, 0), 1e-5f);
  pre->Clear();
  pre->SetSkillAreaType(PreSkillAreaType::Sector, 30, 3, 0, 0, 1, 0, 0);
  Load();
  EXPECT_EQ(unit->GetTransform()->Find("PreSkillArea")->ChildCount(), 0);
}

TEST_F(SkillAreaTest, TheTipsScaleTheirMarksAndTheRingsTurnEndlessly) {
  SceneObject* tipObject = SceneObject::Create("tip");
  // The object is inactive while its marks are wired, so the circle tip does not become active
  // before both transforms are set.
  tipObject->SetActive(false);
  auto* circle = tipObject->AddComponent<PreSkillCircleTip>();
  circle->circleInTrans = SceneObject::Create("in", tipObject->GetTransform())->GetTransform();
  circle->circleOutTrans = SceneObject::Create("out", tipObject->GetTransform())->GetTransform();
  tipObject->SetActive(true);
  circle->SetPreSkillCircleTip(3);
  // Radius 3 becomes a diameter of 6 in x and y; z stays 1 because the marks lie in the xy plane
  // and turn about z.
  EXPECT_EQ(circle->circleInTrans->LocalScale(), Vector3(6, 6, 1));
  EXPECT_EQ(circle->circleOutTrans->LocalScale(), Vector3(6, 6, 1));
  Step(226);  // 7.5 s and the tween's first frame
  // A full turn takes 15 s, so 7.5 s is half of it. At 180 degrees both directions read the same,
  // so the check holds whichever way a ring turns.
  EXPECT_NEAR(circle->circleInTrans->LocalEulerAngles().z, 180, 1);
  EXPECT_NEAR(circle->circleOutTrans->LocalEulerAngles().z, 180, 1);
  Step(450);  // past the first full turn: it goes round again
  EXPECT_NEAR(circle->circleInTrans->LocalEulerAngles().z, 180, 1);

  auto* line = tipObject->AddComponent<PreSkillLineTip>();
  line->line = SceneObject::Create("line", tipObject->GetTransform());
  line->SetPreSkillLineTip(20, 3);
  // The width of 3 is taken as it is, while the length is divided by 10: 20 becomes 2. The sector
  // below uses the same tenth, 5 becoming 0.5.
  EXPECT_EQ(line->line->GetTransform()->LocalScale(), Vector3(3, 2, 1));
  auto* sector = tipObject->AddComponent<PreSkillSectorTip>();
  sector->sectorTrans = SceneObject::Create("sector", tipObject->GetTransform())->GetTransform();
  sector->SetPreSkillSectorTip(5);
  EXPECT_EQ(sector->sectorTrans->LocalScale(), Vector3(0.5f, 0.5f, 1));
}

}  // namespace
}  // namespace zr5::test
