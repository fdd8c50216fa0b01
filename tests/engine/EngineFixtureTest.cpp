// The base fixture of the engine's tests puts the process state back as it begins and as it ends,
// so tests that run one after another in one process do not see each other's state.
#include <gtest/gtest.h>

#include "engine/assets/AssetBundleSettings.h"
#include "tests/support/TestEngine.h"

using engine::AssetBundleSettings;

namespace {

class Fixture : public testing_support::EngineTest {
  void TestBody() override {}
};

TEST(EngineFixtureTest, ResetsTheProcessStateAsItBeginsAndAsItEnds) {
  AssetBundleSettings::SetMemoryBudgetKB(1024);
  {
    Fixture fixture;
    EXPECT_EQ(AssetBundleSettings::MemoryBudgetKB(), 0) << "as it begins";
    AssetBundleSettings::SetMemoryBudgetKB(2048);
  }
  EXPECT_EQ(AssetBundleSettings::MemoryBudgetKB(), 0) << "as it ends";
}

}  // namespace
