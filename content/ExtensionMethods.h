// Awaiting any engine asynchronous operation: the task completes when the operation's completion
// event fires (at once for an operation that has already finished). The operation's own outcome is
// not looked at; callers read it from the operation.
#pragma once

#include "engine/async/AsyncOperation.h"
#include "engine/async/Task.h"

class ExtensionMethods {
 public:
  static engine::Task<void> GetAwaiter(engine::AsyncOperation& asyncOp);
};
