#pragma once
// Bone-pose clips: for each frame, the local position, rotation and scale of each animated bone, written
// straight into the model's bone transforms by the pose player. A clip is an asset of the model's bundle
// (entry type "poseclip", engine/asset/pose_clip_format.h) named like its entry's file: an action name
// followed by ".QVAni". The records are shared objects: a cloned frame holds the same bone records as its
// source. Main thread only.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/asset/pose_clip_format.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace QV::Ostrel {

// Which parts of a bone record changed since the previous frame.
enum class changetag : std::int32_t {
  NoChange = 0,
  Trans = 1,
  Rotate = 2,
  TransRotate = 3,
  Scale = 4,
  TransScale = 5,
  RotateScale = 6,
  All = 7,
};

// One bone's pose in one frame.
class PoseBoneMatrix {
 public:
  virtual ~PoseBoneMatrix() = default;

  engine::Vector3 t = engine::Vector3::Zero;
  engine::Vector3 s = engine::Vector3::One;
  engine::Quaternion r = engine::Quaternion::Identity;
  changetag tag = changetag::NoChange;

  // Copies the transform's local position, rotation and scale, then tags the record against `last` (none:
  // All): rotation by exact comparison, position and scale by the engine's vector inequality.
  void Record(const engine::Transform& trans, const PoseBoneMatrix* last);
  // Tags the record again against `last` (none: All), the rotation by the engine's quaternion inequality.
  void Tag(const PoseBoneMatrix* last);
  // A new record with tag All: rotations by the engine's interpolation (normalised; the identity when the
  // result's x is not a number), positions and scales straight; the weight is clamped to 0..1.
  static std::shared_ptr<PoseBoneMatrix> Lerp(const PoseBoneMatrix& left, const PoseBoneMatrix& right,
                                              float lerp);
  // All four components exactly equal.
  static bool QuaternionEqual(const engine::Quaternion& left, const engine::Quaternion& right);
  // A copy, except that a rotation whose w is exactly 0 becomes the identity.
  virtual std::shared_ptr<PoseBoneMatrix> Clone() const;
  // Writes the record's byte form: the parts the tag names after a previous record, every part without one.
  void Save(std::ostream& stream, const PoseBoneMatrix* last) const;
  // Writes the record into a bone: with bAdd only the parts the tag names, else scale, position, rotation.
  void UpdateTran(engine::Transform& trans, bool bAdd) const;
  // Writes the blend from this record to `mix` into a bone: scale and position always, the rotation only
  // when both rotations have a non-zero z (otherwise the bone keeps its rotation).
  void UpdateTranLerp(engine::Transform& trans, const PoseBoneMatrix& mix, float lerp) const;

  // The record as the clip format holds it.
  engine::BonePose ToPose() const;
};

class Frame {
 public:
  // An empty frame: no bones, fid 0, not a key.
  Frame() = default;
  // A key frame recorded from the bone transforms (none entries are not allowed), each tagged against the
  // previous frame's record at the same index (none: no previous frame).
  Frame(const Frame* last, int _fid, const std::vector<engine::Transform*>& trans);
  virtual ~Frame() = default;

  int fid = 0;
  bool key = false;
  // One record per bone of the clip, in its bone order; an entry may be none after MatchBone.
  std::vector<std::shared_ptr<PoseBoneMatrix>> bonesinfo;

  // Tags each record again against `last`'s record at the same index.
  void LinkLoop(const Frame& last);
  // A blended frame (not a key, the left frame's fid): PoseBoneMatrix::Lerp of the records at each index
  // both frames hold; an index where either has none has none.
  static std::shared_ptr<Frame> Lerp(const Frame& left, const Frame& right, float lerp);
  // The same fid and key and a new list of the same record objects.
  std::shared_ptr<Frame> Clone() const;
};

class IPlayAni {
 public:
  virtual ~IPlayAni() = default;
  virtual bool aniLoop() const = 0;
  virtual int aniFrameCount() const = 0;
  virtual Frame* GetFrame(int frame) const = 0;
};

class AniClip : public engine::Asset, public IPlayAni {
  ZR5_TYPE(AniClip, engine::Asset, "QV.Ostrel.AniClip")

 public:
  AniClip() = default;
  // The clip of a pose clip file; its records are new objects.
  static std::shared_ptr<AniClip> FromFile(const engine::PoseClipFile& file, std::string name);

  std::vector<std::string> boneinfo;
  std::vector<std::shared_ptr<Frame>> frames;
  bool loop = false;
  int _bonehash = -1;

  // The clip's identity for the player's bone cache: its instance id, taken on first use and kept.
  int bonehash();

  bool aniLoop() const override { return loop; }
  void aniLoop(bool value) { loop = value; }
  int aniFrameCount() const override { return static_cast<int>(frames.size()); }
  // The frame at that index; none outside the clip.
  Frame* GetFrame(int frame) const override;

  // Re-orders the frames to `clip`'s bone list: records move to the other clip's indexes, bones only this
  // clip has are dropped ("bone need delete:"), bones only the other has stay empty ("bone need add:").
  void MatchBone(const AniClip& clip);

 protected:
  void ReleaseContent() override;
};

// A named frame range of a clip; part of the clip vocabulary, used by nothing here.
struct SubClip {
  std::string name = "noname";
  bool loop = false;
  std::uint32_t startframe = 0;
  std::uint32_t endframe = 0;
};

}  // namespace QV::Ostrel
