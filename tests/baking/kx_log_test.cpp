/*
 * Tests the baking log and the layer over engine version differences. For the log it checks which
 * levels pass a threshold, on which engine channel they land and how the text is put together,
 * with the frame number taken from the engine's frame counter. For the version layer it checks the
 * parsing of version numbers, the generation of absent UV channels, the bone lookup and the
 * activation and search of scene objects. The engine's frame counter and version text are shared
 * state that tests set themselves before reading.
 */
#include "baking/kx_log.h"

#include <gtest/gtest.h>

#include <string>

#include "baking/kx_version.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/version.h"
#include "engine/log/error.h"
#include "engine/log/log.h"

namespace {

using engine::LogLevel;
using Quillmore::Vorn::Core::KXLog;
using Quillmore::Vorn::Core::KXLogLevel;
using Quillmore::Vorn::Core::KXVersion;

// Advances the engine by whole frames, since the frame number in the log texts comes from its
// counter.
void StepFrames(int n) {
  for (int i = 0; i < n; ++i) engine::Engine::Get().Step(1.0f / 30.0f);
}

TEST(KXLogTest, LogWritesOnlyAtOrBelowTheThresholdWithTheLevelsOwnForm) {
  StepFrames(3);
  // Read once for all cases, which holds because nothing below steps the engine.
  const std::string frame = std::to_string(engine::Time::FrameCount());
  struct Case {
    KXLogLevel level, threshold;
    const char* expected;  // empty: nothing written
    LogLevel channel;
  };
  // A message is written when its level is at or below the threshold, in the order none, error,
  // warn, info, debug, trace. A message of level none is never written, even at trace, and a
  // threshold of none silences even errors.
  const Case cases[] = {
      {KXLogLevel::warn, KXLogLevel::info, " WARN msg", LogLevel::Warning},
      {KXLogLevel::debug, KXLogLevel::info, "", LogLevel::Log},
      {KXLogLevel::none, KXLogLevel::trace, "", LogLevel::Log},
      {KXLogLevel::error, KXLogLevel::error, "msg", LogLevel::Error},
      {KXLogLevel::info, KXLogLevel::info, " INFO msg", LogLevel::Log},
      {KXLogLevel::trace, KXLogLevel::trace, " TRACE msg", LogLevel::Log},
      {KXLogLevel::error, KXLogLevel::none, "", LogLevel::Error},
  };
  for (const Case& c : cases) {
    engine::LogCapture log;
    KXLog::Log(c.level, "msg", c.threshold);
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(log.Entries().empty()) << static_cast<int>(c.level);
      continue;
    }
    ASSERT_EQ(log.Entries().size(), 1u) << static_cast<int>(c.level);
    EXPECT_EQ(log.Entries()[0].level, c.channel);
    // Errors go out as the bare text; the other levels get the frame and their name in front.
    const std::string want = c.level == KXLogLevel::error ? "msg" : "frm=" + frame + c.expected;
    EXPECT_EQ(log.Entries()[0].message, want);
  }
}

TEST(KXLogTest, FormattersFillPlaceholdersPrefixTheFrameAndReturnTheText) {
  StepFrames(120);
  // The texts below spell out 120, so the counter must have stood at 0 when the test began; a
  // wrong count ends the test here instead of failing every line.
  ASSERT_EQ(engine::Time::FrameCount(), 120);
  engine::LogCapture log;
  EXPECT_EQ(KXLog::LogDebug("Done GetRects"), "f=120 DEBUG Done GetRects");
  // A placeholder may be used more than once: {0} is filled with 7 in both places.
  EXPECT_EQ(KXLog::Error("a {0} b {1} {0}", 7, "x"), "f=120 ERROR a 7 b x 7");
  EXPECT_EQ(KXLog::Warn("w"), "f=120 WARN w");
  EXPECT_EQ(KXLog::Info("{0}", 1.5), "f=120 INFO 1.5");
  EXPECT_EQ(KXLog::Trace("t"), "f=120 TRACE t");
  // Braces in a finished text, or placeholders without their arguments, are kept as they stand.
  EXPECT_EQ(KXLog::Info("(x={0})"), "f=120 INFO (x={0})");
  EXPECT_EQ(KXLog::Info("{0} {1}", 1), "f=120 INFO {0} {1}");
  // One entry for each of the seven calls above; these functions take no threshold, so none of
  // them is held back.
  ASSERT_EQ(log.Entries().size(), 7u);
  EXPECT_EQ(log.Entries()[0].level, LogLevel::Log);
  EXPECT_EQ(log.Entries()[0].message, "f=120 DEBUG Done GetRects");
  EXPECT_EQ(log.Entries()[1].level, LogLevel::Error);
  EXPECT_EQ(log.Entries()[2].level, LogLevel::Warning);
}

TEST(KXVersionTest, VersionAndEngineVersionNumbers) {
  EXPECT_EQ(KXVersion::version(), "3.19");
  // The numbers follow whatever text is set at the moment of the call, so each case sets its own
  // first.
  engine::SetEngineVersionText("7.2.3");
  EXPECT_EQ(KXVersion::GetMajorVersion(), 7);
  EXPECT_EQ(KXVersion::GetMinorVersion(), 2);
  engine::SetEngineVersionText("12");
  EXPECT_EQ(KXVersion::GetMajorVersion(), 12);
  // The text "12" has no second part. The major number can still be read, but asking for the minor
  // one throws rather than yielding 0.
  EXPECT_THROW(KXVersion::GetMinorVersion(), engine::FormatError);
  engine::SetEngineVersionText("x.1");
  EXPECT_THROW(KXVersion::GetMajorVersion(), engine::FormatError);
}

TEST(KXVersionTest, MissingUvChannelsAreGeneratedAtTheHalfPoint) {
  engine::Mesh mesh;
  mesh.SetName("quad");
  mesh.vertices.assign(4, engine::Vector3());
  // The third channel is filled and the fourth stays empty, so the flag of GetMeshUV3orUV4 picks
  // between a channel that exists (true) and one that must be generated (false).
  mesh.uv[2] = {{0.1f, 0.2f}, {0, 0}, {1, 1}, {0.5f, 0}};
  {
    engine::LogCapture log;
    const auto uv4 = KXVersion::GetMeshUV3orUV4(mesh, false, KXLogLevel::debug);
    ASSERT_EQ(uv4.size(), 4u);
    for (const auto& uv : uv4) EXPECT_EQ(uv, engine::Vector2(0.5f, 0.5f));
    EXPECT_TRUE(log.Contains(LogLevel::Log, "has no uv4. Generating"));
  }
  {
    engine::LogCapture log;
    EXPECT_EQ(KXVersion::GetMeshUV3orUV4(mesh, true, KXLogLevel::debug), mesh.uv[2]);
    // The notice about generating is written at debug level, so a threshold of info hides it; the
    // four generated values are returned all the same.
    EXPECT_EQ(KXVersion::GetMeshUV3orUV4(mesh, false, KXLogLevel::info).size(), 4u);
    EXPECT_TRUE(log.Entries().empty());
  }
  {
    engine::LogCapture log;
    EXPECT_EQ(KXVersion::GetMeshUV1s(mesh, KXLogLevel::warn).size(), 4u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "didn't have uv1s. Generating uv1s."));
  }
  KXVersion::MeshAssignUV4(mesh, {{1, 0}});
  // The list is stored as given: one value for four vertices, neither padded nor refused.
  EXPECT_EQ(mesh.uv[3].size(), 1u);
  KXVersion::MeshClear(mesh, true);
  EXPECT_EQ(mesh.VertexCount(), 0);
  EXPECT_TRUE(mesh.uv[2].empty());
}

TEST(KXVersionTest, BonesOfRenderers) {
  engine::SceneObject* plain = engine::SceneObject::Create("plain");
  auto* meshRenderer = plain->AddComponent<engine::MeshRenderer>();
  // A plain mesh renderer is treated as if bound to a single bone, its own transform, so callers
  // can handle both kinds of renderer alike.
  auto bones = KXVersion::GetBones(meshRenderer);
  ASSERT_TRUE(bones.has_value());
  ASSERT_EQ(bones->size(), 1u);
  EXPECT_EQ((*bones)[0], plain->GetTransform());

  engine::SceneObject* model = engine::SceneObject::Create("model");
  // The animator sits on the parent of the skinned object, so the lookup has to find it from
  // there.
  auto* animator = model->AddComponent<engine::Animator>();
  engine::SceneObject* body = engine::SceneObject::Create("body", model->GetTransform());
  engine::SceneObject* bone = engine::SceneObject::Create("bone", model->GetTransform());
  auto* skinned = body->AddComponent<engine::SkinnedMeshRenderer>();
  skinned->bones = {bone->GetTransform()};

  animator->hasTransformHierarchy = false;
  bones = KXVersion::GetBones(skinned);
  ASSERT_TRUE(bones.has_value());
  EXPECT_EQ(bones->size(), 1u);
  EXPECT_TRUE(animator->hasTransformHierarchy);  // restored on the way

  animator->hasTransformHierarchy = false;
  // With the hierarchy stripped and no way to restore it, the result is an empty optional and an
  // error, not an empty list: a caller can tell failure from a renderer without bones.
  animator->canRestoreTransformHierarchy = false;
  engine::LogCapture log;
  EXPECT_FALSE(KXVersion::GetBones(skinned).has_value());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Bones optimized but could not create TransformHierarchy."));
  EXPECT_FALSE(KXVersion::GetBones(nullptr).has_value());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not getBones. Object is not a Renderer."));
}

TEST(KXVersionTest, ActivationAndFindingLoadedObjectsOfAType) {
  engine::SceneObject* parent = engine::SceneObject::Create("parent");
  engine::SceneObject* child = engine::SceneObject::Create("child", parent->GetTransform());
  child->AddComponent<engine::MeshRenderer>();
  engine::SceneObject::CreatePrototype("template")->AddComponent<engine::MeshRenderer>();
  KXVersion::SetActiveRecursively(parent, false);
  // GetActive reports the state with the parents taken into account, while the child's own flag
  // stays on. That is why activating the parent alone, below, brings the child back.
  EXPECT_FALSE(KXVersion::GetActive(child));
  EXPECT_TRUE(child->ActiveSelf());
  // Inactive objects count; template objects are not loaded.
  EXPECT_EQ(KXVersion::FindSceneObjectsOfType<engine::MeshRenderer>().size(), 1u);
  KXVersion::SetActive(parent, true);
  EXPECT_TRUE(KXVersion::GetActive(child));
}

}  // namespace
