// The main display: its pixel size, its back buffer (8-bit colour with depth, what "frame.png"
// is written from) and whether an sRGB conversion copy to the back buffer is needed. Process-wide;
// the program and tests set the size before rendering, and the process-state reset puts back the
// default size without a back buffer.
#pragma once

#include <memory>

#include "engine/render/Texture.h"

namespace engine {

class Display {
 public:
  static Display& Main();

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  // Remakes the back buffer; zero or negative sizes are an ArgumentException.
  void SetSize(int width, int height);
  bool RequiresSrgbBlitToBackbuffer() const { return m_RequiresSrgbBlit; }
  void SetRequiresSrgbBlitToBackbuffer(bool value) { m_RequiresSrgbBlit = value; }
  RenderTexture& Backbuffer();

 private:
  int m_Width = 1280;
  int m_Height = 720;
  bool m_RequiresSrgbBlit = false;
  std::unique_ptr<RenderTexture> m_Backbuffer;
};

}  // namespace engine
