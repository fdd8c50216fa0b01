#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "render_features/normal_solver/NormalSolver.h"

namespace {

using glm::vec3;

struct Case {
  std::string name;
  std::vector<vec3> positions;
  std::vector<int> triangles;
  float angle;
  float ignoreFactor;
  std::vector<vec3> expected;  // per vertex
  std::vector<std::string> logged;
};

std::shared_ptr<engine::Mesh> MakeMesh(const Case& c) {
  auto mesh = std::make_shared<engine::Mesh>(c.name);
  mesh->SetVertices(c.positions);
  mesh->SetTriangles(c.triangles);
  return mesh;
}

vec3 Unit(vec3 v) { return v / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Two faces meeting at 90° along the edge (0,0,0)-(1,0,0): a floor facing +y (far corner
// (0,0,1)) and a wall facing +z (far corner (0,2,0)).
const vec3 kFloor(0, 1, 0);
const vec3 kWall(0, 0, 1);
// Corner angles in degrees: at the origin both are 90; at (1,0,0) the floor's is 45 and the
// wall's atan(2).
const float kWallAtEnd = static_cast<float>(std::atan(2.0) * 180.0 / 3.14159265358979);
const vec3 kBlendOrigin = Unit(kFloor * 90.0f + kWall * 90.0f);
const vec3 kBlendEnd = Unit(kFloor * 45.0f + kWall * kWallAtEnd);

Case SharedEdge(const std::string& name, float angle, float ignoreFactor) {
  return {name,
          {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 2, 0}},
          {0, 2, 1, 0, 1, 3},
          angle,
          ignoreFactor,
          {kBlendOrigin, kBlendEnd, kFloor, kWall},
          {}};
}

// The same faces with the shared edge's positions duplicated: the wall uses vertices 4 and 5.
Case SplitEdge(const std::string& name, float angle, vec3 originOfWall = {0, 0, 0}) {
  Case c{name,
         {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 2, 0}, originOfWall, {1, 0, 0}},
         {0, 2, 1, 4, 5, 3},
         angle,
         0.0f,
         {},
         {}};
  return c;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  const vec3 down(0, 0, -1);
  for (float ignore : {0.0f, 0.5f, 1.0f})
    cases.push_back({"single triangle, ignoreFactor " + std::to_string(ignore),
                     {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
                     {0, 1, 2},
                     60.0f,
                     ignore,
                     {down, down, down},
                     {}});
  cases.push_back({"single triangle, ignoreFactor above 1 drops everything",
                   {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
                   {0, 1, 2},
                   60.0f,
                   1.01f,
                   {vec3(0), vec3(0), vec3(0)},
                   {}});
  // Shared indices always blend, whatever the angle.
  cases.push_back(SharedEdge("shared edge at 90 degrees, angle 0", 0.0f, 0.0f));
  cases.push_back(SharedEdge("shared edge at 90 degrees, angle 180", 180.0f, 0.0f));
  {
    // 0.9 × the wall's weight at (1,0,0) is above the floor's 45: only the wall is left there.
    Case c = SharedEdge("ignoreFactor 0.9 cuts the smaller contribution", 60.0f, 0.9f);
    c.expected[1] = kWall;
    cases.push_back(c);
  }
  {
    Case c = SharedEdge("ignoreFactor above 1 gives zero normals", 60.0f, 1.5f);
    c.expected.assign(4, vec3(0));
    cases.push_back(c);
  }
  {
    Case c = SplitEdge("duplicated edge, angle 100 blends the copies", 100.0f);
    c.expected = {kBlendOrigin, kBlendEnd, kFloor, kWall, kBlendOrigin, kBlendEnd};
    cases.push_back(c);
  }
  {
    // Each of the two positions rejects its pair once from each side.
    Case c = SplitEdge("duplicated edge, angle 80 keeps each face", 80.0f);
    c.expected = {kFloor, kFloor, kFloor, kWall, kWall, kWall};
    c.logged.assign(4, "1.5707964");
    cases.push_back(c);
  }
  {
    // 0.000015 and 0.000025 both quantise to 2 (halves to even): one position.
    Case c = SplitEdge("0.000015 and 0.000025 are one position", 100.0f);
    c.positions[0] = {0.000015f, 0, 0};
    c.positions[4] = {0.000025f, 0, 0};
    c.expected = {kBlendOrigin, kBlendEnd, kFloor, kWall, kBlendOrigin, kBlendEnd};
    cases.push_back(c);
  }
  {
    // 0.0000149 quantises to 1, 0.000015 to 2: two positions, each face on its own there.
    Case c = SplitEdge("0.0000149 and 0.000015 are two positions", 100.0f);
    c.positions[0] = {0.0000149f, 0, 0};
    c.positions[4] = {0.000015f, 0, 0};
    c.expected = {kFloor, kBlendEnd, kFloor, kWall, kWall, kBlendEnd};
    cases.push_back(c);
  }
  {
    // Below arc cosine of 0.99999 (about 0.2564°, 0.0044751754 rad) even coplanar split vertices
    // stay apart; the clamped angle is logged.
    Case c{"coplanar split vertices with angle 0.25",
           {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
           {0, 1, 2, 3, 1, 5},
           0.25f,
           0.0f,
           {},
           {}};
    // The second face, (0,0,0) (0,1,0) (1,1,0), also faces -z; vertex 4 is unused.
    c.expected = {down, down, down, down, vec3(0), down};
    c.logged.assign(2, "0.0044751754");
    cases.push_back(c);
  }
  {
    // The corner at the origin of the collinear triangle (0,0,0), d, 2d has a cosine that rounds
    // above 1: its weight is not a number and must be left out, not turn the sum into NaN.
    const vec3 d(0.1f, 0.1f, 0.3f);
    Case c{"a collinear corner is left out",
           {{0, 0, 0}, d, d * 2.0f, {0, 1, 0}, {1, 0, 0}},
           {0, 1, 2, 0, 3, 4},
           60.0f,
           0.0f,
           {down, vec3(0), vec3(0), down, down},
           {}};
    cases.push_back(c);
  }
  {
    // Beyond the 64-bit range after scaling, a coordinate quantises to the smallest 64-bit
    // integer. A coordinate every corner shares leaves the face intact.
    const float far = 1e30f;
    cases.push_back({"a shared coordinate of 1e30",
                     {{0, 0, far}, {0, 1, far}, {1, 0, far}},
                     {0, 1, 2},
                     60.0f,
                     0.0f,
                     {down, down, down},
                     {}});
  }
  {
    // x = 2e14 and x = -2e14 both leave the range: the two opposite faces lie at one position
    // three times over, and each keeps its own normal.
    const float x = 2e14f;
    Case c{"coordinates of 2e14 and -2e14 are one position",
           {{x, 0, 0}, {x, 0, 1}, {x, 1, 0}, {-x, 0, 0}, {-x, 1, 0}, {-x, 0, 1}},
           {0, 1, 2, 3, 4, 5},
           60.0f,
           0.0f,
           {},
           {}};
    c.expected = {vec3(-1, 0, 0), vec3(-1, 0, 0), vec3(-1, 0, 0),
                  vec3(1, 0, 0),  vec3(1, 0, 0),  vec3(1, 0, 0)};
    c.logged.assign(6, "3.1371174");
    cases.push_back(c);
  }
  return cases;
}

TEST(NormalSolverTest, CasesGiveTheirNormalsAndLogLines) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    engine::ScopedLogCapture log;
    auto mesh = MakeMesh(c);
    std::vector<vec3> normals = NormalSolver::RecalculateNormals(*mesh, c.angle, c.ignoreFactor);
    ASSERT_EQ(normals.size(), c.expected.size());
    for (size_t i = 0; i < normals.size(); ++i) {
      SCOPED_TRACE("vertex " + std::to_string(i));
      EXPECT_NEAR(normals[i].x, c.expected[i].x, 1e-5f);
      EXPECT_NEAR(normals[i].y, c.expected[i].y, 1e-5f);
      EXPECT_NEAR(normals[i].z, c.expected[i].z, 1e-5f);
    }
    EXPECT_EQ(log->Messages(engine::LogLevel::Info), c.logged);
    EXPECT_TRUE(log->Messages(engine::LogLevel::Error).empty());
  }
}

// A vertex used by two triangles is decided by its last use: the split partner's face is within
// the angle of the first use's face (30°) but not of the second's (120°).
TEST(NormalSolverTest, TheLastUseOfAVertexDecides) {
  const vec3 tilted(0.0f, 0.8660254f, -0.5f);
  std::vector<vec3> positions = {
      {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {-1, 0, 0}, {0, 0.5f, 0.8660254f}};
  struct Order {
    std::vector<int> triangles;
    vec3 vertex0;
  };
  const Order orders[] = {
      // floor, wall, tilted: the wall is the last use of vertex 0 and rejects the tilted face.
      {{0, 1, 2, 0, 2, 3, 4, 5, 6}, Unit(vec3(0, 1, 0) + vec3(0, 0, 1))},
      // wall, floor, tilted: the floor is last and takes the tilted face in.
      {{0, 2, 3, 0, 1, 2, 4, 5, 6}, Unit(vec3(0, 1, 0) + vec3(0, 0, 1) + tilted)},
  };
  for (const Order& order : orders) {
    engine::ScopedLogCapture log;
    engine::Mesh mesh;
    mesh.SetVertices(positions);
    mesh.SetTriangles(order.triangles);
    std::vector<vec3> normals = NormalSolver::RecalculateNormals(mesh, 45.0f, 0.0f);
    ASSERT_EQ(normals.size(), positions.size());
    EXPECT_NEAR(normals[0].x, order.vertex0.x, 1e-5f);
    EXPECT_NEAR(normals[0].y, order.vertex0.y, 1e-5f);
    EXPECT_NEAR(normals[0].z, order.vertex0.z, 1e-5f);
    // The split partner takes the floor (30°) but never the wall (120°).
    vec3 partner = Unit(tilted + vec3(0, 1, 0));
    EXPECT_NEAR(normals[4].y, partner.y, 1e-5f);
    EXPECT_NEAR(normals[4].z, partner.z, 1e-5f);
    EXPECT_EQ(log->Messages(engine::LogLevel::Info),
              (std::vector<std::string>{"2.0943952", "2.0943952"}));
  }
}

TEST(NormalSolverTest, OnlySubMeshZeroIsReadAndEmptyMeshesGiveZeros) {
  engine::Mesh mesh;
  mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {5, 5, 5}});
  mesh.SetSubMeshCount(2);
  mesh.SetTriangles({0, 1, 2}, 1);
  std::vector<vec3> normals = NormalSolver::RecalculateNormals(mesh, 60.0f, 0.0f);
  ASSERT_EQ(normals.size(), 4u);
  for (const vec3& n : normals) EXPECT_EQ(n, vec3(0));

  engine::Mesh empty;
  EXPECT_TRUE(NormalSolver::RecalculateNormals(empty, 60.0f, 0.0f).empty());
}

// A position that is not a number gives its own face no direction but leaves the others alone.
TEST(NormalSolverTest, APositionThatIsNotANumberLeavesOtherFacesAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  engine::ScopedLogCapture log;
  engine::Mesh mesh;
  mesh.SetVertices(
      {{nan, 0, 0}, {0, nan, 0}, {nan, nan, nan}, {0, 0, 5}, {0, 1, 5}, {1, 0, 5}, {1e30f, 0, 0}});
  mesh.SetTriangles({0, 1, 2, 3, 4, 5, 6, 4, 5});
  std::vector<vec3> normals = NormalSolver::RecalculateNormals(mesh, 60.0f, 0.0f);
  ASSERT_EQ(normals.size(), 7u);
  for (int i : {3, 4, 5}) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    EXPECT_NEAR(normals[static_cast<size_t>(i)].z, -1.0f, 1e-5f);
  }
  EXPECT_TRUE(log->Messages(engine::LogLevel::Error).empty());
}

TEST(NormalSolverTest, TheMeshIsLeftUnchanged) {
  engine::Mesh mesh;
  mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  mesh.SetNormals({{1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
  mesh.SetTriangles({0, 1, 2});
  (void)NormalSolver::RecalculateNormals(mesh, 60.0f, 0.0f);
  EXPECT_EQ(mesh.Normals()[0], vec3(1, 0, 0));
}

}  // namespace
