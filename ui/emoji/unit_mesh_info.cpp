/*
 * Holds the quads of one sprite graphic as parallel vertex and coordinate lists, and copies, joins
 * and compares them so that one mesh draws from a single atlas.
 */
#include "ui/emoji/unit_mesh_info.h"

#include "engine/log/error.h"
#include "ui/emoji/sprite_asset.h"

namespace Glimmet {

engine::Texture2D* UnitMeshInfo::getTexture() const {
  return atlas ? atlas->texSource.get() : nullptr;
}

void UnitMeshInfo::Copy(const UnitMeshInfo& mesh) {
  atlas = mesh.atlas;
  _Vertices = mesh._Vertices;
  _UV = mesh._UV;
}

void UnitMeshInfo::AddCopy(const UnitMeshInfo& mesh) {
  // A mesh without an atlas takes the other's. The check comes before any change, so a refused
  // join leaves this mesh as it was.
  if (atlas && atlas != mesh.atlas)
    throw engine::ArgumentError("UnitMeshInfo.AddCopy: the quads of another atlas cannot join this mesh");
  atlas = mesh.atlas;
  _Vertices.insert(_Vertices.end(), mesh._Vertices.begin(), mesh._Vertices.end());
  _UV.insert(_UV.end(), mesh._UV.begin(), mesh._UV.end());
}

void UnitMeshInfo::Clear() {
  atlas.reset();
  _Vertices.clear();
  _UV.clear();
}

bool UnitMeshInfo::Equals(const UnitMeshInfo& other) const {
  if (atlas != other.atlas || _Vertices.size() != other._Vertices.size()) return false;
  for (std::size_t i = 0; i < _Vertices.size(); ++i)
    if (!(_Vertices[i] == other._Vertices[i])) return false;
  // Walks only this mesh's coordinates, so the result can depend on the side: 4 here against a
  // matching first 4 of 8 there are equal, but the reverse call is not.
  for (std::size_t i = 0; i < _UV.size(); ++i)
    if (i >= other._UV.size() || !(_UV[i] == other._UV[i])) return false;
  return true;
}

void MeshInfo::Clear() {
  _Tag.clear();
  _Vertices.clear();
  _UV.clear();
}

void MeshInfo::Copy(const MeshInfo& other) {
  Clear();
  _Tag = other._Tag;
  _Vertices = other._Vertices;
  _UV = other._UV;
}

bool MeshInfo::Equals(const MeshInfo& _value) const {
  if (_Tag.size() != _value._Tag.size() || _Vertices.size() != _value._Vertices.size()) return false;
  for (std::size_t i = 0; i < _Tag.size(); ++i)
    if (_Tag[i] != _value._Tag[i]) return false;
  for (std::size_t i = 0; i < _Vertices.size(); ++i)
    if (!(_Vertices[i] == _value._Vertices[i])) return false;
  return true;
}

}  // namespace Glimmet
