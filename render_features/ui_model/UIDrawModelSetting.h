// Settings of the UI model texture, set on the renderer asset: what is drawn (queues, object and
// rendering layers, pass tags), when, and the model texture's global name and default size.
#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/render/RenderPassEvent.h"
#include "engine/render/RenderTypes.h"

struct UIDrawModelSetting {
  engine::RenderQueueRange renderQueueRange = engine::RenderQueueRange::Opaque();
  std::int32_t layerMask = -1;
  std::uint32_t renderingLayerMask = 0xFFFFFFFFu;
  engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent::BeforeRendering;
  // Until a UIDrawModelHelper asks for its own.
  glm::ivec2 renderTextureSize{512, 512};
  std::string renderTextureName = "_UIDrawModelTexture";
  // None or empty: "SRPDefaultUnlit", "UniversalForward", "UniversalForwardOnly".
  std::vector<std::string> passNames;

  static void DescribeFields(engine::FieldTable<UIDrawModelSetting>& f);
};
