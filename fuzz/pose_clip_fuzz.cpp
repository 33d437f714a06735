// Bone-pose clips of the model bundles: any bytes read as a clip or are refused with a FormatError; a clip
// that reads writes again and reads back with the same bones, loop flag and frames.
#include "engine/asset/pose_clip_format.h"
#include "engine/log/error.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  engine::PoseClipFile clip;
  try {
    clip = engine::ReadPoseClip(input.Bytes(), "fuzz");
  } catch (const engine::FormatError&) {
    return 0;
  }
  if (clip.frames.size() * clip.bones.size() > engine::PoseClipFormat::kMaxPoses)
    zr5::fuzz::Fail("a clip beyond the format's bound was read");
  for (const engine::PoseClipFrame& frame : clip.frames)
    if (frame.bones.size() != clip.bones.size()) zr5::fuzz::Fail("a frame without one pose per bone");
  const engine::PoseClipFile again = engine::ReadPoseClip(engine::WritePoseClip(clip), "fuzz again");
  if (again.bones != clip.bones || again.loop != clip.loop || again.frames.size() != clip.frames.size())
    zr5::fuzz::Fail("a clip does not read back as written");
  return 0;
}
