// The content layer's runtime settings reader: settings naming a catalog, or a JsonException
// naming the file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/assets/ContentCatalog.h"
#include "engine/core/Exceptions.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string source = engine::ContentRuntimeSettings::kFileName;
  try {
    engine::ContentRuntimeSettings settings =
        engine::ContentRuntimeSettings::Parse(text, source, "jar:file:///data/app.apk!/assets/aa");
    if (settings.catalog.empty()) std::abort();
  } catch (const engine::JsonException& e) {
    if (!std::string_view(e.what()).starts_with("'" + source + "': ")) std::abort();
  }
  return 0;
}
