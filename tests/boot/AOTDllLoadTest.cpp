#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "engine/assets/ManagedRuntime.h"
#include "tests/boot/BootFixture.h"
#include "tools/content_writer/ContentWriter.h"

using namespace engine;
using GameAOT::AOT;
using Names = std::vector<std::string>;

namespace {

// What one managed-code bundle holds: the two lists (none: the asset is left out) and the images
// by asset name (nullopt bytes: an asset that is not an image).
struct DllBundle {
  std::optional<std::string> metadataList = "";
  std::optional<std::string> assemblyList = "";
  std::map<std::string, Bytes> assets;

  DllBundle& Image(const std::string& asset, const std::string& assemblyName) {
    assets[asset] = tools::BuildAssemblyImage(assemblyName, "payload of " + assemblyName);
    return *this;
  }
};

class AOTDllLoadTest : public testing_support::BootTest {
 protected:
  AOTDllLoadTest() { KeepInstalledContent(); }

  void WriteBundle(const std::string& path, const DllBundle& content) {
    Directory::CreateDirectory(Path::GetDirectoryName(path));
    tools::BundleWriter writer("csharpdll");
    if (content.metadataList) writer.AddText("patchedAOTAssemblyList", *content.metadataList);
    if (content.assemblyList) writer.AddText("HotUpdateAssemblyList", *content.assemblyList);
    for (auto& [name, bytes] : content.assets) writer.AddBytes(name, bytes);
    writer.Write(path);
  }
  std::string DebugCopy() const { return DataPath() + "/vd/csharpdll.bundle"; }
  std::string InstalledCopy() const { return U("aa/csharpdll.bundle"); }
  // The packaged copy goes into the package before Boot().
  void Package(const DllBundle& content) {
    std::string file = m_Scratch / "packaged.bundle";
    WriteBundle(file, content);
    Bytes bytes = File::ReadAllBytes(file);
    package.entries["assets/csharpdll.bundle"] = std::string(bytes.begin(), bytes.end());
  }
  void Damage(const std::string& path) { Write(path, "not a bundle"); }

  // Boots, records the bootstrap's two events, then loads the managed code. Both assert that the
  // bootstrap is there to listen to: call them through ASSERT_NO_FATAL_FAILURE.
  void BootAndLoad() {
    Boot();
    ASSERT_NO_FATAL_FAILURE(Listen());
    AOT::LoadHotUpdateDll();
  }
  void Listen() {
    ASSERT_NE(AOT::s_Instance, nullptr);
    AOT::s_Instance->OnDllLoad += [this](int count, int total) {
      progress.push_back({count, total, ManagedRuntime::LoadedAssemblies().size()});
    };
    AOT::s_Instance->OnDllLoadComplete += [this] {
      ++completions;
      eventsAtCompletion = BridgeEvents();
    };
  }
  static Names LoadedAssemblies() {
    Names names;
    for (auto& a : ManagedRuntime::LoadedAssemblies()) names.push_back(a.name);
    return names;
  }
  static Names Metadata() {
    Names names;
    for (auto& m : ManagedRuntime::Metadata()) {
      EXPECT_EQ(m.mode, MetadataMode::SuperSet);
      names.push_back(m.name);
    }
    return names;
  }
  // The packaged content is not newer than the installed one, so the start wipes nothing.
  void KeepInstalledContent() { Write(U("localVersionId.txt"), "100"); }
  void Reset() {
    FreshEngine();
    KeepInstalledContent();
    m_Log->Clear();
    package.Remove("assets/csharpdll.bundle");
    progress.clear();
    completions = 0;
    eventsAtCompletion.clear();
  }

  struct Progress {
    int count;
    int total;
    size_t loadedBefore;  // assemblies the runtime held when the event was raised
    bool operator==(const Progress&) const = default;
  };
  std::vector<Progress> progress;
  int completions = 0;
  Names eventsAtCompletion;
  testing_support::TempDir m_Scratch;
};

// One bundle per place, each with an assembly named after it, so the loaded name tells which
// copy was used.
DllBundle Copy(const std::string& place) {
  DllBundle b;
  b.assemblyList = "Game." + place;
  b.Image("Game." + place, "Game." + place);
  return b;
}

}  // namespace

TEST_F(AOTDllLoadTest, TheFirstCandidateThatOpensWinsAndTheDebugCopyAlways) {
  enum Place { None, Good, Damaged };
  struct Case {
    const char* name;
    Place debug, installed;
    bool packaged;
    bool debugMode;
    const char* loaded;
  };
  const Case cases[] = {
      {"debug copy, debug mode on", Good, Good, true, true, "Game.debug"},
      {"debug copy, debug mode off", Good, Good, true, false, "Game.debug"},
      {"damaged debug copy", Damaged, Good, true, true, "Game.installed"},
      {"installed copy", None, Good, true, false, "Game.installed"},
      {"damaged installed copy", None, Damaged, true, false, "Game.packaged"},
      {"packaged copy only", None, None, true, false, "Game.packaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.debug == Good) WriteBundle(DebugCopy(), Copy("debug"));
    if (c.debug == Damaged) Damage(DebugCopy());
    if (c.installed == Good) WriteBundle(InstalledCopy(), Copy("installed"));
    if (c.installed == Damaged) Damage(InstalledCopy());
    if (c.packaged) Package(Copy("packaged"));
    Boot();
    AOT::openDebug = c.debugMode;
    ASSERT_NO_FATAL_FAILURE(Listen());
    AOT::LoadHotUpdateDll();
    EXPECT_EQ(LoadedAssemblies(), Names{c.loaded});
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(m_Log->Count("success! from file"), c.debugMode ? 1u : 0u);
    EXPECT_TRUE(m_Log->Messages(LogLevel::Error).empty());
  }
  // Debug mode names the list that opened the bundle and the copy it came from.
  EXPECT_FALSE(m_Log->Contains("[AOT] load patchedAOTAssemblyList success! from file "));
  Reset();
  WriteBundle(DebugCopy(), Copy("debug"));
  Boot();
  AOT::LoadHotUpdateDll();
  EXPECT_TRUE(
      m_Log->Contains("[AOT] load patchedAOTAssemblyList success! from file " + DebugCopy()));
}

TEST_F(AOTDllLoadTest, ListsLoadInOrderWithProgressBeforeEachAssemblyAndTheEventsAround) {
  struct Case {
    const char* name;
    const char* metadata;
    const char* assemblies;
  };
  const Case cases[] = {
      {"\\r\\n with a final line end and an empty line",
       "mscorlib.dll\r\nSystem\r\n\r\nGone.dll\r\n", "Game.Core\r\nGame.UI.dll\r\n"},
      {"\\n without a final line end", "mscorlib.dll\nSystem\nGone.dll",
       "Game.Core\n\nGame.UI.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    DllBundle bundle;
    bundle.metadataList = c.metadata;
    bundle.assemblyList = c.assemblies;
    // ".dll" goes from metadata names only; an assembly line is the asset name as written.
    bundle.Image("mscorlib", "mscorlib").Image("System", "System");
    bundle.Image("Game.Core", "Game.Core").Image("Game.UI.dll", "Game.UI");
    WriteBundle(InstalledCopy(), bundle);
    ASSERT_NO_FATAL_FAILURE(BootAndLoad());

    EXPECT_EQ(Metadata(), (Names{"mscorlib", "System"}));
    EXPECT_EQ(LoadedAssemblies(), (Names{"Game.Core", "Game.UI"}));
    EXPECT_EQ(progress, (std::vector<Progress>{{1, 2, 0}, {2, 2, 1}}));
    EXPECT_EQ(completions, 1);
    // The missing metadata assembly costs an event, not the load.
    EXPECT_EQ(eventsAtCompletion,
              (Names{"startGame", "showLoadingWindow", "start_update_main_asset",
                     "start_update_main_asset_error", "start_update_main_asset_end"}));
    EXPECT_TRUE(m_Log->Contains("[AOT] load meta data start!"));
    EXPECT_TRUE(m_Log->Contains("[AOT] load packages dll Start"));
    EXPECT_TRUE(m_Log->Contains("[AOT] load packages dll Start 0 Game.Core False"));
    EXPECT_TRUE(m_Log->Contains("[AOT] load packages dll Start 1 Game.UI.dll False"));
    EXPECT_TRUE(m_Log->Messages(LogLevel::Error).empty());
    EXPECT_FALSE(Eng().QuitRequested());
  }

  // The bundle stays open: later reads do not look for the files again.
  File::Delete(InstalledCopy());
  ASSERT_TRUE(AOT::LoadDllBytes("Game.Core"));
  EXPECT_FALSE(AOT::LoadDllBytes("Game.Nothing"));
}

TEST_F(AOTDllLoadTest, AnEmptyAssemblyListLoadsNothingAndStillCompletes) {
  WriteBundle(InstalledCopy(), DllBundle{});
  ASSERT_NO_FATAL_FAILURE(BootAndLoad());
  EXPECT_TRUE(LoadedAssemblies().empty());
  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(completions, 1);
  ASSERT_FALSE(BridgeEvents().empty());
  EXPECT_EQ(BridgeEvents().back(), "start_update_main_asset_end");
}

TEST_F(AOTDllLoadTest, CodeThatCannotLoadStopsWithOneErrorLineAndNoCompletion) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string error;
    std::vector<Progress> progress;
  };
  auto installed = [this](DllBundle bundle) -> std::function<void()> {
    return [this, bundle] { WriteBundle(InstalledCopy(), bundle); };
  };
  DllBundle noMetadataList = Copy("installed");
  noMetadataList.metadataList.reset();
  DllBundle noAssemblyList = Copy("installed");
  noAssemblyList.assemblyList.reset();
  DllBundle missingAssembly = Copy("installed");
  missingAssembly.assemblyList = "Game.installed\nGame.Missing\nGame.Later";
  missingAssembly.Image("Game.Later", "Game.Later");
  DllBundle malformed = Copy("installed");
  malformed.assemblyList = "Game.Broken\nGame.installed";
  malformed.assets["Game.Broken"] = Bytes{'G', 'C', 'A', 'I', 1};
  const Case cases[] = {
      {"no candidate exists", [] {}, "[AOT] csharpdll.bundle opens from none of its places: ", {}},
      {"no candidate opens",
       [this] {
         Damage(InstalledCopy());
         package.entries["assets/csharpdll.bundle"] = "not a bundle";
       },
       "[AOT] csharpdll.bundle opens from none of its places: ",
       {}},
      {"metadata list missing",
       installed(noMetadataList),
       "holds no list \"patchedAOTAssemblyList\"",
       {}},
      {"assembly list missing",
       installed(noAssemblyList),
       "holds no list \"HotUpdateAssemblyList\"",
       {}},
      {"listed assembly missing",
       installed(missingAssembly),
       "holds no assembly \"Game.Missing\" listed in \"HotUpdateAssemblyList\"",
       {{1, 3, 0}, {2, 3, 1}}},
      {"malformed image", installed(malformed), "the assembly \"Game.Broken\" of ", {{1, 2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.arrange();
    bool noCopy = std::string(c.name) == "no candidate exists";
    ASSERT_NO_FATAL_FAILURE(BootAndLoad());
    auto errors = m_Log->Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    EXPECT_EQ(progress, c.progress);
    EXPECT_EQ(completions, 0);
    Names events = BridgeEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "start_update_main_asset_end"), 0);
    EXPECT_TRUE(Eng().QuitRequested());
    EXPECT_EQ(Eng().ExitCode(), GameAOT::kDllLoadFailureExitCode);
    EXPECT_EQ(Eng().ExitCode(), 5);
    if (noCopy) {
      // Every place is named with what went wrong there.
      EXPECT_NE(errors[0].find(DebugCopy() + ": no such file"), std::string::npos);
      ASSERT_GE(AOT::BundleLoadPaths().size(), 2u);
      EXPECT_NE(errors[0].find(AOT::BundleLoadPaths()[1] + ": no such file"), std::string::npos);
      EXPECT_NE(errors[0].find("csharpdll.bundle"), std::string::npos);
    }
  }
  // The rejected image is named with the runtime's reason; nothing after it is loaded.
  ASSERT_FALSE(m_Log->Messages(LogLevel::Error).empty());
  EXPECT_NE(
      m_Log->Messages(LogLevel::Error)[0].find("is rejected by the managed-code runtime: BadImage"),
      std::string::npos);
  EXPECT_TRUE(LoadedAssemblies().empty());
}
