#include <gtest/gtest.h>

#include "content/AAMgr.h"
#include "content/AAPath.h"
#include "engine/core/Files.h"
#include "tests/content/UpdateFixture.h"

using namespace engine;

namespace {

class UpdateManagerTest : public content_test::UpdateTest {};

}  // namespace

TEST_F(UpdateManagerTest, GettersBeforeInitAndTheSingleInstance) {
  AAMgr& viaAux = AAMgrAux::Mgr();
  EXPECT_EQ(&viaAux, &AAMgr::Instance());
  EXPECT_EQ(viaAux.GetPlatformId(), "10001");
  EXPECT_EQ(viaAux.GetVersionId(), "100001");
  EXPECT_EQ(viaAux.GetGameId(), "11111");
  EXPECT_EQ(viaAux.GetGameVersionNO(), "100001");
  EXPECT_EQ(viaAux.GetPackageLanuage(), "zh_tw");
  EXPECT_EQ(viaAux.GetUpdateExtInfo(), "");
  EXPECT_FALSE(viaAux.CanUpdate());

  InstallPackage({{"OpenHotUpdate", false}, {"Language", "en"}});
  viaAux.Init();
  EXPECT_EQ(viaAux.GetPlatformId(), "7");
  EXPECT_EQ(viaAux.GetVersionId(), "100");
  EXPECT_EQ(viaAux.GetGameVersionNO(), "100");
  EXPECT_EQ(viaAux.GetGameId(), "11111");
  EXPECT_EQ(viaAux.GetPackageLanuage(), "en");
}

TEST_F(UpdateManagerTest, WithBothSwitchesOffThePassCompletesAtOnceWithoutARequest) {
  InstallPackage({{"OpenHotUpdate", false}, {"OpenSmallPacket", false}});
  AAMgr& m = AAMgr::Instance();
  Record();
  std::vector<bool> completedInsideListener;
  m.OnAssetComplete += [&] { completedInsideListener.push_back(m.IsLoadAssetCompleted()); };
  // Init's log line comes after the pass's first events.
  std::vector<size_t> initLinesAtStart;
  m.OnAssetInitStart += [&] { initLinesAtStart.push_back(m_Log->Count("[AAMgr] Init ok")); };

  m.Init();
  EXPECT_EQ(events, (std::vector<std::string>{"InitStart", "AssetComplete"}));
  EXPECT_EQ(completedInsideListener, std::vector<bool>{false});
  EXPECT_TRUE(m.IsLoadAssetCompleted());
  EXPECT_TRUE(
      m_Log->Contains("[AAMgr] Init ok, GameVersion=1.0.0 CanUpdate=False smallPacket=False"));
  EXPECT_TRUE(m_Log->Contains("AAMgr.CreateInitConfigTask 0"));
  for (const char* folder : {"uasset", "uasset/aatemp/bundles", "uasset/aa/bundles"})
    EXPECT_TRUE(Directory::Exists(DataPath() + "/" + folder)) << folder;
  EXPECT_FALSE(File::Exists(U("aa/versionconfig.json")));

  // A second Init does nothing at all.
  const size_t logLines = m_Log->Entries().size();
  m.Init();
  Pump([] { return false; }, 1);
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(m_Log->Entries().size(), logLines);
  EXPECT_EQ(server.TotalHits(), 0);

  // After Dispose the manager initialises again in full.
  m.Dispose();
  EXPECT_FALSE(m.CanUpdate());
  m.Init();
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(m_Log->Count("[AAMgr] Init ok"), 2u);
  EXPECT_EQ(initLinesAtStart, (std::vector<size_t>{0, 1}));
}

TEST_F(UpdateManagerTest, TheStartUpFilesFollowTheSwitches) {
  struct Case {
    bool update, smallPack;
    std::vector<std::string> installed, absent;
    int requests;
  };
  const Case cases[] = {
      {false, true, {"aa/versionconfig.json"}, {"aa/settings.json", "aa/catalog.bundle"}, 0},
      {true, false, {"aa/versionconfig.json", "aa/settings.json", "aa/catalog.bundle"}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update ? "updates on" : "small pack only");
    AAMgr::ResetInstance();
    events.clear();
    Directory::Delete(DataPath(), true);
    Directory::CreateDirectory(DataPath());
    InstallPackage({{"OpenHotUpdate", c.update}, {"OpenSmallPacket", c.smallPack}});
    Answer("100");
    const int hitsBefore = server.TotalHits();
    StartAndSettle();
    for (const std::string& f : c.installed) EXPECT_TRUE(File::Exists(U(f))) << f;
    for (const std::string& f : c.absent) EXPECT_FALSE(File::Exists(U(f))) << f;
    EXPECT_EQ(server.TotalHits() - hitsBefore, c.requests);
    EXPECT_TRUE(Saw("AssetComplete"));
    EXPECT_EQ(events.front(), "InitStart");
  }
  // The installed copies are the packaged ones, and the base copy was written beside them.
  EXPECT_EQ(File::ReadAllText(U("aa/versionconfig.json")), base.Config());
  EXPECT_EQ(File::ReadAllText(U("aa/versionconfig_base.json")), base.Config());
  EXPECT_EQ(File::ReadAllText(U("aa/catalog.bundle")), base.catalog);
}

TEST_F(UpdateManagerTest, EachPassResetsTheCompletedFlag) {
  InstallPackage();
  Answer("100");
  StartAndSettle();
  AAMgr& m = AAMgr::Instance();
  ASSERT_TRUE(m.IsLoadAssetCompleted());
  bool sawFalseAtStart = false;
  m.OnAssetInitStart += [&] { sawFalseAtStart = !m.IsLoadAssetCompleted(); };
  events.clear();
  m.InitAssetAsync().Forget();
  ASSERT_TRUE(Pump([this] { return Saw("AssetComplete"); }));
  EXPECT_TRUE(sawFalseAtStart);
  EXPECT_TRUE(m.IsLoadAssetCompleted());
}
