// The packaged asset configuration reader (the record reading the provider does) and the installed
// version id's reader: a configuration or a JsonException; an id or none.
#include <cstdint>
#include <string>

#include "content/AAAssetConfig.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Numbers.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    AAAssetConfig config = engine::ParseRecord<AAAssetConfig>(text);
    (void)config.VersionId;
  } catch (const engine::JsonException&) {
  }
  (void)engine::ParseInt32(text);
  return 0;
}
