// The per-camera rendering data the pipeline fills before it asks the renderer's features for
// passes: the camera's data, culling results, light data, and at the end the frame fields that
// features write for the renderer in their pass scheduling. The frame fields are reset for every
// camera after the pipeline's own fields, so nothing carries from one camera to the next.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Light.h"
#include "engine/render/RenderMath.h"
#include "engine/render/ScriptableRenderContext.h"
#include "engine/render/Texture.h"

namespace engine {

class ScriptableRenderer;

struct CameraData {
  Camera* camera = nullptr;
  Camera* baseCamera = nullptr;
  ScriptableRenderer* renderer = nullptr;
  CameraRenderType renderType = CameraRenderType::Base;
  CameraType cameraType = CameraType::Game;
  RenderTextureDescriptor cameraTargetDescriptor;
  RenderTexture* targetTexture = nullptr;
  RectInt pixelRect;
  int pixelWidth = 0;
  int pixelHeight = 0;
  float aspectRatio = 1.0f;
  float renderScale = 1.0f;
  bool requiresDepthTexture = false;
  bool requiresOpaqueTexture = false;
  bool postProcessEnabled = false;
  bool isSceneViewCamera = false;
  bool isPreviewCamera = false;
  // The last camera of its stack: it resolves the stack's final target.
  bool resolveFinalTarget = true;
  bool clearDepth = true;
  SortingCriteria defaultOpaqueSortFlags = SortingCriteria::CommonOpaque;
  glm::vec3 worldSpaceCameraPos{0.0f};
  glm::mat4 viewMatrix{1.0f};
  glm::mat4 projectionMatrix{1.0f};
  GpuCapabilities caps;

  const glm::mat4& GetViewMatrix() const { return viewMatrix; }
  const glm::mat4& GetProjectionMatrix() const { return projectionMatrix; }
  // The projection in the device's form for the camera's own target.
  glm::mat4 GetGPUProjectionMatrix() const;
  // True when the camera renders with a flipped projection (into a texture on a device whose
  // texture coordinates start at the top).
  bool IsCameraProjectionMatrixFlipped() const { return caps.uvStartsAtTop; }
  bool IsGameCamera() const { return cameraType == CameraType::Game; }
};

struct LightData {
  int mainLightIndex = -1;
  std::vector<VisibleLight> visibleLights;
};

struct RenderingData {
  CullingResults cullResults;
  CameraData cameraData;
  LightData lightData;
  bool postProcessingEnabled = false;

  // Frame fields (written by features for this camera, read by the renderer).
  bool UIBlurEnabled = false;
  bool UIBlurDirty = false;
  bool isUIFullscreen = false;
  float blurRadius = 0.2f;
  int maxBlurCount = 1;
  // Bit value 1 asks for the opaque colour copy; other bits are not read.
  int copyPassFlag = 0;

  void ResetFrameFields() {
    UIBlurEnabled = false;
    UIBlurDirty = false;
    isUIFullscreen = false;
    blurRadius = 0.2f;
    maxBlurCount = 1;
    copyPassFlag = 0;
  }
};

}  // namespace engine
