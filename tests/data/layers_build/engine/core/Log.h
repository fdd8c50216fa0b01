#pragma once

namespace engine {

int LogLevel();

}  // namespace engine
