#include "engine/core/Log.h"

namespace engine {

int LogLevel() { return 1; }

}  // namespace engine
