#include "sorting/HierarchySortingLayer.h"

#include <glm/vec3.hpp>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingGroup.h"
#include "engine/ui/Canvas.h"

namespace Infra::HierarchySortingLayer {

namespace {

// Two's-complement addition: orders near the ends of the range wrap instead of overflowing.
int WrappingAdd(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

HierarchySortingLayer::~HierarchySortingLayer() {
  // A parent that outlives this node must not call into freed memory, and the nodes that stored
  // this one as their parent read it as gone.
  for (Subscription& s : m_Subscriptions)
    if (HierarchySortingLayer* parent = s.parent.Get()) parent->onSortingOrder.Remove(s.id);
  SetParentNode(nullptr);
  for (HierarchySortingLayer* below : m_NodesBelow) below->m_Parent = nullptr;
}

void HierarchySortingLayer::SetParentNode(HierarchySortingLayer* parent) {
  if (parent == m_Parent) return;
  if (m_Parent) std::erase(m_Parent->m_NodesBelow, this);
  m_Parent = parent;
  if (parent) parent->m_NodesBelow.push_back(this);
}

void HierarchySortingLayer::isVisible(bool value) {
  m_IsVisible = value;
  ReOrder();
}

HierarchySortingLayer* HierarchySortingLayer::FindParentNode() const {
  engine::Transform* parent = GetTransform().Parent();
  return parent ? parent->GetGameObject().GetComponentInParent<HierarchySortingLayer>(true)
                : nullptr;
}

void HierarchySortingLayer::Subscribe(HierarchySortingLayer& parent) {
  // The handler checks this node's lifetime so that a raise already under way when the node is
  // destroyed never reaches it.
  engine::ListenerId id =
      parent.onSortingOrder.Add([this, life = Lifetime()](int order, int layerID, bool visible) {
        if (life->alive.load(std::memory_order_relaxed)) ReOrder(order, layerID, visible);
      });
  std::erase_if(m_Subscriptions, [](const Subscription& s) { return !s.parent; });
  m_Subscriptions.push_back({engine::Ref<HierarchySortingLayer>(&parent), id});
}

void HierarchySortingLayer::Unsubscribe(HierarchySortingLayer& parent) {
  for (size_t i = m_Subscriptions.size(); i-- > 0;) {
    if (m_Subscriptions[i].parent.Get() != &parent) continue;
    bool removed = parent.onSortingOrder.Remove(m_Subscriptions[i].id);
    m_Subscriptions.erase(m_Subscriptions.begin() + static_cast<std::ptrdiff_t>(i));
    if (removed) return;
  }
}

void HierarchySortingLayer::ReadComponents() {
  auto* line = GetComponent<engine::LineRenderer>();
  auto* group = GetComponent<engine::SortingGroup>();
  auto* canvas = GetComponent<engine::Canvas>();
  // A component the node did not drive before gets the current values at the next reorder, even
  // when they equal the ones applied last.
  if (line != m_Line.Get() || group != m_Group.Get() || canvas != m_CanvasRef.Get())
    m_ApplyPending = true;
  m_Line = line;
  m_Group = group;
  m_CanvasRef = canvas;
}

void HierarchySortingLayer::InitComponents() {
  ReadComponents();
  HierarchySortingLayer* parent = FindParentNode();
  SetParentNode(parent);
  if (parent) Subscribe(*parent);
}

void HierarchySortingLayer::InitParentComponent() {
  HierarchySortingLayer* found = FindParentNode();
  if (HierarchySortingLayer* stored = m_Parent) Unsubscribe(*stored);
  if (found) {
    Subscribe(*found);
    if (found->m_Ordered)
      ReOrder(found->m_FinalSortingOrder, found->sortingLayerID, found->m_CachedVisible);
  } else {
    // Still reads the parent stored before, when there was one; the caller's pull that follows
    // (parent change, refresh) or the next late update orders it as a root.
    ReOrder();
  }
  SetParentNode(found);
}

void HierarchySortingLayer::InitSortingLayer() {
  sortingLayerID = engine::SortingLayer::NameToID("Default");
  m_FinalSortingOrder = m_LocalSortingOrder;
  engine::Canvas* canvas = m_CanvasRef.Get();
  if (!canvas) return;
  if (!IsRoot()) {
    canvas->SetOverrideSorting(true);
    return;
  }
  m_LocalSortingOrder = 0;
  m_FinalSortingOrder = canvas->SortingOrder();
  sortingLayerID = canvas->SortingLayerID();
}

void HierarchySortingLayer::Awake() {
  onSortingOrder.RemoveAll();
  InitComponents();
}

void HierarchySortingLayer::Start() {
  InitParentComponent();
  InitSortingLayer();
  m_StartDone = true;
}

void HierarchySortingLayer::LateUpdate() {
  if (HierarchySortingLayer* parent = m_Parent) {
    ReOrder(parent->m_FinalSortingOrder, parent->sortingLayerID,
            parent->m_CachedVisible && m_IsVisible);
    return;
  }
  engine::Canvas* canvas = m_CanvasRef.Get();
  if (!canvas) {
    engine::Log::Warning(kRootWithoutCanvasWarning);
    return;
  }
  // The canvas's own enabled flag: a root hidden once (or whose canvas was disabled from outside)
  // stays hidden until its canvas is enabled again.
  ReOrderAsRoot(canvas->SortingOrder(), canvas->SortingLayerID(), canvas->Enabled());
}

void HierarchySortingLayer::OnTransformParentChanged() {
  InitParentComponent();
  ReOrder();
}

void HierarchySortingLayer::ReOrder() {
  if (HierarchySortingLayer* parent = m_Parent) {
    ReOrder(parent->m_FinalSortingOrder, parent->sortingLayerID,
            parent->m_CachedVisible && m_IsVisible);
  } else if (engine::Canvas* canvas = m_CanvasRef.Get()) {
    ReOrderAsRoot(canvas->SortingOrder(), canvas->SortingLayerID(), m_IsVisible);
  } else {
    ReOrder(0, sortingLayerID, m_CachedVisible);
  }
}

void HierarchySortingLayer::Refresh() {
  ReadComponents();
  InitParentComponent();
  ReOrder();
}

void HierarchySortingLayer::ChangeAndReOrder(int localSortingOrder) {
  if (IsRoot()) return;
  m_LocalSortingOrder = localSortingOrder;
  ReOrder();
}

void HierarchySortingLayer::ReOrder(int parentSortingLayer, int parentSortingLayerID,
                                    bool visible) {
  Apply(parentSortingLayer, m_LocalSortingOrder, parentSortingLayerID, visible);
}

void HierarchySortingLayer::ReOrderAsRoot(int canvasOrder, int canvasLayerID, bool visible) {
  // The root's canvas holds the order applied last, so adding the local order again after start
  // would grow it every frame.
  Apply(canvasOrder, m_StartDone ? 0 : m_LocalSortingOrder, canvasLayerID, visible);
}

void HierarchySortingLayer::Apply(int parentOrder, int localOrder, int layerID, bool visible) {
  bool v = m_IsVisible && visible;
  int order = WrappingAdd(parentOrder, localOrder);
  if (m_Ordered && !m_ApplyPending && layerID == sortingLayerID && order == m_FinalSortingOrder &&
      v == m_CachedVisible)
    return;
  Store(order, layerID, v);
}

void HierarchySortingLayer::Store(int order, int layerID, bool v) {
  m_ApplyPending = false;
  m_FinalSortingOrder = order;
  sortingLayerID = layerID;
  m_CachedVisible = v;
  m_Ordered = true;

  if (engine::Canvas* canvas = m_CanvasRef.Get()) {
    canvas->SetSortingOrder(order);
    canvas->SetSortingLayerID(layerID);
    canvas->SetEnabled(v);
  } else if (engine::SortingGroup* group = m_Group.Get()) {
    group->SetSortingOrder(order);
    group->SetSortingLayerID(layerID);
    ApplyDepth(v);
  } else if (engine::LineRenderer* line = m_Line.Get()) {
    line->SetSortingOrder(order);
    line->SetSortingLayerID(layerID);
    ApplyDepth(v);
  }
  onSortingOrder.Invoke(order, layerID, v);
}

void HierarchySortingLayer::ApplyDepth(bool visible) {
  engine::Transform& t = GetTransform();
  glm::vec3 p = t.LocalPosition();
  p.z = visible ? 0.0f : kHiddenDepth;
  t.SetLocalPosition(p);
}

}  // namespace Infra::HierarchySortingLayer
