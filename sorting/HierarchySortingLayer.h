// A node of a sorting hierarchy. Nested UI canvases, sorting groups and line renderers below a root
// canvas draw in the order of their place in the hierarchy: a node's final sorting order is its
// parent node's final order plus its own local order, its sorting layer is the root canvas's, and
// it is visible only when its own flag is set and its parent node is visible.
//
// A node applies its values to the canvas, sorting group or line renderer on its own object (the
// first present, in that order) and passes them to the nodes directly below through
// `onSortingOrder`, depth first. Every node below a parent also pulls its parent's values once per
// frame in its late update, so a value reaches a node at once through the event or, at the latest,
// at that node's next late update. An unchanged frame costs a comparison per node: nothing is
// applied and no event is raised when the values equal the last applied ones.
//
// Orders are 32-bit and their sums wrap (two's complement).
//
// A root (no node above it) takes its canvas's sorting order and sorting layer. Its local order is
// folded into its canvas's sorting order once, by the pull at its start, and is 0 afterwards; a
// local order that reaches a root after its start (written through `localSortingOrder`, or kept by
// a node that was moved out from under its parent) has no effect while it stays a root, so a root's
// order never grows by itself from frame to frame.
//
// Main thread only, as every engine callback.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {
class Canvas;
class LineRenderer;
class SortingGroup;
}  // namespace engine

namespace Infra::HierarchySortingLayer {

class HierarchySortingLayer : public engine::UIBehaviour {
 public:
  // (parent's final order, sorting layer id, visible).
  using OnSortingOrder = std::function<void(int parentOrder, int sortingLayerID, bool visible)>;

  HierarchySortingLayer() = default;
  ~HierarchySortingLayer() override;

  // The sorting layer id currently applied.
  int sortingLayerID = 0;

  // Order relative to the parent node. Writing applies nothing by itself: a node below a parent
  // applies it at its next late update.
  int localSortingOrder() const { return m_LocalSortingOrder; }
  void localSortingOrder(int value) { m_LocalSortingOrder = value; }
  // The node's own visibility flag; writing it reorders at once.
  bool isVisible() const { return m_IsVisible; }
  void isVisible(bool value);

  // The lowest 32-bit value until the node is first ordered.
  int finalSortingOrder() const { return m_FinalSortingOrder; }
  // The nearest node above, as last resolved (null once it was destroyed).
  HierarchySortingLayer* m_ParentSortingLayer() const { return m_Parent; }
  engine::SortingGroup* m_SortingGroup() const { return m_Group.Get(); }
  engine::LineRenderer* m_LineRenderSortingGroup() const { return m_Line.Get(); }
  engine::Canvas* m_Canvas() const { return m_CanvasRef.Get(); }
  // Values have been applied at least once.
  bool isOrdered() const { return m_Ordered; }

  // Caches the line renderer, sorting group and canvas of the own object, then finds the parent
  // node and subscribes to it.
  void InitComponents();
  // Moves the subscription to the parent node found now and takes its values when it is ordered
  // (a node without a parent node pulls instead).
  void InitParentComponent();
  // Resets the stored layer and order; sets a nested canvas to override sorting and lets a root
  // take its canvas's values.
  void InitSortingLayer();
  bool IsRoot() const { return !m_Parent; }
  // Pulls the values from the parent node, or for a root from its canvas.
  void ReOrder();
  // Reads the own components again (one it did not drive before gets the current values), moves
  // the subscription to the parent node found now and pulls.
  void Refresh();
  // Sets the local order and pulls at once; a root is left alone.
  void ChangeAndReOrder(int localSortingOrder);

  bool ExecuteAlways() const override { return true; }
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnTransformParentChanged() override;

  static void DescribeFields(engine::FieldTable<HierarchySortingLayer>& f) {
    f.Field("m_LocalSortingOrder", &HierarchySortingLayer::m_LocalSortingOrder);
    f.Field("m_IsVisible", &HierarchySortingLayer::m_IsVisible);
  }

  static constexpr const char* kRootWithoutCanvasWarning =
      "[HierarchySortingLayer] Root SceneNode must have Canvas Component!!!!";
  static constexpr float kHiddenDepth = 200000.0f;

 private:
  struct Subscription {
    engine::Ref<HierarchySortingLayer> parent;
    engine::ListenerId id = 0;
  };

  // The core reorder, also the handler subscribed to the parent's event.
  void ReOrder(int parentSortingLayer, int parentSortingLayerID, bool visible);
  // The pull of a root from its canvas.
  void ReOrderAsRoot(int canvasOrder, int canvasLayerID, bool visible);
  // Returns early when nothing changed (the cost of an unchanged frame), else calls Store.
  void Apply(int parentOrder, int localOrder, int layerID, bool visible);
  // Stores and applies the values and raises the event.
  void Store(int order, int layerID, bool v);
  void ApplyDepth(bool visible);
  // Caches the line renderer, sorting group and canvas of the own object, in that order.
  void ReadComponents();
  HierarchySortingLayer* FindParentNode() const;
  void SetParentNode(HierarchySortingLayer* parent);
  void Subscribe(HierarchySortingLayer& parent);
  // Removes the latest subscription to `parent` that is still in its event, as removing a
  // delegate does; entries whose subscription the parent dropped on waking go with it.
  void Unsubscribe(HierarchySortingLayer& parent);

  // What a late update reads of its own node and of its parent sits together, next to
  // sortingLayerID, so an unchanged frame touches one cache line of each.
  int m_LocalSortingOrder = 0;
  int m_FinalSortingOrder = std::numeric_limits<std::int32_t>::min();
  bool m_Ordered = false;
  bool m_IsVisible = true;
  bool m_CachedVisible = true;
  bool m_StartDone = false;
  bool m_ApplyPending = false;
  // A plain pointer: a node clears the pointer of each node that stored it as parent when it is
  // destroyed (see m_NodesBelow), so reading it needs no lifetime check.
  HierarchySortingLayer* m_Parent = nullptr;
  engine::Ref<engine::SortingGroup> m_Group;
  engine::Ref<engine::LineRenderer> m_Line;
  engine::Ref<engine::Canvas> m_CanvasRef;
  std::vector<Subscription> m_Subscriptions;
  // The nodes whose m_Parent is this one.
  std::vector<HierarchySortingLayer*> m_NodesBelow;

 public:
  // The nodes directly below subscribe here; raised with (final order, layer id, visible).
  engine::Event<int, int, bool> onSortingOrder;
};

}  // namespace Infra::HierarchySortingLayer
