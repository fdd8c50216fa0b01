// Sorting hierarchies of 10,000 nodes (depth up to 8; canvases, sorting groups, line renderers and
// plain nodes mixed) on the manual clock:
//  - an unchanged frame, whole (every component's update and late update), its late-update phase
//    alone, and the nodes' own late updates alone, reported per node;
//  - a frame in which the root canvas's order changed, which must reach every node in that frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingGroup.h"
#include "engine/ui/Canvas.h"
#include "sorting/HierarchySortingLayer.h"

namespace {

using Infra::HierarchySortingLayer::HierarchySortingLayer;

constexpr int kMaxDepth = 8;

// The tree's shape is random (each node hangs under a random earlier node of depth below 8). The
// objects are created either depth first, as a scene document creates them (so a node's parent was
// touched shortly before it), or in the order the shape was drawn (parents scattered in memory).
enum class Layout { DepthFirst = 0, Scattered = 1 };

struct Hierarchy {
  std::unique_ptr<engine::Engine> eng;
  engine::Canvas* rootCanvas = nullptr;
  std::vector<HierarchySortingLayer*> nodes;  // parents before children

  Hierarchy(int count, Layout layout) {
    engine::EngineOptions options;
    options.clockMode = engine::ClockMode::Manual;
    eng = std::make_unique<engine::Engine>(options);
    std::mt19937 rng(12345);
    std::vector<int> parentOf(static_cast<size_t>(count), -1), depth(static_cast<size_t>(count), 1);
    std::vector<std::vector<int>> children(static_cast<size_t>(count));
    for (int i = 1; i < count; ++i) {
      int parent;
      do parent = static_cast<int>(rng() % static_cast<unsigned>(i));
      while (depth[static_cast<size_t>(parent)] >= kMaxDepth);
      parentOf[static_cast<size_t>(i)] = parent;
      depth[static_cast<size_t>(i)] = depth[static_cast<size_t>(parent)] + 1;
      children[static_cast<size_t>(parent)].push_back(i);
    }
    std::vector<int> order;
    if (layout == Layout::DepthFirst) {
      std::vector<int> stack{0};
      while (!stack.empty()) {
        int i = stack.back();
        stack.pop_back();
        order.push_back(i);
        auto& c = children[static_cast<size_t>(i)];
        stack.insert(stack.end(), c.rbegin(), c.rend());
      }
    } else {
      for (int i = 0; i < count; ++i) order.push_back(i);
    }
    std::vector<HierarchySortingLayer*> byIndex(static_cast<size_t>(count), nullptr);
    for (int i : order) {
      engine::GameObject* go = engine::GameObject::Create("node");
      if (i == 0) {
        rootCanvas = go->AddComponent<engine::Canvas>();
        rootCanvas->SetSortingOrder(100);
      } else {
        HierarchySortingLayer* parent =
            byIndex[static_cast<size_t>(parentOf[static_cast<size_t>(i)])];
        go->GetTransform().SetParent(&parent->GetTransform(), false);
        switch (i % 4) {
          case 0:
            go->AddComponent<engine::Canvas>();
            break;
          case 1:
            go->AddComponent<engine::SortingGroup>();
            break;
          case 2:
            go->AddComponent<engine::LineRenderer>();
            break;
          default:
            break;
        }
      }
      auto* node = go->AddComponent<HierarchySortingLayer>();
      node->localSortingOrder(i == 0 ? 0 : static_cast<int>(rng() % 7));
      byIndex[static_cast<size_t>(i)] = node;
      nodes.push_back(node);
    }
    eng->RunFrame();  // starts
    eng->RunFrame();
  }

  // Every node holds its parent's final order plus its local order.
  bool Consistent() const {
    if (nodes[0]->finalSortingOrder() != rootCanvas->SortingOrder()) return false;
    for (size_t i = 1; i < nodes.size(); ++i) {
      HierarchySortingLayer* parent = nodes[i]->m_ParentSortingLayer();
      if (!parent || nodes[i]->finalSortingOrder() !=
                         parent->finalSortingOrder() + nodes[i]->localSortingOrder())
        return false;
    }
    return true;
  }
};

void PerNode(benchmark::State& state, int count) {
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["per_node"] = benchmark::Counter(
      count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_UnchangedFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Hierarchy h(count, static_cast<Layout>(state.range(1)));
  for (auto _ : state) h.eng->RunFrame();
  PerNode(state, count);
}

void BM_UnchangedLateUpdates(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Hierarchy h(count, static_cast<Layout>(state.range(1)));
  for (auto _ : state) h.eng->Objects().RunLateUpdates();
  PerNode(state, count);
}

// The nodes' own late updates, called directly: the late-update phase above minus the engine's
// walk over the other behaviours (canvases, sorting groups, line renderers).
void BM_NodeLateUpdatesOnly(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Hierarchy h(count, static_cast<Layout>(state.range(1)));
  for (auto _ : state)
    for (HierarchySortingLayer* node : h.nodes) node->LateUpdate();
  PerNode(state, count);
}

void BM_RootChangeFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Hierarchy h(count, static_cast<Layout>(state.range(1)));
  int order = 100;
  for (auto _ : state) {
    h.rootCanvas->SetSortingOrder(++order);
    h.eng->RunFrame();
  }
  // One more change, checked after exactly one frame.
  h.rootCanvas->SetSortingOrder(order + 1000);
  h.eng->RunFrame();
  if (!h.Consistent()) state.SkipWithError("a root change did not reach every node in its frame");
  PerNode(state, count);
}

BENCHMARK(BM_UnchangedFrame)
    ->ArgNames({"nodes", "scattered"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnchangedLateUpdates)
    ->ArgNames({"nodes", "scattered"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NodeLateUpdatesOnly)
    ->ArgNames({"nodes", "scattered"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RootChangeFrame)
    ->ArgNames({"nodes", "scattered"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
