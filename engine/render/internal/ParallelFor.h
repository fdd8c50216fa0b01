// Runs fn(i) for i in [0, count) on the engine's worker pool and the calling thread, and waits.
// Without a running engine, or once it shuts down (its workers are gone), it runs inline. The first
// exception is rethrown after all finished.
#pragma once

#include <functional>

namespace engine::internal {

void ParallelFor(int count, const std::function<void(int)>& fn);
// How many pieces are worth making: the worker threads plus the caller (1 without workers).
int ParallelWidth();

}  // namespace engine::internal
