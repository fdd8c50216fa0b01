// Shaders are content: a name and passes, each with a pass tag ("LightMode"), its render state
// (blend, cull, depth, stencil) and C++ vertex and fragment programs that the CPU device runs.
// Shaders are found by name in the process-wide library, where the program, the samples and tests
// register them. The static global setters act at once on the current device (not through a
// command buffer).
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/ShaderProperties.h"

namespace engine {

class Texture;

inline constexpr int kMaxVaryings = 12;

struct VertexInput {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 0.0f, 1.0f};
  glm::vec2 uv{0.0f};
  glm::vec4 color{1.0f};
  int vertexId = 0;
};

// What a vertex program hands to the rasteriser: clip position and varyings, interpolated
// perspective-correctly for the fragment program.
struct Varyings {
  glm::vec4 positionCS{0.0f};
  std::array<float, kMaxVaryings> v{};
};

// Values a pass prepares once per draw (its "constant buffer"), so the per-pixel programs do
// not look properties up by name.
struct ShaderUniforms {
  std::array<glm::vec4, 8> v{};
  std::array<Texture*, 4> t{};
};

// What a program reads during one draw.
class ShaderContext {
 public:
  ShaderUniforms uniforms;
  glm::mat4 objectToWorld{1.0f};
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};  // the GPU form
  glm::mat4 viewProjection{1.0f};
  glm::vec3 cameraPosition{0.0f};
  const ShaderPropertyBlock* perDraw = nullptr;  // a blit's source, for example
  const ShaderPropertyBlock* material = nullptr;
  const ShaderPropertyBlock* globals = nullptr;
  const KeywordSet* materialKeywords = nullptr;
  const KeywordSet* globalKeywords = nullptr;

  // Per draw, then material, then global; the fallback when none has it.
  float Float(int id, float fallback = 0.0f) const;
  glm::vec4 Vector(int id, const glm::vec4& fallback = glm::vec4(0.0f)) const;
  glm::mat4 Matrix(int id, const glm::mat4& fallback = glm::mat4(1.0f)) const;
  Texture* Tex(int id) const;
  glm::vec4 Sample(int id, glm::vec2 uv, const glm::vec4& fallback = glm::vec4(1.0f)) const;
  bool Keyword(const std::string& name) const;
};

using VertexProgram = std::function<void(const ShaderContext&, const VertexInput&, Varyings&)>;
// Returns false to discard the fragment.
using FragmentProgram = std::function<bool(const ShaderContext&, const Varyings&, glm::vec4&)>;
// A fragment's own depth in the target's [0, 1] form, for passes that write depth (a depth copy).
using FragmentDepthProgram = std::function<float(const ShaderContext&, const Varyings&)>;

struct BlendState {
  bool enabled = false;
  BlendFactor srcColor = BlendFactor::One;
  BlendFactor dstColor = BlendFactor::Zero;
  BlendFactor srcAlpha = BlendFactor::One;
  BlendFactor dstAlpha = BlendFactor::Zero;
  static BlendState Alpha() {
    return {true, BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendFactor::One,
            BlendFactor::OneMinusSrcAlpha};
  }
};

struct DepthState {
  bool writeEnabled = true;
  CompareFunction compareFunction = CompareFunction::LessEqual;
  bool operator==(const DepthState&) const = default;
};

struct StencilState {
  bool enabled = false;
  std::uint8_t readMask = 255;
  std::uint8_t writeMask = 255;
  CompareFunction compareFunction = CompareFunction::Always;
  StencilOp passOperation = StencilOp::Keep;
  StencilOp failOperation = StencilOp::Keep;
  StencilOp zFailOperation = StencilOp::Keep;
  bool operator==(const StencilState&) const = default;
};

struct ShaderPass {
  std::string name;
  ShaderTagId lightMode{"SRPDefaultUnlit"};
  BlendState blend;
  CullMode cull = CullMode::Back;
  DepthState depth;
  StencilState stencil;
  int stencilReference = 0;
  bool colorWrite = true;
  // How many of the varyings the fragment program reads (the first ones); fewer is cheaper.
  int varyingCount = kMaxVaryings;
  // Optional: fills the draw's uniforms once before its vertices and fragments run.
  std::function<void(const ShaderContext&, ShaderUniforms&)> prepare;
  VertexProgram vertex;
  FragmentProgram fragment;
  // Optional: the depth the fragment writes, used for the depth test and write in place of the
  // interpolated depth. Its varyings are interpolated before the depth test.
  FragmentDepthProgram fragmentDepth;
};

class Shader final : public Object {
 public:
  explicit Shader(std::string name, int renderQueue = RenderQueue::kGeometry)
      : Object(std::move(name)), m_RenderQueue(renderQueue) {}

  int RenderQueueValue() const { return m_RenderQueue; }
  int PassCount() const { return static_cast<int>(m_Passes.size()); }
  const ShaderPass& Pass(int index) const { return m_Passes.at(static_cast<size_t>(index)); }
  ShaderPass& AddPass(ShaderPass pass);
  // The first pass with that tag, or -1.
  int FindPass(const ShaderTagId& tag) const;

  // The registered shader of that name, or null.
  static std::shared_ptr<Shader> Find(std::string_view name);
  static int PropertyToID(std::string_view name) { return ShaderProperty::ToID(name); }

  // At once, on the current device.
  static void SetGlobalFloat(std::string_view name, float v);
  static void SetGlobalVector(std::string_view name, const glm::vec4& v);
  static void SetGlobalMatrix(std::string_view name, const glm::mat4& m);
  static void SetGlobalTexture(std::string_view name, Texture* t);
  static float GetGlobalFloat(std::string_view name);
  static glm::vec4 GetGlobalVector(std::string_view name);
  static Texture* GetGlobalTexture(std::string_view name);
  static void EnableKeyword(const std::string& keyword);
  static void DisableKeyword(const std::string& keyword);
  static bool IsKeywordEnabled(const std::string& keyword);

 private:
  int m_RenderQueue;
  std::vector<ShaderPass> m_Passes;
};

// Process-wide registry of shaders by name; main thread.
class ShaderLibrary {
 public:
  static ShaderLibrary& Global();
  // Replaces a shader of the same name.
  void Register(std::shared_ptr<Shader> shader);
  std::shared_ptr<Shader> Find(std::string_view name) const;
  // Forgets a shader (content that is missing); materials made from it keep it.
  void Remove(std::string_view name);

 private:
  std::map<std::string, std::shared_ptr<Shader>, std::less<>> m_Shaders;
};

}  // namespace engine
