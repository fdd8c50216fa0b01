// The main of every test binary: the time zone is pinned before GoogleTest or any test starts a
// thread (engine/core/TimeZone.h says why).
#include <gtest/gtest.h>

#include "engine/core/TimeZone.h"

int main(int argc, char** argv) {
  engine::PinTimeZone();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
