// A UI canvas: how it is rendered (screen space with or without a camera, or in the world), its
// camera, its sorting layer and order, and whether a nested canvas overrides the sorting it would
// inherit from the canvas above it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/Camera.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
 public:
  RenderMode GetRenderMode() const { return m_RenderMode; }
  void SetRenderMode(RenderMode mode) { m_RenderMode = mode; }
  Camera* WorldCamera() const { return m_Camera.Get(); }
  void SetWorldCamera(Camera* camera) { m_Camera = camera; }
  int SortingOrder() const { return m_SortingOrder; }
  void SetSortingOrder(int order) { m_SortingOrder = order; }
  int SortingLayerID() const { return m_SortingLayerID; }
  void SetSortingLayerID(int id) { m_SortingLayerID = id; }
  bool OverrideSorting() const { return m_OverrideSorting; }
  void SetOverrideSorting(bool value) { m_OverrideSorting = value; }

  // No canvas above it (inactive ancestors included).
  bool IsRootCanvas() const;
  Canvas* RootCanvas();

  static void DescribeFields(FieldTable<Canvas>& f) {
    f.Field("m_RenderMode", &Canvas::m_RenderMode);
    f.Field("m_Camera", &Canvas::m_Camera);
    f.Field("m_SortingOrder", &Canvas::m_SortingOrder);
    f.Field("m_SortingLayerID", &Canvas::m_SortingLayerID);
    f.Field("m_OverrideSorting", &Canvas::m_OverrideSorting);
  }

 private:
  RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> m_Camera;
  int m_SortingOrder = 0;
  int m_SortingLayerID = 0;
  bool m_OverrideSorting = false;
};

}  // namespace engine
