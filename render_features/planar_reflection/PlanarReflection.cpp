/*
 * Owns the reflection pass and its blur material and forwards the game's settings to the pass.
 * Create must run before the forwarding setters have an effect, and a request made through m_On
 * lasts for one scheduled pass only.
 */
#include "render_features/planar_reflection/PlanarReflection.h"

#include "engine/render/ScriptableRenderer.h"

using namespace engine;

PlanarReflection::~PlanarReflection() {
  if (s_Instance == this) s_Instance = nullptr;
}

void PlanarReflection::SetTextureScale(float scale) {
  if (pass) pass->textureScale = scale;
}

void PlanarReflection::UpdatePlane(const glm::vec3& position, const glm::vec3& normal,
                                   std::int32_t layerMask) {
  if (pass) pass->UpdatePlane(position, normal, layerMask);
}

void PlanarReflection::SetBlurOn(bool isBlurOn) {
  if (pass) pass->SetBlurOn(isBlurOn);
}

void PlanarReflection::UpdateBlur(int blurIterations, float blurOffset) {
  if (pass) pass->UpdateBlur(blurIterations, blurOffset);
}

void PlanarReflection::Create() {
  s_Instance = this;
  m_BlurShader = Shader::Find("Hidden/PostProcessEX/DualKawaseBlur");
  m_BlurMaterial = m_BlurShader ? std::make_shared<Material>(m_BlurShader) : nullptr;
  // The pass copies the tags out of passNames while it is built, so later edits to the list count
  // only after another Create. The mask -1 admits all layers until UpdatePlane narrows it.
  pass = std::make_unique<PlanarReflectionPass>(
      RenderPassEvent::BeforeRendering, RenderQueueRange::All(), -1, &passNames, m_BlurMaterial);
}

void PlanarReflection::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) {
  // An overlay camera leaves before the request is cleared, so it stays pending for the next
  // camera that is not one.
  if (!m_On || renderingData.cameraData.renderType == CameraRenderType::Overlay || !pass) return;
  renderer.EnqueuePass(pass.get());
  m_On = false;
}

void PlanarReflection::Dispose(bool) {
  // Any feature's disposal, not only the instance's own: after it the game code reaches no
  // feature until the next creation.
  s_Instance = nullptr;
  // The pass shares ownership of the material, so its reference is dropped before the material is
  // destroyed; the pass itself remains and can still draw, unblurred.
  if (pass) pass->SetBlurMaterial(nullptr);
  if (m_BlurMaterial) Object::DestroyImmediate(m_BlurMaterial.get());
  m_BlurMaterial.reset();
}
