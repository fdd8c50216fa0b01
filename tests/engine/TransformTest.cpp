#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/GameObject.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

class TransformTest : public testing_support::EngineTest {};

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f)))
      << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z
      << ")";
}

}  // namespace

TEST_F(TransformTest, WorldValuesFollowTheParentChain) {
  Transform& parent = GameObject::Create("p")->GetTransform();
  Transform& child = GameObject::Create("c")->GetTransform();
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalEulerAngles({0, 90, 0});  // forward +z turns to +x
  parent.SetLocalScale({2, 2, 2});
  child.SetParent(&parent, false);
  child.SetLocalPosition({0, 0, 1});
  ExpectNear(child.Position(), {12, 0, 0});
  ExpectNear(child.Forward(), {1, 0, 0});
  ExpectNear(parent.Right(), {0, 0, -1});

  // Changing the parent reaches the cached child.
  parent.SetLocalPosition({0, 5, 0});
  ExpectNear(child.Position(), {2, 5, 0});
  ExpectNear(child.InverseTransformPoint(child.Position()), {0, 0, 0});

  // Keeping the world pose on re-parenting.
  child.SetParent(nullptr, true);
  ExpectNear(child.Position(), {2, 5, 0});
  ExpectNear(child.LossyScale(), {2, 2, 2});
}

TEST_F(TransformTest, EulerAnglesRoundTripInZThenXThenYOrder) {
  const glm::vec3 cases[] = {{30, 45, 60}, {0, 0, 90}, {10, 200, 0}, {350, 10, 5}};
  for (const glm::vec3& e : cases) {
    glm::quat q = Transform::Euler(e);
    glm::quat back = Transform::Euler(Transform::ToEuler(q));
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f);
  }
  // z first, then x, then y: (90, 90, 0) sends forward to -y then keeps it there.
  ExpectNear(Transform::Euler({90, 90, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
  ExpectNear(Transform::Euler({0, 90, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});
}

TEST_F(TransformTest, SiblingOrderAndPaths) {
  Transform& root = GameObject::Create("root")->GetTransform();
  for (const char* n : {"a", "b", "c"}) GameObject::Create(n)->GetTransform().SetParent(&root);
  root.GetChild(2)->SetSiblingIndex(0);
  EXPECT_EQ(root.GetChild(0)->GetGameObject().Name(), "c");
  EXPECT_EQ(root.GetChild(1)->GetSiblingIndex(), 1);
  EXPECT_EQ(root.Find("b"), root.GetChild(2));
  EXPECT_EQ(root.Find("b/none"), nullptr);
  EXPECT_THROW(root.GetChild(3), IndexOutOfRangeException);
}
