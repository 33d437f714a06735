/*
 * Checks how JSON text becomes a tree of scene objects, and how copies are made from it.
 * ObjectTemplate::FromText refuses text of the wrong shape with a FormatError; Prototype() then
 * builds one inert tree, logging and skipping what does not fit, and Instantiate turns that tree
 * into live objects. TemplateAsset takes the same path for entries of a bundle, where asset
 * references can be resolved as well. The Probe component has fields of many kinds, so the tests
 * can compare what the JSON said with what was set. Tests share the engine's state and
 * Probe::created, so the fixture registers types and clears the counter before a test and resets
 * the engine after it.
 */
#include "engine/asset/object_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/asset/bundle.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "engine/startup/engine_types.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Templates give an enum field as its number: "mode": 2 in kPanel reads as Mode::C.
enum class Mode { A = 0, B = 1, C = 2 };

// A component with number, string, bool, enum, math, list, object reference and asset reference
// fields. The defaults matter: when a template value is skipped, the tests recognise it by the
// field still holding its default.
class Probe : public Component {
  ZR5_TYPE(Probe, Component, "Test.Probe")
 public:
  static void Describe(TypeBuilder<Probe>& t) {
    // These strings are the keys a template uses under "fields", and they appear in error messages
    // after the type name, as in "Test.Probe.count". Renaming one breaks both the JSON and the
    // expected messages.
    t.Field("speed", &Probe::speed)
        .Field("count", &Probe::count)
        .Field("label", &Probe::label)
        .Field("flag", &Probe::flag)
        .Field("mode", &Probe::mode)
        .Field("tint", &Probe::tint)
        .Field("offset", &Probe::offset)
        .Field("weights", &Probe::weights)
        .Field("points", &Probe::points)
        .Field("title", &Probe::title)
        .Field("owner", &Probe::owner)
        .Field("peers", &Probe::peers)
        .Field("note", &Probe::note)
        .Field("notes", &Probe::notes)
        .Property("doubled", &Probe::Doubled);
  }
  // Registered as a property from a getter alone, so a template that names "doubled" gets a
  // "cannot be set" error.
  int Doubled() const { return count * 2; }
  // Counts the hook's runs over all probes, which lets the tests show that building a prototype
  // runs none while instantiating does.
  void OnCreate() override { ++created; }

  float speed = 0;
  int count = 0;
  std::string label;
  bool flag = false;
  Mode mode = Mode::A;
  Color tint = Color::Black;
  Vector3 offset;
  std::vector<float> weights;
  std::vector<Vector3> points;
  // Filled from {"ref": path, "component": type}. A Handle tests false once its target is
  // destroyed, which the tests use to observe lifetimes.
  Handle<Text> title;
  Handle<SceneObject> owner;
  std::vector<Handle<Probe>> peers;
  // Asset handles are filled from {"asset": name} instead, which resolves only within the bundle
  // the template came from.
  Handle<TextAsset> note;
  std::vector<Handle<TextAsset>> notes;
  static inline int created = 0;
};

class ObjectTemplateTest : public ::testing::Test {
 protected:
  // Types must be registered before a prototype is built, because a template finds its components
  // by type name. The counter is static and would otherwise carry over from the test before.
  void SetUp() override {
    RegisterEngineTypes();
    TypeRegistry::Register<Probe>();
    Probe::created = 0;
  }
  // Destroys what the test left behind, prototypes included, so later tests start without these
  // objects.
  void TearDown() override { Engine::Reset(); }
};

// Reference paths start below the root: "Panel/Title" is a grandchild of "Panel Root", and "" is
// the root itself. The root's probe refers to objects that appear later in the text, so references
// can be resolved only once the whole tree exists. A layer may be a name or a number, and the text
// component is named both as "Text" and as "Engine.UI.Text".
constexpr const char* kPanel = R"({
  "name": "Panel Root",
  "tag": "Dialog",
  "layer": "UI",
  "transform": { "localPosition": [1, 2, 3], "localEulerAngles": [0, 90, 0], "localScale": [2, 2, 2] },
  "components": [
    { "type": "Test.Probe", "fields": {
        "speed": 2.5, "count": 7, "label": "hello", "flag": true, "mode": 2,
        "tint": [1, 0.5, 0], "offset": [4, 5, 6], "weights": [1, 2.5], "points": [[1, 2, 3], [4, 5, 6]],
        "title": { "ref": "Panel/Title", "component": "Engine.UI.Text" },
        "owner": { "ref": "" },
        "peers": [ { "ref": "Panel", "component": "Test.Probe" }, null ] } }
  ],
  "children": [
    { "name": "Panel", "layer": 3,
      "transform": { "type": "Engine.UI.RectTransform",
                     "fields": { "anchoredPosition": [10, 20], "anchorMin": [0, 0], "anchorMax": [1, 1],
                                 "sizeDelta": [-20, -20] } },
      "components": [ { "type": "Test.Probe", "enabled": false, "fields": { "label": "inner" } } ],
      "children": [
        { "name": "Title", "active": false,
          "components": [ { "type": "Text", "fields": { "text": "Title text", "fontSize": 30, "alignment": 4,
                                                        "color": [0.2, 0.4, 0.6, 0.8], "richText": false } } ] }
      ] }
  ]
})";

TEST_F(ObjectTemplateTest, BuildsAnInertPrototypeWithItsFieldsSet) {
  ObjectTemplate t = ObjectTemplate::FromText("panel", kPanel);
  // Capturing starts after the parse, so the log holds just what building the prototype reports.
  LogCapture log;
  SceneObject* root = t.Prototype();
  ASSERT_NE(root, nullptr);
  // The streamed message is evaluated only when the check fails, that is when there is an entry,
  // so front() is not called on an empty list.
  EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;

  EXPECT_TRUE(root->IsPrototype());
  EXPECT_FALSE(root->ActiveInHierarchy());
  // A prototype stays out of lookups by name, so game code searching for "Panel Root" does not
  // come upon it.
  EXPECT_EQ(SceneObject::Find("Panel Root"), nullptr);
  EXPECT_EQ(Probe::created, 0);

  EXPECT_EQ(root->Name(), "Panel Root");
  EXPECT_EQ(root->Tag(), "Dialog");
  // The template says "UI"; the name is turned into layer number 5.
  EXPECT_EQ(root->Layer(), 5);
  EXPECT_EQ(root->GetTransform()->LocalPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(root->GetTransform()->LocalEulerAngles(), Vector3(0, 90, 0));
  EXPECT_EQ(root->GetTransform()->LocalScale(), Vector3(2, 2, 2));

  auto* probe = root->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_FLOAT_EQ(probe->speed, 2.5f);
  EXPECT_EQ(probe->count, 7);
  EXPECT_EQ(probe->label, "hello");
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->mode, Mode::C);
  // The template gives three numbers, [1, 0.5, 0], and the missing alpha becomes 1. The title's
  // color further down gives four and keeps its 0.8.
  EXPECT_EQ(probe->tint, Color(1, 0.5f, 0, 1));
  EXPECT_EQ(probe->offset, Vector3(4, 5, 6));
  EXPECT_EQ(probe->weights, (std::vector<float>{1, 2.5f}));
  EXPECT_EQ(probe->points, (std::vector<Vector3>{{1, 2, 3}, {4, 5, 6}}));

  Transform* panelT = root->GetTransform()->Find("Panel");
  ASSERT_NE(panelT, nullptr);
  SceneObject* panel = panelT->GetSceneObject();
  EXPECT_EQ(panel->Layer(), 3);
  // Naming a "type" under "transform" decides the class of the object's own transform, so the
  // Transform that Find returns must itself be the RectTransform.
  auto* rect = dynamic_cast<RectTransform*>(panelT);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->anchorMin, Vector2(0, 0));
  EXPECT_EQ(rect->anchorMax, Vector2(1, 1));
  EXPECT_EQ(rect->sizeDelta, Vector2(-20, -20));
  EXPECT_EQ(rect->AnchoredPosition(), Vector2(10, 20));
  EXPECT_FALSE(panel->GetComponent<Probe>()->IsEnabled());
  EXPECT_EQ(panel->GetComponent<Probe>()->label, "inner");

  SceneObject* title = root->GetTransform()->Find("Panel/Title")->GetSceneObject();
  EXPECT_FALSE(title->ActiveSelf());
  auto* text = title->GetComponent<Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Title text");
  EXPECT_EQ(text->fontSize, 30);
  EXPECT_EQ(text->alignment, TextAlignment::MiddleCenter);
  EXPECT_EQ(text->color, Color(0.2f, 0.4f, 0.6f, 0.8f));
  EXPECT_FALSE(text->richText);

  EXPECT_EQ(probe->title.Get(), text);
  EXPECT_EQ(probe->owner.Get(), root);
  // A null in a list of references keeps its place as an empty handle, so the size is 2 and not 1.
  ASSERT_EQ(probe->peers.size(), 2u);
  EXPECT_EQ(probe->peers[0].Get(), panel->GetComponent<Probe>());
  EXPECT_EQ(probe->peers[1], nullptr);

  // Built once.
  EXPECT_EQ(t.Prototype(), root);
}

TEST_F(ObjectTemplateTest, InstantiatingTwiceGivesIndependentCopiesWithReferencesIntoEach) {
  ObjectTemplate t = ObjectTemplate::FromText("panel", kPanel);
  SceneObject* proto = t.Prototype();
  SceneObject* a = Instantiate(*proto);
  SceneObject* b = Instantiate(*proto);
  ASSERT_NE(a, b);
  EXPECT_EQ(a->Name(), "Panel Root(Clone)");
  EXPECT_FALSE(a->IsPrototype());
  // The prototype itself is inactive in the hierarchy; a copy comes out active without any further
  // call.
  EXPECT_TRUE(a->ActiveInHierarchy());
  // The root's probe and the panel's, in each copy; the prototype's never.
  EXPECT_EQ(Probe::created, 4);

  auto* pa = a->GetComponent<Probe>();
  auto* pb = b->GetComponent<Probe>();
  Text* ta = a->GetTransform()->Find("Panel/Title")->GetSceneObject()->GetComponent<Text>();
  Text* tb = b->GetTransform()->Find("Panel/Title")->GetSceneObject()->GetComponent<Text>();
  // A reference inside the tree is redirected to the matching object of the same copy. Had it been
  // copied as it stands, both probes would point at the prototype's title.
  EXPECT_EQ(pa->title.Get(), ta);
  EXPECT_EQ(pb->title.Get(), tb);
  EXPECT_EQ(pa->owner.Get(), a);
  EXPECT_EQ(pb->peers[0].Get(), b->GetTransform()->Find("Panel")->GetSceneObject()->GetComponent<Probe>());
  EXPECT_NE(dynamic_cast<RectTransform*>(a->GetTransform()->Find("Panel")), nullptr);

  // Writes to the first copy must show up neither in the second copy nor in the prototype, from
  // which later copies would inherit them.
  ta->text = "changed";
  pa->count = 99;
  EXPECT_EQ(tb->text, "Title text");
  EXPECT_EQ(pb->count, 7);
  EXPECT_EQ(proto->GetComponent<Probe>()->count, 7);
  // Destroying one copy leaves the other's references alive and does not make the template build a
  // new prototype.
  DestroyImmediate(a);
  EXPECT_TRUE(pb->title);
  EXPECT_EQ(t.Prototype(), proto);
}

TEST_F(ObjectTemplateTest, UnknownTypesFieldsAndUnfitValuesAreLoggedWithTheTemplateNameAndSkipped) {
  // Everything here is well-formed JSON with known keys, so FromText accepts it. The faults lie in
  // names and values that are looked up during the build, where each one costs an error line and
  // the part it belongs to, not the whole template.
  ObjectTemplate t = ObjectTemplate::FromText("broken bits", R"({
    "components": [
      { "type": "Test.Missing", "fields": { "x": 1 } },
      { "type": "Test.Probe", "fields": {
          "count": 3, "nothing": 1, "label": 12, "offset": [1, 2], "doubled": 4,
          "title": { "ref": "Nowhere", "component": "Engine.UI.Text" },
          "owner": { "ref": "Child", "component": "Test.Missing" } } },
      { "type": "Engine.UI.RectTransform" }
    ],
    "transform": { "type": "Test.Probe" },
    "layer": "No Such Layer",
    "children": [ { "name": "Child" } ]
  })");
  LogCapture log;
  SceneObject* root = t.Prototype();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Name(), "broken bits");  // the root takes the template's name when it has none
  // The unknown component before it and the transform type after it are skipped, and the probe
  // between them is still added with the fields that fit.
  auto* probe = root->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->count, 3);
  EXPECT_EQ(probe->label, "");
  // [1, 2] has two numbers where a Vector3 takes three. The field is left at its default and not
  // filled in part.
  EXPECT_EQ(probe->offset, Vector3());
  EXPECT_EQ(probe->title, nullptr);
  const Transform& transform = *root->GetTransform();
  // typeid on a reference to a polymorphic object gives its dynamic type, so this shows a plain
  // Transform and not some class derived from it.
  EXPECT_EQ(typeid(transform), typeid(Transform));
  EXPECT_NE(root->GetTransform()->Find("Child"), nullptr);

  for (const char* expected :
       {"unknown component type \"Test.Missing\"", "has no field \"nothing\"", "Test.Probe.label (a string)",
        "Test.Probe.offset (a Vector3)", "Test.Probe.doubled cannot be set", "no object at \"Nowhere\"",
        "unknown component type \"Test.Missing\" in a reference",
        "\"Engine.UI.RectTransform\" is a transform", "\"Test.Probe\" is not a transform type",
        "is not a layer"}) {
    EXPECT_TRUE(log.Contains(LogLevel::Error, expected)) << expected;
  }
  for (const LogEntry& e : log.Entries())
    EXPECT_NE(e.message.find("Template \"broken bits\""), std::string::npos) << e.message;
  // One line per fault and no more. The count also keeps apart the two reports on "Test.Missing",
  // since the shorter expected text is found in the message about the reference too.
  EXPECT_EQ(log.Count(LogLevel::Error), 10u);
}

TEST_F(ObjectTemplateTest, MalformedTextFailsTheLoadNamingTheTemplateAndTheObject) {
  struct Case {
    const char* json;
    const char* says;
  };
  // Faults in the shape of the text, found by FromText alone: Prototype() is not called here. An
  // unknown key is refused, so a slip such as "nmae" cannot pass unnoticed, and the message leads
  // to the object by its path below the root, "A/B". An object given as a field value must be a
  // reference with "ref" or an asset reference with "asset", not a mix of the two.
  const Case cases[] = {
      {"{ \"name\": ", "is not JSON"},
      {"[]", "the root must be an object"},
      {R"({"name": 3})", "\"name\" must be a string"},
      {R"({"children": {}})", "\"children\" must be an array"},
      {R"({"children": [ {"name": "A", "children": [ {"name": "B", "nmae": "x"} ]} ]})",
       "A/B: unknown key \"nmae\""},
      {R"({"components": [ {"fields": {}} ]})", "needs its \"type\""},
      {R"({"components": [ {"type": "Test.Probe", "count": 1} ]})", "unknown component key \"count\""},
      {R"({"transform": {"localPosition": [1, 2]}})", "\"localPosition\" must be 3 numbers"},
      {R"({"transform": {"localRotation": [0, 0, 0, 1], "localEulerAngles": [0, 0, 0]}})", "not both"},
      {R"({"transform": {"position": [0, 0, 0]}})", "unknown transform key \"position\""},
      {R"({"components": [ {"type": "Test.Probe", "fields": {"title": {"path": "A"}}} ]})", "needs \"ref\""},
      {R"({"components": [ {"type": "Test.Probe", "fields": {"peers": [{"ref": "A", "extra": 1}]}} ]})",
       "takes only \"ref\" and \"component\""},
      {R"({"active": 1})", "\"active\" must be true or false"},
      {R"({"components": [ {"type": "Test.Probe", "fields": {"note": {"asset": 3}}} ]})",
       "an asset reference is"},
      {R"({"components": [ {"type": "Test.Probe", "fields": {"note": {"asset": "a", "ref": ""}}} ]})",
       "an asset reference is"},
  };
  for (const Case& c : cases) {
    try {
      ObjectTemplate::FromText("bad one", c.json);
      // Reached only if FromText did not throw. An exception of another type is not caught below
      // and fails the test through the framework.
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const FormatError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("Template \"bad one\""), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

TEST_F(ObjectTemplateTest, APrototypeDestroyedByAResetIsBuiltAgain) {
  ObjectTemplate t = ObjectTemplate::FromText(
      "again", R"({"components": [{"type": "Test.Probe", "fields": {"count": 5}}]})");
  Handle<SceneObject> first(t.Prototype());
  // The reset destroys the prototype while the template object lives on. No type is registered
  // again before the second build, so registrations have to outlast a reset.
  Engine::Reset();
  EXPECT_FALSE(first);
  // The template notices that its prototype is gone and builds a new one from what it parsed,
  // instead of handing out a dangling pointer.
  SceneObject* second = t.Prototype();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetComponent<Probe>()->count, 5);
}

TEST_F(ObjectTemplateTest, TemplateEntriesBuildPrototypesNamedAfterTheirFile) {
  // Three entries for three outcomes: "Login" has no name of its own and takes that of its file
  // without folder or extension, "Named" keeps the name in its JSON, and "Broken" has "children"
  // of the wrong kind.
  BundleWriter w("ui.ab");
  w.Add("assets/res/ui/Login.prefab", AssetType::Template,
        std::string_view(R"({"components": [{"type": "Test.Probe", "fields": {"count": 7}}],
                             "children": [{"name": "Title"}]})"));
  w.Add("assets/res/ui/Named.prefab", AssetType::Template, std::string_view(R"({"name": "Other"})"));
  w.Add("assets/res/ui/Broken.prefab", AssetType::Template, std::string_view(R"({"children": 1})"));
  Handle<Bundle> bundle = Bundle::LoadFromMemory(w.Finish());
  auto login = bundle->LoadAsset<TemplateAsset>("assets/res/ui/Login.prefab");
  ASSERT_TRUE(login);
  SceneObject* prototype = login->Prototype();
  ASSERT_NE(prototype, nullptr);
  EXPECT_TRUE(prototype->IsPrototype());
  EXPECT_EQ(prototype->Name(), "Login");
  EXPECT_EQ(Probe::created, 0) << "no hook runs on a prototype";
  SceneObject* copy = Instantiate(*prototype);
  EXPECT_EQ(copy->Name(), "Login(Clone)");
  EXPECT_EQ(copy->GetComponent<Probe>()->count, 7);
  EXPECT_NE(copy->GetTransform()->Find("Title"), nullptr);
  // Assets are found by their bare file name as well as by the full path used for Login.
  EXPECT_EQ(bundle->LoadAsset<TemplateAsset>("Named")->Prototype()->Name(), "Other");
  {
    LogCapture log;
    // The FormatError that FromText throws does not reach the caller of LoadAsset, who gets null
    // and a line in the log.
    EXPECT_EQ(bundle->LoadAsset<TemplateAsset>("Broken"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Template \"Broken\""));
  }
  // Unloading with its assets destroys the prototype; copies live on.
  Handle<SceneObject> prototypeHandle(prototype);
  bundle->Unload(true);
  EXPECT_FALSE(prototypeHandle);
  // `login` still holds the asset object, yet after the unload its Prototype() gives null. That
  // differs from a reset, after which a template builds its prototype anew.
  EXPECT_EQ(login->Prototype(), nullptr);
  EXPECT_TRUE(copy->IsAlive());
}
TEST_F(ObjectTemplateTest, AssetReferencesNameAssetsOfTheTemplatesBundle) {
  // One asset is named by its full path and another by its file name, and both forms resolve. The
  // third name matches no entry of the bundle.
  BundleWriter w("hero.ab");
  w.Add("assets/res/hero/Hero.prefab", AssetType::Template, std::string_view(R"({
    "components": [ { "type": "Test.Probe", "fields": {
      "note": { "asset": "assets/res/hero/skill.txt" },
      "notes": [ { "asset": "idle.txt" }, { "asset": "missing.txt" } ] } } ]
  })"));
  w.Add("assets/res/hero/skill.txt", AssetType::Text, std::string_view("timeline"));
  w.Add("assets/res/hero/idle.txt", AssetType::Text, std::string_view("idle"));
  Handle<Bundle> bundle = Bundle::LoadFromMemory(w.Finish());
  LogCapture log;
  auto hero = bundle->LoadAsset<TemplateAsset>("Hero");
  ASSERT_TRUE(hero);
  const Probe* probe = hero->Prototype()->GetComponent<Probe>();
  ASSERT_TRUE(probe->note);
  EXPECT_EQ(probe->note->Text(), "timeline");
  // Identity, not just equal text: the reference must hold the very object that LoadAsset returns.
  // The pointer returned here is a temporary, so it does not keep skill.txt in use during the
  // sweep below.
  EXPECT_EQ(probe->note.Get(), bundle->LoadAsset<TextAsset>("skill.txt").get()) << "the bundle's own asset";
  EXPECT_TRUE(probe->notes.empty()) << "a list with a reference that does not resolve is skipped whole";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no asset \"missing.txt\""));

  // The prototype's references keep their assets in use: a sweep of unused assets takes only "idle.txt",
  // which the skipped list loaded.
  EXPECT_EQ(bundle->ReleaseUnusedAssets(), 1u);
  EXPECT_TRUE(probe->note);
  SceneObject* copy = Instantiate(*hero->Prototype());
  EXPECT_EQ(copy->GetComponent<Probe>()->note, probe->note) << "copies share the asset";
  bundle->Unload(true);
  // The copy outlives the bundle but its asset does not, so the handle turns empty while the
  // copy's probe stays usable.
  EXPECT_FALSE(copy->GetComponent<Probe>()->note) << "the asset went with its bundle";
}

TEST_F(ObjectTemplateTest, TemplatesOutsideABundleResolveNoAsset) {
  // A template made straight from text has no bundle to search. The reference fails with an error,
  // its field stays empty and the other fields are still set.
  LogCapture log;
  ObjectTemplate t = ObjectTemplate::FromText(
      "loose",
      R"({"components": [{"type": "Test.Probe", "fields": {"note": {"asset": "a.txt"}, "count": 2}}]})");
  const Probe* probe = t.Prototype()->GetComponent<Probe>();
  EXPECT_FALSE(probe->note);
  EXPECT_EQ(probe->count, 2) << "the rest is set";
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "Template \"loose\": (root): Test.Probe.note: no asset \"a.txt\""));
}

TEST_F(ObjectTemplateTest, ASkinnedModelNamesItsBonesAndBounds) {
  // The references are written with paths below the root, and "bones" keeps their order, so index
  // 1 is the spine. "localBounds" is a pair: the center, then the extents.
  ObjectTemplate t = ObjectTemplate::FromText("model", R"({
    "children": [
      { "name": "Bip001", "transform": { "localPosition": [0, 1, 0] },
        "children": [ { "name": "Spine", "transform": { "localPosition": [0, 0.5, 0] } } ] },
      { "name": "Body", "components": [ { "type": "Engine.SkinnedMeshRenderer", "fields": {
          "bones": [ { "ref": "Bip001", "component": "Engine.Transform" },
                     { "ref": "Bip001/Spine", "component": "Engine.Transform" } ],
          "rootBone": { "ref": "Bip001", "component": "Engine.Transform" },
          "localBounds": [[0, 0.5, 0], [0.5, 1, 0.25]] } } ] }
    ]
  })");
  SceneObject* model = Instantiate(*t.Prototype());
  auto* body = model->GetTransform()->Find("Body")->GetSceneObject()->GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->bones.size(), 2u);
  EXPECT_EQ(body->bones[1].Get(), model->GetTransform()->Find("Bip001/Spine")) << "remapped into the copy";
  EXPECT_EQ(body->rootBone.Get(), model->GetTransform()->Find("Bip001"));
  EXPECT_EQ(body->localBounds.extents, Vector3(0.5f, 1, 0.25f));
  // Moving the model puts Bip001 at (10, 1, 0), and the box's center (0, 0.5, 0) in that bone's
  // space lands on (10, 1.5, 0). Measured from Body, which sits at the model's origin, the height
  // would be 0.5.
  model->GetTransform()->SetPosition(Vector3(10, 0, 0));
  const Bounds world = body->WorldBounds();
  EXPECT_EQ(world.center, Vector3(10, 1.5f, 0)) << "in the root bone's space";
  EXPECT_EQ(world.extents, Vector3(0.5f, 1, 0.25f));
  // A quarter turn about y swaps the box's x and z extents: (0.5, 1, 0.25) becomes (0.25, 1, 0.5).
  model->GetTransform()->Find("Bip001")->SetLocalEulerAngles(Vector3(0, 90, 0));
  EXPECT_EQ(body->WorldBounds().extents, Vector3(0.25f, 1, 0.5f)) << "a turned bone turns the box";
}

// A chain of `levels` objects, each the only child of the one before, named `name`; the last one holds
// `last` (more keys, with a leading comma).
std::string Chain(int levels, const std::string& name = "n", const std::string& last = "") {
  // Chain(3, "c") gives {"name": "c", "children": [{"name": "c", "children": [{"name": "c"}]}]}.
  // The loops run levels - 1 times, so one level is a single object without children. The text is
  // put together in loops, so a chain of 20,000 does not deepen the stack here.
  std::string text;
  for (int i = 1; i < levels; ++i) text += R"({"name": ")" + name + R"(", "children": [)";
  text += R"({"name": ")" + name + "\"" + last + "}";
  for (int i = 1; i < levels; ++i) text += "]}";
  return text;
}

TEST_F(ObjectTemplateTest, TemplatesNestedPastTheJsonBoundAreRefusedBeforeAnythingIsBuilt) {
  // An object and its "children" array are two levels of the JSON bound (64): 32 objects fit.
  ObjectTemplate fits = ObjectTemplate::FromText("deep", Chain(32));
  // The root is not part of a path, so the deepest of 32 objects is reached by 31 names: "n" and
  // then 30 times "/n".
  std::string deepest = "n";
  for (int i = 2; i < 32; ++i) deepest += "/n";
  EXPECT_NE(fits.Prototype()->GetTransform()->Find(deepest), nullptr);

  // 33 objects, and 2,000 (30 KB) and 20,000 (300 KB), which overflowed the stack of the recursive walks
  // and cost memory with the square of the depth: refused by one pass over the text.
  for (int levels : {33, 2000, 20000}) {
    // 32 objects hold 31 arrays between them, 63 levels in all; 33 objects with 32 arrays make 65
    // and are the first to pass 64. The trace adds the number of objects to a failure's output.
    SCOPED_TRACE(levels);
    try {
      ObjectTemplate::FromText("deep", Chain(levels));
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
      // The whole message is compared: it carries no object path, which at these depths would make
      // the message itself huge.
      EXPECT_EQ(std::string(e.what()), "Template \"deep\" nests deeper than 64 levels");
    }
  }
  // Through a bundle: the entry does not decode, with one line of log.
  BundleWriter w("deep.ab");
  // The view refers to a temporary string that lives until the end of this statement, which covers
  // the Add call.
  w.Add("assets/res/ui/Deep.prefab", AssetType::Template, std::string_view(Chain(20000)));
  Handle<Bundle> bundle = Bundle::LoadFromMemory(w.Finish());
  LogCapture log;
  EXPECT_EQ(bundle->LoadAsset<TemplateAsset>("Deep"), nullptr);
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_LT(log.Entries()[0].message.size(), 200u);
  EXPECT_NE(log.Entries()[0].message.find("nests deeper than 64 levels"), std::string::npos);
  bundle->Unload(true);
}

TEST_F(ObjectTemplateTest, ReportsOfADeepTemplateNameTheirObjectInLinesOfBoundedLength) {
  // 30 objects with 200-character names, the deepest with 50 components of unknown types and a field
  // that does not fit: every line names the object, by the end of its path when that is long.
  const std::string name(200, 'x');
  // Begins with a comma because Chain puts it straight after the last object's name. The comma
  // after each unknown component is valid JSON, as the probe's entry follows the last of them.
  std::string components = R"(, "components": [)";
  for (int i = 0; i < 50; ++i) components += R"({"type": "Test.Missing"}, )";
  components += R"({"type": "Test.Probe", "fields": {"count": "many"}}])";
  ObjectTemplate t = ObjectTemplate::FromText("long", Chain(30, name, components));
  LogCapture log;
  ASSERT_NE(t.Prototype(), nullptr);
  // 50 unknown types and one unfit "count" make 51 errors.
  ASSERT_EQ(log.Count(LogLevel::Error), 51u);
  std::size_t bytes = 0;
  for (const LogEntry& e : log.Entries()) {
    // The full path would be 29 names of 200 characters and 28 slashes, 5,828 characters. The line
    // keeps the end of it behind "...", the part nearest to the object at fault.
    EXPECT_TRUE(e.message.starts_with("Template \"long\": ...xxxx")) << e.message.substr(0, 60);
    EXPECT_LT(e.message.size(), 400u);
    bytes += e.message.size();
  }
  // 51 x 400 = 20,400 bytes, where whole paths alone would take 51 x 5,828 = 297,228.
  EXPECT_LT(bytes, 51u * 400u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "xxx: Test.Probe.count (a "));
  // A short path is shown whole, and a deferred field report names its object as well.
  ObjectTemplate shallow = ObjectTemplate::FromText(
      "short", Chain(3, "c", R"(, "components": [{"type": "Test.Probe", "fields": {"count": "many"}}])"));
  LogCapture again;
  shallow.Prototype();
  // Three objects named "c" give the path "c/c", as the root is left out.
  EXPECT_TRUE(again.Contains(LogLevel::Error, "Template \"short\": c/c: Test.Probe.count"));
}

TEST_F(ObjectTemplateTest, AFieldValueOfArraysNestedToTheBoundIsReadInTimeInProportionToIt) {
  // Each level was read once per kind of math value it might be: six times as much per level, here 6^58.
  const std::string nested = std::string(58, '[') + "1" + std::string(58, ']');
  ObjectTemplate t = ObjectTemplate::FromText(
      "arrays", R"({"components": [{"type": "Test.Probe", "fields": {"weights": )" + nested + "}}]}");
  LogCapture log;
  // Nothing measures time here: a reader that tries several kinds at each level would simply not
  // come to an end.
  const Probe* probe = t.Prototype()->GetComponent<Probe>();
  EXPECT_TRUE(probe->weights.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Test.Probe.weights"));
}

}  // namespace
}  // namespace engine
