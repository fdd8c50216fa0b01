/*
 * Checks that a controller activates the objects in its list when it is enabled and deactivates
 * them when it is disabled, in play mode only. The tests fill the list through AddChildNode,
 * switch the controller and read ActiveSelf or count the callbacks.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "sorting/VisibilityController.h"
#include "tests/support/TestEngine.h"

using engine::GameObject;
using Infra::HierarchySortingLayer::VisibilityController;

namespace {

// Counts its object's activations and deactivations.
class ActivityCounter : public engine::Behaviour {
 public:
  int enables = 0, disables = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

class VisibilityControllerTest : public testing_support::EngineTest {
 protected:
  // The controller is enabled on creation with an empty list, so entries added afterwards are
  // untouched until the next switch.
  VisibilityController* Controller() {
    return GameObject::Create("controller")->AddComponent<VisibilityController>();
  }
};

}  // namespace

TEST_F(VisibilityControllerTest, EmptyListDoesNothing) {
  VisibilityController* controller = Controller();
  controller->SetEnabled(false);
  controller->SetEnabled(true);
  Frame();
  EXPECT_TRUE(controller->ChildObjects().empty());
  EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(VisibilityControllerTest, EnableAndDisableFollowTheListIncludingDuplicates) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  auto* counter = a->AddComponent<ActivityCounter>();
  VisibilityController* controller = Controller();
  controller->AddChildNode(a);
  controller->AddChildNode(b);
  controller->AddChildNode(a);
  ASSERT_EQ(controller->ChildObjects().size(), 3u);

  controller->SetEnabled(false);
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_FALSE(b->ActiveSelf());
  controller->SetEnabled(true);
  EXPECT_TRUE(a->ActiveSelf());
  EXPECT_TRUE(b->ActiveSelf());
  // The second entry for `a` finds it already in the wanted state.
  EXPECT_EQ(counter->disables, 1);
  // One call came when the counter was added to the active object, the other when the controller
  // was enabled again.
  EXPECT_EQ(counter->enables, 2);
}

TEST_F(VisibilityControllerTest, MissingEntriesArePassedOver) {
  GameObject* gone = GameObject::Create("gone");
  GameObject* kept = GameObject::Create("kept");
  VisibilityController* controller = Controller();
  controller->AddChildNode(nullptr);
  controller->AddChildNode(gone);
  controller->AddChildNode(kept);
  // Destroyed after it was listed, so the list holds a null entry and a dead one ahead of the live
  // one, which must still be reached.
  engine::Object::DestroyImmediate(gone);

  controller->SetEnabled(false);
  EXPECT_FALSE(kept->ActiveSelf());
  controller->SetEnabled(true);
  EXPECT_TRUE(kept->ActiveSelf());
  EXPECT_TRUE(m_Log->Entries().empty());
}

// Runs the same steps in both modes; the expected states are opposite, so each check compares with
// the playing flag.
TEST_F(VisibilityControllerTest, OutsidePlayModeTheListIsLeftAlone) {
  for (bool playing : {true, false}) {
    SCOPED_TRACE(playing ? "play mode" : "outside play mode");
    Eng().App().isPlaying = playing;
    GameObject* child = GameObject::Create("child");
    child->SetActive(false);
    GameObject* holder = GameObject::Create("holder");
    // Keeps the controller from being enabled until its list is filled.
    holder->SetActive(false);
    auto* controller = holder->AddComponent<VisibilityController>();
    controller->AddChildNode(child);
    // Enables the controller for the first time, now with the child listed.
    holder->SetActive(true);
    Frame();
    EXPECT_EQ(child->ActiveSelf(), playing);
    // Puts the child in the active state in both modes, so that disabling the controller has
    // something to change.
    child->SetActive(true);
    controller->SetEnabled(false);
    Frame();
    // In play mode the child is off again; outside it stays on.
    EXPECT_EQ(child->ActiveSelf(), !playing);
  }
}
