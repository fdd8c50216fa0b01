// The settings records of the render-objects pass: what to draw (filter), how to place the camera
// (camera override) and the whole pass's settings. Plain records owned by their feature; the
// values are the renderer asset's, the defaults what a new record gets.
#pragma once

#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/DrawingSettings.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderPassEvent.h"
#include "render_features/global_render_setting/FloatSetting.h"

// Which cameras get the pass; Base and Overlay compare equal to the camera's own render type.
enum class PassCameraRenderType : std::int32_t { Base = 0, Overlay = 1, All = 2 };
// Kept for the pass's field of that type, which nothing uses.
enum class RenderQueueType : std::int32_t { Opaque = 0, Transparent = 1 };

struct CustomFilterSettings {
  int QueueBoundLower = 2000;
  int QueueBoundUpper = 3000;
  std::int32_t LayerMask = 0;
  std::uint32_t RenderingLayerMask = 1;
  // None or empty: "SRPDefaultUnlit", "UniversalForward", "UniversalForwardOnly".
  std::vector<std::string> PassNames;

  static void DescribeFields(engine::FieldTable<CustomFilterSettings>& f);
};

struct CustomCameraSettings {
  bool overrideCamera = false;
  bool restoreCamera = true;
  // Added to the view matrix's fourth column, w included.
  glm::vec4 offset{0.0f};
  float cameraFieldOfView = 60.0f;

  static void DescribeFields(engine::FieldTable<CustomCameraSettings>& f);
};

struct RenderObjectsSettings {
  engine::RenderPassEvent Event = engine::RenderPassEvent::AfterRenderingOpaques;
  engine::ScriptableRenderPassInput requiredInput = engine::ScriptableRenderPassInput::None;
  bool isSupportNativeRenderPass = true;
  CustomFilterSettings customFilterSettings;
  std::shared_ptr<engine::Material> overrideMaterial;
  int overrideMaterialPassIndex = 0;
  bool overrideDepthState = false;
  engine::CompareFunction depthCompareFunction = engine::CompareFunction::LessEqual;
  bool enableWrite = true;
  engine::StencilStateData stencilSettings;
  CustomCameraSettings cameraSettings;
  bool forceUseDepth = false;
  PassCameraRenderType passCameraRenderType = PassCameraRenderType::Base;
  std::vector<FloatSetting> overrideGlobalFloatSettings;
  // 0: the camera's default opaque sorting.
  engine::SortingCriteria overrideSoringCriteria = engine::SortingCriteria::None;

  static void DescribeFields(engine::FieldTable<RenderObjectsSettings>& f);
};
