// Scene component on a reflecting surface: each time a camera is about to draw the surface it
// switches the planar reflection on and hands over the surface's plane (its position and up
// direction), the layers to reflect, the texture scale and the blur values. It works the same in
// the editor and in play; without a live PlanarReflection it does nothing.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

class PlanarReflectionToggle : public engine::Behaviour {
 public:
  bool ExecuteAlways() const override { return true; }
  void OnWillRenderObject() override;

  // Kept for the editor; the pass's own offset (0.01) is what the mirror uses.
  float offest() const { return m_Offset; }
  void SetOffest(float value) { m_Offset = value; }
  std::int32_t layerMask() const { return m_LayerMask; }
  void SetLayerMask(std::int32_t value) { m_LayerMask = value; }

  float m_Offset = 0.01f;
  std::int32_t m_LayerMask = 0;
  float m_TextureScale = 1.0f;
  bool m_BlurOn = true;
  int m_BlurIterations = 1;  // the pass uses at most 4
  int m_BlurOffset = 0;

  static void DescribeFields(engine::FieldTable<PlanarReflectionToggle>& f);
};
