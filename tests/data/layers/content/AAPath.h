// Allowed: content uses the engine.
#include "engine/core/Log.h"
