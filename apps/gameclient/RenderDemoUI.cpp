/*
 * Produces two UI demo pictures by stepping the engine in fixed steps of 1/30 s and then writing a
 * PNG into the output folder. The blur picture is read from the main display's back buffer, so its
 * frames must run before the write. The capture picture comes from a helper component that is
 * polled between frames.
 */
#include "apps/gameclient/RenderDemoUI.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "engine/render/Display.h"
#include "engine/render/PngWriter.h"
#include "render_features/ui_blur/UIRenderFeature.h"
#include "render_features/ui_capture/UICaptureHelper.h"

namespace gameclient {

namespace {

void Frames(engine::Engine& eng, int count) {
  for (int i = 0; i < count; ++i) {
    eng.GetClock().Advance(1.0 / 30.0);
    eng.RunFrame();
  }
}

}  // namespace

std::string WriteUIBlurImage(engine::Engine& eng, const std::string& outDir) {
  using RendererFeatures::UIRender::UIRenderFeature;
  // The first frame blurs the scene; the second shows the cached blur with the scene skipped.
  UIRenderFeature::Use();
  Frames(eng, 2);
  std::string path = engine::Path::Combine(outDir, "ui_blur.png");
  engine::PngWriter::WriteTexture(path, engine::Display::Main().Backbuffer());
  UIRenderFeature::Release();
  Frames(eng, 1);
  return path;
}

std::string WriteUICaptureImage(engine::Engine& eng, const std::string& outDir) {
  engine::GameObject* go = engine::GameObject::Create("UICaptureDemo");
  auto* helper = go->AddComponent<UICaptureHelper>();
  helper->RequestCaptureFullscreenUI();
  // Allows the capture at most four frames and stops early when it ends; a capture still
  // unfinished then fails the IsDone() check below.
  for (int i = 0; i < 4 && helper->IsCapturing(); ++i) Frames(eng, 1);
  std::string path = engine::Path::Combine(outDir, "ui_capture.png");
  if (!helper->IsDone() || helper->HasError() || !helper->SaveTextureToFile(path))
    throw std::runtime_error("the UI capture failed (see the log)");
  engine::Object::Destroy(go);
  return path;
}

}  // namespace gameclient
