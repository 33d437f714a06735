/*
 * Edits and checks mesh data held in vectors: public per-vertex channels beside private triangle
 * lists and blend shapes. The positions set the count that the rest is measured against, so they
 * have to be in place before SetTriangles or AddBlendShapeFrame is called. Those two check their
 * input first and store it last, which leaves the mesh as it was after a refusal. Later edits to
 * the positions are not tracked; RecalculateNormals therefore tests indexes again and Fault
 * compares everything with the current count.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/log/log.h"

namespace engine {
namespace {

// "" when the channel is empty or one per vertex.
template <typename T>
std::string ChannelFault(const char* what, const std::vector<T>& channel, std::size_t vertexCount) {
  // Three normals on a mesh of four vertices give "3 normals for 4 vertices"; callers put the mesh
  // part's name in front where one is needed.
  if (channel.empty() || channel.size() == vertexCount) return {};
  return fmt::format("{} {} for {} vertices", channel.size(), what, vertexCount);
}

}  // namespace

Mesh::Mesh(int subMeshCount) {
  SetSubMeshCount(subMeshCount);
}

// Objects are not copied (each has an identity of its own): a copy is a new asset with the same content.
// NOLINTNEXTLINE(bugprone-copy-constructor-init)
Mesh::Mesh(const Mesh& source)
    : Asset(),
      std::enable_shared_from_this<Mesh>(),
      vertices(source.vertices),
      normals(source.normals),
      tangents(source.tangents),
      colors(source.colors),
      uv(source.uv),
      boneWeights(source.boneWeights),
      bindposes(source.bindposes),
      bounds(source.bounds),
      isReadable(source.isReadable),
      subMeshes_(source.subMeshes_),
      blendShapes_(source.blendShapes_),
      dynamic_(source.dynamic_) {
  // The Asset base is default-constructed above, so the name does not come over with the members
  // and is set here.
  SetName(source.Name());
}

void Mesh::SetSubMeshCount(int count) {
  // At least one list has to remain: a count of 0 or -2 becomes 1. The lists below the new count
  // keep their triangles.
  subMeshes_.resize(static_cast<std::size_t>(std::max(count, 1)));
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
  // The result is a reference, so the empty answer needs an object that outlives the call.
  static const std::vector<int> kNone;
  if (subMesh < 0 || subMesh >= SubMeshCount()) return kNone;
  return subMeshes_[static_cast<std::size_t>(subMesh)];
}

bool Mesh::SetTriangles(std::vector<int> triangles, int subMesh) {
  if (subMesh < 0 || subMesh >= SubMeshCount()) {
    Log::Error("Mesh '{}': submesh {} does not exist (the mesh has {})", Name(), subMesh, SubMeshCount());
    return false;
  }
  // An empty list passes this test and the next, which is how a submesh is emptied.
  if (triangles.size() % 3 != 0) {
    Log::Error("Mesh '{}': {} triangle indexes are not whole triangles", Name(), triangles.size());
    return false;
  }
  const int count = static_cast<int>(vertices.size());
  // With 4 vertices the indexes 0 to 3 pass and 4 is refused; without vertices only an empty list
  // gets through.
  if (std::any_of(triangles.begin(), triangles.end(), [count](int i) { return i < 0 || i >= count; })) {
    Log::Error("Mesh '{}': a triangle index is outside the {} vertices", Name(), count);
    return false;
  }
  subMeshes_[static_cast<std::size_t>(subMesh)] = std::move(triangles);
  return true;
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = Bounds{};
    return;
  }
  // Starts from a real position, not from zero, which would pull the origin into the box:
  // positions at x = 2 and x = 5 must give 2 to 5, not 0 to 5.
  Vector3 min = vertices.front(), max = vertices.front();
  for (const Vector3& v : vertices) {
    min = Vector3::Min(min, v);
    max = Vector3::Max(max, v);
  }
  bounds.SetMinMax(min, max);
}

void Mesh::RecalculateNormals() {
  const std::size_t count = vertices.size();
  // One sum per vertex across all submeshes, so a vertex used on both sides of a submesh border is
  // shaded smoothly over it. Vertices that share a position but are separate entries keep separate
  // sums and thus a hard edge.
  std::vector<Vector3> sums(count);
  for (const std::vector<int>& triangles : subMeshes_)
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
      const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
      const auto inside = [count](int k) { return k >= 0 && static_cast<std::size_t>(k) < count; };
      // The positions can have been shortened after the triangles were set; reading them with such
      // an index would run past the vector.
      if (!inside(a) || !inside(b) || !inside(c)) continue;
      // The cross product of two edges is as long as twice the triangle's area, so it is added
      // without normalising. For corners (0,0,0), (1,0,0), (0,1,0) it is (0,0,1); swapping b and c
      // turns it to (0,0,-1), so the winding decides which side the normal points to.
      const Vector3 face =
          Vector3::Cross(vertices[static_cast<std::size_t>(b)] - vertices[static_cast<std::size_t>(a)],
                         vertices[static_cast<std::size_t>(c)] - vertices[static_cast<std::size_t>(a)]);
      for (int k : {a, b, c}) sums[static_cast<std::size_t>(k)] += face;
    }
  for (Vector3& n : sums) n = n.Normalized();
  normals = std::move(sums);
}

void Mesh::Clear(bool /*keepVertexLayout*/) {
  vertices.clear();
  normals.clear();
  tangents.clear();
  colors.clear();
  for (std::vector<Vector2>& channel : uv) channel.clear();
  boneWeights.clear();
  bindposes.clear();
  blendShapes_.clear();
  // Empties each list in place: clearing subMeshes_ itself would lose the submesh count.
  for (std::vector<int>& triangles : subMeshes_) triangles.clear();
  bounds = Bounds{};
}

void Mesh::ReleaseContent() {
  Clear();
  std::vector<Matrix4x4>().swap(bindposes);
  // Clear keeps the number of submeshes, so the list is put back here to the single empty one of a
  // new mesh.
  subMeshes_.assign(1, {});
}

const std::string& Mesh::GetBlendShapeName(int shapeIndex) const {
  static const std::string kNone;
  if (shapeIndex < 0 || shapeIndex >= BlendShapeCount()) return kNone;
  return blendShapes_[static_cast<std::size_t>(shapeIndex)].name;
}

int Mesh::GetBlendShapeFrameCount(int shapeIndex) const {
  if (shapeIndex < 0 || shapeIndex >= BlendShapeCount()) return 0;
  return static_cast<int>(blendShapes_[static_cast<std::size_t>(shapeIndex)].frames.size());
}

float Mesh::GetBlendShapeFrameWeight(int shapeIndex, int frameIndex) const {
  // This one test covers both indexes: the frame count is 0 for a shape that does not exist, so no
  // frame index passes and blendShapes_ is not reached with a bad shapeIndex.
  if (frameIndex < 0 || frameIndex >= GetBlendShapeFrameCount(shapeIndex)) return 0.0f;
  return blendShapes_[static_cast<std::size_t>(shapeIndex)]
      .frames[static_cast<std::size_t>(frameIndex)]
      .weight;
}

bool Mesh::GetBlendShapeFrameVertices(int shapeIndex, int frameIndex, std::vector<Vector3>& deltaVertices,
                                      std::vector<Vector3>& deltaNormals,
                                      std::vector<Vector3>& deltaTangents) const {
  if (frameIndex < 0 || frameIndex >= GetBlendShapeFrameCount(shapeIndex)) return false;
  const BlendShapeFrame& frame =
      blendShapes_[static_cast<std::size_t>(shapeIndex)].frames[static_cast<std::size_t>(frameIndex)];
  const std::size_t count = frame.deltaVertices.size();
  // Normal and tangent deltas may be stored empty; they are widened to zeros here so that the
  // caller can index all three arrays alike. The length comes from the frame's own position
  // deltas, not from the mesh's present vertex count.
  const auto fill = [count](const std::vector<Vector3>& from, std::vector<Vector3>& to) {
    if (from.empty())
      to.assign(count, Vector3());
    else
      to = from;
  };
  deltaVertices = frame.deltaVertices;
  fill(frame.deltaNormals, deltaNormals);
  fill(frame.deltaTangents, deltaTangents);
  return true;
}

bool Mesh::AddBlendShapeFrame(const std::string& shapeName, float frameWeight,
                              std::vector<Vector3> deltaVertices, std::vector<Vector3> deltaNormals,
                              std::vector<Vector3> deltaTangents) {
  const std::size_t count = vertices.size();
  std::string fault;
  // The chain stops at the first fault, so one call logs at most one error. Position deltas must
  // match the vertex count exactly, while the other two arrays may also be empty.
  if (shapeName.empty())
    fault = "a blend shape needs a name";
  else if (!std::isfinite(frameWeight))
    fault = fmt::format("blend shape '{}': the frame weight is not a finite number", shapeName);
  else if (deltaVertices.size() != count)
    fault = fmt::format("blend shape '{}': {} position deltas for {} vertices", shapeName,
                        deltaVertices.size(), count);
  else if (!deltaNormals.empty() && deltaNormals.size() != count)
    fault = fmt::format("blend shape '{}': {} normal deltas for {} vertices", shapeName, deltaNormals.size(),
                        count);
  else if (!deltaTangents.empty() && deltaTangents.size() != count)
    fault = fmt::format("blend shape '{}': {} tangent deltas for {} vertices", shapeName,
                        deltaTangents.size(), count);
  if (!fault.empty()) {
    Log::Error("Mesh '{}': {}", Name(), fault);
    return false;
  }
  // Shapes are matched by exact name, so a name occurs once in the list. Adding "smile" at 50 and
  // again at 100 gives one shape with frames 0 and 1; frames stay in call order and are not sorted
  // by weight.
  auto shape = std::find_if(blendShapes_.begin(), blendShapes_.end(),
                            [&](const BlendShape& s) { return s.name == shapeName; });
  if (shape == blendShapes_.end()) {
    blendShapes_.push_back(BlendShape{shapeName, {}});
    // push_back may move the vector's storage and invalidate the iterator, so it is taken anew.
    shape = std::prev(blendShapes_.end());
  }
  shape->frames.push_back(BlendShapeFrame{frameWeight, std::move(deltaVertices), std::move(deltaNormals),
                                          std::move(deltaTangents)});
  return true;
}

// Looks at the vertex channels first, then the blend shapes, then the triangles, and returns at
// the first mismatch. The bind poses are left out because they go by bone, not by vertex.
std::string Mesh::Fault() const {
  const std::size_t count = vertices.size();
  for (const std::string& fault :
       {ChannelFault("normals", normals, count), ChannelFault("tangents", tangents, count),
        ChannelFault("colours", colors, count), ChannelFault("first UVs", uv[0], count),
        ChannelFault("second UVs", uv[1], count), ChannelFault("third UVs", uv[2], count),
        ChannelFault("fourth UVs", uv[3], count), ChannelFault("bone weights", boneWeights, count)})
    if (!fault.empty()) return fault;
  for (const BlendShape& shape : blendShapes_)
    for (const BlendShapeFrame& frame : shape.frames) {
      // Compared directly because ChannelFault accepts an empty channel, which position deltas may
      // not be when there are vertices.
      if (frame.deltaVertices.size() != count)
        return fmt::format("blend shape '{}' has {} position deltas for {} vertices", shape.name,
                           frame.deltaVertices.size(), count);
      std::string fault = ChannelFault("normal deltas", frame.deltaNormals, count);
      if (fault.empty()) fault = ChannelFault("tangent deltas", frame.deltaTangents, count);
      if (!fault.empty()) return "blend shape '" + shape.name + "' has " + fault;
    }
  // A negative index is tested before the cast, which would turn it into a huge unsigned number.
  for (std::size_t s = 0; s < subMeshes_.size(); ++s)
    for (int i : subMeshes_[s])
      if (i < 0 || static_cast<std::size_t>(i) >= count)
        return fmt::format("submesh {} names vertex {} of {}", s, i, count);
  return {};
}

}  // namespace engine
