// The pipeline's pool of command buffers. Get takes one (named), Release gives it back cleared;
// OutCount tells how many are still out, which a frame in steady state brings back to 0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/CommandBuffer.h"

namespace engine {

class CommandBufferPool {
 public:
  // The current device's pool.
  static CommandBuffer* Get(std::string name = {});
  // Null is an ArgumentNullException ("cmd").
  static void Release(CommandBuffer* cmd);

  CommandBuffer* Acquire(std::string name);
  void Return(CommandBuffer* cmd);
  int OutCount() const { return m_Out; }
  int CreatedCount() const { return static_cast<int>(m_All.size()); }

 private:
  std::vector<std::unique_ptr<CommandBuffer>> m_All;
  std::vector<CommandBuffer*> m_Free;
  int m_Out = 0;
};

}  // namespace engine
