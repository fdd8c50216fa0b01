// The rectangle of a UI object, kept beside its Transform: anchors (fractions of the parent
// rectangle), pivot (fraction of its own rectangle), anchored position (the pivot's offset from the
// anchor reference point) and size delta (its size beyond the span the anchors give). The parent
// rectangle is the rect transform of the parent object; a rect transform without one measures its
// size delta alone. Nothing is laid out or drawn here: the values are what UI code and the capture
// helpers read.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class GameObject;

// A rectangle by its lower-left corner and size.
struct UiRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  glm::vec2 Min() const { return {x, y}; }
  glm::vec2 Max() const { return {x + width, y + height}; }
  glm::vec2 Size() const { return {width, height}; }
  glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool operator==(const UiRect&) const = default;
};

class RectTransform final : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  // The object's rect transform, added when it has none (UI objects always carry one).
  static RectTransform& Of(GameObject& go);

  const glm::vec2& AnchorMin() const { return m_AnchorMin; }
  void SetAnchorMin(const glm::vec2& v) { m_AnchorMin = v; }
  const glm::vec2& AnchorMax() const { return m_AnchorMax; }
  void SetAnchorMax(const glm::vec2& v) { m_AnchorMax = v; }
  const glm::vec2& AnchoredPosition() const { return m_AnchoredPosition; }
  void SetAnchoredPosition(const glm::vec2& v) { m_AnchoredPosition = v; }
  const glm::vec2& SizeDelta() const { return m_SizeDelta; }
  void SetSizeDelta(const glm::vec2& v) { m_SizeDelta = v; }
  const glm::vec2& Pivot() const { return m_Pivot; }
  void SetPivot(const glm::vec2& v) { m_Pivot = v; }

  // The rect transform of the parent object, or null.
  RectTransform* ParentRect() const;
  // The rectangle in its own space, relative to the pivot: size = size delta + the parent's size
  // times the anchor span; corner = -pivot * size.
  UiRect Rect() const;
  // Makes the rectangle `size` long along `axis` without moving the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  static void DescribeFields(FieldTable<RectTransform>& f) {
    f.Field("m_AnchorMin", &RectTransform::m_AnchorMin);
    f.Field("m_AnchorMax", &RectTransform::m_AnchorMax);
    f.Field("m_AnchoredPosition", &RectTransform::m_AnchoredPosition);
    f.Field("m_SizeDelta", &RectTransform::m_SizeDelta);
    f.Field("m_Pivot", &RectTransform::m_Pivot);
  }

 private:
  glm::vec2 ParentSize() const;

  glm::vec2 m_AnchorMin{0.5f, 0.5f};
  glm::vec2 m_AnchorMax{0.5f, 0.5f};
  glm::vec2 m_AnchoredPosition{0.0f, 0.0f};
  glm::vec2 m_SizeDelta{100.0f, 100.0f};
  glm::vec2 m_Pivot{0.5f, 0.5f};
};

}  // namespace engine
