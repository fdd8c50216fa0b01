/*
 * Renders the demo pictures one after another on the running engine and hands each to the caller
 * before the next is begun. The sample's three images share one pipeline and one loaded scene, so
 * the blur is released before the capture starts. Each effect shot and showcase then gets a
 * pipeline and a scene load of its own, so its feature is not part of the next picture's pipeline.
 */
#include "samples/render/DemoImages.h"

#include <cstddef>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Display.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderPipeline.h"
#include "render_features/RenderFeatures.h"
#include "render_features/ui_blur/UIRenderFeature.h"
#include "render_features/ui_capture/UICaptureHelper.h"
#include "samples/render/EffectShots.h"
#include "samples/render/FeatureShowcases.h"
#include "samples/render/SampleScene.h"
#include "samples/shaders/SampleShaders.h"

namespace samples {

namespace {

// Steps the clock by a fixed 1/30 s ahead of each frame, so 3 frames cover 0.1 s however long they
// take to render.
void Frames(engine::Engine& eng, int count) {
  for (int i = 0; i < count; ++i) {
    eng.GetClock().Advance(1.0 / 30.0);
    eng.RunFrame();
  }
}

DemoImage Backbuffer(std::string file) {
  const engine::RenderTexture& backbuffer = engine::Display::Main().Backbuffer();
  return {std::move(file), backbuffer.Width(), backbuffer.Height(),
          engine::PngWriter::ToRgba8(backbuffer)};
}

DemoImage UIBlurImage(engine::Engine& eng) {
  using RendererFeatures::UIRender::UIRenderFeature;
  // The first frame blurs the scene; the second shows the cached blur with the scene skipped.
  UIRenderFeature::Use();
  Frames(eng, 2);
  DemoImage image = Backbuffer("ui_blur.png");
  UIRenderFeature::Release();
  // One more frame after the release, with the picture already copied, so the capture follows a
  // frame that ran without the blur request.
  Frames(eng, 1);
  return image;
}

DemoImage UICaptureImage(engine::Engine& eng) {
  engine::GameObject* go = engine::GameObject::Create("UICaptureDemo");
  auto* helper = go->AddComponent<UICaptureHelper>();
  helper->RequestCaptureFullscreenUI();
  // Stops as soon as the capture ends and after 4 frames at the latest; one still running then
  // fails the check below.
  for (int i = 0; i < 4 && helper->IsCapturing(); ++i) Frames(eng, 1);
  if (!helper->IsDone() || helper->HasError() || !helper->ReadData().IsCreated())
    throw std::runtime_error("the UI capture failed (see the log)");
  DemoImage image{"ui_capture.png", helper->Width(), helper->Height(), {}};
  auto data = helper->ReadData().AsSpan();
  // Four bytes per pixel, multiplied as size_t: 360 x 360 needs 518400 bytes. Shorter data is
  // refused and longer data is cut to this size.
  const size_t size = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
  if (data.size() < size) throw std::runtime_error("the UI capture's read-back is too short");
  image.rgba.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size));
  engine::Object::Destroy(go);
  return image;
}

// One showcase with a pipeline of its own.
DemoImage ShowcaseImage(engine::Engine& eng, const Showcase& showcase) {
  engine::RenderPipeline pipeline(showcase.pipelineAsset);
  pipeline.Attach(eng);
  eng.Scenes().LoadScene(showcase.sceneDocument, showcase.file, engine::LoadSceneMode::Single);
  for (int i = 0; i < showcase.frames; ++i) {
    if (showcase.beforeFrame) showcase.beforeFrame(i);
    Frames(eng, 1);
  }
  return Backbuffer(showcase.file);
}

}  // namespace

void RenderDemoImages(engine::Engine& eng, int width, int height, int frames,
                      const std::function<void(const DemoImage&)>& done) {
  // Shaders come first because the sample materials look theirs up by name while the assets are
  // registered.
  RegisterSampleShaders();
  RegisterRenderFeatures();
  RegisterSampleAssets();
  engine::Display::Main().SetSize(width, height);
  {
    engine::RenderPipeline pipeline(SamplePipelineAsset());
    pipeline.Attach(eng);
    LoadSampleScene();
    Frames(eng, frames);
    done(Backbuffer("frame.png"));
    done(UIBlurImage(eng));
    done(UICaptureImage(eng));
  }
  for (const EffectShot& shot : EffectShots()) {
    engine::RenderPipeline pipeline(shot.pipelineAsset);
    pipeline.Attach(eng);
    LoadSampleScene();
    // Runs after the load because it may look up objects of the new scene.
    if (shot.afterLoad) shot.afterLoad();
    for (int i = 0; i < frames; ++i) {
      if (shot.beforeFrame) shot.beforeFrame();
      Frames(eng, 1);
    }
    done(Backbuffer(shot.fileName));
  }
  for (const Showcase& showcase : FeatureShowcases()) done(ShowcaseImage(eng, showcase));
}

}  // namespace samples
