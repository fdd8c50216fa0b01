/*
 * Derives rectangle sizes from the size delta, the anchors and the parent's rectangle, recursing
 * up the parents on each call because no size is cached.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"

namespace engine {

RectTransform& RectTransform::Of(GameObject& go) {
  if (RectTransform* rt = go.GetComponent<RectTransform>()) return *rt;
  return *go.AddComponent<RectTransform>();
}

RectTransform* RectTransform::ParentRect() const {
  Transform* parent = GetTransform().Parent();
  return parent ? parent->GetGameObject().GetComponent<RectTransform>() : nullptr;
}

glm::vec2 RectTransform::ParentSize() const {
  const RectTransform* parent = ParentRect();
  return parent ? parent->Rect().Size() : glm::vec2(0.0f);
}

UiRect RectTransform::Rect() const {
  // Size delta 20 with anchors 0 to 1 under a parent 100 wide gives 120; pivot 0.5 then puts the
  // corner at -60.
  glm::vec2 size = m_SizeDelta + ParentSize() * (m_AnchorMax - m_AnchorMin);
  return UiRect{-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = static_cast<int>(axis);
  glm::vec2 parent = ParentSize();
  // Solves the size formula of Rect() for the size delta: length 50 under a parent 100 long with
  // anchor span 0.25 stores 50 - 25 = 25.
  m_SizeDelta[i] = size - parent[i] * (m_AnchorMax[i] - m_AnchorMin[i]);
}

}  // namespace engine
