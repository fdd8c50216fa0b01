// Meshes: vertex channels (positions, normals, one UV set, colours) and sub-meshes of triangle
// indices. Indices are checked against the vertex count when they are set, so a draw never reads
// outside the channels. Winding: a triangle's front face is the side that cross(b - a, c - a)
// points to (clockwise as seen from the front in the engine's left-handed frame).
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

struct Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  glm::vec3 Center() const { return (min + max) * 0.5f; }
  glm::vec3 Extents() const { return (max - min) * 0.5f; }
};

class Mesh final : public Object {
 public:
  explicit Mesh(std::string name = "Mesh") : Object(std::move(name)) {}

  void SetVertices(std::vector<glm::vec3> positions);
  // The other channels must be empty or match the vertex count (ArgumentException otherwise).
  void SetNormals(std::vector<glm::vec3> normals);
  void SetUVs(std::vector<glm::vec2> uvs);
  void SetColors(std::vector<glm::vec4> colors);
  // Triangle list of one sub-mesh; the count must be a multiple of 3 and every index in range.
  void SetTriangles(std::vector<int> indices, int subMesh = 0);
  void SetSubMeshCount(int count);

  int VertexCount() const { return static_cast<int>(m_Positions.size()); }
  int SubMeshCount() const { return static_cast<int>(m_SubMeshes.size()); }
  int TriangleCount() const;
  const std::vector<glm::vec3>& Vertices() const { return m_Positions; }
  const std::vector<glm::vec3>& Normals() const { return m_Normals; }
  const std::vector<glm::vec2>& UVs() const { return m_UVs; }
  const std::vector<glm::vec4>& Colors() const { return m_Colors; }
  const std::vector<int>& GetTriangles(int subMesh) const;
  const Bounds& GetBounds() const { return m_Bounds; }
  void RecalculateBounds();

  // Sends the channels to the device; with markNoLongerReadable the CPU copy counts as given up
  // (IsReadable() false). The CPU device draws from the channels themselves, so a channel set
  // after the upload (allowed, as on the platform) reaches the next draw.
  void UploadMeshData(bool markNoLongerReadable);
  bool IsReadable() const { return m_Readable; }

 private:
  void CheckChannel(size_t size, const char* channel) const;
  std::vector<glm::vec3> m_Positions;
  std::vector<glm::vec3> m_Normals;
  std::vector<glm::vec2> m_UVs;
  std::vector<glm::vec4> m_Colors;
  std::vector<std::vector<int>> m_SubMeshes{std::vector<int>{}};
  Bounds m_Bounds;
  bool m_Readable = true;
};

// Ready-made meshes for the pipeline, tests and samples.
namespace MeshPrimitives {
// A quad in the xy plane, corners (-1, -1) to (1, 1), facing -z (towards a camera at -z), UV 0-1.
std::shared_ptr<Mesh> FullscreenQuad();
// A flat grid in the xz plane, facing +y, size x size units, n x n cells.
std::shared_ptr<Mesh> Plane(float size, int cells);
// A unit cube centred on the origin.
std::shared_ptr<Mesh> Cube();
// A UV sphere of radius 0.5 with the given segments around and rings from pole to pole.
std::shared_ptr<Mesh> Sphere(int segments, int rings);
}  // namespace MeshPrimitives

}  // namespace engine
