// The CPU device's compute dispatches, fences and renderer draws.
#include <algorithm>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/Transform.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/internal/ParallelFor.h"

namespace engine {

namespace {
// Once 65 fences have passed, the first is forgotten, and a wait on it throws like one on a fence
// never passed.
constexpr size_t kKeptFences = 64;
}

// Mesh and transform are read when the command runs, not when it was put in the buffer, so the
// draw follows the renderer's current placement. A destroyed renderer, or one without a mesh,
// draws nothing.
void CpuDevice::DrawRenderer(const commands::DrawRenderer& c) {
  Renderer* r = c.renderer.Get();
  if (!r || !r->DrawnMesh() || !c.material) return;
  if (c.subMesh < 0 || c.subMesh >= r->DrawnMesh()->SubMeshCount()) return;
  DrawItem item;
  item.mesh = r->DrawnMesh();
  item.subMesh = c.subMesh;
  item.objectToWorld = r->GetTransform().LocalToWorldMatrix();
  item.material = c.material;
  item.pass = c.pass;
  Draw({item});
}

void CpuDevice::SetComputeValue(const commands::SetComputeValue& c) {
  // Values are kept by the shader object, not the device, so its later dispatches see them too.
  c.shader->SetValue(c.id, c.value);
}

void CpuDevice::SetComputeBinding(const commands::SetComputeBinding& c) {
  // A live buffer wins over a texture in the same command.
  if (ComputeBuffer* b = c.buffer.Get()) {
    c.shader->SetBuffer(c.kernel, c.id, b);
    return;
  }
  if (c.texture.IsNone()) {
    // A released buffer binds nothing: the dispatch that needs it is refused.
    c.shader->SetBuffer(c.kernel, c.id, nullptr);
    return;
  }
  c.shader->SetTexture(c.kernel, c.id, Resolve(c.texture));
}

// The checks all come before the first group runs, so a refused dispatch has written nothing.
void CpuDevice::Dispatch(ComputeShader& shader, int kernelIndex, int groupsX, int groupsY,
                         int groupsZ) {
  const ComputeKernel& kernel = shader.Kernel(kernelIndex);
  if (!m_Caps.supportsComputeShaders)
    throw InvalidOperationException("compute shaders are not supported on this device");
  if (groupsX < 0 || groupsY < 0 || groupsZ < 0)
    throw ArgumentException("thread group counts must not be negative");
  const std::unordered_map<int, ComputeBuffer*> buffers = shader.Buffers(kernelIndex);
  const std::unordered_map<int, RenderTexture*> textures = shader.Textures(kernelIndex);
  const std::string where = "kernel '" + kernel.name + "' of '" + shader.Name() + "'";
  for (const std::string& name : kernel.buffers)
    if (!buffers.count(ShaderProperty::ToID(name)))
      throw InvalidOperationException(where + ": no buffer bound to " + name);
  for (const std::string& name : kernel.rwTextures) {
    auto it = textures.find(ShaderProperty::ToID(name));
    if (it == textures.end())
      throw InvalidOperationException(where + ": no texture bound to " + name);
    if (!it->second->Descriptor().enableRandomWrite)
      throw InvalidOperationException(where + ": texture " + it->second->Name() + " bound to " +
                                      name + " was made without random-write");
  }
  const int groups = groupsX * groupsY * groupsZ;
  // Zero groups are allowed and end here, after the checks and without new mips.
  if (groups == 0 || !kernel.program) return;
  ComputeContext ctx;
  ctx.threadGroupSize = kernel.threadGroupSize;
  ctx.groupCount = glm::uvec3(groupsX, groupsY, groupsZ);
  ctx.caps = m_Caps;
  ctx.values = &shader.Values();
  ctx.buffers = &buffers;
  ctx.textures = &textures;
  ctx.globals = &m_Globals;
  internal::ParallelFor(groups, [&](int g) {
    // x runs fastest, then y, then z: with 4x3x2 groups, g = 17 gives x = 17 % 4 = 1, y = 4 % 3 =
    // 1 and z = 17 / 12 = 1. Groups may run at the same time, so a program must not count on their
    // order.
    glm::uvec3 id(g % groupsX, (g / groupsX) % groupsY, g / (groupsX * groupsY));
    kernel.program(ctx, id);
  });
  for (const std::string& name : kernel.rwTextures) {
    RenderTexture* t = textures.at(ShaderProperty::ToID(name));
    // Waits until the groups are done, since the lower levels are built from what they wrote.
    if (t->Descriptor().autoGenerateMips) t->GenerateMips();
  }
}

void CpuDevice::PassFence(const GraphicsFence& fence) {
  m_PassedFences.push_back(fence.id);
  if (m_PassedFences.size() > kKeptFences) m_PassedFences.pop_front();
}

// Commands run in order on one thread, so a fence not yet passed could not pass during a wait;
// hence the throw instead of blocking. Id 0 is refused outright.
void CpuDevice::WaitFence(const GraphicsFence& fence) {
  if (fence.id == 0 ||
      std::find(m_PassedFences.begin(), m_PassedFences.end(), fence.id) == m_PassedFences.end())
    throw InvalidOperationException("a command buffer waits on graphics fence " +
                                    std::to_string(fence.id) + ", which was never passed");
}

}  // namespace engine
