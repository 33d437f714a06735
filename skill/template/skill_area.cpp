/*
 * Draws skill ranges as flat elements under a holder child of the unit, in a joystick-aimed form
 * and a timed warning form. Both pick elements from the kind and angle, reuse an instance found by
 * name under the holder or load a new one, then size it in PlaceElement and record its transform.
 * Their late updates read that record to aim the elements, so one still loading is skipped until
 * it arrives. The show flag links the two sides: it is set before elements are requested and read
 * again when a load ends, because the area may have been hidden meanwhile. The tips at the end
 * only scale or spin transforms assigned to them.
 */
#include "skill/template/skill_area.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "resources/load_operation.h"
#include "resources/resource_manager.h"
#include "view/effects/particle_prefab_loader.h"

namespace {

constexpr const char* kTint = "_TintColor";

// Looks at direct children only, unlike a search of the whole subtree, and takes a null parent as
// having no such child, so callers can pass the result of Parent(false) unchecked.
engine::Transform* ChildNamed(engine::Transform* parent, const std::string& name) {
  if (!parent) return nullptr;
  for (engine::Transform* child : parent->Children())
    if (child->GetSceneObject()->Name() == name) return child;
  return nullptr;
}

// The holder child `name` of the unit: found, or (when asked) made with a plain local pose.
engine::Transform* Holder(engine::Handle<engine::Transform>& cached, engine::SceneObject* unit,
                          const char* name, bool make) {
  // A handle to a destroyed holder tests false, so the search by name runs again and, with make
  // set, a new holder is created.
  if (cached) return cached.Get();
  if (!unit) return nullptr;
  engine::Transform* holder = ChildNamed(unit->GetTransform(), name);
  if (!holder && make) {
    holder = engine::SceneObject::Create(name, unit->GetTransform())->GetTransform();
    holder->SetLocalPosition(engine::Vector3::Zero);
    holder->SetLocalRotation(engine::Quaternion::Identity);
    holder->SetLocalScale(engine::Vector3::One);
  }
  if (holder) cached = holder;
  return holder;
}

void Tint(const std::vector<engine::Handle<engine::Renderer>>& renderers, const engine::Color& colour) {
  for (const auto& handle : renderers)
    if (engine::Renderer* renderer = handle.Get())
      if (auto material = renderer->GetMaterial()) material->SetColor(kTint, colour);
}

// The element's local scale for its size: divided by the unit's own scale so its world size is the size.
engine::Vector3 Scaled(engine::Vector3 size, const engine::SceneObject* unit) {
  // Only x of the unit's scale is read, so the unit is taken to be scaled evenly. A width of 12
  // under a unit of scale 2 becomes 6 locally and 12 again in the world. A scale of 0 leaves the
  // size undivided.
  const float s = unit ? unit->GetTransform()->LocalScale().x : 1.0f;
  return s != 0 ? size / s : size;
}

// The point one unit ahead of the unit along its yaw minus `dirAngle`.
engine::Vector3 AheadOf(const engine::Transform* unit, float dirAngle) {
  // With the unit at yaw 90 and dirAngle 30 the point lies along yaw 60. It keeps the unit's
  // height, so looking at it from the unit's position does not tilt an element.
  const float yaw = unit->EulerAngles().y - dirAngle;
  return unit->Position() + engine::Quaternion::Euler(0, yaw, 0) * engine::Vector3::Forward;
}

}  // namespace

namespace SkillAreaShared {

engine::Vector3 CameraTurned(engine::Vector3 v, bool& hasCamera) {
  const engine::Camera* camera = engine::Camera::Main();
  // The flag lets callers tell a missing camera from an offset that is zero because the stick is
  // centred; both give a zero vector.
  hasCamera = camera != nullptr;
  if (!camera) return engine::Vector3::Zero;
  return engine::Quaternion::Euler(0, camera->GetTransform()->EulerAngles().y, 0) * v;
}

}  // namespace SkillAreaShared

// ---- SkillArea ----

const engine::Color SkillArea::hitColor{0.25f, 0.5f, 1, 1};
const engine::Color SkillArea::noHitColor{1, 0.25f, 0.25f, 1};

// Instances are found again by these names, so they must stay distinct: two elements sharing a
// name would be taken for the same child in CreateElement.
std::string SkillArea::ElementName(SKillAreaElement element) {
  switch (element) {
    case SKillAreaElement::OuterCircle:
      return "OuterCircle";
    case SKillAreaElement::InnerCircle:
      return "InnerCircle";
    case SKillAreaElement::Cube:
      return "Cube";
    case SKillAreaElement::Sector45:
      return "Sector45";
    case SKillAreaElement::Sector60:
      return "Sector60";
    case SKillAreaElement::Sector90:
      return "Sector90";
    case SKillAreaElement::Sector135:
      return "Sector135";
  }
  return {};
}

// Until this has run there is no loader, and CreateElement can only reuse instances that already
// exist. The path table copies the template names here, so changing circle, cube or a sector field
// later does not alter what is loaded. The kind is reset to the sector one as well.
void SkillArea::OnStart() {
  showLoader = std::make_unique<Quillmore::Resources::AssetLoader>(this);
  areaType_ = SkillAreaType::OuterCircle_InnerSector;
  allElementPath = {{SKillAreaElement::OuterCircle, circle}, {SKillAreaElement::InnerCircle, circle},
                    {SKillAreaElement::Cube, cube},          {SKillAreaElement::Sector45, sector45},
                    {SKillAreaElement::Sector60, sector60},  {SKillAreaElement::Sector90, sector90},
                    {SKillAreaElement::Sector135, sector135}};
  allElementTrans.clear();
  allElementRender.clear();
}

// Stores values without touching elements already on show: sizes reach an element in PlaceElement,
// on the next press or when its load ends. The length can serve as both inner radius and rectangle
// length because a kind has at most one inner element.
void SkillArea::SetSkillAreaType(SkillAreaType type, int jiaoDu, float radius, float len, float width) {
  areaType_ = type;
  angle = jiaoDu;
  outerRadius = radius;
  innerRadius = len;
  cubLength = len;
  cubeWidth = width;
}

// On false the output is left unwritten, so callers must test the result first. With the sector
// kind, angle 60 gives Sector60, while 50 gives no inner element and the outer circle stands
// alone.
bool SkillArea::InnerElement(SKillAreaElement& element) const {
  switch (areaType_) {
    case SkillAreaType::OuterCircle_InnerCube:
      element = SKillAreaElement::Cube;
      return true;
    case SkillAreaType::OuterCircle_InnerCircle:
      element = SKillAreaElement::InnerCircle;
      return true;
    case SkillAreaType::OuterCircle_InnerSector:
      switch (angle) {
        case 45:
          element = SKillAreaElement::Sector45;
          return true;
        case 60:
          element = SKillAreaElement::Sector60;
          return true;
        case 90:
          element = SKillAreaElement::Sector90;
          return true;
        case 135:
          element = SKillAreaElement::Sector135;
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

std::vector<SkillArea::SKillAreaElement> SkillArea::KindElements() const {
  std::vector<SKillAreaElement> elements{SKillAreaElement::OuterCircle};
  SKillAreaElement inner{};
  if (InnerElement(inner)) elements.push_back(inner);
  return elements;
}

void SkillArea::OnJoystickDownEvent(engine::Vector2 v) {
  isPressed = true;
  deltaVec = {v.x, 0, v.y};
  // Must come before the elements are created, since PlaceElement copies this flag into the active
  // state of an instance it reuses.
  show = true;
  for (SKillAreaElement element : KindElements()) CreateElement(element);
}

// Only stores the offset; OnLateUpdate turns it into the aim of the inner element.
void SkillArea::OnJoystickMoveEvent(engine::Vector2 v) {
  deltaVec = {v.x, 0, v.y};
}

void SkillArea::OnJoystickUpEvent() {
  isPressed = false;
  HideElements();
}

engine::Transform* SkillArea::Parent(bool make) {
  return Holder(elementParent, player.Get(), kHolder, make);
}

// An instance already under the holder is tinted and placed at once. Otherwise the template is
// loaded and the callback finishes the work, possibly after the stick has been released.
void SkillArea::CreateElement(SKillAreaElement element) {
  if (!player) return;
  engine::Transform* parent = Parent(true);
  const std::string name = ElementName(element);
  if (engine::Transform* existing = ChildNamed(parent, name)) {
    if (auto it = allElementRender.find(element); it != allElementRender.end()) Tint(it->second, hitColor);
    PlaceElement(element, existing);
    return;
  }
  if (!showLoader) return;
  // The component and the holder can both be destroyed before the load ends, so the callback holds
  // handles and tests them instead of keeping raw pointers.
  engine::Handle<SkillArea> self(this);
  engine::Handle<engine::Transform> holder(parent);
  showLoader->LoadAsset(
      {path + allElementPath[element], 1,
       [self, holder, element, name](Quillmore::Resources::ALoadOperation* load) {
         SkillArea* area = self.Get();
         if (!area) return;
         engine::SceneObject* prototype = load ? load->GetAsset<engine::SceneObject>() : nullptr;
         if (!prototype || !holder) {
           engine::Log::Error("skillarea load error!{}, {}", load ? load->assetPath : "", name);
           return;
         }
         engine::SceneObject* copy = engine::Instantiate(*prototype, holder.Get());
         copy->SetActive(false);
         // Gives the copy the name that the next press searches for; under its template's name it
         // would not be found and another copy would be loaded.
         copy->SetName(name);
         area->PlaceElement(element, copy->GetTransform());
         if (area->allElementRender.contains(element)) return;
         auto& recorded = area->allElementRender[element];
         for (engine::Renderer* r : copy->GetComponentsInChildren<engine::Renderer>())
           recorded.emplace_back(r);
         Tint(recorded, hitColor);
       }});
}

// Circles are sized by diameter and sectors by radius: with outerRadius 6 the outer circle gets 12
// by 12 and a sector 6 by 6. These are world sizes, which Scaled converts to local ones.
engine::Vector3 SkillArea::ElementSize(SKillAreaElement element) const {
  switch (element) {
    case SKillAreaElement::OuterCircle:
      return {2 * outerRadius, 1, 2 * outerRadius};
    case SKillAreaElement::InnerCircle:
      return {2 * innerRadius, 1, 2 * innerRadius};
    case SKillAreaElement::Cube:
      return {cubeWidth, 1, cubLength};
    default:
      return {outerRadius, 1, outerRadius};
  }
}

// Resets the whole local pose before sizing, so a reused instance drops the aim left from the
// previous press. It also refreshes the handle through which OnLateUpdate finds the element.
void SkillArea::PlaceElement(SKillAreaElement element, engine::Transform* t) {
  t->GetSceneObject()->SetActive(show);
  t->SetLocalRotation(engine::Quaternion::Identity);
  t->SetLocalPosition(engine::Vector3::Zero);
  t->SetLocalScale(engine::Vector3::One);
  allElementTrans[element] = t;
  t->SetLocalScale(Scaled(ElementSize(element), player.Get()));
  if (element == SKillAreaElement::OuterCircle) t->GetSceneObject()->SetActive(true);
}

void SkillArea::OnUpdate() {
  if (showLoader) showLoader->Update();
}

void SkillArea::OnLateUpdate() {
  // Hiding is repeated on every late update while nothing is held, which also covers an outer
  // circle whose load ended after the release and was switched on by PlaceElement.
  if (!isPressed) {
    HideElements();
    return;
  }
  SKillAreaElement inner{};
  if (!InnerElement(inner)) return;
  auto it = allElementTrans.find(inner);
  engine::Transform* t = it == allElementTrans.end() ? nullptr : it->second.Get();
  if (!t) return;
  // The small circle is moved to the aimed spot, while a rectangle or sector stays at the unit and
  // turns towards it.
  if (inner == SKillAreaElement::InnerCircle)
    t->SetPosition(InnerCirclePosition());
  else
    t->LookAt(LookAtPoint());
  if (!t->GetSceneObject()->ActiveSelf()) t->GetSceneObject()->SetActive(true);
}

void SkillArea::OnDisable() {
  show = false;
  if (showLoader) showLoader->Clear();
}

void SkillArea::HideElements() {
  show = false;
  if (!player) return;
  // Asks for the holder without making one, so hiding a unit that never showed an area adds no
  // object to it.
  if (engine::Transform* parent = Parent(false))
    for (engine::Transform* child : parent->Children()) child->GetSceneObject()->SetActive(false);
}

// While the stick is held, OnLateUpdate switches the current inner element on again, so hiding
// that one lasts only until then.
void SkillArea::HideElement(SKillAreaElement element) {
  if (!player) return;
  if (engine::Transform* child = ChildNamed(Parent(false), ElementName(element)))
    child->GetSceneObject()->SetActive(false);
}

void SkillArea::ChangeAreaColor(bool canHit, SKillAreaElement element) {
  // Looks up without inserting: an empty entry made here would count as recorded in CreateElement,
  // and the renderers of the element would then not be collected.
  if (auto it = allElementRender.find(element); it != allElementRender.end())
    Tint(it->second, canHit ? hitColor : noHitColor);
}

void SkillArea::ChangeAreaColorByType(bool canHit) {
  for (SKillAreaElement element : KindElements()) ChangeAreaColor(canHit, element);
}

engine::Vector3 SkillArea::GetDirToLookAt(engine::Vector2 v) const {
  bool camera = false;
  // The camera flag can be ignored here, because the zero vector returned without a camera stays
  // zero when multiplied.
  return SkillAreaShared::CameraTurned({v.x, 0, v.y}, camera) * outerRadius;
}

engine::Vector3 SkillArea::LookAtPoint() const {
  bool camera = false;
  const engine::Vector3 turned = SkillAreaShared::CameraTurned(deltaVec, camera);
  if (!player || !camera) return engine::Vector3::Zero;
  return player->GetTransform()->Position() + turned;
}

engine::Vector3 SkillArea::InnerCirclePosition() const {
  bool camera = false;
  const engine::Vector3 turned = SkillAreaShared::CameraTurned(deltaVec, camera);
  if (!player || !camera) return engine::Vector3::Zero;
  // The stick offset acts as a fraction of the reach: with camera yaw 0, outerRadius 6 and an
  // offset of (0.5, 0), the centre lies 3 units along x from the unit. An offset of length 1 puts
  // it on the outer circle's edge.
  return player->GetTransform()->Position() + turned * outerRadius;
}

// ---- PreSkillArea ----

void PreSkillArea::OnCreate() {
  using E = PreSKillAreaElement;
  // An outline and its fill share one template; they differ by object name, by size and by how
  // OnLateUpdate scales them.
  allElementPath = {{E::Circle, circle},          {E::Cube, cube},
                    {E::Sector45, sector45},      {E::Sector60, sector60},
                    {E::Sector90, sector90},      {E::Sector135, sector135},
                    {E::Circle_Fill, circle},     {E::Cube_Fill, cube},
                    {E::Sector45_Fill, sector45}, {E::Sector60_Fill, sector60},
                    {E::Sector90_Fill, sector90}, {E::Sector135_Fill, sector135}};
  allElementTrans.clear();
  allElementRender.clear();
}

// The initial areaType_ of 0 matches no case, so OnLateUpdate has nothing to draw until a kind is
// set. As with the joystick area, a sector angle outside the four listed ones yields false and
// leaves the output unwritten.
bool PreSkillArea::Outline(PreSKillAreaElement& element) const {
  using E = PreSKillAreaElement;
  switch (areaType_) {
    case PreSkillAreaType::Cube:
      element = E::Cube;
      return true;
    case PreSkillAreaType::Circle:
      element = E::Circle;
      return true;
    case PreSkillAreaType::Sector:
      switch (angle) {
        case 45:
          element = E::Sector45;
          return true;
        case 60:
          element = E::Sector60;
          return true;
        case 90:
          element = E::Sector90;
          return true;
        case 135:
          element = E::Sector135;
          return true;
        default:
          return false;
      }
  }
  return false;
}

void PreSkillArea::SetSkillAreaType(PreSkillAreaType type, int jiaoDu, float radius, float len, float width,
                                    float time, float rTime_, float rotate) {
  areaType_ = type;
  angle = jiaoDu;
  circleRadius = radius;
  cubLength = len;
  cubeWidth = width;
  lifeTime = time;
  rTime = rTime_;
  dirAngle = rotate;
  // Set before the routines start, since each of them copies this flag into the active state of
  // the instance it spawns.
  show = true;
  PreSKillAreaElement outline{};
  if (!Outline(outline)) return;
  StartRoutine(CreateElement(outline));
  // The fill is reached by offset: Sector60 is 3, so 3 + 6 = 9 is Sector60_Fill. Reordering the
  // enum must keep this distance for all six pairs.
  StartRoutine(CreateElement(static_cast<PreSKillAreaElement>(static_cast<int>(outline) + kFill)));
}

engine::Transform* PreSkillArea::Parent(bool make) {
  return Holder(elementParent, player.Get(), kHolder, make);
}

engine::Routine PreSkillArea::CreateElement(PreSKillAreaElement element) {
  if (!player) co_return;
  // Kept as a handle because the wait below spans frames in which the unit and its holder may be
  // destroyed; it is tested again after the load.
  engine::Handle<engine::Transform> parent(Parent(true));
  // The list is indexed by the enum's value, so its order must match the enum. It is an exposed
  // field that can be replaced, and at() throws if it has become too short.
  const std::string name = ElementString.at(static_cast<std::size_t>(element));
  if (engine::Transform* existing = ChildNamed(parent.Get(), name)) {
    if (auto it = allElementRender.find(element); it != allElementRender.end())
      Tint(it->second, SkillArea::hitColor);
    PlaceElement(element, existing);
    co_return;
  }
  Quillmore::PoolCache::CachePoolAsync* pool = ParticlePrefabLoader::cache()->ParticlePool();
  std::shared_ptr<Quillmore::Resources::ALoadOperation> op =
      Quillmore::Resources::ResourceManager::LoadCacheBundleAsync(pool, path + allElementPath[element],
                                                                  ".prefab");
  co_await Quillmore::Resources::Await(op);
  engine::SceneObject* prototype = op->GetAsset<engine::SceneObject>();
  if (!prototype || !parent) {
    engine::Log::Error("skillarea load error!{}, {}", op->assetPath, name);
    co_return;
  }
  engine::Transform* instance = pool->Spawn(prototype, parent.Get());
  if (!instance) co_return;
  instance->GetSceneObject()->SetActive(false);
  instance->GetSceneObject()->SetName(name);
  PlaceElement(element, instance);
  if (!allElementRender.contains(element)) {
    // The instance is still inactive here: its renderers are taken inactive ones included, so that the
    // tints it is asked for reach it.
    auto& recorded = allElementRender[element];
    for (engine::Renderer* r : instance->GetSceneObject()->GetComponentsInChildren<engine::Renderer>(true))
      recorded.emplace_back(r);
    Tint(recorded, SkillArea::noHitColor);
  }
  // Reads the flag as it is now, not as it was when the routine began: after a HideElements during
  // the load the instance arrives hidden.
  instance->GetSceneObject()->SetActive(show);
}

engine::Vector3 PreSkillArea::ElementSize(PreSKillAreaElement element) const {
  using E = PreSKillAreaElement;
  // A fill starts with no width or length, so it covers nothing until OnLateUpdate scales it from
  // the outline.
  if (static_cast<int>(element) >= kFill) return {0, 1, 0};
  switch (element) {
    case E::Circle:
      return {2 * circleRadius, 1, 2 * circleRadius};
    case E::Cube:
      return {cubeWidth, 1, cubLength};
    default:
      return {circleRadius, 1, circleRadius};
  }
}

// Leaves the active state alone: CreateElement sets it for a new instance, and OnLateUpdate
// switches on a reused one that was hidden.
void PreSkillArea::PlaceElement(PreSKillAreaElement element, engine::Transform* t) {
  t->SetLocalRotation(engine::Quaternion::Identity);
  t->SetLocalPosition(engine::Vector3::Zero);
  t->SetLocalScale(engine::Vector3::One);
  allElementTrans[element] = t;
  t->SetLocalScale(Scaled(ElementSize(element), player.Get()));
}

void PreSkillArea::OnLateUpdate() {
  if (!show || !player) return;
  PreSKillAreaElement outline{};
  if (!Outline(outline)) return;
  // A growth time of 0 or less shows the fill full at once rather than dividing by it.
  const float elapsed = engine::Time::RealtimeSinceStartup() - rTime;
  // With lifeTime 2 and rTime 10, a clock of 11 gives 0.5, so an outline 12 wide has a fill 6
  // wide. From 12 on the value stays at 1 and the area remains on show until it is hidden or
  // cleared.
  const float t = lifeTime > 0 ? std::min(elapsed / lifeTime, 1.0f) : 1.0f;
  const PreSKillAreaElement fill = static_cast<PreSKillAreaElement>(static_cast<int>(outline) + kFill);
  engine::Transform* unit = player->GetTransform();
  engine::Transform* shapes[2] = {nullptr, nullptr};
  const PreSKillAreaElement elements[2] = {outline, fill};
  for (int i = 0; i < 2; ++i) {
    auto it = allElementTrans.find(elements[i]);
    engine::Transform* e = it == allElementTrans.end() ? nullptr : it->second.Get();
    shapes[i] = e;
    if (!e) continue;
    // A circle looks the same at every yaw, so it is not turned. Other shapes follow the unit's
    // facing from frame to frame.
    if (outline != PreSKillAreaElement::Circle) e->LookAt(AheadOf(unit, dirAngle));
    if (!e->GetSceneObject()->ActiveSelf()) e->GetSceneObject()->SetActive(true);
  }
  // The outline's local scale already carries the division by the unit's scale, so the fill takes
  // a share of it directly. Both must have arrived; until then the fill keeps its zero width and
  // length.
  if (shapes[0] && shapes[1]) shapes[1]->SetLocalScale(shapes[0]->LocalScale() * t);
}

void PreSkillArea::Clear() {
  show = false;
  // Stopped before the instances are returned, so that a routine still waiting for its load cannot
  // spawn another element into an area that has been cleared.
  StopAllRoutines();
  Quillmore::PoolCache::CachePoolAsync* pool = ParticlePrefabLoader::cache()->ParticlePool();
  for (auto& [element, handle] : allElementTrans) {
    engine::Transform* t = handle.Get();
    if (!t) continue;
    t->GetSceneObject()->SetActive(false);
    if (pool) pool->Despawn(t);
  }
  // The instances now belong to the pool, so their handles are dropped; otherwise OnLateUpdate
  // could go on turning and scaling objects that are in use elsewhere.
  allElementTrans.clear();
}

// Unlike Clear, this keeps the instances under the holder, where the next SetSkillAreaType finds
// them by name, and lets running loads finish.
void PreSkillArea::HideElements() {
  show = false;
  if (!player) return;
  if (engine::Transform* parent = Parent(false))
    for (engine::Transform* child : parent->Children()) child->GetSceneObject()->SetActive(false);
}

// Lasts only while the area itself is not on show: with show set, OnLateUpdate switches the
// current outline and fill on again.
void PreSkillArea::HideElement(PreSKillAreaElement element) {
  if (!player) return;
  if (engine::Transform* child =
          ChildNamed(Parent(false), ElementString.at(static_cast<std::size_t>(element))))
    child->GetSceneObject()->SetActive(false);
}

void PreSkillArea::ChangeAreaColor(bool canHit, PreSKillAreaElement element) {
  if (auto it = allElementRender.find(element); it != allElementRender.end())
    Tint(it->second, canHit ? SkillArea::hitColor : SkillArea::noHitColor);
}

// Here the caller supplies the reach: a full-length offset lands dist units from the unit,
// whatever circleRadius is.
engine::Vector3 PreSkillArea::GetCirclePosition(float dist) const {
  bool camera = false;
  const engine::Vector3 turned = SkillAreaShared::CameraTurned(deltaVec, camera);
  if (!player || !camera) return engine::Vector3::Zero;
  return player->GetTransform()->Position() + turned * dist;
}

engine::Vector3 PreSkillArea::GetDirToLookAt(engine::Vector2 v) const {
  bool camera = false;
  return SkillAreaShared::CameraTurned({v.x, 0, v.y}, camera) * circleRadius;
}

// ---- tips ----

void PreSkillCircleTip::OnStart() {
  // The tween repeats without end, so its callback goes through a handle and does nothing once the
  // tip is destroyed. The rings are tested separately, so a tip with one ring still turns it.
  engine::Handle<PreSkillCircleTip> self(this);
  engine::Tweens::Value(this, 0, 360, 15,
                        [self](float value) {
                          PreSkillCircleTip* tip = self.Get();
                          if (!tip) return;
                          if (engine::Transform* in = tip->circleInTrans.Get())
                            in->SetLocalEulerAngles({0, 0, value});
                          if (engine::Transform* out = tip->circleOutTrans.Get())
                            out->SetLocalEulerAngles({0, 0, -value});
                        })
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Restart);
}

void PreSkillCircleTip::SetPreSkillCircleTip(int r) {
  // A radius of 3 with org_radius 0.5 gives a scale of 6. The rings lie in their local x-y plane,
  // so z stays 1.
  const float s = static_cast<float>(r) / org_radius;
  for (engine::Transform* ring : {circleInTrans.Get(), circleOutTrans.Get()})
    if (ring) ring->SetLocalScale({s, s, 1});
}

// Width goes to x and length to y: a length of 25 and a width of 2 give (2, 2.5, 1) with the
// default original sizes.
void PreSkillLineTip::SetPreSkillLineTip(float len, float width) {
  if (engine::SceneObject* l = line.Get())
    l->GetTransform()->SetLocalScale({width / org_width, len / org_length, 1});
}

// With the default org_radiu of 10, a radius of 5 halves the mark in x and y.
void PreSkillSectorTip::SetPreSkillSectorTip(float radius) {
  if (engine::Transform* s = sectorTrans.Get()) s->SetLocalScale({radius / org_radiu, radius / org_radiu, 1});
}
