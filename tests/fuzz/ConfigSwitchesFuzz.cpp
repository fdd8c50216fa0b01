// The version service's configuration switches: a JSON object or a JsonException; each switch an
// integer or a FormatException.
#include <cstdint>
#include <string>

#include "content/AAConfigSwitches.h"
#include "engine/core/Exceptions.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    AAConfigSwitches switches(text);
    for (const char* key : {"appleReview", "minVersion", "rebootVersion", "skipUpgrade"}) {
      if (!switches.Has(key)) continue;
      try {
        (void)switches.Integer(key);
      } catch (const engine::FormatException&) {
      }
    }
  } catch (const engine::JsonException&) {
  }
  return 0;
}
