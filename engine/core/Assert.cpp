#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void AssertFailed(std::string_view condition, std::string_view why,
                  const std::source_location& where) {
  std::fprintf(stderr, "engine assertion failed: %.*s (%.*s) at %s:%u\n",
               static_cast<int>(why.size()), why.data(), static_cast<int>(condition.size()),
               condition.data(), where.file_name(), static_cast<unsigned>(where.line()));
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine
