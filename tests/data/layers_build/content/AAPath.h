#pragma once

namespace content {

int PathDepth();

}  // namespace content
