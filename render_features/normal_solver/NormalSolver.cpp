#include "render_features/normal_solver/NormalSolver.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

namespace {

// Vector arithmetic spelled out in single precision and in a fixed order of operations, so that
// the results do not depend on how a vector library groups them.
float Dot(const glm::vec3& a, const glm::vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float Magnitude(const glm::vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

glm::vec3 Cross(const glm::vec3& a, const glm::vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Divided by its length when that is above 0.00001, else the zero vector.
glm::vec3 Normalize(const glm::vec3& v) {
  float length = Magnitude(v);
  if (length > 1e-5f) return {v.x / length, v.y / length, v.z / length};
  return glm::vec3(0.0f);
}

// The arc cosine through double precision, rounded once to single precision.
float Acos(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }

// c × Tolerance in single precision, rounded to the nearest integer with halves to even. A value
// that is not a number or does not fit in 64 bits becomes the smallest 64-bit integer (what the
// platform's conversion yields), so the conversion is always defined.
std::int64_t Quantize(float c, float tolerance) {
  float scaled = c * tolerance;
  constexpr float kLimit = 9.2233720368547758e18f;  // 2^63
  if (!(scaled > -kLimit && scaled < kLimit)) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::nearbyint(scaled));
}

}  // namespace

NormalSolver::VertexKey::VertexKey(const glm::vec3& position)
    : _x(Quantize(position.x, static_cast<float>(Tolerance))),
      _y(Quantize(position.y, static_cast<float>(Tolerance))),
      _z(Quantize(position.z, static_cast<float>(Tolerance))) {}

std::int32_t NormalSolver::VertexKey::GetHashCode() const {
  // Unsigned arithmetic wraps like the 64-bit two's-complement products.
  std::uint64_t h = (static_cast<std::uint64_t>(_x) * 7u) ^ (static_cast<std::uint64_t>(_y) * 13u) ^
                    (static_cast<std::uint64_t>(_z) * 27u);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(h) ^
                                   static_cast<std::uint32_t>(h >> 32));
}

NormalSolver::VertexEntry::VertexEntry(std::pmr::memory_resource* arena) : _arena(arena) {
  Allocate(4);
}

void NormalSolver::VertexEntry::Allocate(int reserved) {
  // One block: the triangle indices, the vertex indices, then the weights.
  const size_t n = static_cast<size_t>(reserved);
  auto* block = static_cast<int*>(_arena->allocate(n * 3 * sizeof(int), alignof(int)));
  float* weights = reinterpret_cast<float*>(block + n * 2);
  if (_count > 0) {
    std::copy_n(TriangleIndex, _count, block);
    std::copy_n(VertexIndex, _count, block + n);
    std::copy_n(VertexWeight, _count, weights);
  }
  TriangleIndex = block;
  VertexIndex = block + n;
  VertexWeight = weights;
  _reserved = reserved;
}

void NormalSolver::VertexEntry::Add(int vertIndex, int triIndex, float vertexWeight) {
  if (_count == _reserved) Allocate(_reserved * 2);
  TriangleIndex[_count] = triIndex;
  VertexIndex[_count] = vertIndex;
  VertexWeight[_count] = vertexWeight;
  ++_count;
}

// Open addressing with linear probing over a power-of-two table of at least twice the expected
// count. A slot holds the key's hash code and its entry; the keys themselves are kept by entry.
class NormalSolver::VertexMap {
 public:
  explicit VertexMap(size_t expected) {
    size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    m_Slots.assign(capacity, Slot{0, -1});
    m_Mask = capacity - 1;
    m_Shift = 64 - std::countr_zero(capacity);
    m_Keys.reserve(expected);
  }

  // The entry of the key; a new key gets the next entry index, and `inserted` says so.
  int FindOrAdd(const VertexKey& key, bool& inserted) {
    const auto hash = static_cast<std::uint32_t>(key.GetHashCode());
    for (size_t i = Home(hash);; i = (i + 1) & m_Mask) {
      Slot& slot = m_Slots[i];
      if (slot.entry < 0) {
        slot = Slot{hash, static_cast<int>(m_Keys.size())};
        m_Keys.push_back(key);
        inserted = true;
        return slot.entry;
      }
      if (slot.hash == hash && m_Keys[static_cast<size_t>(slot.entry)] == key) {
        inserted = false;
        return slot.entry;
      }
    }
  }

  // Starts loading the key's first slot; on large meshes the lookups wait on memory.
  void Prefetch(const VertexKey& key) const {
    __builtin_prefetch(&m_Slots[Home(static_cast<std::uint32_t>(key.GetHashCode()))]);
  }

 private:
  struct Slot {
    std::uint32_t hash;
    int entry;  // -1: empty
  };
  // Fibonacci hashing spreads hash codes that differ in few bits over the whole table.
  size_t Home(std::uint32_t hash) const {
    return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> m_Shift);
  }

  std::vector<Slot> m_Slots;
  std::vector<VertexKey> m_Keys;
  size_t m_Mask = 0;
  int m_Shift = 0;
};

float NormalSolver::GetVertexWeight(const glm::vec3& v1, const glm::vec3& v2, const glm::vec3& v3) {
  glm::vec3 a = Normalize(v2 - v1);
  glm::vec3 b = Normalize(v3 - v1);
  return Acos(Dot(a, b)) * 57.29578f;
}

std::vector<glm::vec3> NormalSolver::RecalculateNormals(const engine::Mesh& mesh, float angle,
                                                        float ignoreFactor) {
  const std::vector<int>& triangles = mesh.GetTriangles(0);
  const std::vector<glm::vec3>& vertices = mesh.Vertices();
  const size_t triangleCount = triangles.size() / 3;

  std::vector<glm::vec3> triNormals(triangleCount);
  std::vector<glm::vec3> normals(vertices.size(), glm::vec3(0.0f));
  // Entries are kept in the order their positions were first met, so the work (and what is
  // logged) follows the triangle order. A vertex always has the same key, so its entry is looked
  // up once, in a first pass over the corners, and remembered.
  std::pmr::monotonic_buffer_resource arena;
  std::vector<VertexEntry> entries;
  std::vector<int> entryOfVertex(vertices.size(), -1);
  {
    VertexMap dictionary(vertices.size());
    entries.reserve(vertices.size());
    constexpr size_t kAhead = 16;
    const size_t corners = triangleCount * 3;
    for (size_t k = 0; k < corners; ++k) {
      if (k + kAhead < corners) {
        const int ahead = triangles[k + kAhead];
        if (entryOfVertex[static_cast<size_t>(ahead)] < 0)
          dictionary.Prefetch(VertexKey(vertices[static_cast<size_t>(ahead)]));
      }
      int& entry = entryOfVertex[static_cast<size_t>(triangles[k])];
      if (entry >= 0) continue;
      bool inserted = false;
      entry =
          dictionary.FindOrAdd(VertexKey(vertices[static_cast<size_t>(triangles[k])]), inserted);
      if (inserted) entries.emplace_back(&arena);
    }
  }
  auto addCorner = [&](int vertIndex, int triIndex, float weight) {
    entries[static_cast<size_t>(entryOfVertex[static_cast<size_t>(vertIndex)])].Add(
        vertIndex, triIndex, weight);
  };

  for (size_t t = 0; t < triangleCount; ++t) {
    const int i0 = triangles[t * 3];
    const int i1 = triangles[t * 3 + 1];
    const int i2 = triangles[t * 3 + 2];
    const glm::vec3& p0 = vertices[static_cast<size_t>(i0)];
    const glm::vec3& p1 = vertices[static_cast<size_t>(i1)];
    const glm::vec3& p2 = vertices[static_cast<size_t>(i2)];
    triNormals[t] = Normalize(Cross(Normalize(p1 - p0), Normalize(p2 - p0)));
    const float weight0 = GetVertexWeight(p0, p1, p2);
    const float weight1 = GetVertexWeight(p1, p0, p2);
    const float weight2 = GetVertexWeight(p2, p0, p1);
    const int triIndex = static_cast<int>(t);
    addCorner(i0, triIndex, weight0);
    addCorner(i1, triIndex, weight1);
    addCorner(i2, triIndex, weight2);
  }

  const float threshold = angle * 0.017453292f;
  // The contribution of each corner d (its face normal × its weight, and that vector's length)
  // does not depend on the corner it is summed for, so it is computed once per entry; the scratch
  // lists serve every entry.
  struct Contribution {
    glm::vec3 value;
    float length;
  };
  std::vector<Contribution> contributions;
  contributions.reserve(16);
  std::vector<char> accepted;
  for (const VertexEntry& entry : entries) {
    const int count = entry.Count();
    contributions.clear();
    bool split = false;
    for (int d = 0; d < count; ++d) {
      const glm::vec3& n = triNormals[static_cast<size_t>(entry.TriangleIndex[d])];
      const float weight = entry.VertexWeight[d];
      const glm::vec3 v(n.x * weight, n.y * weight, n.z * weight);
      contributions.push_back({v, Magnitude(v)});
      split |= entry.VertexIndex[d] != entry.VertexIndex[0];
    }
    // Sums the contributions of the corners that `include` accepts for corner c, in corner order.
    auto solve = [&](int c, auto include) {
      // A contribution that is not a number never becomes the largest ...
      float largest = 0.0f;
      for (int d = 0; d < count; ++d)
        if (include(d) && contributions[static_cast<size_t>(d)].length > largest)
          largest = contributions[static_cast<size_t>(d)].length;
      const float cut = largest * ignoreFactor;
      glm::vec3 sum(0.0f);
      for (int d = 0; d < count; ++d) {
        const Contribution& v = contributions[static_cast<size_t>(d)];
        // ... and never passes the cut.
        if (include(d) && v.length >= cut)
          sum = glm::vec3(sum.x + v.value.x, sum.y + v.value.y, sum.z + v.value.z);
      }
      normals[static_cast<size_t>(entry.VertexIndex[c])] = Normalize(sum);
    };
    if (!split) {
      // One vertex at this position: every corner takes every corner in, so each use of the
      // vertex gives the same normal.
      solve(count - 1, [](int) { return true; });
      continue;
    }
    for (int c = 0; c < count; ++c) {
      const int vertIndex = entry.VertexIndex[c];
      const glm::vec3& normalC = triNormals[static_cast<size_t>(entry.TriangleIndex[c])];
      accepted.assign(static_cast<size_t>(count), 1);
      for (int d = 0; d < count; ++d) {
        if (entry.VertexIndex[d] == vertIndex) continue;
        const glm::vec3& normalD = triNormals[static_cast<size_t>(entry.TriangleIndex[d])];
        float dot = Dot(normalC, normalD);
        // Clamped as the platform clamps: a value that is not a number stays so.
        if (dot < -0.99999f)
          dot = -0.99999f;
        else if (dot > 0.99999f)
          dot = 0.99999f;
        const float between = Acos(dot);
        if (!(between <= threshold)) {
          engine::Log::Info(fmt::format("{}", between));
          accepted[static_cast<size_t>(d)] = 0;
        }
      }
      solve(c, [&](int d) { return accepted[static_cast<size_t>(d)] != 0; });
    }
  }
  return normals;
}
