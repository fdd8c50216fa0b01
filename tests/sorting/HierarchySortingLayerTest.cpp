/*
 * Builds small hierarchies of sorting nodes, runs frames and checks the order, layer and
 * visibility that reach the canvases, sorting groups and line renderers. A root with a canvas
 * takes its order from it, and a node below adds its local order to its parent's final order.
 * Changes arrive by two routes that the tests tell apart: the late update of a frame, and calls
 * that act at once, such as ChangeAndReOrder, isVisible, Refresh or a parent change. A parent
 * hands changes on through onSortingOrder, so the handler count of that event shows who is
 * subscribed.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/Object.h"
#include "tests/sorting/SortingFixture.h"

using namespace sorting_test;
using engine::Canvas;
using engine::LineRenderer;
using engine::SortingGroup;

namespace {

// Reads a node between the starts and the late updates of the first frame.
class StartProbe : public engine::Behaviour {
 public:
  // Set by the test after the probe is created; while it is null, Update does nothing.
  HierarchySortingLayer* node = nullptr;
  // The -1 in layerID marks "not read yet". The "Default" layer reads as 0, so even that value
  // ends the probing.
  int finalOrder = 0, layerID = -1, canvasOrder = 0;
  void Update() override {
    // Only the first Update with a node records. Later frames would overwrite the start values
    // with the ones the late update restored.
    if (!node || layerID >= 0) return;
    finalOrder = node->finalSortingOrder();
    layerID = node->sortingLayerID;
    auto* canvas = node->GetComponent<Canvas>();
    // layerID is already stored here, so a missing canvas is reported once and not again in each
    // frame.
    if (!canvas) {
      ADD_FAILURE() << "the probed node has no canvas";
      return;
    }
    canvasOrder = canvas->SortingOrder();
  }
};

// Counts how often a node raises its order event. The handler keeps a pointer to this object, so a
// counter must stay at its address for as long as the node may raise.
class Counter {
 public:
  explicit Counter(HierarchySortingLayer* node) {
    node->onSortingOrder.Add([this](int, int, bool) { ++raises; });
  }
  int raises = 0;
};

}  // namespace

// Orders add up along the chain: the root's canvas gives 10, the child 10 + 5 = 15, the grandchild
// 15 + 1 = 16. The layer is the root's throughout, and only canvases below the root get the
// override flag.
TEST_F(SortingTest, NestedCanvasesAddLocalOrdersOnTheRootLayerWithOverride) {
  HierarchySortingLayer* root = RootCanvas("root", 10, kLayerL);
  HierarchySortingLayer* child = Node("child", root, Kind::Canvas, 5);
  HierarchySortingLayer* grandchild = Node("grandchild", child, Kind::Canvas, 1);
  auto* probe = engine::GameObject::Create("probe")->AddComponent<StartProbe>();
  probe->node = child;
  Frame();

  EXPECT_EQ(root->finalSortingOrder(), 10);
  EXPECT_EQ(CanvasOf(root).SortingOrder(), 10);
  EXPECT_FALSE(CanvasOf(root).OverrideSorting());
  for (auto [node, order] : {std::pair{child, 15}, std::pair{grandchild, 16}}) {
    SCOPED_TRACE(node->Name());
    EXPECT_EQ(node->finalSortingOrder(), order);
    EXPECT_EQ(node->sortingLayerID, kLayerL);
    EXPECT_EQ(CanvasOf(node).SortingOrder(), order);
    EXPECT_EQ(CanvasOf(node).SortingLayerID(), kLayerL);
    EXPECT_TRUE(CanvasOf(node).OverrideSorting());
    EXPECT_TRUE(CanvasOf(node).Enabled());
  }
  // Right after start the node's fields hold its local order and the "Default" layer while its
  // canvas already shows the parent's values; the late update of that frame restores them.
  EXPECT_EQ(probe->finalOrder, 5);
  // The node still reads layer 0 here although its canvas, checked next, already has 10 + 5 = 15.
  EXPECT_EQ(probe->layerID, 0);
  EXPECT_EQ(probe->canvasOrder, 15);
}

// Hiding works in two ways: a canvas is disabled, while a group or line is moved away in depth.
// Both must reach the whole subtree and be undone completely.
TEST_F(SortingTest, HidingANodeHidesItsSubtreeAndShowingRestoresIt) {
  HierarchySortingLayer* root = RootCanvas("root", 10, kLayerL);
  HierarchySortingLayer* panel = Node("panel", root, Kind::Canvas, 1);
  HierarchySortingLayer* inner = Node("inner", panel, Kind::Canvas, 1);
  HierarchySortingLayer* group = Node("group", panel, Kind::Group, 2);
  HierarchySortingLayer* line = Node("line", group, Kind::Line, 3);
  HierarchySortingLayer* plain = Node("plain", panel, Kind::Plain, 4);
  Frame();
  ASSERT_NE(line->GetComponent<LineRenderer>(), nullptr);
  // The sum runs through four nodes: 10 (root) + 1 (panel) + 2 (group) + 3 (line) = 16.
  EXPECT_EQ(line->GetComponent<LineRenderer>()->SortingOrder(), 16);
  ASSERT_NE(group->GetComponent<SortingGroup>(), nullptr);
  EXPECT_EQ(group->GetComponent<SortingGroup>()->SortingLayerID(), kLayerL);

  // Checks the whole subtree below the root in one state. Hidden groups and lines sit at local z
  // 200000 and come back to 0, with x and y still at the fixture's 3 and 4.
  auto expectShown = [&](bool shown) {
    EXPECT_EQ(CanvasOf(panel).Enabled(), shown);
    EXPECT_EQ(CanvasOf(inner).Enabled(), shown);
    for (HierarchySortingLayer* node : {group, line}) {
      SCOPED_TRACE(node->Name());
      EXPECT_EQ(Depth(node), shown ? 0.0f : 200000.0f);
      EXPECT_TRUE(KeepsXY(node));
    }
    EXPECT_EQ(Depth(plain), 0.0f);  // nothing of its own to hide
    // A node's own flag stays true while an ancestor hides it, which is how showing the ancestor
    // can bring it back.
    EXPECT_TRUE(inner->isVisible());
  };

  panel->isVisible(false);  // at once, without a frame
  expectShown(false);
  EXPECT_TRUE(CanvasOf(root).Enabled());
  // The late updates of these frames must not show the subtree again.
  Frame(2);
  expectShown(false);
  panel->isVisible(true);
  expectShown(true);

  // A hidden root stays hidden through its late updates until its flag is set again.
  root->isVisible(false);
  EXPECT_FALSE(CanvasOf(root).Enabled());
  Frame(3);
  expectShown(false);
  root->isVisible(true);
  EXPECT_TRUE(CanvasOf(root).Enabled());
  expectShown(true);

  // A root canvas disabled from outside hides the hierarchy at the next late update.
  CanvasOf(root).SetEnabled(false);
  // SetEnabled on the canvas does not go through the node, so the change is picked up only by the
  // frame's late update, in both directions.
  Frame();
  expectShown(false);
  CanvasOf(root).SetEnabled(true);
  Frame();
  expectShown(true);
}

// ChangeAndReOrder stores a local order and applies it to the subtree without a frame, while the
// localSortingOrder setter only stores it. On a root the call changes nothing.
TEST_F(SortingTest, ChangeAndReOrderAppliesAtOnceBelowARootAndLeavesARootAlone) {
  HierarchySortingLayer* root = RootCanvas("root", 10, kLayerL);
  HierarchySortingLayer* child = Node("child", root, Kind::Canvas, 5);
  HierarchySortingLayer* grandchild = Node("grandchild", child, Kind::Group, 1);
  Frame();

  root->ChangeAndReOrder(7);
  // The 7 is not even stored, so the child stays at 10 + 5 = 15.
  EXPECT_EQ(root->localSortingOrder(), 0);
  EXPECT_EQ(CanvasOf(root).SortingOrder(), 10);
  EXPECT_EQ(child->finalSortingOrder(), 15);

  child->ChangeAndReOrder(20);
  // The new local order replaces the old one: 10 + 20 = 30, not 35, and the group below follows
  // with 30 + 1 = 31.
  EXPECT_EQ(CanvasOf(child).SortingOrder(), 30);
  ASSERT_NE(grandchild->GetComponent<SortingGroup>(), nullptr);
  EXPECT_EQ(grandchild->GetComponent<SortingGroup>()->SortingOrder(), 31);

  child->localSortingOrder(40);  // waits for the next late update
  EXPECT_EQ(CanvasOf(child).SortingOrder(), 30);
  Frame();
  // The late update applies the stored 40: 10 + 40 = 50, and 51 for the grandchild in the same
  // frame.
  EXPECT_EQ(CanvasOf(child).SortingOrder(), 50);
  EXPECT_EQ(grandchild->finalSortingOrder(), 51);
}

// A plain node still counts in the chain: 10 + 3 = 13 for itself, 13 + 2 = 15 for the canvas
// below. It hands on the layer and its hidden state as well.
TEST_F(SortingTest, NodeWithoutDrawingComponentPassesItsOrderOn) {
  HierarchySortingLayer* root = RootCanvas("root", 10, kLayerL);
  HierarchySortingLayer* plain = Node("plain", root, Kind::Plain, 3);
  HierarchySortingLayer* child = Node("child", plain, Kind::Canvas, 2);
  Frame();
  EXPECT_EQ(plain->finalSortingOrder(), 13);
  EXPECT_EQ(plain->sortingLayerID, kLayerL);
  EXPECT_EQ(CanvasOf(child).SortingOrder(), 15);
  EXPECT_EQ(CanvasOf(child).SortingLayerID(), kLayerL);
  plain->isVisible(false);
  EXPECT_FALSE(CanvasOf(child).Enabled());
}

// A sum past the int range wraps as 32-bit two's complement: INT_MAX + 1 gives INT_MIN, INT_MIN -
// 1 gives INT_MAX, and INT_MAX + INT_MAX gives -2.
TEST_F(SortingTest, OrdersStartAtTheLowestValueAndSumsWrap) {
  struct Row {
    int rootOrder, local, expected;
  };
  for (Row row : {Row{10, 5, 15}, Row{INT_MAX, 1, INT_MIN}, Row{INT_MIN, -1, INT_MAX},
                  Row{INT_MAX, INT_MAX, -2}}) {
    SCOPED_TRACE(testing::Message() << row.rootOrder << " + " << row.local);
    HierarchySortingLayer* root = RootCanvas("root", row.rootOrder, kLayerL);
    HierarchySortingLayer* child = Node("child", root, Kind::Line, row.local);
    for (HierarchySortingLayer* node : {root, child}) {
      EXPECT_FALSE(node->isOrdered());
      // INT_MIN is the value before the first ordering, but it is also a valid sum, as the second
      // row shows. Hence isOrdered is checked separately, before and after the frame.
      EXPECT_EQ(node->finalSortingOrder(), INT_MIN);
    }
    Frame();
    EXPECT_TRUE(child->isOrdered());
    EXPECT_EQ(child->finalSortingOrder(), row.expected);
    ASSERT_NE(child->GetComponent<LineRenderer>(), nullptr);
    EXPECT_EQ(child->GetComponent<LineRenderer>()->SortingOrder(), row.expected);
    // Takes the whole hierarchy of this row away, so the next row's frame runs on its own nodes
    // alone.
    engine::Object::DestroyImmediate(&root->GetGameObject());
  }
}

TEST_F(SortingTest, UnchangedFrameAppliesNothingAndRootChangeReachesEveryNodeInOneFrame) {
  // The root's node is added last, so every node below updates before the root in each frame and
  // only the root's event can carry a change down within that frame.
  engine::GameObject* rootGo = engine::GameObject::Create("root");
  auto* rootCanvas = rootGo->AddComponent<Canvas>();
  rootCanvas->SetSortingOrder(10);
  engine::GameObject* childGo = engine::GameObject::Create("child");
  childGo->GetTransform().SetParent(&rootGo->GetTransform(), false);
  childGo->AddComponent<Canvas>();
  // Added while the root object has a canvas but no node yet, so there is no parent node to find
  // at this point.
  auto* child = childGo->AddComponent<HierarchySortingLayer>();
  child->localSortingOrder(5);
  HierarchySortingLayer* grandchild = Node("grandchild", child, Kind::Group, 1);
  auto* root = rootGo->AddComponent<HierarchySortingLayer>();
  Frame();
  ASSERT_EQ(grandchild->finalSortingOrder(), 16);
  // The child woke before this node existed, yet by the end of the first frame it is subscribed,
  // and just once.
  EXPECT_EQ(root->onSortingOrder.Count(), 1u);

  // Attached after the first frame, so the raises of the first ordering are not counted.
  Counter rootRaises(root), childRaises(child);
  CanvasOf(child).SetSortingOrder(999);  // changed from outside: an unchanged frame leaves it
  Frame(3);
  EXPECT_EQ(rootRaises.raises, 0);
  EXPECT_EQ(childRaises.raises, 0);
  EXPECT_EQ(CanvasOf(child).SortingOrder(), 999);

  // Order and layer change together and must come down as a single raise per node, not one for
  // each value.
  rootCanvas->SetSortingOrder(20);
  rootCanvas->SetSortingLayerID(kLayerM);
  Frame();
  EXPECT_EQ(rootRaises.raises, 1);
  EXPECT_EQ(childRaises.raises, 1);
  // The change overwrites the 999 set from outside: 20 + 5 = 25, then 25 + 1 = 26 for the group.
  EXPECT_EQ(CanvasOf(child).SortingOrder(), 25);
  ASSERT_NE(grandchild->GetComponent<SortingGroup>(), nullptr);
  EXPECT_EQ(grandchild->GetComponent<SortingGroup>()->SortingOrder(), 26);
  EXPECT_EQ(grandchild->GetComponent<SortingGroup>()->SortingLayerID(), kLayerM);
}

// A parent change must drop the subscription to the old parent, add one to the new parent and
// reorder the subtree without a frame. Under b the node gets 100 + 5 = 105 and its leaf 106.
TEST_F(SortingTest, MovingANodeMovesItsSubscriptionAndReordersAtOnce) {
  HierarchySortingLayer* a = RootCanvas("a", 10, kLayerL);
  HierarchySortingLayer* b = RootCanvas("b", 100, kLayerM);
  HierarchySortingLayer* node = Node("node", a, Kind::Canvas, 5);
  HierarchySortingLayer* leaf = Node("leaf", node, Kind::Canvas, 1);
  Frame();
  EXPECT_EQ(CanvasOf(leaf).SortingOrder(), 16);

  node->GetTransform().SetParent(&b->GetTransform());
  EXPECT_EQ(node->m_ParentSortingLayer(), b);
  EXPECT_EQ(a->onSortingOrder.Count(), 0u);
  EXPECT_EQ(b->onSortingOrder.Count(), 1u);
  EXPECT_EQ(CanvasOf(node).SortingOrder(), 105);
  EXPECT_EQ(CanvasOf(node).SortingLayerID(), kLayerM);
  EXPECT_EQ(CanvasOf(leaf).SortingOrder(), 106);
  // Hiding the former parent shows that nothing of the old link is left.
  a->isVisible(false);
  EXPECT_TRUE(CanvasOf(node).Enabled());

  // Out from under every node it becomes a root: its canvas's order is its order, and the local
  // order it brought along does not add up frame after frame.
  node->GetTransform().SetParent(nullptr);
  EXPECT_TRUE(node->IsRoot());
  EXPECT_EQ(b->onSortingOrder.Count(), 0u);
  // Several frames are needed here: adding the local order each time would give 110, 115 and 120
  // instead of 105.
  Frame(3);
  EXPECT_EQ(CanvasOf(node).SortingOrder(), 105);
  EXPECT_EQ(CanvasOf(leaf).SortingOrder(), 106);
  // The local order is kept through the move, unlike that of a node which starts as a root, where
  // it is cleared.
  EXPECT_EQ(node->localSortingOrder(), 5);
}

// At start a root adds its local order to its canvas, 10 + 5 = 15, and sets the local order to 0.
// Without that reset each later update could add the 5 again.
TEST_F(SortingTest, RootLocalOrderIsFoldedInOnceAtStartAndNeverGrows) {
  HierarchySortingLayer* root = RootCanvas("root", 10, kLayerL, 5);
  HierarchySortingLayer* child = Node("child", root, Kind::Canvas, 1);
  Frame();
  EXPECT_EQ(root->localSortingOrder(), 0);
  EXPECT_EQ(root->finalSortingOrder(), 15);
  EXPECT_EQ(CanvasOf(root).SortingOrder(), 15);
  EXPECT_EQ(CanvasOf(child).SortingOrder(), 16);

  // A local order given to a root after its start has no effect on its canvas or its children.
  root->localSortingOrder(3);
  Frame(3);
  EXPECT_EQ(CanvasOf(root).SortingOrder(), 15);
  EXPECT_EQ(CanvasOf(child).SortingOrder(), 16);
}

// Without a canvas the root's final order is its local order alone, 4, so the child gets 4 + 1 = 5
// on layer 0.
TEST_F(SortingTest, RootWithoutCanvasWarnsEveryFrameAndStillFeedsItsChildren) {
  engine::GameObject* go = engine::GameObject::Create("root");
  auto* root = go->AddComponent<HierarchySortingLayer>();
  root->localSortingOrder(4);
  HierarchySortingLayer* child = Node("child", root, Kind::Canvas, 1);
  Frame(3);
  EXPECT_EQ(m_Log->Count("[HierarchySortingLayer] Root SceneNode must have Canvas Component!!!!"),
            3u);
  // The total equals the count above, so the message came once per frame and nothing else warned.
  EXPECT_EQ(m_Log->Messages(engine::LogLevel::Warning).size(), 3u);
  EXPECT_EQ(root->finalSortingOrder(), 4);
  EXPECT_EQ(CanvasOf(child).SortingOrder(), 5);
  EXPECT_EQ(CanvasOf(child).SortingLayerID(), 0);
}

TEST_F(SortingTest, WakeDropsEarlierSubscriptionsToTheNode) {
  engine::GameObject* go = engine::GameObject::Create("root");
  // On an inactive object the components do not wake, which leaves room to subscribe before the
  // node does.
  go->SetActive(false);
  go->AddComponent<Canvas>()->SetSortingOrder(10);
  auto* root = go->AddComponent<HierarchySortingLayer>();
  Counter early(root);
  HierarchySortingLayer* child = Node("child", root, Kind::Canvas, 1);
  EXPECT_FALSE(root->HasAwoken());
  go->SetActive(true);
  EXPECT_EQ(root->onSortingOrder.Count(), 1u);  // the child, which woke after it
  Frame();
  // Waking cleared the event, so the early handler missed the raise that gave the child 10 + 1 =
  // 11.
  EXPECT_EQ(early.raises, 0);
  EXPECT_EQ(CanvasOf(child).SortingOrder(), 11);
}

// A node looks up its drawing component when it wakes, so one added later stays unused until
// Refresh, which also orders it at once: 10 + 2 = 12.
TEST_F(SortingTest, RefreshFindsNewComponentsAndKeepsOneSubscription) {
  HierarchySortingLayer* root = RootCanvas("root", 10, kLayerL);
  HierarchySortingLayer* node = Node("node", root, Kind::Plain, 2);
  Frame();
  auto* group = node->GetGameObject().AddComponent<SortingGroup>();
  Frame();
  EXPECT_EQ(group->SortingOrder(), 0);  // not known to the node yet

  // Called twice because each call renews the subscription to the parent, and the count below must
  // still be 1.
  node->Refresh();
  node->Refresh();
  EXPECT_EQ(node->m_SortingGroup(), group);
  EXPECT_EQ(group->SortingOrder(), 12);
  EXPECT_EQ(group->SortingLayerID(), kLayerL);
  EXPECT_EQ(root->onSortingOrder.Count(), 1u);
}

TEST_F(SortingTest, DestroyedNodesLeaveTheirParentsEvent) {
  HierarchySortingLayer* root = RootCanvas("root", 10, kLayerL);
  HierarchySortingLayer* panel = Node("panel", root, Kind::Canvas, 1);
  // Subscribed ahead of the nodes below, it destroys one of them in the middle of a raise.
  HierarchySortingLayer* doomed = nullptr;
  // The handler clears doomed after use, so later raises pass through it without destroying
  // anything.
  panel->onSortingOrder.Add([&](int, int, bool) {
    if (doomed) engine::Object::DestroyImmediate(&doomed->GetGameObject());
    doomed = nullptr;
  });
  HierarchySortingLayer* first = Node("first", panel, Kind::Group, 1);
  HierarchySortingLayer* second = Node("second", panel, Kind::Line, 2);
  Frame();
  ASSERT_EQ(panel->onSortingOrder.Count(), 3u);

  doomed = first;
  // Raises the event while its first handler removes a later one. The remaining node must still be
  // reached: 10 + 5 + 2 = 17.
  panel->ChangeAndReOrder(5);
  EXPECT_EQ(panel->onSortingOrder.Count(), 2u);
  EXPECT_EQ(second->finalSortingOrder(), 17);

  // Destroys just the component, not its object, and that alone must end the subscription.
  engine::Object::DestroyImmediate(second);
  EXPECT_EQ(panel->onSortingOrder.Count(), 1u);
  // Only the test's own handler is left; a leftover subscription would call into a destroyed node.
  panel->ChangeAndReOrder(6);
  Frame();
}

// The search for a parent node does not skip disabled or inactive ones. The disabled node even
// adds its order: 10 + 1 + 2 = 13.
TEST_F(SortingTest, ParentNodeIsFoundOnDisabledAndInactiveNodesAndReadsNullOnceDestroyed) {
  HierarchySortingLayer* root = RootCanvas("root", 10, kLayerL);
  HierarchySortingLayer* off = Node("off", root, Kind::Plain, 1);
  off->SetEnabled(false);
  HierarchySortingLayer* child = Node("child", off, Kind::Canvas, 2);
  Frame();
  EXPECT_EQ(child->m_ParentSortingLayer(), off);
  EXPECT_EQ(CanvasOf(child).SortingOrder(), 13);

  HierarchySortingLayer* asleep = Node("asleep", root, Kind::Plain, 1);
  asleep->GetGameObject().SetActive(false);
  HierarchySortingLayer* below = Node("below", asleep, Kind::Line, 1);
  // Below an inactive object the node has not woken, so the lookup is started by hand.
  below->Refresh();
  EXPECT_EQ(below->m_ParentSortingLayer(), asleep);

  // Moved while inactive, the node gets no parent-changed call and keeps its stored parent; when
  // that parent goes, the node reads it as gone and orders itself as a root.
  child->GetGameObject().SetActive(false);
  child->GetTransform().SetParent(nullptr);
  EXPECT_EQ(child->m_ParentSortingLayer(), off);
  engine::Object::DestroyImmediate(&off->GetGameObject());
  EXPECT_EQ(child->m_ParentSortingLayer(), nullptr);
  child->GetGameObject().SetActive(true);
  Frame(2);
  EXPECT_TRUE(child->IsRoot());
  // As a root it takes the 13 its canvas already holds; its local order of 2 is not added again.
  EXPECT_EQ(CanvasOf(child).SortingOrder(), 13);
  EXPECT_FALSE(m_Log->Contains("Root SceneNode"));
}

// With isPlaying false the same sums hold: 10 + 5 = 15 for the canvas and 15 + 1 = 16 for the
// group.
TEST_F(SortingTest, NodesOrderOutsidePlayModeToo) {
  Eng().App().isPlaying = false;
  HierarchySortingLayer* a = RootCanvas("a", 10, kLayerL);
  HierarchySortingLayer* b = RootCanvas("b", 100, kLayerM);
  HierarchySortingLayer* node = Node("node", a, Kind::Canvas, 5);
  HierarchySortingLayer* group = Node("group", node, Kind::Group, 1);
  Frame();
  EXPECT_EQ(CanvasOf(node).SortingOrder(), 15);
  EXPECT_EQ(CanvasOf(node).SortingLayerID(), kLayerL);
  EXPECT_TRUE(CanvasOf(node).OverrideSorting());
  ASSERT_NE(group->GetComponent<SortingGroup>(), nullptr);
  EXPECT_EQ(group->GetComponent<SortingGroup>()->SortingOrder(), 16);

  // The late update pulls a changed root; a parent change reorders at once.
  CanvasOf(a).SetSortingOrder(20);
  Frame();
  // The root's new order passes through both levels in one frame: 20 + 5 + 1 = 26.
  EXPECT_EQ(group->GetComponent<SortingGroup>()->SortingOrder(), 26);
  node->GetTransform().SetParent(&b->GetTransform());
  EXPECT_EQ(CanvasOf(node).SortingOrder(), 105);
  EXPECT_EQ(group->GetComponent<SortingGroup>()->SortingLayerID(), kLayerM);
}
