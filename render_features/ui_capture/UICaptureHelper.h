// Captures UI into bytes, a texture or a PNG file. A request (a canvas, a normalised rectangle of
// the capture texture, or the whole of it) switches the capture feature on, waits for the end of
// the frame, reads the requested pixel rectangle of the capture texture back as RGBA bytes,
// switches the feature off and calls the caller back once. A canvas request moves the canvas object
// and its active descendants onto the layer "UICapture" for the capture and puts them back
// afterwards. Requests are refused while a capture runs. Main thread.
//
// Reset (or the component's destruction) during a capture: the capture begun before it still puts
// its canvas's layers back and calls its own callback once, but it touches nothing of the helper
// any more (the helper stays idle, or belongs to a later capture): its buffer is freed when the
// read-back completes.
#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/NativeArray.h"
#include "engine/render/RenderMath.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

class UICaptureHelper : public engine::Behaviour {
 public:
  using Callback = std::function<void()>;
  struct CaptureParams {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
  };

  // The rectangle that stands for the whole screen in canvas requests; may be empty.
  engine::Ref<engine::RectTransform> fullscreenRectTrans;

  bool IsDone() const { return m_IsDone; }
  bool HasError() const { return m_HasError; }
  bool IsCapturing() const { return m_IsCapturing; }
  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  const engine::NativeByteArray& ReadData() const { return m_ReadData; }

  void RequestCaptureFullscreenUI(Callback callback = {});
  // x, y of the lower-left corner and w, h of the size, in fractions of the capture texture.
  void RequestCaptureUI(float x, float y, float w, float h, Callback callback = {});
  // The canvas must exist (ArgumentNullException).
  void RequestCaptureTargetCanvas(engine::Canvas* canvas, Callback callback = {});

  // The captured texture, made once and owned by the helper until Reset; null before a successful
  // capture.
  engine::Texture2D* GetTexture();
  // A new texture on every call, owned by the caller; null before a successful capture.
  std::unique_ptr<engine::Texture2D> GetTextureCopy();
  // The capture as a PNG file at path (its folder made when missing); false when there is nothing
  // to save or the file cannot be written.
  bool SaveTextureToFile(const std::string& path);
  void Reset();

  CaptureParams CalculateCaptureParams(const engine::RectTransform& rect);
  static glm::vec2 CalculateBottomLeftCorner(const engine::RectTransform& rect);
  static glm::vec2 CalculateTopRightCorner(const engine::RectTransform& rect);
  // The pixel rectangle of a request on a TW x TH texture: each fraction clamped to 0-1 (a NaN
  // counts as 0), times the side, cut toward zero; width and height cut back at the edge.
  static engine::RectInt CapturePixelRect(float x, float y, float w, float h, int textureWidth,
                                          int textureHeight);

  void OnDestroy() override { Reset(); }

  static void DescribeFields(engine::FieldTable<UICaptureHelper>& f) {
    f.Field("fullscreenRectTrans", &UICaptureHelper::fullscreenRectTrans);
  }

 private:
  // The object and every active object below it.
  static void SetLayer(engine::GameObject& go, int layer);
  static void SetLayer(engine::GameObject& go, std::string_view layerName);
  engine::Task<void> CaptureUI(float x, float y, float w, float h, Callback callback, int id);
  std::unique_ptr<engine::Texture2D> MakeTexture() const;

  engine::NativeByteArray m_ReadData;
  std::unique_ptr<engine::Texture2D> m_Texture;
  std::int32_t m_Width = 0;
  std::int32_t m_Height = 0;
  bool m_IsDone = false;
  bool m_HasError = false;
  bool m_IsCapturing = false;
  // Which capture the flags and the buffer belong to (each request and each Reset moves it on).
  int m_CaptureId = 0;
};
