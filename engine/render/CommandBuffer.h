// Command buffers: a pass records commands and hands the buffer to the render context, which runs
// it at once on the device, in order. Buffers come from the pipeline's pool (CommandBufferPool) and
// go back to it; the pool counts those still out so a test can prove every buffer was returned.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <variant>
#include <vector>

#include "engine/render/ComputeShader.h"
#include "engine/render/RenderTargetIdentifier.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"

namespace engine {

class Material;
class Mesh;
class Renderer;

struct RectInt {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const RectInt&) const = default;
};

enum class MeshTopology { Triangles = 0, Quads = 2 };

// Lifetime of a named temporary: released at the end of the camera that took it (counted as
// auto-released when nobody released it), or kept through the camera stack for a feature that
// releases it itself.
enum class TemporaryScope { Camera, Stack };

namespace commands {
struct SetGlobalFloat {
  int id;
  float value;
};
struct SetGlobalVector {
  int id;
  glm::vec4 value;
};
struct SetGlobalMatrix {
  int id;
  glm::mat4 value;
};
struct SetGlobalTexture {
  int id;
  RenderTargetIdentifier texture;
};
struct SetKeyword {
  std::string keyword;
  bool enabled;
};
struct SetViewProjection {
  glm::mat4 view;
  glm::mat4 projection;
};
struct SetViewport {
  RectInt rect;
};
struct SetRenderTarget {
  std::vector<RenderTargetIdentifier> colors;
  RenderTargetIdentifier depth;
  RenderBufferLoadAction colorLoad = RenderBufferLoadAction::Load;
  RenderBufferStoreAction colorStore = RenderBufferStoreAction::Store;
  RenderBufferLoadAction depthLoad = RenderBufferLoadAction::Load;
  RenderBufferStoreAction depthStore = RenderBufferStoreAction::Store;
};
struct ClearRenderTarget {
  bool depth;
  bool color;
  glm::vec4 colorValue;
  float depthValue;
  bool stencil;
};
struct GetTemporaryRT {
  int id;
  RenderTextureDescriptor desc;
  FilterMode filter;
  TemporaryScope scope;
};
struct ReleaseTemporaryRT {
  int id;
};
struct Blit {
  RenderTargetIdentifier source;
  RenderTargetIdentifier dest;
  const Material* material;
  int pass;
};
struct DrawMesh {
  const Mesh* mesh;
  glm::mat4 matrix;
  const Material* material;
  int subMesh;
  int pass;
};
struct DrawProcedural {
  glm::mat4 matrix;
  const Material* material;
  int pass;
  MeshTopology topology;
  int vertexCount;
  int instanceCount;
};
struct SetInvertCulling {
  bool invert;
};
struct Sample {
  std::string name;
  bool begin;
};
struct SetGlobalInteger {
  int id;
  int value;
};
// A compute shader's value for every kernel.
struct SetComputeValue {
  ComputeShader* shader;
  int id;
  ComputeValue value;
};
// A buffer or a texture bound to one kernel.
struct SetComputeBinding {
  ComputeShader* shader;
  int kernel;
  int id;
  Ref<ComputeBuffer> buffer;
  RenderTargetIdentifier texture;
};
struct DispatchCompute {
  ComputeShader* shader;
  int kernel;
  int x, y, z;
};
struct GraphicsFenceOp {
  GraphicsFence fence;
  bool wait;  // false: the fence is passed here
};
// One renderer's mesh with a material pass (-1: every pass), held weakly.
struct DrawRenderer {
  Ref<Renderer> renderer;
  const Material* material;
  int subMesh;
  int pass;
};
}  // namespace commands

using Command =
    std::variant<commands::SetGlobalFloat, commands::SetGlobalVector, commands::SetGlobalMatrix,
                 commands::SetGlobalTexture, commands::SetKeyword, commands::SetViewProjection,
                 commands::SetViewport, commands::SetRenderTarget, commands::ClearRenderTarget,
                 commands::GetTemporaryRT, commands::ReleaseTemporaryRT, commands::Blit,
                 commands::DrawMesh, commands::DrawProcedural, commands::SetInvertCulling,
                 commands::Sample, commands::SetGlobalInteger, commands::SetComputeValue,
                 commands::SetComputeBinding, commands::DispatchCompute, commands::GraphicsFenceOp,
                 commands::DrawRenderer>;

class CommandBuffer {
 public:
  explicit CommandBuffer(std::string name = {}) : m_Name(std::move(name)) {}

  const std::string& Name() const { return m_Name; }
  void SetName(std::string name) { m_Name = std::move(name); }
  const std::vector<Command>& Commands() const { return m_Commands; }
  bool Empty() const { return m_Commands.empty(); }
  void Clear() { m_Commands.clear(); }

  void SetGlobalFloat(int id, float v) { m_Commands.push_back(commands::SetGlobalFloat{id, v}); }
  void SetGlobalFloat(std::string_view name, float v);
  void SetGlobalVector(int id, const glm::vec4& v);
  void SetGlobalVector(std::string_view name, const glm::vec4& v);
  void SetGlobalColor(std::string_view name, const glm::vec4& c) { SetGlobalVector(name, c); }
  void SetGlobalMatrix(int id, const glm::mat4& m);
  void SetGlobalMatrix(std::string_view name, const glm::mat4& m);
  void SetGlobalTexture(int id, const RenderTargetIdentifier& t);
  void SetGlobalTexture(std::string_view name, const RenderTargetIdentifier& t);
  void EnableShaderKeyword(const std::string& k);
  void DisableShaderKeyword(const std::string& k);
  void SetViewProjectionMatrices(const glm::mat4& view, const glm::mat4& projection);
  void SetViewport(const RectInt& rect);
  // One colour target and a depth target, each with its load and store actions.
  void SetRenderTarget(const RenderTargetIdentifier& color, RenderBufferLoadAction colorLoad,
                       RenderBufferStoreAction colorStore, const RenderTargetIdentifier& depth,
                       RenderBufferLoadAction depthLoad, RenderBufferStoreAction depthStore);
  // Colour and depth in one texture (or colour only), loaded and stored.
  void SetRenderTarget(const RenderTargetIdentifier& target);
  void SetRenderTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth);
  // Several colour attachments: always loaded and stored.
  void SetRenderTarget(const std::vector<RenderTargetIdentifier>& colors,
                       const RenderTargetIdentifier& depth);
  void ClearRenderTarget(bool clearDepth, bool clearColor, const glm::vec4& color,
                         float depth = 1.0f);
  // Takes a pooled texture under the name id and binds it as the global texture of that name.
  void GetTemporaryRT(int nameId, const RenderTextureDescriptor& desc,
                      FilterMode filter = FilterMode::Point,
                      TemporaryScope scope = TemporaryScope::Camera);
  void ReleaseTemporaryRT(int nameId);
  // Copies source to dest; with a material, draws its pass over dest with "_MainTex" = source.
  void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& dest,
            const Material* material = nullptr, int pass = 0);
  // pass -1: every pass of the material.
  void DrawMesh(const Mesh& mesh, const glm::mat4& matrix, const Material& material,
                int subMesh = 0, int pass = -1);
  void DrawProcedural(const glm::mat4& matrix, const Material& material, int pass,
                      MeshTopology topology, int vertexCount, int instanceCount = 1);
  void SetInvertCulling(bool invert) { m_Commands.push_back(commands::SetInvertCulling{invert}); }
  void BeginSample(std::string name);
  void EndSample(std::string name);

  void SetGlobalInteger(int id, int value);
  void SetGlobalInteger(std::string_view name, int value);
  // The renderer's mesh (sub-mesh) drawn with its placement and this material's pass.
  void DrawRenderer(Renderer& renderer, const Material& material, int subMesh = 0, int pass = -1);

  // Compute: parameters (values for every kernel, buffers and textures per kernel) and dispatches
  // of thread groups. The shader must outlive the buffer's execution.
  void SetComputeIntParams(ComputeShader& shader, int nameId, std::vector<int> values);
  void SetComputeFloatParam(ComputeShader& shader, int nameId, float value);
  void SetComputeVectorParam(ComputeShader& shader, int nameId, const glm::vec4& value);
  void SetComputeMatrixParam(ComputeShader& shader, int nameId, const glm::mat4& value);
  void SetComputeVectorArrayParam(ComputeShader& shader, int nameId, std::vector<glm::vec4> values);
  void SetComputeBufferParam(ComputeShader& shader, int kernel, int nameId, ComputeBuffer& buffer);
  void SetComputeTextureParam(ComputeShader& shader, int kernel, int nameId,
                              const RenderTargetIdentifier& texture);
  void DispatchCompute(ComputeShader& shader, int kernel, int threadGroupsX, int threadGroupsY,
                       int threadGroupsZ);
  // A new fence, passed when the device runs this point of the buffer.
  GraphicsFence CreateGraphicsFence(GraphicsFenceType type, SynchronisationStageFlags stage);
  void WaitOnAsyncGraphicsFence(const GraphicsFence& fence);

 private:
  std::string m_Name;
  std::vector<Command> m_Commands;
};

}  // namespace engine
