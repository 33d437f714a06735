/*
 * Fills, compares, blends and writes back the bone records that clips are made of. A record comes
 * from a live transform, a decoded clip file or a blend of two others, and its tag says which
 * parts differ from an earlier record. Frames hold records by position only, so index i in a frame
 * means boneinfo[i] of its clip. MatchBone therefore changes the names and the frames together.
 * Because records are shared pointers, a change made through one frame shows in its clones.
 */
#include "fight/pose/ani_clip.h"

#include <cmath>
#include <ostream>

#include "engine/log/log.h"

namespace QV::Ostrel {

void PoseBoneMatrix::Record(const engine::Transform& trans, const PoseBoneMatrix* last) {
  t = trans.LocalPosition();
  r = trans.LocalRotation();
  s = trans.LocalScale();
  if (!last) {
    tag = changetag::All;
    return;
  }
  const engine::BonePose previous = last->ToPose();
  tag = static_cast<changetag>(engine::RecordTag(&previous, t, r, s));
}

void PoseBoneMatrix::Tag(const PoseBoneMatrix* last) {
  if (!last) {
    tag = changetag::All;
    return;
  }
  // The bits add up to the enum's combined values: a changed rotation and scale give 2 | 4 = 6,
  // RotateScale, and an unchanged record gives 0, NoChange.
  int bits = 0;
  if (!(r == last->r)) bits |= static_cast<int>(changetag::Rotate);
  if (!(t == last->t)) bits |= static_cast<int>(changetag::Trans);
  if (!(s == last->s)) bits |= static_cast<int>(changetag::Scale);
  tag = static_cast<changetag>(bits);
}

std::shared_ptr<PoseBoneMatrix> PoseBoneMatrix::Lerp(const PoseBoneMatrix& left, const PoseBoneMatrix& right,
                                                     float lerp) {
  auto out = std::make_shared<PoseBoneMatrix>();
  out->tag = changetag::All;
  out->r = engine::Quaternion::Lerp(left.r, right.r, lerp);
  // A NaN would otherwise be written into the bone's rotation and spoil its placement.
  if (std::isnan(out->r.x)) out->r = engine::Quaternion::Identity;
  out->t = engine::Vector3::Lerp(left.t, right.t, lerp);
  out->s = engine::Vector3::Lerp(left.s, right.s, lerp);
  return out;
}

bool PoseBoneMatrix::QuaternionEqual(const engine::Quaternion& left, const engine::Quaternion& right) {
  return left.x == right.x && left.y == right.y && left.z == right.z && left.w == right.w;
}

std::shared_ptr<PoseBoneMatrix> PoseBoneMatrix::Clone() const {
  auto copy = std::make_shared<PoseBoneMatrix>(*this);
  if (copy->r.w == 0) copy->r = engine::Quaternion::Identity;
  return copy;
}

engine::BonePose PoseBoneMatrix::ToPose() const {
  return engine::BonePose{t, r, s, static_cast<std::uint8_t>(static_cast<std::int32_t>(tag) & 0xFF)};
}

void PoseBoneMatrix::Save(std::ostream& stream, const PoseBoneMatrix* last) const {
  std::vector<std::uint8_t> bytes;
  // Only the presence of `last` counts here, its values are not read. The tag must already have
  // been worked out against that same record, since it decides which parts are written.
  engine::AppendBonePose(bytes, ToPose(), last != nullptr);
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PoseBoneMatrix::UpdateTran(engine::Transform& trans, bool bAdd) const {
  // With bAdd the bone must already hold the previous frame's pose, because unnamed parts are left
  // as they are: TransScale (5 = 4 | 1) sets scale and position and keeps the rotation.
  const int parts = bAdd ? static_cast<int>(tag) : static_cast<int>(changetag::All);
  if (parts & static_cast<int>(changetag::Scale)) trans.SetLocalScale(s);
  if (parts & static_cast<int>(changetag::Trans)) trans.SetLocalPosition(t);
  if (parts & static_cast<int>(changetag::Rotate)) trans.SetLocalRotation(r);
}

void PoseBoneMatrix::UpdateTranLerp(engine::Transform& trans, const PoseBoneMatrix& mix, float lerp) const {
  trans.SetLocalScale(engine::Vector3::Lerp(s, mix.s, lerp));
  trans.SetLocalPosition(engine::Vector3::Lerp(t, mix.t, lerp));
  if (r.z != 0 && mix.r.z != 0) trans.SetLocalRotation(engine::Quaternion::Lerp(r, mix.r, lerp));
}

Frame::Frame(const Frame* last, int _fid, const std::vector<engine::Transform*>& trans)
    : fid(_fid), key(true) {
  bonesinfo.reserve(trans.size());
  for (std::size_t i = 0; i < trans.size(); ++i) {
    auto record = std::make_shared<PoseBoneMatrix>();
    // A bone beyond the end of the previous frame's list has nothing to compare with, so Record
    // tags it All.
    const PoseBoneMatrix* previous = last && i < last->bonesinfo.size() ? last->bonesinfo[i].get() : nullptr;
    record->Record(*trans[i], previous);
    bonesinfo.push_back(std::move(record));
  }
}

// Only tags change, not poses. A first frame recorded without a predecessor has All on each
// record; linking it to the clip's last frame makes its tags describe the step across the loop.
void Frame::LinkLoop(const Frame& last) {
  for (std::size_t i = 0; i < bonesinfo.size(); ++i)
    if (bonesinfo[i]) bonesinfo[i]->Tag(i < last.bonesinfo.size() ? last.bonesinfo[i].get() : nullptr);
}

std::shared_ptr<Frame> Frame::Lerp(const Frame& left, const Frame& right, float lerp) {
  auto out = std::make_shared<Frame>();
  out->key = false;
  out->fid = left.fid;
  // Records of unequal counts blend where both have one.
  const std::size_t count = std::min(left.bonesinfo.size(), right.bonesinfo.size());
  // Resizing fills the list with null pointers, which stay wherever either side has no record.
  // Frames of 10 and 8 records give 8 entries.
  out->bonesinfo.resize(count);
  for (std::size_t i = 0; i < count; ++i)
    if (left.bonesinfo[i] && right.bonesinfo[i])
      out->bonesinfo[i] = PoseBoneMatrix::Lerp(*left.bonesinfo[i], *right.bonesinfo[i], lerp);
  return out;
}

std::shared_ptr<Frame> Frame::Clone() const {
  auto copy = std::make_shared<Frame>();
  copy->fid = fid;
  copy->key = key;
  copy->bonesinfo = bonesinfo;
  return copy;
}

std::shared_ptr<AniClip> AniClip::FromFile(const engine::PoseClipFile& file, std::string name) {
  auto clip = std::make_shared<AniClip>();
  clip->SetName(std::move(name));
  clip->boneinfo = file.bones;
  clip->loop = file.loop;
  clip->frames.reserve(file.frames.size());
  for (const engine::PoseClipFrame& source : file.frames) {
    auto frame = std::make_shared<Frame>();
    frame->fid = source.fid;
    frame->key = source.key;
    frame->bonesinfo.reserve(source.bones.size());
    for (const engine::BonePose& pose : source.bones) {
      auto record = std::make_shared<PoseBoneMatrix>();
      record->t = pose.t;
      record->r = pose.r;
      record->s = pose.s;
      // The tag is taken as stored and not worked out again from the poses.
      record->tag = static_cast<changetag>(pose.tag);
      frame->bonesinfo.push_back(std::move(record));
    }
    clip->frames.push_back(std::move(frame));
  }
  return clip;
}

int AniClip::bonehash() {
  if (_bonehash == -1) _bonehash = GetInstanceID();
  return _bonehash;
}

Frame* AniClip::GetFrame(int frame) const {
  // The negative test comes before the cast, which would turn -1 into a huge index. The returned
  // pointer is borrowed from the clip.
  if (frame < 0 || frame >= static_cast<int>(frames.size())) return nullptr;
  return frames[static_cast<std::size_t>(frame)].get();
}

// With bones a, b, c here and c, a, d in the other clip, the pairs are (2,0) and (0,1). b is
// logged for deletion and d for adding, and each frame ends as c's record, a's record, an empty
// entry.
void AniClip::MatchBone(const AniClip& clip) {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (this clip's index, the other's index)
  std::vector<bool> matched(boneinfo.size(), false);
  for (std::size_t j = 0; j < clip.boneinfo.size(); ++j) {
    bool found = false;
    for (std::size_t i = 0; i < boneinfo.size(); ++i)
      if (boneinfo[i] == clip.boneinfo[j]) {
        pairs.emplace_back(i, j);
        matched[i] = true;
        found = true;
      }
    if (!found) engine::Log::Warning("bone need add:{}", clip.boneinfo[j]);
  }
  for (std::size_t i = 0; i < boneinfo.size(); ++i)
    if (!matched[i]) engine::Log::Warning("bone need delete:{}", boneinfo[i]);
  // The names are replaced only after the pairs and warnings are done, since both use indexes into
  // the old list, and before the frames, whose new lists take their size from it.
  boneinfo = clip.boneinfo;
  for (const std::shared_ptr<Frame>& frame : frames) {
    std::vector<std::shared_ptr<PoseBoneMatrix>> moved(boneinfo.size());
    for (const auto& [mine, theirs] : pairs)
      if (mine < frame->bonesinfo.size()) moved[theirs] = std::move(frame->bonesinfo[mine]);
    frame->bonesinfo = std::move(moved);
  }
}

void AniClip::ReleaseContent() {
  // Swapping with a temporary frees the storage as well, where clear() would keep the capacity.
  std::vector<std::shared_ptr<Frame>>().swap(frames);
  std::vector<std::string>().swap(boneinfo);
}

}  // namespace QV::Ostrel
