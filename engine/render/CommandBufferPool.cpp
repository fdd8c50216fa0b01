/*
 * Hands out command buffers from the current device's pool and takes them back for reuse, with the
 * pool owning each one it creates for its whole life.
 */
#include "engine/render/CommandBufferPool.h"

#include "engine/core/Exceptions.h"
#include "engine/render/CpuDevice.h"

namespace engine {

CommandBuffer* CommandBufferPool::Get(std::string name) {
  return CpuDevice::Current().CommandBuffers().Acquire(std::move(name));
}

void CommandBufferPool::Release(CommandBuffer* cmd) {
  if (!cmd) throw ArgumentNullException("cmd");
  CpuDevice::Current().CommandBuffers().Return(cmd);
}

CommandBuffer* CommandBufferPool::Acquire(std::string name) {
  ++m_Out;
  if (!m_Free.empty()) {
    CommandBuffer* cmd = m_Free.back();
    m_Free.pop_back();
    cmd->SetName(std::move(name));
    return cmd;
  }
  m_All.push_back(std::make_unique<CommandBuffer>(std::move(name)));
  return m_All.back().get();
}

// The scan makes a second return of a free buffer harmless: without it the buffer would be listed
// twice, handed to two callers, and m_Out lowered twice.
void CommandBufferPool::Return(CommandBuffer* cmd) {
  for (CommandBuffer* f : m_Free)
    if (f == cmd) return;  // returned twice
  cmd->Clear();
  m_Free.push_back(cmd);
  --m_Out;
}

}  // namespace engine
