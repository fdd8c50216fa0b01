// Not allowed: the engine uses content.
#include "content/AAPath.h"
