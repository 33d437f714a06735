/*
 * Checks how clips of bone records are recorded, blended, cloned, reordered, saved and decoded
 * from a bundle. Most cases build records by hand through two small builders, run one operation,
 * then read back the bone values and the change tag, which names the parts (position, rotation,
 * scale) that differ from an earlier record. Frames hold their records through shared pointers, so
 * a write through one frame can show in another, and a slot may be null. Cases that create scene
 * objects or load bundles leave state in the engine, which the fixture resets after each test.
 */
#include "fight/pose/ani_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/asset/bundle.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "fight/pose/pose_types.h"

namespace QV::Ostrel {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Quaternion;
using engine::Vector3;

// The rotation is stored as given, neither normalised nor checked, so tests can feed in non-unit
// and not-a-number values. The tag is independent of the values too: it says whatever the test
// wants it to.
std::shared_ptr<PoseBoneMatrix> Record(Vector3 t, Quaternion r, Vector3 s, changetag tag = changetag::All) {
  auto m = std::make_shared<PoseBoneMatrix>();
  m->t = t;
  m->r = r;
  m->s = s;
  m->tag = tag;
  return m;
}

// A clip of the given bones whose frame f places bone b at (f, b, 0).
std::shared_ptr<AniClip> Clip(std::vector<std::string> bones, int frames) {
  auto clip = std::make_shared<AniClip>();
  clip->boneinfo = std::move(bones);
  for (int f = 0; f < frames; ++f) {
    auto frame = std::make_shared<Frame>();
    frame->fid = f;
    // Frame and bone index are both part of the position, so a record still shows where it came
    // from after a reorder: (1, 2, 0) was built for bone 2 of frame 1.
    for (std::size_t b = 0; b < clip->boneinfo.size(); ++b)
      frame->bonesinfo.push_back(Record(Vector3(static_cast<float>(f), static_cast<float>(b), 0),
                                        Quaternion::Identity, Vector3::One));
    clip->frames.push_back(std::move(frame));
  }
  return clip;
}

class AniClipTest : public ::testing::Test {
 protected:
  // The engine owns the scene objects behind the raw transform pointers, so no test may keep one
  // beyond its own body.
  void TearDown() override { engine::Engine::Reset(); }
};

TEST_F(AniClipTest, RecordingTagsAgainstThePreviousRecord) {
  engine::Transform* bone = engine::SceneObject::Create("bone")->GetTransform();
  bone->SetLocalPosition(Vector3(1, 2, 3));
  PoseBoneMatrix first;
  first.Record(*bone, nullptr);
  EXPECT_EQ(first.tag, changetag::All) << "without a previous record";
  EXPECT_EQ(first.t, Vector3(1, 2, 3));
  PoseBoneMatrix same;
  same.Record(*bone, &first);
  EXPECT_EQ(same.tag, changetag::NoChange);

  // A rotation whose dot product with the previous one is 0.9999995: changed exactly, equal tolerantly.
  const float angle = 2 * std::acos(0.9999995f);
  // A turn about y: w is 0.9999995 and y is about 0.001. The new bone's rotation is the identity,
  // so the dot product of the two is just w.
  const Quaternion turned(0, std::sin(angle / 2), 0, 0.9999995f);
  bone->SetLocalRotation(turned);
  PoseBoneMatrix recorded;
  recorded.Record(*bone, &first);
  EXPECT_EQ(recorded.tag, changetag::Rotate) << "Record compares exactly";
  // Tag works from the values already in the record, so the same rotation that was tagged Rotate a
  // moment ago now counts as unchanged.
  recorded.Tag(&first);
  EXPECT_EQ(recorded.tag, changetag::NoChange) << "Tag takes the engine's quaternion equality";
  recorded.Tag(nullptr);
  EXPECT_EQ(recorded.tag, changetag::All);

  // A frame recorded from transforms tags each record against the previous frame's.
  engine::Transform* other = engine::SceneObject::Create("other")->GetTransform();
  const Frame start(nullptr, 0, {bone, other});
  // The scale changes between the two frames, so only the second bone may be tagged in the next
  // one. The first bone was already turned before the start frame and has not moved since.
  other->SetLocalScale(Vector3(2, 2, 2));
  const Frame next(&start, 1, {bone, other});
  EXPECT_TRUE(next.key);
  EXPECT_EQ(next.fid, 1);
  EXPECT_EQ(next.bonesinfo[0]->tag, changetag::NoChange);
  EXPECT_EQ(next.bonesinfo[1]->tag, changetag::Scale);
  // The start frame holds scale 1 for the second bone and the last frame holds 2, so the
  // difference shows from this side as well.
  Frame looped = *start.Clone();
  looped.LinkLoop(next);  // closing a loop: the first frame against the last
  EXPECT_EQ(looped.bonesinfo[1]->tag, changetag::Scale);
}

TEST_F(AniClipTest, BlendingClampsItsWeightAndReplacesABadRotation) {
  // The length is the square root of 8, so z becomes 2 / 2.828 = 0.7071 once normalised.
  const Quaternion tilted = Quaternion(0, 0, 2, 2);  // not unit: the blend normalises it
  Frame left;
  left.fid = 4;
  left.key = true;
  // Tagged NoChange on purpose: a blended record is tagged All and does not inherit the tag of its
  // source.
  left.bonesinfo = {Record({0, 0, 0}, tilted, {1, 1, 1}, changetag::NoChange),
                    Record({1, 1, 1}, Quaternion::Identity, {1, 1, 1})};
  Frame right;
  right.bonesinfo = {Record({10, 0, 0}, Quaternion::Identity, {3, 3, 3}),
                     Record({2, 2, 2}, tilted, {2, 2, 2}),
                     Record({9, 9, 9}, Quaternion::Identity, {1, 1, 1})};
  const auto atLeft = Frame::Lerp(left, right, 0);
  EXPECT_FALSE(atLeft->key);
  EXPECT_EQ(atLeft->fid, 4) << "the left frame's id";
  ASSERT_EQ(atLeft->bonesinfo.size(), 2u) << "unequal counts blend the shared indexes only";
  EXPECT_EQ(atLeft->bonesinfo[0]->t, Vector3(0, 0, 0));
  EXPECT_EQ(atLeft->bonesinfo[0]->tag, changetag::All);
  EXPECT_NEAR(atLeft->bonesinfo[0]->r.z, 0.7071068f, 1e-6f) << "normalised";
  // Unclamped, a weight of 2 would give x = 20 and scale 5 instead of the right frame's 10 and 3.
  const auto beyond = Frame::Lerp(left, right, 2);
  EXPECT_EQ(beyond->bonesinfo[0]->t, Vector3(10, 0, 0)) << "the weight is clamped";
  EXPECT_EQ(beyond->bonesinfo[0]->s, Vector3(3, 3, 3));
  // The longer frame is now on the left, so the shorter count must win whichever side it is on.
  // Halfway from x 10 to x 0 is 5.
  const auto halfway = Frame::Lerp(right, left, 0.5f);
  ASSERT_EQ(halfway->bonesinfo.size(), 2u) << "either way round";
  EXPECT_EQ(halfway->bonesinfo[0]->t, Vector3(5, 0, 0));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto bad = PoseBoneMatrix::Lerp(*Record({}, Quaternion(nan, 0, 0, 1), {1, 1, 1}),
                                        *Record({}, Quaternion::Identity, {1, 1, 1}), 0.5f);
  EXPECT_TRUE(PoseBoneMatrix::QuaternionEqual(bad->r, Quaternion::Identity))
      << "x not a number: the identity";

  Frame holes;
  // Only one side is null here, which is enough to leave the blended slot null. Such slots arise
  // when MatchBone adds a bone, so code that walks a frame's records must expect them.
  holes.bonesinfo = {nullptr, Record({}, Quaternion::Identity, {1, 1, 1})};
  const auto blended = Frame::Lerp(holes, right, 0.5f);
  EXPECT_EQ(blended->bonesinfo[0], nullptr) << "an empty record blends to none";
  EXPECT_NE(blended->bonesinfo[1], nullptr);
}

TEST_F(AniClipTest, ClonesCopyRecordsButFramesShareThem) {
  // A valid unit rotation, a half turn about y, yet cloning replaces it because its w is exactly
  // 0. Position and tag are copied untouched.
  const auto zeroW = Record({1, 2, 3}, Quaternion(0, 1, 0, 0), {1, 1, 1}, changetag::Rotate);
  const auto copy = zeroW->Clone();
  EXPECT_TRUE(PoseBoneMatrix::QuaternionEqual(copy->r, Quaternion::Identity)) << "w exactly 0: the identity";
  EXPECT_EQ(copy->t, Vector3(1, 2, 3));
  EXPECT_EQ(copy->tag, changetag::Rotate);
  const auto kept = Record({}, Quaternion(0, 0.6f, 0, 0.8f), {1, 1, 1})->Clone();
  EXPECT_FLOAT_EQ(kept->r.y, 0.6f);

  Frame frame;
  frame.fid = 3;
  frame.key = true;
  frame.bonesinfo = {zeroW};
  const auto clone = frame.Clone();
  EXPECT_EQ(clone->fid, 3);
  EXPECT_TRUE(clone->key);
  // Cloning a frame copies its id and key flag but not its records, so writing through the clone
  // changes the source frame too. Clone the record itself to get an independent one.
  clone->bonesinfo[0]->t = Vector3(7, 7, 7);
  EXPECT_EQ(frame.bonesinfo[0]->t, Vector3(7, 7, 7)) << "the records are shared";
}

TEST_F(AniClipTest, MatchingBonesReordersRecordsAndReportsMissingAndSurplusBones) {
  auto clip = Clip({"A", "B", "C"}, 2);
  {
    LogCapture log;
    // The same bones in another order, so nothing is missing or surplus and nothing is logged. The
    // argument supplies the bone list only: it has one frame, while the clip keeps both of its
    // own.
    clip->MatchBone(*Clip({"C", "A", "B"}, 1));
    EXPECT_TRUE(log.Entries().empty());
  }
  EXPECT_EQ(clip->boneinfo, (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(clip->frames[1]->bonesinfo[0]->t, Vector3(1, 2, 0)) << "C's record moved to index 0";
  EXPECT_EQ(clip->frames[1]->bonesinfo[1]->t, Vector3(1, 0, 0));

  LogCapture log;
  // D has no record to move, so each frame gets a null in its slot. That keeps the records index
  // for index with the bone list.
  clip->MatchBone(*Clip({"C", "A", "B", "D"}, 1));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "bone need add:D"));
  for (const auto& frame : clip->frames) {
    ASSERT_EQ(frame->bonesinfo.size(), 4u);
    EXPECT_EQ(frame->bonesinfo[3], nullptr) << "the added bone stays empty";
  }
  log.Clear();
  // The clip now lists C, A, B, D. D's slot is null in each frame, so dropping a surplus bone must
  // work without a record. A moves from index 1 to index 0.
  clip->MatchBone(*Clip({"A"}, 1));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "bone need delete:C"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "bone need delete:D"));
  EXPECT_EQ(clip->frames[0]->bonesinfo.size(), 1u);
  EXPECT_EQ(clip->frames[0]->bonesinfo[0]->t, Vector3(0, 0, 0));
}

TEST_F(AniClipTest, SavingWritesTheByteFormOfOneRecord) {
  const auto record = Record({1, 2, 3}, Quaternion::Identity, {4, 5, 6}, changetag::TransScale);
  std::ostringstream withPrevious, without;
  // The record serves as its own previous one. A tag worked out afresh would be NoChange and leave
  // no parts to write, so the 26 bytes show that the stored tag picks them.
  record->Save(withPrevious, record.get());
  record->Save(without, nullptr);
  const std::string bytes = withPrevious.str();
  ASSERT_EQ(bytes.size(), 2u + 12 + 12) << "the header, then the position, then the scale";
  EXPECT_EQ(bytes[0], 5);
  EXPECT_EQ(bytes[1], 5);
  float first = 0;
  // Copied out rather than read through a float pointer, because offset 2 is not aligned for a
  // float. The scale starts at 2 + 12 = 14, as the rotation between them is left out.
  std::memcpy(&first, bytes.data() + 2, 4);
  EXPECT_EQ(first, 1.0f);
  std::memcpy(&first, bytes.data() + 14, 4);
  EXPECT_EQ(first, 4.0f);
  // Without a previous record all parts are written whatever the tag says: 2 + 12 + 16 + 12 = 42
  // bytes.
  EXPECT_EQ(without.str().size(), 42u);
}

TEST_F(AniClipTest, WritingARecordIntoABoneNamesItsParts) {
  const Vector3 t(1, 2, 3), s(2, 2, 2);
  const Quaternion r(0, 0.6f, 0, 0.8f);
  struct Case {
    // The tag given to the record, then the parts of the bone expected to equal the record's after
    // a write with bAdd.
    changetag tag;
    bool position, rotation, scale;
  };
  const Case cases[] = {
      {changetag::NoChange, false, false, false},  {changetag::Trans, true, false, false},
      {changetag::Rotate, false, true, false},     {changetag::TransRotate, true, true, false},
      {changetag::Scale, false, false, true},      {changetag::TransScale, true, false, true},
      {changetag::RotateScale, false, true, true}, {changetag::All, true, true, true},
  };
  for (const Case& c : cases) {
    // A fresh bone for each case: its default position, rotation and scale all differ from the
    // record's, so a match can only come from the write.
    engine::Transform* bone = engine::SceneObject::Create("bone")->GetTransform();
    Record(t, r, s, c.tag)->UpdateTran(*bone, true);
    EXPECT_EQ(bone->LocalPosition() == t, c.position) << static_cast<int>(c.tag);
    EXPECT_EQ(PoseBoneMatrix::QuaternionEqual(bone->LocalRotation(), r), c.rotation)
        << static_cast<int>(c.tag);
    EXPECT_EQ(bone->LocalScale() == s, c.scale) << static_cast<int>(c.tag);
    engine::Transform* whole = engine::SceneObject::Create("whole")->GetTransform();
    Record(t, r, s, c.tag)->UpdateTran(*whole, false);
    EXPECT_EQ(whole->LocalPosition(), t) << "without bAdd every part is written";
    EXPECT_EQ(whole->LocalScale(), s);
  }

  // A blend into a bone keeps its rotation when a z component is 0.
  engine::Transform* bone = engine::SceneObject::Create("blend")->GetTransform();
  bone->SetLocalRotation(Quaternion(0, 0.6f, 0, 0.8f));
  Record({0, 0, 0}, Quaternion::Identity, {1, 1, 1})
      ->UpdateTranLerp(*bone, *Record({10, 0, 0}, Quaternion(0, 0, 1, 0), {3, 3, 3}), 0.25f);
  EXPECT_EQ(bone->LocalPosition(), Vector3(2.5f, 0, 0));
  EXPECT_EQ(bone->LocalScale(), Vector3(1.5f, 1.5f, 1.5f));
  EXPECT_FLOAT_EQ(bone->LocalRotation().y, 0.6f) << "the identity's z is 0: the rotation stays";
  // Now both z components are non-zero, so the rotation is blended: halfway between (0.6, 0.8) and
  // (0.8, 0.6) is (0.7, 0.7), which normalises to 0.7071.
  Record({}, Quaternion(0, 0, 0.6f, 0.8f), {1, 1, 1})
      ->UpdateTranLerp(*bone, *Record({}, Quaternion(0, 0, 0.8f, 0.6f), {1, 1, 1}), 0.5f);
  EXPECT_NEAR(bone->LocalRotation().z, 0.7071068f, 1e-5f);
}

TEST_F(AniClipTest, TheBoneHashIsTheClipsOwnAndKept) {
  auto a = Clip({"A"}, 1);
  auto b = Clip({"A"}, 1);
  // The field reads -1 until bonehash() is first called. That call stores the clip's instance id,
  // so the value tells clips apart, not bone lists.
  EXPECT_EQ(a->_bonehash, -1);
  const int first = a->bonehash();
  EXPECT_EQ(a->bonehash(), first);
  EXPECT_EQ(first, a->GetInstanceID());
  EXPECT_NE(b->bonehash(), first) << "equal bone lists, another clip";
  EXPECT_EQ(a->aniFrameCount(), 1);
  // With one frame, index 1 is just past the end. Both ends give null, so callers test the pointer
  // instead of the index.
  EXPECT_EQ(a->GetFrame(1), nullptr);
  EXPECT_EQ(a->GetFrame(-1), nullptr);
}

TEST_F(AniClipTest, ClipEntriesOfABundleDecodeNamedLikeTheirFile) {
  RegisterPoseTypes();
  engine::PoseClipFile file;
  file.bones = {"Bip001"};
  file.loop = true;
  // The last number of each bone entry is its change tag: the 1 in the second frame comes back as
  // Trans.
  file.frames = {{0, true, {{Vector3(0, 1, 0), Quaternion::Identity, Vector3::One, 7}}},
                 {1, true, {{Vector3(0, 2, 0), Quaternion::Identity, Vector3::One, 1}}}};
  engine::BundleWriter w("hero.ab");
  w.Add("assets/res/rolemodels/char/1001/idle.QVAni", engine::AssetType::PoseClip,
        engine::WritePoseClip(file));
  // Four bytes that do not form a clip. Writing the entry succeeds; the failure shows at loading,
  // as a null result and an error naming the entry.
  w.Add("assets/res/rolemodels/char/1001/bad.QVAni", engine::AssetType::PoseClip, std::string_view("nope"));
  engine::Handle<engine::Bundle> bundle = engine::Bundle::LoadFromMemory(w.Finish());
  auto idle = bundle->LoadAsset<AniClip>("idle.QVAni");
  ASSERT_TRUE(idle);
  EXPECT_EQ(idle->Name(), "idle.QVAni") << "the player finds clips by this name";
  EXPECT_TRUE(idle->aniLoop());
  ASSERT_EQ(idle->aniFrameCount(), 2);
  EXPECT_EQ(idle->GetFrame(1)->bonesinfo[0]->t, Vector3(0, 2, 0));
  EXPECT_EQ(idle->GetFrame(1)->bonesinfo[0]->tag, changetag::Trans);
  LogCapture log;
  EXPECT_EQ(bundle->LoadAsset<AniClip>("bad.QVAni"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "bad.QVAni"));
  // The clip can still be called after this, but its frames are gone.
  bundle->Unload(true);
  EXPECT_EQ(idle->aniFrameCount(), 0) << "the content went with the bundle";
}

}  // namespace
}  // namespace QV::Ostrel
