// A raw image widget: shows a texture (any engine object that is one, such as a render texture the
// render layer made) in the object's rectangle, through a UV rectangle. The texture is held weakly
// and set from code; it reads null once the texture is destroyed. Documents set the colour and the
// UV rectangle.
#pragma once

#include <glm/vec4.hpp>

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RawImage final : public Graphic {
 public:
  Object* GetTexture() const { return m_Texture.Get(); }
  // The texture as its own type, or null when there is none or it is another kind.
  template <class T>
  T* GetTextureAs() const {
    return dynamic_cast<T*>(m_Texture.Get());
  }
  void SetTexture(Object* texture) { m_Texture = texture; }
  // (x, y, width, height) in texture coordinates; (0, 0, 1, 1) shows the whole texture.
  const glm::vec4& UvRect() const { return m_UvRect; }
  void SetUvRect(const glm::vec4& rect) { m_UvRect = rect; }

  static void DescribeFields(FieldTable<RawImage>& f) {
    DescribeGraphicFields(f);
    f.Field("m_UVRect", &RawImage::m_UvRect);
  }

 private:
  Ref<Object> m_Texture;
  glm::vec4 m_UvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
