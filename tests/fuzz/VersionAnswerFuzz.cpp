// The version service's answer reader: any bytes give an answer or nullopt, never an exception.
#include <cstdint>
#include <string>

#include "content/DeserializeStr.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<MainVersionConfig> answer = DeserializeStr::GetMainVerisonConfig(text);
  if (answer) (void)DeserializeStr::TextOf(engine::Json(answer->data.patch_link));
  return 0;
}
