/*
 * Turns bone-pose clips into bytes and back, storing each pose as a delta against the same bone in
 * the frame before. The writer checks the whole clip first, then emits header, bone paths and
 * frames in that order, passing each pose to AppendBonePose. The reader walks the same layout with
 * a Cursor and rebuilds full poses by starting each one from the previous frame's. Frames
 * therefore have to be read in order from the first, which carries every part.
 */
#include "engine/asset/pose_clip_format.h"

#include <fmt/format.h>

#include <cstring>

#include "engine/asset/detail/little_endian.h"
#include "engine/log/error.h"

namespace engine {
namespace {

using detail::ReadFloatLE;
using detail::ReadLE;
using detail::WriteFloatLE;
using detail::WriteLE;

constexpr std::uint16_t kLoopFlag = 1;
// A frame's fixed part (id, key flag) and the least a pose takes (tag, mask).
constexpr std::size_t kFrameHeaderSize = 5, kMinPoseSize = 2;

// Exact comparison: q and -q differ although they are the same rotation, and a NaN component
// differs even from itself.
bool RotationDiffers(const Quaternion& a, const Quaternion& b) {
  return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w;
}

// Reads fields front to back. Each read checks the bytes left through Need before touching them
// and then advances, so at_ never passes the end. The bytes and the name are held as views and
// must outlive the cursor.
class Cursor {
 public:
  Cursor(std::span<const std::uint8_t> bytes, std::string_view what) : bytes_(bytes), what_(what) {}

  std::size_t Left() const { return bytes_.size() - at_; }
  std::uint64_t Int(std::size_t width, const char* field) {
    Need(width, field);
    const std::uint64_t v = ReadLE(bytes_, at_, width);
    at_ += width;
    return v;
  }
  float Float(const char* field) {
    Need(4, field);
    const float v = ReadFloatLE(bytes_, at_);
    at_ += 4;
    return v;
  }
  Vector3 Vector(const char* field) {
    Need(12, field);
    // Fixed offsets from at_ keep the components right in whatever order the arguments are
    // evaluated.
    const Vector3 v(ReadFloatLE(bytes_, at_), ReadFloatLE(bytes_, at_ + 4), ReadFloatLE(bytes_, at_ + 8));
    at_ += 12;
    return v;
  }
  Quaternion Rotation(const char* field) {
    Need(16, field);
    const Quaternion q(ReadFloatLE(bytes_, at_), ReadFloatLE(bytes_, at_ + 4), ReadFloatLE(bytes_, at_ + 8),
                       ReadFloatLE(bytes_, at_ + 12));
    at_ += 16;
    return q;
  }
  std::string Text(std::size_t length, const char* field) {
    Need(length, field);
    std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), length);
    at_ += length;
    return s;
  }

  [[noreturn]] void Fail(const std::string& why) const {
    throw FormatError(fmt::format("{}: {}", what_, why));
  }

 private:
  void Need(std::size_t n, const char* field) const {
    // Comparing n with the bytes left, not at_ + n with the size, keeps a huge n from wrapping
    // around.
    if (Left() < n) Fail(fmt::format("truncated in {} ({} of {} bytes left)", field, Left(), n));
  }

  std::span<const std::uint8_t> bytes_;
  std::string_view what_;
  std::size_t at_ = 0;
};

}  // namespace

std::uint8_t RecordTag(const BonePose* previous, const Vector3& t, const Quaternion& r, const Vector3& s) {
  if (!previous) return PoseTag::kAll;
  // A pose whose position and rotation differ but whose scale does not ends up with 1 | 2 = 3.
  std::uint8_t tag = PoseTag::kNoChange;
  if (RotationDiffers(r, previous->r)) tag |= PoseTag::kRotate;
  if (!(t == previous->t)) tag |= PoseTag::kTrans;
  if (!(s == previous->s)) tag |= PoseTag::kScale;
  return tag;
}

void AppendBonePose(std::vector<std::uint8_t>& out, const BonePose& pose, bool hasPrevious) {
  // With a previous pose, tag 3 gives mask 3 and 2 + 16 + 12 = 30 bytes. Without one the mask is 7
  // whatever the tag says, since the reader has no earlier value to fall back on; the tag itself
  // is still written as given.
  const std::uint8_t mask = hasPrevious ? static_cast<std::uint8_t>(pose.tag & PoseTag::kAll) : PoseTag::kAll;
  out.push_back(pose.tag);
  out.push_back(mask);
  if (mask & PoseTag::kRotate)
    for (float f : {pose.r.x, pose.r.y, pose.r.z, pose.r.w}) WriteFloatLE(out, f);
  if (mask & PoseTag::kTrans)
    for (float f : {pose.t.x, pose.t.y, pose.t.z}) WriteFloatLE(out, f);
  if (mask & PoseTag::kScale)
    for (float f : {pose.s.x, pose.s.y, pose.s.z}) WriteFloatLE(out, f);
}

std::vector<std::uint8_t> WritePoseClip(const PoseClipFile& clip) {
  using F = PoseClipFormat;
  const std::size_t boneCount = clip.bones.size();
  if (clip.frames.empty()) throw ArgumentError("a pose clip holds at least one frame");
  if (boneCount > F::kMaxBones)
    throw ArgumentError(fmt::format("a pose clip holds at most {} bones, not {}", F::kMaxBones, boneCount));
  // The second test matters for a clip without bones, whose product is 0 for any frame count.
  if (static_cast<std::uint64_t>(boneCount) * clip.frames.size() > F::kMaxPoses ||
      clip.frames.size() > F::kMaxPoses)
    throw ArgumentError(fmt::format("a pose clip holds at most {} bone poses", F::kMaxPoses));
  for (const std::string& bone : clip.bones)
    if (bone.empty() || bone.size() > F::kMaxBonePathLength)
      throw ArgumentError(fmt::format("a bone path is 1 to {} bytes long", F::kMaxBonePathLength));
  for (std::size_t f = 0; f < clip.frames.size(); ++f)
    if (clip.frames[f].bones.size() != boneCount)
      throw ArgumentError(fmt::format("frame {} holds {} bone poses, the clip has {} bones", f,
                                      clip.frames[f].bones.size(), boneCount));

  // Magic 8, version 2, flags 2 and two counts of 4 make the 20 bytes of kHeaderSize.
  std::vector<std::uint8_t> out(F::kMagic, F::kMagic + sizeof F::kMagic);
  WriteLE(out, F::kVersion, 2);
  WriteLE(out, clip.loop ? kLoopFlag : 0, 2);
  WriteLE(out, boneCount, 4);
  WriteLE(out, clip.frames.size(), 4);
  for (const std::string& bone : clip.bones) {
    WriteLE(out, bone.size(), 2);
    out.insert(out.end(), bone.begin(), bone.end());
  }
  for (std::size_t f = 0; f < clip.frames.size(); ++f) {
    const PoseClipFrame& frame = clip.frames[f];
    WriteLE(out, static_cast<std::uint32_t>(frame.fid), 4);
    out.push_back(frame.key ? 1 : 0);
    // Poses are not compared here: a tag that leaves out a changed part makes the reader keep the
    // old value.
    for (const BonePose& pose : frame.bones) AppendBonePose(out, pose, f > 0);
  }
  return out;
}

PoseClipFile ReadPoseClip(std::span<const std::uint8_t> bytes, std::string_view what) {
  using F = PoseClipFormat;
  Cursor in(bytes, what);
  // The size is tested first so that memcmp never reads past a short input.
  if (bytes.size() < F::kHeaderSize || std::memcmp(bytes.data(), F::kMagic, sizeof F::kMagic) != 0)
    in.Fail(bytes.size() < F::kHeaderSize ? "truncated: no pose clip header"
                                          : "not a pose clip (wrong magic)");
  in.Text(sizeof F::kMagic, "the magic");
  if (const auto version = in.Int(2, "the version"); version != F::kVersion)
    in.Fail(fmt::format("version {} (this reader knows {})", version, F::kVersion));
  const auto flags = in.Int(2, "the flags");
  if (flags & ~std::uint64_t{kLoopFlag}) in.Fail(fmt::format("unknown flags 0x{:x}", flags));
  const std::uint64_t boneCount = in.Int(4, "the bone count");
  const std::uint64_t frameCount = in.Int(4, "the frame count");
  if (boneCount > F::kMaxBones) in.Fail(fmt::format("{} bones (at most {})", boneCount, F::kMaxBones));
  if (frameCount == 0) in.Fail("no frame");
  // Both counts come from 4-byte fields, so the 64-bit product cannot wrap; the separate frame
  // test bounds a clip of zero bones.
  if (frameCount > F::kMaxPoses || frameCount * boneCount > F::kMaxPoses)
    in.Fail(
        fmt::format("{} frames of {} bones (at most {} bone poses)", frameCount, boneCount, F::kMaxPoses));

  PoseClipFile clip;
  clip.loop = (flags & kLoopFlag) != 0;
  // Each path takes at least its length field: bound the count by the bytes there before reserving.
  if (boneCount * 2 > in.Left()) in.Fail(fmt::format("truncated: {} bone paths cannot fit", boneCount));
  clip.bones.reserve(boneCount);
  for (std::uint64_t b = 0; b < boneCount; ++b) {
    const auto length = in.Int(2, "a bone path's length");
    if (length == 0 || length > F::kMaxBonePathLength)
      in.Fail(fmt::format("bone {}: a path of {} bytes (1 to {})", b, length, F::kMaxBonePathLength));
    clip.bones.push_back(in.Text(length, "a bone path"));
  }
  // The least the frames can take, tested before resize allocates them: 10 frames of 20 bones need
  // 10 * (5 + 20 * 2) = 450 bytes.
  if (frameCount * (kFrameHeaderSize + boneCount * kMinPoseSize) > in.Left())
    in.Fail(fmt::format("truncated: {} frames of {} bones cannot fit in {} bytes", frameCount, boneCount,
                        in.Left()));
  clip.frames.resize(frameCount);
  for (std::uint64_t f = 0; f < frameCount; ++f) {
    PoseClipFrame& frame = clip.frames[f];
    // Narrowing to 32 bits before the signed cast brings negative ids back: 0xFFFFFFFF becomes -1.
    frame.fid = static_cast<std::int32_t>(static_cast<std::uint32_t>(in.Int(4, "a frame id")));
    const auto key = in.Int(1, "a frame's key flag");
    if (key > 1) in.Fail(fmt::format("frame {}: key flag {} (0 or 1)", f, key));
    frame.key = key == 1;
    frame.bones.resize(boneCount);
    for (std::uint64_t b = 0; b < boneCount; ++b) {
      BonePose& pose = frame.bones[b];
      // Starting from the previous pose fills the parts the mask leaves out; the tag copied along
      // is overwritten below.
      if (f > 0) pose = clip.frames[f - 1].bones[b];
      const auto tag = in.Int(1, "a pose's tag");
      const auto mask = in.Int(1, "a pose's part mask");
      if (tag > PoseTag::kAll || mask > PoseTag::kAll)
        in.Fail(fmt::format("frame {} bone {}: tag {} and mask {} (0 to 7)", f, b, tag, mask));
      if (f == 0 && mask != PoseTag::kAll)
        in.Fail(fmt::format("frame 0 bone {}: the first frame names every part (mask {})", b, mask));
      // The mask alone decides which parts follow. The tag is kept as recorded, so a first-frame
      // pose may have tag 0 with mask 7.
      pose.tag = static_cast<std::uint8_t>(tag);
      // The parts must be read in the order AppendBonePose writes them: rotation, position, scale.
      if (mask & PoseTag::kRotate) pose.r = in.Rotation("a rotation");
      if (mask & PoseTag::kTrans) pose.t = in.Vector("a position");
      if (mask & PoseTag::kScale) pose.s = in.Vector("a scale");
    }
  }
  if (in.Left() != 0) in.Fail(fmt::format("{} bytes after the last frame", in.Left()));
  return clip;
}

}  // namespace engine
