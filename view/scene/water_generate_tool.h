#pragma once
// An authoring tool placed at the height of a water surface: it samples the ground under a square grid by
// downward ray casts, marks the grid vertices under the surface, gives each a transparency by its depth and
// builds a water mesh of quads over the wet area (runs of fully deep cells merged into single quads). It can
// also write a mesh out as Wavefront OBJ text. Nothing in the running game calls it. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "foundation/services/singleton.h"

class WaterGenerateTool : public Quillmore::Singleton<WaterGenerateTool> {
  ZR5_TYPE(WaterGenerateTool, Quillmore::Singleton<WaterGenerateTool>, "WaterGenerateTool")

 public:
  enum class MeshType : int { Gizmos_FullMesh = 0, Gizmos_WaterMesh = 1, WaterMesh = 2 };

  // Grids larger than this many cells are refused: the full outline alone holds four vertices a cell.
  static constexpr std::int64_t kMaxCells = std::int64_t{1} << 20;

  // Half the grid's cell count along x and z. Default 20 each.
  std::int32_t halfWidth = 20;
  std::int32_t halfHeight = 20;
  // Side of one cell in world units. Default 2.
  float gridSize = 2.0f;
  // Depth at which the water becomes fully opaque. Default 4.
  float maxWaterDepth = 4.0f;
  // The water material; created from m_ShaderName when missing and kept.
  std::shared_ptr<engine::Material> material;
  std::string m_ShaderName = "Custom/FoamWater";
  // The last outline mesh built for the editor.
  std::shared_ptr<engine::Mesh> m_GizmosMesh;
  // Where the outline is drawn: the tool's local-to-world matrix when it was built.
  engine::Matrix4x4 m_GizmosMatrix = engine::Matrix4x4::Identity;
  // Local position of the generated object: the centre of the wet rectangle.
  engine::Vector3 m_LocalPos;
  std::int32_t m_GridNumX = 0;
  std::int32_t m_GridNumZ = 0;
  // Per grid vertex, stored row by row at x + z * (m_GridNumX + 1): wet, and alpha 0..1.
  std::vector<std::uint8_t> m_VerticesFlag;
  std::vector<float> m_VerticesAlpha;
  // The full-grid outline mesh.
  std::vector<engine::Vector3> m_Vertices;
  std::vector<int> m_Triangles;
  // The water mesh under construction; reused between builds.
  std::vector<engine::Vector3> m_VerticesList;
  std::vector<engine::Color> m_ColorsList;
  std::vector<engine::Vector2> m_UvList;
  std::vector<int> m_TrianglesList;

  // Builds the water mesh and puts it on a new child object (every former child destroyed) on layer
  // "Water", named after the scene, the tool and its position, placed at the centre of the wet area.
  void GenerateWater();
  // A new mesh of the given kind. An empty mesh, with an error, for a grid of negative or too many cells.
  std::shared_ptr<engine::Mesh> CreateMesh(MeshType type);
  // Samples every grid vertex into m_VerticesFlag and m_VerticesAlpha.
  void CalcWaterMesh();
  // The ground height under grid vertex (x, z), by a ray cast from 100 units above straight down (at most
  // 200 units, the default ray-cast layers); the lowest float when nothing is hit.
  float GetHeight(int x, int z) const;
  // ((centerOffset.x + x) * gridSize, 0, (centerOffset.z + z) * gridSize).
  engine::Vector3 GetVertexLocalPos(int x, int z, engine::Vector3 centerOffset) const;
  // Vertex queries: alpha (0 outside the grid), wet, and fully deep (alpha at least 1).
  float GetVertexAlpha(int x, int z) const;
  bool isValidVertex(int x, int z) const;
  bool isCutVertex(int x, int z) const;
  // Cell queries: at least one corner wet; all four corners fully deep.
  bool IsValidGrid(int x, int z) const;
  bool IsCutGrid(int x, int z) const;

  // Flood fill from vertex (x, z) over the ground at or below boundaryHeight, stopping at the border:
  // every vertex reached becomes wet with an alpha by its depth under boundaryHeight. Returns reNum.
  // Nothing calls it.
  std::int32_t WaterBoundaryFill8(int x, int z, float boundaryHeight, std::int32_t reNum);
  // Whether the ground at any of the four neighbours of (x, z) is above boundaryHeight. Nothing calls it.
  bool IsNearbyBoundary(int x, int z, float boundaryHeight) const;

  // Wavefront OBJ text of the filter's shared mesh, with the materials of the renderer on the same object;
  // numbers in their shortest round-trip form with "." whatever the process locale. Empty, with an error,
  // without a filter or mesh.
  static std::string MeshToString(const engine::MeshFilter* mf);
  // Writes that text to the named file, replacing it whole (engine::IoError on failure).
  static void MeshToFile(const engine::MeshFilter* mf, const std::string& filename);

  // The outline step of the editor while the tool is selected: the previous outline mesh is dropped,
  // CreateMesh(Gizmos_WaterMesh) becomes m_GizmosMesh and m_GizmosMatrix the tool's placement. There is
  // no editor here to draw the wireframe, so only the mesh is made.
  void DrawOutline();

 private:
  std::size_t VertexIndex(int x, int z) const;
  bool InGrid(int x, int z) const;
  // The quad pass over the valid cells with the given centre offset; colours and UVs only for the water
  // mesh itself (minX, minZ, e, f its wet rectangle).
  void QuadPass(engine::Vector3 offset, bool withColorsAndUvs, int minX, int minZ, float e, float f);
  void AddQuad(engine::Vector3 offset, int x0, int z0, int x1, int z1, const float alpha[4],
               bool withColorsAndUvs, int minX, int minZ, float e, float f);
  float AlphaOfDepth(float depth) const;
};
