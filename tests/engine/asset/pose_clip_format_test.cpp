/*
 * Checks the binary format of pose clips, from the bytes of a single pose up to the largest clip
 * allowed. A pose is written as its tag, a mask of the parts that follow, and those parts; a part
 * left out is taken from the same bone in the frame before. WritePoseClip refuses clips it cannot
 * represent with an ArgumentError, and ReadPoseClip refuses damaged bytes with a FormatError that
 * names the clip and the defect. Walk() supplies the small valid clip that most tests write, alter
 * or damage.
 */
#include "engine/asset/pose_clip_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/log/error.h"

namespace engine {
namespace {

// The tag is a set of bits: 1 for the position, 2 for the rotation, 4 for the scale, so 5 is
// position and scale and 7 is all three.
BonePose Pose(Vector3 t, Quaternion r, Vector3 s, std::uint8_t tag) {
  return BonePose{t, r, s, tag};
}

// Two bones over three frames: the second frame moves bone 0 only, the third scales bone 1 only.
PoseClipFile Walk() {
  PoseClipFile clip;
  clip.bones = {"Bip001", "Bip001/Spine"};
  clip.loop = true;
  // A quarter turn about y: the sine and cosine of 45 degrees are both about 0.7071068.
  const Quaternion turn(0, 0.7071068f, 0, 0.7071068f);
  // Each tag must name exactly what differs from the frame before, and unchanged parts repeat
  // their old values in full. Otherwise the clip read back would not equal this one, as the lossy
  // case of the round trip shows.
  clip.frames = {
      {0,
       true,
       {Pose({0, 1, 0}, Quaternion::Identity, {1, 1, 1}, 7), Pose({0, 0.5f, 0}, turn, {1, 1, 1}, 7)}},
      {1,
       true,
       {Pose({0, 1.2f, 0}, Quaternion::Identity, {1, 1, 1}, 1), Pose({0, 0.5f, 0}, turn, {1, 1, 1}, 0)}},
      {2,
       false,
       {Pose({0, 1.2f, 0}, Quaternion::Identity, {1, 1, 1}, 0), Pose({0, 0.5f, 0}, turn, {2, 2, 2}, 4)}},
  };
  return clip;
}

// Bit for bit: the format keeps the floats' exact bits (negative zero and NaN payloads included).
// NOLINTBEGIN(bugprone-suspicious-memory-comparison)
void ExpectSame(const BonePose& a, const BonePose& b) {
  EXPECT_EQ(std::memcmp(&a.t, &b.t, sizeof a.t), 0);
  EXPECT_EQ(std::memcmp(&a.r, &b.r, sizeof a.r), 0);
  EXPECT_EQ(std::memcmp(&a.s, &b.s, sizeof a.s), 0);
  // NOLINTEND(bugprone-suspicious-memory-comparison)
  EXPECT_EQ(a.tag, b.tag);
}

TEST(PoseClipFormatTest, TheBytesOfOnePoseNameOnlyTheChangedParts) {
  const BonePose pose = Pose({1, 2, 3}, Quaternion(0, 0, 0, 1), {4, 5, 6}, 5);
  std::vector<std::uint8_t> whole, changed;
  // False means there is no previous pose to fall back on, so all parts are written although the
  // tag names two: 2 + 12 + 16 + 12 = 42 bytes, with the tag itself kept as 5.
  AppendBonePose(whole, pose, false);
  AppendBonePose(changed, pose, true);
  EXPECT_EQ(whole.size(), 42u) << "without a previous pose every part is written";
  EXPECT_EQ(whole[0], 5) << "the tag";
  EXPECT_EQ(whole[1], 7) << "the mask";
  ASSERT_EQ(changed.size(), 2u + 12 + 12) << "tag 5: the position, then the scale";
  EXPECT_EQ(changed[1], 5);
  // Little-endian singles: 1.0f is 00 00 80 3F, then 2, 3, then the scale's 4.0f 00 00 80 40.
  const std::vector<std::uint8_t> one = {0x00, 0x00, 0x80, 0x3F};
  EXPECT_TRUE(std::equal(one.begin(), one.end(), changed.begin() + 2));
  const std::vector<std::uint8_t> four = {0x00, 0x00, 0x80, 0x40};
  // The scale starts at byte 14, after the tag, the mask and the 12 bytes of the position; no gap
  // is left for the missing rotation.
  EXPECT_TRUE(std::equal(four.begin(), four.end(), changed.begin() + 14));

  std::vector<std::uint8_t> still;
  AppendBonePose(still, Pose({}, Quaternion::Identity, {1, 1, 1}, 0), true);
  EXPECT_EQ(still.size(), 2u) << "an unchanged pose after a previous one";
}

TEST(PoseClipFormatTest, RecordingTagsRotationsExactlyAndVectorsByTheEngineTolerance) {
  const BonePose previous = Pose({1, 1, 1}, Quaternion::Identity, {1, 1, 1}, 7);
  EXPECT_EQ(RecordTag(nullptr, {1, 1, 1}, Quaternion::Identity, {1, 1, 1}), PoseTag::kAll);
  // The values decide, not the earlier tag: `previous` carries 7, and an equal pose still gives
  // kNoChange.
  EXPECT_EQ(RecordTag(&previous, {1, 1, 1}, Quaternion::Identity, {1, 1, 1}), PoseTag::kNoChange);
  EXPECT_EQ(RecordTag(&previous, {1, 1, 1.000001f}, Quaternion(0, 0, 0.0001f, 1), {1, 1, 1}),
            PoseTag::kRotate)
      << "a vector this close is equal, a rotation differing in one component is not";
  EXPECT_EQ(RecordTag(&previous, {1, 2, 1}, Quaternion::Identity, {2, 1, 1}),
            PoseTag::kTrans | PoseTag::kScale);
}

TEST(PoseClipFormatTest, AClipRoundTripsAndLeftOutPartsKeepThePreviousFramesValues) {
  const PoseClipFile clip = Walk();
  const std::vector<std::uint8_t> bytes = WritePoseClip(clip);
  // Header 20, paths 2 + 6 and 2 + 12, frame 0: 5 + 2 x 42, frame 1: 5 + (2 + 12) + 2, frame 2: 5 + 2 + 14.
  EXPECT_EQ(bytes.size(), 20u + 8 + 14 + 89 + 21 + 21);
  // A path takes a 2-byte length and its characters, and a frame begins with 4 bytes of id and 1
  // of key flag. The whole clip comes to 173 bytes.
  const PoseClipFile read = ReadPoseClip(bytes, "walk");
  EXPECT_EQ(read.bones, clip.bones);
  EXPECT_TRUE(read.loop);
  ASSERT_EQ(read.frames.size(), 3u);
  for (std::size_t f = 0; f < 3; ++f) {
    EXPECT_EQ(read.frames[f].fid, clip.frames[f].fid);
    EXPECT_EQ(read.frames[f].key, clip.frames[f].key);
    for (std::size_t b = 0; b < 2; ++b) ExpectSame(read.frames[f].bones[b], clip.frames[f].bones[b]);
  }

  // A tag that leaves out a part that did change: the part keeps the previous frame's value, as written.
  PoseClipFile lossy = Walk();
  lossy.frames[1].bones[0].tag = 0;
  const PoseClipFile lost = ReadPoseClip(WritePoseClip(lossy), "lossy");
  EXPECT_EQ(lost.frames[1].bones[0].t, Vector3(0, 1, 0));
  // The loss carries forward: frame 2 also leaves out bone 0's position, so it reads 1 again
  // although 1.2 was passed in.
  EXPECT_EQ(lost.frames[2].bones[0].t, Vector3(0, 1, 0));
}

TEST(PoseClipFormatTest, WritingRefusesClipsTheFormatCannotHold) {
  PoseClipFile none;
  EXPECT_THROW(WritePoseClip(none), ArgumentError) << "no frame";
  PoseClipFile uneven = Walk();
  // Frame 2 now has one pose for two bones; each frame needs one per bone path.
  uneven.frames[2].bones.pop_back();
  EXPECT_THROW(WritePoseClip(uneven), ArgumentError);
  PoseClipFile unnamed = Walk();
  unnamed.bones[1].clear();
  EXPECT_THROW(WritePoseClip(unnamed), ArgumentError);
  PoseClipFile wide;
  wide.bones.assign(PoseClipFormat::kMaxBones + 1, "b");
  wide.frames.resize(1);
  // Poses are added to match the paths, so that the number of bones is the only thing wrong with
  // this clip.
  wide.frames[0].bones.resize(wide.bones.size());
  EXPECT_THROW(WritePoseClip(wide), ArgumentError);
}

std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t at,
                                  std::vector<std::uint8_t> with) {
  // Overwrites in place without changing the length, so at + with.size() must stay within the
  // bytes. They are passed by value, which leaves the caller's `good` intact for the next case.
  std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return bytes;
}

TEST(PoseClipFormatTest, HostileClipsAreRefusedNamingTheDefect) {
  const std::vector<std::uint8_t> good = WritePoseClip(Walk());
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  // The first pose of frame 0 starts after the header, the paths and the frame's id and key.
  const std::size_t firstPose = 20 + 8 + 14 + 5;
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* says;
  };
  // Numbers are little-endian: {0x01, 0x04} is 1,025, one bone above the limit. 1,048,576 frames
  // of 2 bones are 2,097,152 poses, over the bound of 1,048,576. 524,287 frames make 1,048,574 and
  // pass it, but a clip of 173 bytes cannot hold them, so that count is refused by the size of the
  // input. The mask 3 in frame 0 leaves out the scale, for which no earlier frame has a value.
  const Case cases[] = {
      {{}, "no pose clip header"},
      {std::vector<std::uint8_t>(good.begin(), good.begin() + 19), "no pose clip header"},
      {Patched(good, 0, {'X'}), "wrong magic"},
      {Patched(good, 8, {2, 0}), "version 2"},
      {Patched(good, 10, {2, 0}), "unknown flags"},
      {Patched(good, 12, {0x01, 0x04, 0, 0}), "1025 bones"},
      {Patched(good, 16, {0, 0, 0, 0}), "no frame"},
      {Patched(good, 16, {0, 0, 0x10, 0}), "bone poses"},        // 1,048,576 frames of 2 bones
      {Patched(good, 16, {0xFF, 0xFF, 0x07, 0}), "cannot fit"},  // 524,287 frames: within the bound
      {Patched(good, 20, {0, 0}), "a path of 0 bytes"},
      {Patched(good, firstPose, {8}), "tag 8"},
      {Patched(good, firstPose + 1, {3}), "the first frame names every part"},
      {Patched(good, 20 + 8 + 14 + 4, {2}), "key flag 2"},
      {std::vector<std::uint8_t>(good.begin(), good.end() - 1), "truncated"},
      {trailing, "1 bytes after the last frame"},
  };
  for (const Case& c : cases) {
    try {
      ReadPoseClip(c.bytes, "hurt.QVAni");
      ADD_FAILURE() << "accepted: " << c.says;
    } catch (const FormatError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("hurt.QVAni: "), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

TEST(PoseClipFormatTest, AClipAtTheFormatsMaximumReads) {
  // 1,024 bones over 1,024 frames: the most bone poses a clip holds, unchanged after the first frame.
  PoseClipFile big;
  for (std::uint32_t b = 0; b < PoseClipFormat::kMaxBones; ++b) big.bones.push_back("b" + std::to_string(b));
  big.frames.resize(PoseClipFormat::kMaxPoses / PoseClipFormat::kMaxBones);
  for (std::size_t f = 0; f < big.frames.size(); ++f) {
    big.frames[f].fid = static_cast<std::int32_t>(f);
    // Tag 7 in the first frame and 0 in the others: the first has nothing before it to take a part
    // from.
    big.frames[f].bones.assign(PoseClipFormat::kMaxBones,
                               Pose({}, Quaternion::Identity, {1, 1, 1}, f ? 0 : 7));
  }
  const std::vector<std::uint8_t> bytes = WritePoseClip(big);
  // The 1,023 unchanged frames take 1,023 x 1,024 x 2 = 2,095,104 bytes; the first frame's poses
  // add 43,008, and the paths, frame heads and header about 11,200.
  EXPECT_LT(bytes.size(), 2'200'000u) << "two bytes per unchanged pose";
  const PoseClipFile read = ReadPoseClip(bytes, "big");
  EXPECT_EQ(read.frames.size(), big.frames.size());
  // The last frame's scale was written once, in frame 0, and has been handed down through 1,023
  // frames.
  EXPECT_EQ(read.frames.back().bones.back().s, Vector3::One);

  big.frames.emplace_back();
  // The new frame gets its full number of poses, so the total is the only fault: 1,025 x 1,024 =
  // 1,049,600, above 1,048,576.
  big.frames.back().bones.resize(PoseClipFormat::kMaxBones);
  EXPECT_THROW(WritePoseClip(big), ArgumentError) << "one frame more is above the bound";
}

}  // namespace
}  // namespace engine
