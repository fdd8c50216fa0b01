/*
 * Publishes an optional centre position and merges this object's request bits into the mask that
 * PostProcessExFeature reads.
 */
#include "render_features/post_process_ex/PostProcessExToggle.h"

#include "engine/core/GameObject.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Shader.h"
#include "render_features/post_process_ex/PostProcessExFeature.h"

using namespace engine;

const int PostProcessExToggle::s_PostProcessSceneRadialCenter =
    Shader::PropertyToID("_PostProcessSceneRadialCenter");

void PostProcessExToggle::OnWillRenderObject() {
  if (m_IsSetupRadialCenter)
    CpuDevice::Current().Globals().SetVector(s_PostProcessSceneRadialCenter,
                                             glm::vec4(GetTransform().Position(), 0.0f));
  // OR keeps the requests of other objects: 1 already pending and 2 from here give 3.
  PostProcessExFeature::copyMask |= m_CopyMask;
}
