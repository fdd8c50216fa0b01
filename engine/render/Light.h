// Lights. The frame's main light is the light set as the scene's sun (RenderSettings), of any
// type, else the brightest directional light, else none (-1). A light also carries what light
// baking made of it (its baking output) and its shadow type; the CPU device reads neither, they
// are kept as data.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

enum class LightType : std::int32_t { Spot = 0, Directional = 1, Point = 2, Area = 3 };
enum class LightShadows : std::int32_t { None = 0, Hard = 1, Soft = 2 };
// Values as the engine reports them.
enum class LightmapBakeType : std::int32_t { Mixed = 1, Baked = 2, Realtime = 4 };
enum class MixedLightingMode : std::int32_t { IndirectOnly = 0, Subtractive = 1, Shadowmask = 2 };

// What light baking produced for a light.
struct LightBakingOutput {
  int probeOcclusionLightIndex = -1;
  int occlusionMaskChannel = -1;
  LightmapBakeType lightmapBakeType = LightmapBakeType::Realtime;
  MixedLightingMode mixedLightingMode = MixedLightingMode::IndirectOnly;
  bool isBaked = false;
  bool operator==(const LightBakingOutput&) const = default;
};

class Light : public Behaviour {
 public:
  LightType Type() const { return m_Type; }
  void SetType(LightType t) { m_Type = t; }
  const glm::vec4& LightColor() const { return m_Color; }
  void SetColor(const glm::vec4& c) { m_Color = c; }
  float Intensity() const { return m_Intensity; }
  void SetIntensity(float i) { m_Intensity = i; }
  float Range() const { return m_Range; }
  void SetRange(float r) { m_Range = r; }
  // Light layers this light affects (pipeline light data).
  std::uint32_t LightLayerMask() const { return m_LightLayerMask; }
  void SetLightLayerMask(std::uint32_t m) { m_LightLayerMask = m; }
  const LightBakingOutput& BakingOutput() const { return m_BakingOutput; }
  void SetBakingOutput(const LightBakingOutput& output) { m_BakingOutput = output; }
  LightShadows Shadows() const { return m_Shadows; }
  void SetShadows(LightShadows shadows) { m_Shadows = shadows; }
  // Colour times intensity (alpha kept), as the pipeline hands it to shaders.
  glm::vec4 FinalColor() const;

  // Enabled lights of the loaded scenes, in hierarchy order.
  static std::vector<Light*> AllLights();

  static void DescribeFields(FieldTable<Light>& f);

 private:
  LightType m_Type = LightType::Directional;
  glm::vec4 m_Color{1.0f};
  float m_Intensity = 1.0f;
  float m_Range = 10.0f;
  std::uint32_t m_LightLayerMask = 1;
  LightBakingOutput m_BakingOutput;
  LightShadows m_Shadows = LightShadows::None;
};

// The scene's sun, process-wide as the engine keeps it; the process-state reset puts back "none".
class RenderSettings {
 public:
  static Light* Sun() { return s_Sun.Get(); }
  static void SetSun(Light* light) { s_Sun = light; }

 private:
  static inline Ref<Light> s_Sun;
};

// A light that passed culling, as the pipeline's light data holds it.
struct VisibleLight {
  LightType lightType = LightType::Directional;
  glm::vec4 finalColor{1.0f};
  glm::mat4 localToWorldMatrix{1.0f};
  float range = 10.0f;
  std::uint32_t lightLayerMask = 1;
  Light* light = nullptr;
};

}  // namespace engine
