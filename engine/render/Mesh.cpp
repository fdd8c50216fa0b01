#include "engine/render/Mesh.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Exceptions.h"

namespace engine {

void Mesh::SetVertices(std::vector<glm::vec3> positions) {
  for (auto& sub : m_SubMeshes)
    for (int i : sub)
      if (i >= static_cast<int>(positions.size()))
        throw ArgumentException("mesh '" + Name() + "': vertex count below an index in use");
  m_Positions = std::move(positions);
  RecalculateBounds();
}

void Mesh::CheckChannel(size_t size, const char* channel) const {
  if (size != 0 && size != m_Positions.size())
    throw ArgumentException("mesh '" + Name() + "': " + channel + " count " + std::to_string(size) +
                            " differs from the vertex count " + std::to_string(m_Positions.size()));
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
  CheckChannel(normals.size(), "normal");
  m_Normals = std::move(normals);
}

void Mesh::SetUVs(std::vector<glm::vec2> uvs) {
  CheckChannel(uvs.size(), "uv");
  m_UVs = std::move(uvs);
}

void Mesh::SetColors(std::vector<glm::vec4> colors) {
  CheckChannel(colors.size(), "colour");
  m_Colors = std::move(colors);
}

void Mesh::SetSubMeshCount(int count) {
  if (count < 1) throw ArgumentException("a mesh has at least one sub-mesh");
  m_SubMeshes.resize(static_cast<size_t>(count));
}

void Mesh::SetTriangles(std::vector<int> indices, int subMesh) {
  if (subMesh < 0) throw IndexOutOfRangeException("sub-mesh index below 0");
  if (indices.size() % 3 != 0)
    throw ArgumentException("mesh '" + Name() + "': triangle index count is not a multiple of 3");
  for (int i : indices)
    if (i < 0 || i >= VertexCount())
      throw ArgumentException("mesh '" + Name() + "': index " + std::to_string(i) +
                              " is outside the " + std::to_string(VertexCount()) + " vertices");
  if (subMesh >= SubMeshCount()) m_SubMeshes.resize(static_cast<size_t>(subMesh) + 1);
  m_SubMeshes[static_cast<size_t>(subMesh)] = std::move(indices);
}

int Mesh::TriangleCount() const {
  size_t n = 0;
  for (auto& s : m_SubMeshes) n += s.size() / 3;
  return static_cast<int>(n);
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
  if (subMesh < 0 || subMesh >= SubMeshCount())
    throw IndexOutOfRangeException("mesh '" + Name() + "': no sub-mesh " + std::to_string(subMesh));
  return m_SubMeshes[static_cast<size_t>(subMesh)];
}

void Mesh::RecalculateBounds() {
  if (m_Positions.empty()) {
    m_Bounds = {};
    return;
  }
  m_Bounds.min = m_Bounds.max = m_Positions[0];
  for (auto& p : m_Positions) {
    m_Bounds.min = glm::min(m_Bounds.min, p);
    m_Bounds.max = glm::max(m_Bounds.max, p);
  }
}

void Mesh::UploadMeshData(bool markNoLongerReadable) {
  if (markNoLongerReadable) m_Readable = false;
}

namespace MeshPrimitives {

std::shared_ptr<Mesh> FullscreenQuad() {
  auto mesh = std::make_shared<Mesh>("Fullscreen Quad");
  mesh->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}});
  mesh->SetUVs({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
  mesh->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
  mesh->SetTriangles({0, 1, 2, 2, 1, 3});
  return mesh;
}

std::shared_ptr<Mesh> Plane(float size, int cells) {
  auto mesh = std::make_shared<Mesh>("Plane");
  std::vector<glm::vec3> pos;
  std::vector<glm::vec3> nrm;
  std::vector<glm::vec2> uv;
  int n = std::max(1, cells);
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      float u = static_cast<float>(x) / n;
      float v = static_cast<float>(z) / n;
      pos.push_back({(u - 0.5f) * size, 0.0f, (v - 0.5f) * size});
      nrm.push_back({0, 1, 0});
      uv.push_back({u, v});
    }
  std::vector<int> idx;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      int a = z * (n + 1) + x;
      int b = a + n + 1;
      // cross((b - a), (a + 1 - a)) points up: +z then +x.
      idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  mesh->SetVertices(std::move(pos));
  mesh->SetNormals(std::move(nrm));
  mesh->SetUVs(std::move(uv));
  mesh->SetTriangles(std::move(idx));
  return mesh;
}

std::shared_ptr<Mesh> Cube() {
  auto mesh = std::make_shared<Mesh>("Cube");
  std::vector<glm::vec3> pos;
  std::vector<glm::vec3> nrm;
  std::vector<glm::vec2> uv;
  std::vector<int> idx;
  const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Two axes spanning the face with cross(u, v) == n.
    glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::vec3 v = glm::cross(n, u);
    u = glm::cross(v, n);
    int base = static_cast<int>(pos.size());
    glm::vec3 c = n * 0.5f;
    pos.push_back(c - u * 0.5f - v * 0.5f);
    pos.push_back(c + u * 0.5f - v * 0.5f);
    pos.push_back(c - u * 0.5f + v * 0.5f);
    pos.push_back(c + u * 0.5f + v * 0.5f);
    uv.insert(uv.end(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    for (int i = 0; i < 4; ++i) nrm.push_back(n);
    idx.insert(idx.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
  }
  mesh->SetVertices(std::move(pos));
  mesh->SetNormals(std::move(nrm));
  mesh->SetUVs(std::move(uv));
  mesh->SetTriangles(std::move(idx));
  return mesh;
}

std::shared_ptr<Mesh> Sphere(int segments, int rings) {
  auto mesh = std::make_shared<Mesh>("Sphere");
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  std::vector<glm::vec3> pos;
  std::vector<glm::vec3> nrm;
  std::vector<glm::vec2> uv;
  for (int r = 0; r <= rings; ++r) {
    float theta = glm::pi<float>() * r / rings;  // from the top pole
    for (int s = 0; s <= segments; ++s) {
      float phi = glm::two_pi<float>() * s / segments;
      glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                  std::sin(theta) * std::sin(phi));
      pos.push_back(n * 0.5f);
      nrm.push_back(n);
      uv.push_back({static_cast<float>(s) / segments, 1.0f - static_cast<float>(r) / rings});
    }
  }
  std::vector<int> idx;
  int stride = segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      int a = r * stride + s;
      int b = a + stride;
      if (r != 0) idx.insert(idx.end(), {a, a + 1, b});
      if (r != rings - 1) idx.insert(idx.end(), {a + 1, b + 1, b});
    }
  mesh->SetVertices(std::move(pos));
  mesh->SetNormals(std::move(nrm));
  mesh->SetUVs(std::move(uv));
  mesh->SetTriangles(std::move(idx));
  return mesh;
}

}  // namespace MeshPrimitives
}  // namespace engine
