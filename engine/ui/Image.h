// An image widget: a sprite shown in the object's rectangle, tinted by its colour. In documents
// "m_Sprite" names a packaged sprite resource (see Sprite.h).
#pragma once

#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

class Image final : public Graphic {
 public:
  const std::shared_ptr<Sprite>& GetSprite() const { return m_Sprite; }
  void SetSprite(std::shared_ptr<Sprite> sprite) { m_Sprite = std::move(sprite); }
  bool PreserveAspect() const { return m_PreserveAspect; }
  void SetPreserveAspect(bool value) { m_PreserveAspect = value; }

  // Sizes the rectangle to the sprite's pixel size: the anchors collapse onto the lower anchor and
  // the size delta becomes (pixel width, pixel height). Without a sprite nothing changes.
  void SetNativeSize();

  static void DescribeFields(FieldTable<Image>& f) {
    DescribeGraphicFields(f);
    f.Field("m_Sprite", &Image::m_Sprite);
    f.Field("m_PreserveAspect", &Image::m_PreserveAspect);
  }

 private:
  std::shared_ptr<Sprite> m_Sprite;
  bool m_PreserveAspect = false;
};

}  // namespace engine
