// NormalSolver.RecalculateNormals on smooth meshes with seams: a torus of n × n quads whose first
// row and column are duplicated at the seams (so split vertices are met at every seam position),
// 10,000, 100,000 and 1,000,000 vertices. Angle 60: neighbouring faces meet at a few degrees, so no
// pair is rejected and nothing is logged. The goal: time per vertex ("per_vertex") under 1.5 µs on
// one core and within 1.5× across the sizes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/render/Mesh.h"
#include "render_features/normal_solver/NormalSolver.h"

namespace {

std::unique_ptr<engine::Mesh> SeamedTorus(int side) {
  auto mesh = std::make_unique<engine::Mesh>("Torus");
  const int n = side - 1;  // quads per direction; vertex rows and columns wrap with a copy
  std::vector<glm::vec3> positions;
  positions.reserve(static_cast<size_t>(side) * side);
  for (int i = 0; i < side; ++i) {
    const float u = 6.2831853f * static_cast<float>(i % n) / n;
    for (int j = 0; j < side; ++j) {
      const float v = 6.2831853f * static_cast<float>(j % n) / n;
      const float r = 3.0f + std::cos(v);
      positions.push_back({r * std::cos(u), std::sin(v), r * std::sin(u)});
    }
  }
  std::vector<int> triangles;
  triangles.reserve(static_cast<size_t>(n) * n * 6);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int a = i * side + j;
      const int b = a + side;
      triangles.insert(triangles.end(), {a, a + 1, b, b, a + 1, b + 1});
    }
  mesh->SetVertices(std::move(positions));
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}

void BM_RecalculateNormals(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  std::unique_ptr<engine::Mesh> mesh = SeamedTorus(side);
  for (auto _ : state) {
    std::vector<glm::vec3> normals = NormalSolver::RecalculateNormals(*mesh, 60.0f, 0.0f);
    benchmark::DoNotOptimize(normals.data());
  }
  state.counters["vertices"] = mesh->VertexCount();
  state.counters["per_vertex"] =
      benchmark::Counter(mesh->VertexCount(), benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}
// Sides of 100, 317 and 1000 vertices: 10,000, 100,489 and 1,000,000 vertices.
BENCHMARK(BM_RecalculateNormals)->Arg(100)->Arg(317)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
