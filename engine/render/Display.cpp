/*
 * Keeps one back buffer, made on demand: a size change drops it and the next Backbuffer call makes
 * it anew, so a reference must not be held across SetSize.
 */
#include "engine/render/Display.h"

#include "engine/core/Exceptions.h"

namespace engine {

Display& Display::Main() {
  static Display s_Main;
  return s_Main;
}

void Display::SetSize(int width, int height) {
  if (width <= 0 || height <= 0) throw ArgumentException("a display needs a positive size");
  if (width == m_Width && height == m_Height && m_Backbuffer) return;
  m_Width = width;
  m_Height = height;
  m_Backbuffer.reset();
}

RenderTexture& Display::Backbuffer() {
  if (!m_Backbuffer) {
    RenderTextureDescriptor desc(m_Width, m_Height, RenderTextureFormat::ARGB32, 24);
    m_Backbuffer = std::make_unique<RenderTexture>(desc, "Backbuffer");
  }
  return *m_Backbuffer;
}

}  // namespace engine
