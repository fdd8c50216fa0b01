#include "engine/core/TimeZone.h"

#include <cstdlib>
#include <ctime>

namespace engine {

void PinTimeZone() {
  // The zone glibc uses when TZ is unset; the leading colon names a zone file.
  ::setenv("TZ", ":/etc/localtime", 0);
  ::tzset();
}

}  // namespace engine
