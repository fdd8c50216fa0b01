/*
 * Fits an image's rectangle to its sprite through the rect transform.
 */
#include "engine/ui/Image.h"

namespace engine {

void Image::SetNativeSize() {
  if (!m_Sprite) return;
  RectTransform& rt = GetRectTransform();
  // Equal anchors span nothing, so the parent's size adds nothing to the size delta set next.
  rt.SetAnchorMax(rt.AnchorMin());
  rt.SetSizeDelta(
      {static_cast<float>(m_Sprite->PixelWidth()), static_cast<float>(m_Sprite->PixelHeight())});
}

}  // namespace engine
