#pragma once
// Skill range indicators: flat effect objects laid on the ground around a unit to show where a skill will
// land. SkillArea follows a virtual joystick: while it is held it shows an outer circle of the skill's
// reach and an aimed element inside it (a rectangle, a sector or a small circle). PreSkillArea is a timed
// warning area: an outline and a fill that grows to the outline's size. The tips scale warning marks.
// Element instances are made once per unit and found again by their names under the unit's holder child.
// No code of the system calls them; scenes or scripts wire them up. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"
#include "engine/routine/routine.h"
#include "resources/asset_loader.h"

enum class SkillAreaType : int {
  OuterCircle = 0,
  OuterCircle_InnerCube = 1,
  OuterCircle_InnerSector = 2,
  OuterCircle_InnerCircle = 3,
};

enum class PreSkillAreaType : int { Cube = 1, Sector = 2, Circle = 3 };

// The templates and instances both indicators keep per element, and the camera-yaw aiming frame.
namespace SkillAreaShared {
// The rotation about the vertical axis by the main camera's yaw applied to (v.x, 0, v.z); zero without a
// main camera.
engine::Vector3 CameraTurned(engine::Vector3 v, bool& hasCamera);
}  // namespace SkillAreaShared

class SkillArea : public engine::Component {
  ZR5_TYPE(SkillArea, engine::Component, "SkillArea")

 public:
  // Also the object names of the elements.
  enum class SKillAreaElement : int {
    OuterCircle = 0,
    InnerCircle = 1,
    Cube = 2,
    Sector45 = 3,
    Sector60 = 4,
    Sector90 = 5,
    Sector135 = 6,
  };
  static constexpr const char* kHolder = "SkillArea";
  static const engine::Color hitColor;
  static const engine::Color noHitColor;

  static void Describe(engine::TypeBuilder<SkillArea>& t) {
    t.Field("player", &SkillArea::player)
        .Field("deltaVec", &SkillArea::deltaVec)
        .Field("outerRadius", &SkillArea::outerRadius)
        .Field("innerRadius", &SkillArea::innerRadius)
        .Field("cubLength", &SkillArea::cubLength)
        .Field("cubeWidth", &SkillArea::cubeWidth)
        .Field("angle", &SkillArea::angle)
        .Field("isPressed", &SkillArea::isPressed)
        .Field("show", &SkillArea::show)
        .Field("path", &SkillArea::path)
        .Field("circle", &SkillArea::circle)
        .Field("cube", &SkillArea::cube)
        .Field("sector45", &SkillArea::sector45)
        .Field("sector60", &SkillArea::sector60)
        .Field("sector90", &SkillArea::sector90)
        .Field("sector135", &SkillArea::sector135)
        .Field("elementParent", &SkillArea::elementParent)
        .Property("areaType", &SkillArea::AreaType, &SkillArea::SetAreaType)
        .Method("OnJoystickUpEvent", &SkillArea::OnJoystickUpEvent)
        .Method("ChangeAreaColorByType", &SkillArea::ChangeAreaColorByType)
        .Method("HideElements", &SkillArea::HideElements);
  }

  // areaType, angle = jiaoDu, outerRadius = radius, innerRadius and cubLength = len, cubeWidth = width.
  void SetSkillAreaType(SkillAreaType type, int jiaoDu, float radius, float len, float width);
  // Pressed: shows the elements of the kind, aimed by the offset (a joystick's x and y).
  void OnJoystickDownEvent(engine::Vector2 v);
  void OnJoystickMoveEvent(engine::Vector2 v);
  // Released: hides the elements.
  void OnJoystickUpEvent();
  // Tints the outer circle and the inner element of the kind with hitColor (canHit) or noHitColor.
  void ChangeAreaColorByType(bool canHit);
  // Sets "_TintColor" on the materials of the element's recorded renderers (none recorded: nothing).
  void ChangeAreaColor(bool canHit, SKillAreaElement element);
  void HideElements();
  void HideElement(SKillAreaElement element);
  // The offset (v.x, 0, v.y) turned into the camera's ground frame, times outerRadius; zero without a main
  // camera.
  engine::Vector3 GetDirToLookAt(engine::Vector2 v) const;
  // The unit's position plus the turned offset, and plus the turned offset times outerRadius; zero
  // without a unit or a main camera.
  engine::Vector3 LookAtPoint() const;
  engine::Vector3 InnerCirclePosition() const;

  SkillAreaType AreaType() const { return areaType_; }
  void SetAreaType(SkillAreaType type) { areaType_ = type; }

  engine::Handle<engine::SceneObject> player;
  engine::Vector3 deltaVec;
  float outerRadius = 6;
  float innerRadius = 2;
  float cubLength = 6;
  float cubeWidth = 2;
  // 45, 60, 90 or 135; another angle has no sector.
  int angle = 60;
  bool isPressed = false;
  bool show = false;
  std::string path = "Prefab/SceneEffect/skillarea/";
  std::string circle = "quan_hero";
  std::string cube = "chang_hero";
  std::string sector45 = "shan_hero_45";
  std::string sector60 = "shan_hero_60";
  std::string sector90 = "shan_hero_90";
  std::string sector135 = "shan_hero_135";
  std::map<SKillAreaElement, std::string> allElementPath;
  std::map<SKillAreaElement, engine::Handle<engine::Transform>> allElementTrans;
  // Recorded when an element is first loaded; an element without an entry has none recorded.
  std::map<SKillAreaElement, std::vector<engine::Handle<engine::Renderer>>> allElementRender;
  std::unique_ptr<Quillmore::Resources::AssetLoader> showLoader;
  engine::Handle<engine::Transform> elementParent;

  static std::string ElementName(SKillAreaElement element);

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnDisable() override;

 private:
  // The elements of the kind, the outer circle first; the inner one, or none.
  std::vector<SKillAreaElement> KindElements() const;
  bool InnerElement(SKillAreaElement& element) const;
  void CreateElement(SKillAreaElement element);
  void PlaceElement(SKillAreaElement element, engine::Transform* t);
  engine::Vector3 ElementSize(SKillAreaElement element) const;
  // elementParent, else the unit's child "SkillArea", else (`make`) a new one; none without a unit.
  engine::Transform* Parent(bool make);

  SkillAreaType areaType_ = SkillAreaType::OuterCircle;
};

class PreSkillArea : public engine::Component {
  ZR5_TYPE(PreSkillArea, engine::Component, "PreSkillArea")

 public:
  // The fill of an outline is the outline's value + 6.
  enum class PreSKillAreaElement : int {
    Circle = 0,
    Cube = 1,
    Sector45 = 2,
    Sector60 = 3,
    Sector90 = 4,
    Sector135 = 5,
    Circle_Fill = 6,
    Cube_Fill = 7,
    Sector45_Fill = 8,
    Sector60_Fill = 9,
    Sector90_Fill = 10,
    Sector135_Fill = 11,
  };
  static constexpr const char* kHolder = "PreSkillArea";
  static constexpr int kFill = 6;

  static void Describe(engine::TypeBuilder<PreSkillArea>& t) {
    t.Field("ElementString", &PreSkillArea::ElementString)
        .Field("player", &PreSkillArea::player)
        .Field("circleRadius", &PreSkillArea::circleRadius)
        .Field("cubLength", &PreSkillArea::cubLength)
        .Field("cubeWidth", &PreSkillArea::cubeWidth)
        .Field("angle", &PreSkillArea::angle)
        .Field("dirAngle", &PreSkillArea::dirAngle)
        .Field("show", &PreSkillArea::show)
        .Field("lifeTime", &PreSkillArea::lifeTime)
        .Field("rTime", &PreSkillArea::rTime)
        .Field("path", &PreSkillArea::path)
        .Field("circle", &PreSkillArea::circle)
        .Field("cube", &PreSkillArea::cube)
        .Field("sector45", &PreSkillArea::sector45)
        .Field("sector60", &PreSkillArea::sector60)
        .Field("sector90", &PreSkillArea::sector90)
        .Field("sector135", &PreSkillArea::sector135)
        .Field("elementParent", &PreSkillArea::elementParent)
        .Property("areaType", &PreSkillArea::AreaType, &PreSkillArea::SetAreaType)
        .Method("Clear", &PreSkillArea::Clear)
        .Method("HideElements", &PreSkillArea::HideElements);
  }

  // Stores the kind, sizes, growth time, real-time start stamp and the angle subtracted from the unit's
  // facing, shows the area and starts making its outline and its fill.
  void SetSkillAreaType(PreSkillAreaType type, int jiaoDu, float radius, float len, float width, float time,
                        float rTime, float rotate);
  // Hides the area, stops making elements and gives every element instance back to the effect pool.
  void Clear();
  void HideElements();
  void HideElement(PreSKillAreaElement element);
  void ChangeAreaColor(bool canHit, PreSKillAreaElement element);
  // The camera-yaw aiming frame of SkillArea with deltaVec (which nothing sets here).
  engine::Vector3 GetCirclePosition(float dist) const;
  engine::Vector3 GetDirToLookAt(engine::Vector2 v) const;

  PreSkillAreaType AreaType() const { return areaType_; }
  void SetAreaType(PreSkillAreaType type) { areaType_ = type; }

  std::vector<std::string> ElementString{"Circle",        "Cube",          "Sector45",      "Sector60",
                                         "Sector90",      "Sector135",     "Circle_Fill",   "Cube_Fill",
                                         "Sector45_Fill", "Sector60_Fill", "Sector90_Fill", "Sector135_Fill"};
  engine::Handle<engine::SceneObject> player;
  float circleRadius = 6;
  float cubLength = 6;
  float cubeWidth = 2;
  int angle = 60;
  // Degrees subtracted from the unit's facing.
  float dirAngle = 0;
  bool show = false;
  // Seconds for the fill to grow to full size (0 or less: full at once), and the real-time stamp (seconds
  // since start-up) at which it starts.
  float lifeTime = 0;
  float rTime = 0;
  engine::Vector3 deltaVec;
  std::string path = "Prefab/SceneEffect/skillarea/";
  std::string circle = "quan_hero";
  std::string cube = "chang_hero";
  std::string sector45 = "shan_hero_45";
  std::string sector60 = "shan_hero_60";
  std::string sector90 = "shan_hero_90";
  std::string sector135 = "shan_hero_135";
  std::map<PreSKillAreaElement, std::string> allElementPath;
  std::map<PreSKillAreaElement, engine::Handle<engine::Transform>> allElementTrans;
  std::map<PreSKillAreaElement, std::vector<engine::Handle<engine::Renderer>>> allElementRender;
  engine::Handle<engine::Transform> elementParent;

 protected:
  void OnCreate() override;
  void OnLateUpdate() override;

 private:
  // The outline of the kind and angle; false when the kind has none.
  bool Outline(PreSKillAreaElement& element) const;
  engine::Routine CreateElement(PreSKillAreaElement element);
  void PlaceElement(PreSKillAreaElement element, engine::Transform* t);
  engine::Vector3 ElementSize(PreSKillAreaElement element) const;
  engine::Transform* Parent(bool make);

  PreSkillAreaType areaType_ = static_cast<PreSkillAreaType>(0);
};

// A pair of rings that turn endlessly (one way and the other, a full turn every 15 s) and scale to a radius.
class PreSkillCircleTip : public engine::Component {
  ZR5_TYPE(PreSkillCircleTip, engine::Component, "PreSkillCircleTip")

 public:
  static void Describe(engine::TypeBuilder<PreSkillCircleTip>& t) {
    t.Field("circleInTrans", &PreSkillCircleTip::circleInTrans)
        .Field("circleOutTrans", &PreSkillCircleTip::circleOutTrans)
        .Method("SetPreSkillCircleTip", &PreSkillCircleTip::SetPreSkillCircleTip);
  }
  // Both rings' local scale (r / org_radius, r / org_radius, 1).
  void SetPreSkillCircleTip(int r);

  engine::Handle<engine::Transform> circleInTrans;
  engine::Handle<engine::Transform> circleOutTrans;
  // The rings' radius at scale 1.
  float org_radius = 0.5f;

 protected:
  void OnStart() override;
};

// A line mark scaled to a length and a width.
class PreSkillLineTip : public engine::Component {
  ZR5_TYPE(PreSkillLineTip, engine::Component, "PreSkillLineTip")

 public:
  static void Describe(engine::TypeBuilder<PreSkillLineTip>& t) {
    t.Field("line", &PreSkillLineTip::line)
        .Method("SetPreSkillLineTip", &PreSkillLineTip::SetPreSkillLineTip);
  }
  // The line's local scale (width / org_width, len / org_length, 1).
  void SetPreSkillLineTip(float len, float width);

  engine::Handle<engine::SceneObject> line;
  float org_length = 10;
  float org_width = 1;
};

// A sector mark scaled to a radius.
class PreSkillSectorTip : public engine::Component {
  ZR5_TYPE(PreSkillSectorTip, engine::Component, "PreSkillSectorTip")

 public:
  static void Describe(engine::TypeBuilder<PreSkillSectorTip>& t) {
    t.Field("sectorTrans", &PreSkillSectorTip::sectorTrans)
        .Method("SetPreSkillSectorTip", &PreSkillSectorTip::SetPreSkillSectorTip);
  }
  // The sector's local scale (radius / org_radiu, radius / org_radiu, 1).
  void SetPreSkillSectorTip(float radius);

  engine::Handle<engine::Transform> sectorTrans;
  float org_radiu = 10;
};
