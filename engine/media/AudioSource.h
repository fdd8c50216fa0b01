// Plays audio; headless, it only records what it was told.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  static void DescribeFields(FieldTable<AudioSource>&) {}
};

}  // namespace engine
