// The process's time zone, fixed before any thread starts.
//
// With TZ unset, glibc reads the zone again on every mktime (libzip calls it for each member's
// time stamp when it opens an archive): it frees and copies its record of TZ each time, under a
// lock of its own that the thread sanitizer cannot see. Naming the zone the system would read
// anyway (TZ=":/etc/localtime") and reading it once makes every later call find it unchanged and
// touch nothing, so the program and the tests stay free of that report without hiding others.
#pragma once

namespace engine {

// Call first thing in main, before any thread exists. A TZ already set is kept as it is.
void PinTimeZone();

}  // namespace engine
