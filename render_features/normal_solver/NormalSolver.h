// Smoothed vertex normals for a mesh. Each vertex gets the normalised sum of the normals of the
// triangles around it, weighted by each triangle's corner angle at the vertex. Vertices that lie at
// the same quantised position (split vertices along texture seams or hard edges) also take the
// normals of each other's triangles, as long as those triangles meet at no more than the given
// angle. The mesh is left unchanged: the caller gets one normal per vertex.
//
// Everything is computed in single precision, in a fixed order, so a mesh always gives the same
// normals. Stateless; reads the mesh, so it runs on the main thread.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory_resource>
#include <vector>

namespace engine {
class Mesh;
}

class NormalSolver {
 public:
  NormalSolver() = delete;

  // One normal per vertex of the mesh, from the triangles of sub-mesh 0 (other sub-meshes are not
  // looked at; a vertex no triangle uses keeps the zero vector). angle: the largest angle in
  // degrees between the faces of two split vertices at which they still share normals.
  // ignoreFactor: the fraction of the largest weighted contribution below which a contribution is
  // left out. Each rejected pair of split vertices logs its angle in radians.
  static std::vector<glm::vec3> RecalculateNormals(const engine::Mesh& mesh, float angle,
                                                   float ignoreFactor);

 private:
  // A position quantised to 1/Tolerance of a unit, halves rounded to even.
  struct VertexKey {
    static constexpr std::int64_t Tolerance = 100000;
    const std::int64_t _x;
    const std::int64_t _y;
    const std::int64_t _z;

    explicit VertexKey(const glm::vec3& position);
    bool operator==(const VertexKey& other) const {
      return _x == other._x && _y == other._y && _z == other._z;
    }
    // (x * 7) ^ (y * 13) ^ (z * 27) with wrapping products, folded to 32 bits.
    std::int32_t GetHashCode() const;
  };
  // The corners found at one quantised position, in the order they were added. The three arrays
  // are parallel, always _reserved long; they start with room for 4 and double when full. They
  // share one block of the call's arena (which frees everything at once when the call ends), so
  // entries made together lie together in memory.
  class VertexEntry {
   public:
    explicit VertexEntry(std::pmr::memory_resource* arena);
    void Add(int vertIndex, int triIndex, float vertexWeight);
    int Count() const { return _count; }

    int* TriangleIndex;
    int* VertexIndex;
    float* VertexWeight;

   private:
    void Allocate(int reserved);

    std::pmr::memory_resource* _arena;
    int _reserved = 0;
    int _count = 0;
  };

  // The map from keys to entries, pre-sized to the vertex count (defined with the solver).
  class VertexMap;

  // The interior angle at v1 of the triangle (v1, v2, v3), in degrees. The cosine is not clamped,
  // so a corner whose edges are collinear can give NaN.
  static float GetVertexWeight(const glm::vec3& v1, const glm::vec3& v2, const glm::vec3& v3);
};
