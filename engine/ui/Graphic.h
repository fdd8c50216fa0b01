// Base of the UI widgets that show something: a colour (RGBA, each in [0, 1]; the alpha is what
// fades change) and whether it takes pointer input. Widgets are data here; the render layer draws
// them later from these values.
#pragma once

#include <glm/vec4.hpp>

#include "engine/core/Fields.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Graphic : public UIBehaviour {
 public:
  const glm::vec4& GetColor() const { return m_Color; }
  void SetColor(const glm::vec4& color) { m_Color = color; }
  float Alpha() const { return m_Color.a; }
  // Keeps red, green and blue.
  void SetAlpha(float alpha) { m_Color.a = alpha; }
  bool RaycastTarget() const { return m_RaycastTarget; }
  void SetRaycastTarget(bool value) { m_RaycastTarget = value; }

  // The object's rect transform (added when it has none).
  RectTransform& GetRectTransform() const { return RectTransform::Of(GetGameObject()); }

 protected:
  Graphic() = default;

  template <class T>
  static void DescribeGraphicFields(FieldTable<T>& f) {
    f.Field("m_Color", &T::m_Color);
    f.Field("m_RaycastTarget", &T::m_RaycastTarget);
  }

  glm::vec4 m_Color{1.0f, 1.0f, 1.0f, 1.0f};
  bool m_RaycastTarget = true;
};

}  // namespace engine
