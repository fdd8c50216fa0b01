// The game's additions to the render pipeline that the pipeline itself consults: made once from the
// pipeline asset when a pipeline is built (through the factory the game's code installs), owned by
// that pipeline. Without a factory the pipeline behaves as its asset says.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Json.h"

namespace engine {

class Camera;
struct CameraData;
struct RenderPipelineSettings;

class RenderPipelineExtension {
 public:
  virtual ~RenderPipelineExtension() = default;

  // The render scale of the stack that baseCamera starts. cameraData holds the base camera's kind
  // and pixel size; settings are the asset's own (settings.renderScale is the asset's scale).
  virtual float StackRenderScale(const Camera& baseCamera, const CameraData& cameraData,
                                 const RenderPipelineSettings& settings) const = 0;

  using Factory = std::function<std::unique_ptr<RenderPipelineExtension>(const Json& asset)>;
  // Installs the factory used by pipelines built from now on (an empty one removes it).
  static void SetFactory(Factory factory);
  static const Factory& GetFactory();
};

}  // namespace engine
