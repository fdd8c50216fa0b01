/*
 * Turns an operation's completion event into a task through a TaskCompletionSource, which the
 * handler captures by value because the local one is gone when the event fires later.
 */
#include "content/ExtensionMethods.h"

#include "engine/async/TaskCompletionSource.h"

engine::Task<void> ExtensionMethods::GetAwaiter(engine::AsyncOperation& asyncOp) {
  engine::TaskCompletionSource<> source;
  asyncOp.Completed().Add([source](engine::AsyncOperation&) mutable { source.TrySetResult(); });
  return source.GetTask();
}
