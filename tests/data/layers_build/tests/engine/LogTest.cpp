/*
 * Exits with 0 when the engine reports log level 1, and with 1, a failure to the shell, otherwise.
 */
#include "engine/core/Log.h"

int main() { return engine::LogLevel() == 1 ? 0 : 1; }
