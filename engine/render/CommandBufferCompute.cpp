// The command buffer's compute, fence, integer and renderer-draw commands.
#include "engine/render/CommandBuffer.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Process-wide, main thread: fence ids are never reused (a wait finds its fence by id), so the
// process-state reset leaves the counter alone.
int s_NextFenceId = 0;
}  // namespace

void CommandBuffer::SetGlobalInteger(int id, int value) {
  m_Commands.push_back(commands::SetGlobalInteger{id, value});
}
// The name becomes an id while recording, so the stored command holds only the two ints.
void CommandBuffer::SetGlobalInteger(std::string_view name, int value) {
  SetGlobalInteger(ShaderProperty::ToID(name), value);
}

// The command refers to the renderer weakly but keeps the material as a bare pointer, so the
// material must stay alive until the buffer has run.
void CommandBuffer::DrawRenderer(Renderer& renderer, const Material& material, int subMesh,
                                 int pass) {
  m_Commands.push_back(commands::DrawRenderer{Ref<Renderer>(&renderer), &material, subMesh, pass});
}

// The vector is taken by value and moved into the command, so a caller that changes its own copy
// afterwards does not alter what was recorded.
void CommandBuffer::SetComputeIntParams(ComputeShader& shader, int nameId,
                                        std::vector<int> values) {
  m_Commands.push_back(
      commands::SetComputeValue{&shader, nameId, ComputeValue::Of(std::move(values))});
}
void CommandBuffer::SetComputeFloatParam(ComputeShader& shader, int nameId, float value) {
  m_Commands.push_back(commands::SetComputeValue{&shader, nameId, ComputeValue::Of(value)});
}
void CommandBuffer::SetComputeVectorParam(ComputeShader& shader, int nameId,
                                          const glm::vec4& value) {
  m_Commands.push_back(commands::SetComputeValue{&shader, nameId, ComputeValue::Of(value)});
}
void CommandBuffer::SetComputeMatrixParam(ComputeShader& shader, int nameId,
                                          const glm::mat4& value) {
  m_Commands.push_back(commands::SetComputeValue{&shader, nameId, ComputeValue::Of(value)});
}
// Tagged VectorArray even when it holds a single element, so a kernel must read it with
// VectorArray(id); Vector(id) would return its fallback.
void CommandBuffer::SetComputeVectorArrayParam(ComputeShader& shader, int nameId,
                                               std::vector<glm::vec4> values) {
  m_Commands.push_back(
      commands::SetComputeValue{&shader, nameId, ComputeValue::Of(std::move(values))});
}

// The command type serves buffers and textures alike; here the texture identifier stays default,
// and the buffer is held weakly, so recording does not keep it alive.
void CommandBuffer::SetComputeBufferParam(ComputeShader& shader, int kernel, int nameId,
                                          ComputeBuffer& buffer) {
  m_Commands.push_back(
      commands::SetComputeBinding{&shader, kernel, nameId, Ref<ComputeBuffer>(&buffer), {}});
}

void CommandBuffer::SetComputeTextureParam(ComputeShader& shader, int kernel, int nameId,
                                           const RenderTargetIdentifier& texture) {
  m_Commands.push_back(commands::SetComputeBinding{&shader, kernel, nameId, {}, texture});
}

// Commands run in recorded order and parameters stay on the shader, so record the values and
// bindings a dispatch needs before it; those set afterwards reach only later dispatches.
void CommandBuffer::DispatchCompute(ComputeShader& shader, int kernel, int threadGroupsX,
                                    int threadGroupsY, int threadGroupsZ) {
  m_Commands.push_back(
      commands::DispatchCompute{&shader, kernel, threadGroupsX, threadGroupsY, threadGroupsZ});
}

GraphicsFence CommandBuffer::CreateGraphicsFence(GraphicsFenceType type,
                                                 SynchronisationStageFlags stage) {
  // Incrementing before use makes the first id 1, which leaves 0 to mean a fence that was never
  // made.
  GraphicsFence fence{++s_NextFenceId, type, stage};
  m_Commands.push_back(commands::GraphicsFenceOp{fence, false});
  return fence;
}

// Records a copy of the fence, matched by id. The buffer that created it must run up to that point
// before this wait is reached.
void CommandBuffer::WaitOnAsyncGraphicsFence(const GraphicsFence& fence) {
  m_Commands.push_back(commands::GraphicsFenceOp{fence, true});
}

}  // namespace engine
