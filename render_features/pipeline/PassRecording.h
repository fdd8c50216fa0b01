// How the features' passes record their commands: a command buffer from the pipeline's pool, the
// commands inside a profiling scope named after the pass, then, after the scope, whatever must
// follow it, the buffer executed and returned. An exception while recording closes the scope,
// returns the buffer unexecuted (so the pool's count stays right) and is passed on.
#pragma once

#include "engine/render/CommandBuffer.h"
#include "engine/render/CommandBufferPool.h"
#include "engine/render/ScriptableRenderContext.h"

template <class Record, class After>
void RecordInProfilingScope(engine::ScriptableRenderContext& context, const char* name,
                            Record&& record, After&& afterScope) {
  engine::CommandBuffer* cmd = engine::CommandBufferPool::Get(name);
  cmd->BeginSample(name);
  try {
    record(*cmd);
  } catch (...) {
    cmd->EndSample(name);
    engine::CommandBufferPool::Release(cmd);
    throw;
  }
  cmd->EndSample(name);
  afterScope(*cmd);
  context.ExecuteCommandBuffer(*cmd);
  engine::CommandBufferPool::Release(cmd);
}

template <class Record>
void RecordInProfilingScope(engine::ScriptableRenderContext& context, const char* name,
                            Record&& record) {
  RecordInProfilingScope(context, name, static_cast<Record&&>(record),
                         [](engine::CommandBuffer&) {});
}
