// The sorting components as scenes use them: created by type name, fields set from the document.
#include <gtest/gtest.h>

#include "engine/core/Documents.h"
#include "engine/core/GameObject.h"
#include "engine/render/SortingGroup.h"
#include "engine/ui/Canvas.h"
#include "sorting/HierarchySortingLayer.h"
#include "sorting/SortingComponents.h"
#include "sorting/VisibilityController.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using Infra::HierarchySortingLayer::HierarchySortingLayer;
using Infra::HierarchySortingLayer::VisibilityController;

namespace {

// The object "extra" starts inactive, so finding it active later proves that the controller acted.
// The controller names it by its path from the scene's root object. "panel" gives no order or
// layer for its canvas, so both must come from the hierarchy.
const char* kScene = R"({
  "objects": [{
    "name": "UI",
    "components": [
      {"type": "Canvas", "fields": {"m_SortingOrder": 10, "m_SortingLayerID": 7}},
      {"type": "HierarchySortingLayer"}],
    "children": [
      {"name": "panel",
       "components": [
         {"type": "Canvas"},
         {"type": "HierarchySortingLayer", "fields": {"m_LocalSortingOrder": 5}}],
       "children": [{"name": "extra", "active": false}]},
      {"name": "fx", "transform": {"position": [1, 2, 0]},
       "components": [
         {"type": "SortingGroup"},
         {"type": "HierarchySortingLayer",
          "fields": {"m_LocalSortingOrder": 2, "m_IsVisible": false}}]},
      {"name": "toggle",
       "components": [{"type": "VisibilityController", "fields": {"childObjects": ["UI/panel/extra"]}}]}
    ]
  }]
})";

class SortingDocumentTest : public testing_support::EngineTest {
 protected:
  // Registers the sorting components by type name, which has to happen before a test instantiates
  // the scene.
  SortingDocumentTest() { Infra::HierarchySortingLayer::RegisterSortingComponents(); }
};

}  // namespace

// Covers the way from document fields to applied values: local orders, a node hidden from the
// beginning and a controller's object list.
TEST_F(SortingDocumentTest, SceneNodesOrderAndShowFromTheirFields) {
  // Adds the layer that the root canvas in the scene refers to by its ID 7.
  Eng().SortingLayers().Add("L", 7);
  std::vector<GameObject*> roots = Documents::Instantiate(ParseJson(kScene), "scenes/0");
  ASSERT_EQ(roots.size(), 1u);
  Transform& ui = roots[0]->GetTransform();
  Frame();

  ASSERT_NE(ui.Find("panel"), nullptr);
  Canvas* panel = ui.Find("panel")->GetGameObject().GetComponent<Canvas>();
  ASSERT_NE(panel, nullptr);
  // The root canvas's 10 plus the panel's local 5; layer and override flag come down the same way.
  EXPECT_EQ(panel->SortingOrder(), 15);
  EXPECT_EQ(panel->SortingLayerID(), 7);
  EXPECT_TRUE(panel->OverrideSorting());

  Transform* fx = ui.Find("fx");
  ASSERT_NE(fx, nullptr);
  auto* fxNode = fx->GetGameObject().GetComponent<HierarchySortingLayer>();
  ASSERT_NE(fxNode, nullptr);
  EXPECT_FALSE(fxNode->isVisible());
  ASSERT_NE(fx->GetGameObject().GetComponent<SortingGroup>(), nullptr);
  // A hidden node is still ordered: 10 + 2 = 12.
  EXPECT_EQ(fx->GetGameObject().GetComponent<SortingGroup>()->SortingOrder(), 12);
  // The document places the object at z 0; the false visibility field moves it to the hidden depth
  // and leaves x and y alone.
  EXPECT_EQ(fx->LocalPosition(), glm::vec3(1.0f, 2.0f, 200000.0f));

  // The controller woke enabled and showed its object.
  ASSERT_NE(ui.Find("panel/extra"), nullptr);
  EXPECT_TRUE(ui.Find("panel/extra")->GetGameObject().ActiveSelf());
  ASSERT_NE(ui.Find("toggle"), nullptr);
  ASSERT_NE(ui.Find("toggle")->GetGameObject().GetComponent<VisibilityController>(), nullptr);
  // Disabling the component, not its object, is enough to deactivate the listed object.
  ui.Find("toggle")->GetGameObject().GetComponent<VisibilityController>()->SetEnabled(false);
  EXPECT_FALSE(ui.Find("panel/extra")->GetGameObject().ActiveSelf());
}
