#pragma once
// Bone-pose clips as bundles store them (docs/bundles.md, "Pose clip"): the bone paths, the loop flag and,
// per frame, each bone's local position, rotation and scale in the compact byte form of one bone pose,
// which writes only the parts that changed since the previous frame. The reader trusts nothing: counts are
// bounded by the bytes there before anything is allocated, and a hostile or truncated clip is refused with a
// FormatError that says what is wrong.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

// Which parts of a bone pose changed since the previous frame: a bit set.
struct PoseTag {
  static constexpr std::uint8_t kNoChange = 0;
  static constexpr std::uint8_t kTrans = 1;
  static constexpr std::uint8_t kRotate = 2;
  static constexpr std::uint8_t kScale = 4;
  static constexpr std::uint8_t kAll = 7;
};

// One bone's local pose in one frame, and its change tag.
struct BonePose {
  Vector3 t = Vector3::Zero;
  Quaternion r = Quaternion::Identity;
  Vector3 s = Vector3::One;
  std::uint8_t tag = PoseTag::kNoChange;
};

// The tag a pose gets when it is recorded after `previous` (none: the first frame): kAll without a previous
// pose; otherwise kRotate when any rotation component differs exactly, kTrans and kScale when the engine's
// vector inequality holds for the position and the scale.
std::uint8_t RecordTag(const BonePose* previous, const Vector3& t, const Quaternion& r, const Vector3& s);

// Appends the byte form of one bone pose: the tag's low 8 bits, the mask of the parts that follow (the tag
// when there is a previous pose, else all three), then the rotation (x, y, z, w), the position and the scale
// (x, y, z), each present when the mask names it; floats are little-endian IEEE singles. 42 bytes without a
// previous pose, 2 for an unchanged one.
void AppendBonePose(std::vector<std::uint8_t>& out, const BonePose& pose, bool hasPrevious);

struct PoseClipFrame {
  std::int32_t fid = 0;
  bool key = true;
  // One pose per bone of the clip, in its bone order.
  std::vector<BonePose> bones;
};

struct PoseClipFile {
  // Bone paths relative to the object that plays the clip.
  std::vector<std::string> bones;
  bool loop = false;
  std::vector<PoseClipFrame> frames;
};

struct PoseClipFormat {
  static constexpr char kMagic[8] = {'Z', 'R', '5', 'P', 'O', 'S', 'E', 'C'};
  static constexpr std::uint16_t kVersion = 1;
  static constexpr std::size_t kHeaderSize = 20;
  // Bounds that keep a lying header from asking for large allocations.
  static constexpr std::uint32_t kMaxBones = 1024;
  static constexpr std::size_t kMaxBonePathLength = 1024;
  // Bone poses of one clip (frames x bones).
  static constexpr std::uint64_t kMaxPoses = 1u << 20;
};

// The clip file. ArgumentError when a frame does not hold one pose per bone, there is no frame, a bone path
// is empty or too long, or a count is above the format's bounds. Every pose is written against the same
// bone's pose of the previous frame, with its tag as given; the first frame's poses are written whole.
std::vector<std::uint8_t> WritePoseClip(const PoseClipFile& clip);

// Reads and checks a clip file. A part that a pose leaves out keeps the previous frame's value of that bone.
// Throws FormatError naming `what` and the first defect ("truncated", "not a pose clip", "frame 3 bone 2:
// the first frame names every part", ...).
PoseClipFile ReadPoseClip(std::span<const std::uint8_t> bytes, std::string_view what);

}  // namespace engine
