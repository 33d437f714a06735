#pragma once
// The mesh data of one sprite graphic of the inline sprite text: the atlas whose texture it draws and its
// quads, four vertices each (top left, top right, bottom right, bottom left) with the texture coordinates
// at the same indices. MeshInfo is an older record of the same kind that the renderers do not use.

#include <memory>
#include <string>
#include <vector>

#include "engine/math/vector.h"

namespace engine {
class Texture2D;
}

namespace Glimmet {

class SpriteAsset;

class UnitMeshInfo {
 public:
  void SetAtlas(std::shared_ptr<SpriteAsset> data) { atlas = std::move(data); }
  const std::shared_ptr<SpriteAsset>& GetAtlas() const { return atlas; }
  // The atlas's texture, or none.
  engine::Texture2D* getTexture() const;

  // Grow with zero entries or cut from the end to exactly `l` entries.
  void SetVertLen(int l) { _Vertices.resize(static_cast<std::size_t>(l < 0 ? 0 : l)); }
  void SetUVLen(int l) { _UV.resize(static_cast<std::size_t>(l < 0 ? 0 : l)); }
  void SetVert(int index, const engine::Vector3& v) { _Vertices.at(static_cast<std::size_t>(index)) = v; }
  void SetUV(int index, const engine::Vector2& v) { _UV.at(static_cast<std::size_t>(index)) = v; }
  void AddVert(const engine::Vector3& v) { _Vertices.push_back(v); }
  void AddUV(const engine::Vector2& uv) { _UV.push_back(uv); }
  engine::Vector3 GetVert(int index) const { return _Vertices.at(static_cast<std::size_t>(index)); }
  engine::Vector2 GetUV(int index) const { return _UV.at(static_cast<std::size_t>(index)); }
  int VertCnt() const { return static_cast<int>(_Vertices.size()); }
  int UVCnt() const { return static_cast<int>(_UV.size()); }

  // Takes the other's atlas and makes both lists equal to the other's.
  void Copy(const UnitMeshInfo& mesh);
  // Appends the other's quads; ArgumentError when this mesh has an atlas other than the other's.
  void AddCopy(const UnitMeshInfo& mesh);
  // No atlas, no quads.
  void Clear();
  // The same atlas and vertices, and each of this mesh's texture coordinates equal to the other's.
  bool Equals(const UnitMeshInfo& other) const;

  std::shared_ptr<SpriteAsset> atlas;
  std::vector<engine::Vector3> _Vertices;
  std::vector<engine::Vector2> _UV;
};

class MeshInfo {
 public:
  void Clear();
  void Copy(const MeshInfo& other);
  // The same tags and vertices in order; texture coordinates are not compared.
  bool Equals(const MeshInfo& _value) const;

  std::vector<std::string> _Tag;
  std::vector<engine::Vector3> _Vertices;
  std::vector<engine::Vector2> _UV;
};

}  // namespace Glimmet
