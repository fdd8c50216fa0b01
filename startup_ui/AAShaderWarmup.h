// Stand-in for the shader warm-up until it is built: a run completes at once.
#pragma once

#include "engine/core/Event.h"

class AAShaderWarmup {
 public:
  static AAShaderWarmup& Instance() {
    static AAShaderWarmup s_Instance;
    return s_Instance;
  }
  engine::Event<int, int> OnShaderWarmup;
  engine::Event<> OnShaderWarmupComplete;
  void CompileShader() { OnShaderWarmupComplete.Invoke(); }
};
