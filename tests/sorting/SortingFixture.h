// Builds small sorting hierarchies on a manual-clock engine: each node is an object with an
// optional canvas, sorting group or line renderer, then its HierarchySortingLayer.
#pragma once

#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingGroup.h"
#include "engine/ui/Canvas.h"
#include "sorting/HierarchySortingLayer.h"
#include "tests/support/TestEngine.h"

namespace sorting_test {

using Infra::HierarchySortingLayer::HierarchySortingLayer;

enum class Kind { Plain, Canvas, Group, Line };

class SortingTest : public testing_support::EngineTest {
 protected:
  static constexpr int kLayerL = 7;
  static constexpr int kLayerM = 9;

  SortingTest() {
    Eng().SortingLayers().Add("L", kLayerL);
    Eng().SortingLayers().Add("M", kLayerM);
  }

  engine::GameObject* Object(const std::string& name, HierarchySortingLayer* parent) {
    engine::GameObject* go = engine::GameObject::Create(name);
    if (parent) go->GetTransform().SetParent(&parent->GetTransform(), false);
    return go;
  }

  // The drawing component goes first, so the node finds it when it wakes.
  HierarchySortingLayer* Node(const std::string& name, HierarchySortingLayer* parent, Kind kind,
                              int local = 0) {
    engine::GameObject* go = Object(name, parent);
    go->GetTransform().SetLocalPosition(glm::vec3(3.0f, 4.0f, 0.0f));
    if (kind == Kind::Canvas) go->AddComponent<engine::Canvas>();
    if (kind == Kind::Group) go->AddComponent<engine::SortingGroup>();
    if (kind == Kind::Line) go->AddComponent<engine::LineRenderer>();
    auto* node = go->AddComponent<HierarchySortingLayer>();
    node->localSortingOrder(local);
    return node;
  }

  HierarchySortingLayer* RootCanvas(const std::string& name, int order, int layerID,
                                    int local = 0) {
    engine::GameObject* go = Object(name, nullptr);
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(order);
    canvas->SetSortingLayerID(layerID);
    auto* node = go->AddComponent<HierarchySortingLayer>();
    node->localSortingOrder(local);
    return node;
  }

  // The node's canvas. A node without one fails the test and reads a stand-in canvas on an object
  // of its own instead of dereferencing null.
  static engine::Canvas& CanvasOf(HierarchySortingLayer* node) {
    if (auto* canvas = node->GetComponent<engine::Canvas>()) return *canvas;
    ADD_FAILURE() << node->Name() << " has no canvas";
    return *engine::GameObject::Create("no canvas")->AddComponent<engine::Canvas>();
  }
  static float Depth(HierarchySortingLayer* node) { return node->GetTransform().LocalPosition().z; }
  static bool KeepsXY(HierarchySortingLayer* node) {
    const glm::vec3& p = node->GetTransform().LocalPosition();
    return p.x == 3.0f && p.y == 4.0f;
  }
};

}  // namespace sorting_test
