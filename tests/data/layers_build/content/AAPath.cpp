/*
 * Bases the content namespace's path depth on the engine's log level: a level of 1 gives a depth
 * of 2.
 */
#include "content/AAPath.h"

#include "engine/core/Log.h"

namespace content {

int PathDepth() { return engine::LogLevel() + 1; }

}  // namespace content
