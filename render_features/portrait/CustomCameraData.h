// A character portrait request: the renderers drawn, the portrait camera (look direction,
// position, field of view, clip planes), where its view axis lands on the 1280x720 reference
// screen and how much it magnifies, and an optional background material.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

class CustomCameraData {
 public:
  float FieldOfView = 0.0f;
  float NearClipPlane = 0.0f;
  float FarClipPlane = 0.0f;
  // Held weakly: a renderer destroyed meanwhile is skipped.
  std::vector<engine::Ref<engine::Renderer>> Renderers;
  glm::vec3 LookDir{0.0f};
  glm::vec3 LocalToWordPosition{0.0f};
  // Pixels of the 1280x720 reference screen; a negative x counts from the right edge.
  glm::vec2 Position{0.0f};
  float Scale = 0.0f;
  std::shared_ptr<engine::Material> Material;
};
