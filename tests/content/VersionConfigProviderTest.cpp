#include <gtest/gtest.h>

#include <map>
#include <set>

#include "content/AAPath.h"
#include "content/AAVersionConfigProvider.h"
#include "engine/core/Md5.h"
#include "tests/content/UpdateManagerFixture.h"

using namespace engine;
using content_test::BundleRow;
using content_test::Md5Of;
using content_test::VersionConfigText;

namespace {

class VersionConfigProviderTest : public content_test::ManagerTest {
 protected:
  VersionConfigProviderTest() { ResetFolders(); }
  // The client's kept-alive connections close with the engine, before the server stops.
  ~VersionConfigProviderTest() override { m_Engine.reset(); }

  void ResetFolders() {
    if (Directory::Exists(U(""))) Directory::Delete(U(""), true);
    Directory::CreateDirectory(U("aa/bundles"));
    Directory::CreateDirectory(U("aatemp/bundles"));
  }

  // A provider of the installed places, downloading from the test server.
  std::shared_ptr<AAVersionConfigProvider> Provider(
      const std::string& streamingFile = AAPath::AAVersionConfigStreamingFile()) {
    return std::make_shared<AAVersionConfigProvider>(
        streamingFile, AAPath::AAVersionConfigLocalFile(), server.Url("versionconfig.json"),
        AAPath::AAVersionConfigTempFile(), AAPath::AAVersionConfigBaseFile(), false);
  }

  // Serves `downloaded` as the server's copy and runs the download with the comparison.
  AAAsyncResult Compare(AAVersionConfigProvider& provider, const std::string& downloaded) {
    server.Put("versionconfig.json", downloaded);
    Task<AAAsyncResult> task = provider.GetRemoteAssetAsync(false, false, false);
    return Await(task);
  }

  static std::vector<std::string> Names(const OrderedMap<AABundleInfo>& table) {
    std::vector<std::string> out;
    for (auto& [name, info] : table) out.push_back(name);
    return out;
  }

  content_test::ContentServer server;
};

const std::vector<BundleRow> kInstalled = {{"zeta", Md5Of('a'), 10}, {"alpha", Md5Of('b'), 20}};

}  // namespace

TEST_F(VersionConfigProviderTest, TheComparisonListsNewAndChangedBundlesInFileOrder) {
  const Json catalog = {{"AddressableCatalogMd5", Md5Of('c')},
                        {"AddressableCatalogFileSize", 300},
                        {"AddressableSettingsFileSize", 50}};
  struct Case {
    const char* what;
    std::optional<std::string> installed;  // none: no installed copy
    std::string downloaded;
    std::vector<std::string> localFiles;  // files in the installed bundles folder
    std::vector<std::string> update;
    std::int64_t size;
    std::optional<std::string> catalogMd5;
  };
  const Case cases[] = {
      {"identical copies",
       VersionConfigText(kInstalled, catalog),
       VersionConfigText(kInstalled, catalog),
       {},
       {},
       0,
       std::nullopt},
      {"a hash that differs in letter case",
       VersionConfigText(kInstalled),
       VersionConfigText({{"zeta", Md5Of('A'), 10}, {"alpha", Md5Of('b'), 20}}),
       {},
       {"zeta"},
       10,
       std::nullopt},
      {"a new bundle whose file is already there",
       VersionConfigText(kInstalled),
       VersionConfigText(
           {{"zeta", Md5Of('a'), 10}, {"fresh", Md5Of('d'), 4}, {"alpha", Md5Of('b'), 20}}),
       {"fresh.bundle"},
       {"fresh"},
       4,
       std::nullopt},
      {"a bundle only the installed copy lists",
       VersionConfigText(kInstalled),
       VersionConfigText({{"alpha", Md5Of('b'), 20}}),
       {"zeta.bundle"},
       {},
       0,
       std::nullopt},
      {"one changed bundle with the catalog and settings",
       VersionConfigText(kInstalled),
       VersionConfigText({{"zeta", Md5Of('e'), 1000}, {"alpha", Md5Of('b'), 20}}, catalog),
       {},
       {"zeta"},
       1350,
       Md5Of('c')},
      {"a hash that appears",
       VersionConfigText({{"zeta", std::nullopt, 10}}),
       VersionConfigText({{"zeta", Md5Of('a'), 10}, {"mid", std::nullopt, 3}}),
       {},
       {"zeta", "mid"},
       13,
       std::nullopt},
      {"no installed copy",
       std::nullopt,
       VersionConfigText(
           {{"zeta", Md5Of('a'), 10}, {"mid", Md5Of('f'), 5}, {"alpha", Md5Of('b'), 20}}),
       {},
       {"zeta", "mid", "alpha"},
       35,
       std::nullopt},
      {"an installed copy that is not valid",
       std::string(R"({"Bundles": {"zeta": )"),
       VersionConfigText(kInstalled),
       {},
       {"zeta", "alpha"},
       30,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetFolders();
    if (c.installed) Write(AAPath::AAVersionConfigLocalFile(), *c.installed);
    for (const std::string& file : c.localFiles) Write(U("aa/bundles/" + file), "bytes");
    m_Log->Clear();
    auto provider = Provider();

    AAAsyncResult result = Compare(*provider, c.downloaded);
    EXPECT_TRUE(result.Success) << result.Error;
    EXPECT_EQ(m_Log->Contains("counts as missing"),
              std::string_view(c.what) == "an installed copy that is not valid");
    EXPECT_EQ(Names(provider->UpdateBundles()), c.update);
    EXPECT_EQ(provider->UpdateBundleSize(), c.size);
    EXPECT_FALSE(provider->UpdateLua());
    EXPECT_FALSE(provider->UpdateCSharp());
    EXPECT_EQ(provider->UpdateCatalogMd5(), c.catalogMd5);
    EXPECT_EQ(provider->UpdateCatalogSize(), c.catalogMd5 ? 300 : 0);
    EXPECT_EQ(provider->UpdateSettingSize(), c.catalogMd5 ? 50 : 0);
    std::vector<std::string> lines = {"tovrek UpdateBundles count " +
                                      std::to_string(c.update.size())};
    for (const std::string& name : c.update) lines.push_back("tovrek download file " + name);
    std::vector<std::string> logged = LinesStartingWith("tovrek UpdateBundles");
    for (const std::string& line : LinesStartingWith("tovrek download file"))
      logged.push_back(line);
    EXPECT_EQ(logged, lines);
    // Nothing on disk is deleted or looked at.
    for (const std::string& file : c.localFiles) EXPECT_TRUE(File::Exists(U("aa/bundles/" + file)));
  }
}

TEST_F(VersionConfigProviderTest,
       ScriptAndManagedCodeBundlesCountAsChangedWhenTheirMd5TextsDiffer) {
  // none: the key is left out (empty text); a JSON null is none.
  struct Case {
    std::optional<Json> installed;
    std::optional<Json> downloaded;
    bool changed;
  };
  const Json m1 = Md5Of('1'), m2 = Md5Of('2');
  const Case cases[] = {
      {std::nullopt, std::nullopt, false},
      {m1, m1, false},
      {std::nullopt, m1, true},
      {m1, std::nullopt, true},
      {m1, m2, true},
      {Json(""), Json(nullptr), true},
  };
  auto config = [](const std::optional<Json>& md5) {
    Json extra = {{"LuaScriptFileSize", 11}, {"CSharpFileSize", 22}};
    if (md5) {
      extra["LuaFileMd5"] = *md5;
      extra["CSharpFileMd5"] = *md5;
    }
    return VersionConfigText(kInstalled, extra);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.installed ? DumpJson(*c.installed) : "missing") + " -> " +
                 (c.downloaded ? DumpJson(*c.downloaded) : "missing"));
    ResetFolders();
    Write(AAPath::AAVersionConfigLocalFile(), config(c.installed));
    auto provider = Provider();
    AAAsyncResult result = Compare(*provider, config(c.downloaded));
    ASSERT_TRUE(result.Success) << result.Error;
    EXPECT_EQ(provider->UpdateLua(), c.changed);
    EXPECT_EQ(provider->UpdateCSharp(), c.changed);
    EXPECT_EQ(provider->UpdateLuaSize(), c.changed ? 11 : 0);
    EXPECT_EQ(provider->UpdateCSharpSize(), c.changed ? 22 : 0);
    std::optional<std::string> expectedMd5;
    if (c.changed && !c.downloaded) expectedMd5 = "";
    if (c.changed && c.downloaded && c.downloaded->is_string())
      expectedMd5 = c.downloaded->get<std::string>();
    EXPECT_EQ(provider->UpdateLuaMd5(), expectedMd5);
    EXPECT_EQ(provider->UpdateCSharpMd5(), expectedMd5);
    // A changed script bundle alone brings no bundle, catalog or settings bytes.
    EXPECT_TRUE(provider->UpdateBundles().empty());
    EXPECT_EQ(provider->UpdateBundleSize(), 0);
  }
}

TEST_F(VersionConfigProviderTest,
       ResultsStayUntilTheNextComparisonAndAFailedDownloadComparesNothing) {
  const Json m1 = Md5Of('1'), m2 = Md5Of('2');
  Write(AAPath::AAVersionConfigLocalFile(),
        VersionConfigText({{"zeta", Md5Of('a'), 10}}, {{"LuaFileMd5", m1}}));
  auto provider = Provider();
  auto expectFirstResults = [&] {
    EXPECT_EQ(Names(provider->UpdateBundles()), std::vector<std::string>{"zeta"});
    EXPECT_EQ(provider->UpdateBundleSize(), 360);
    EXPECT_EQ(provider->UpdateCatalogMd5(), Md5Of('c'));
    EXPECT_EQ(provider->UpdateCatalogSize(), 300);
    EXPECT_EQ(provider->UpdateSettingSize(), 50);
    EXPECT_TRUE(provider->UpdateLua());
    EXPECT_EQ(provider->UpdateLuaMd5(), m2.get<std::string>());
  };
  AAAsyncResult first =
      Compare(*provider,
              VersionConfigText({{"zeta", Md5Of('b'), 10}}, {{"LuaFileMd5", m2},
                                                             {"AddressableCatalogMd5", Md5Of('c')},
                                                             {"AddressableCatalogFileSize", 300},
                                                             {"AddressableSettingsFileSize", 50}}));
  ASSERT_TRUE(first.Success) << first.Error;
  expectFirstResults();

  // A copy left by an earlier run is deleted before the download; the failed download is handed
  // back as it is and compares nothing.
  Write(AAPath::AAVersionConfigTempFile(), VersionConfigText({{"stale", Md5Of('d'), 1}}));
  server.Fail("versionconfig.json", 404, 1);
  AAAsyncResult failed = Compare(*provider, VersionConfigText({{"other", Md5Of('d'), 1}}));
  EXPECT_FALSE(failed.Success);
  EXPECT_EQ(failed.Error, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(failed.FullPath, server.Url("versionconfig.json"));
  EXPECT_FALSE(File::Exists(AAPath::AAVersionConfigTempFile()));
  expectFirstResults();

  // Nothing changed against the installed copy: the bundle list and total are recomputed, while
  // the catalog and settings values (a changed bundle brings them) and the script flag stay.
  AAAsyncResult third =
      Compare(*provider,
              VersionConfigText({{"zeta", Md5Of('a'), 10}}, {{"LuaFileMd5", m1},
                                                             {"AddressableCatalogMd5", Md5Of('e')},
                                                             {"AddressableCatalogFileSize", 999}}));
  ASSERT_TRUE(third.Success) << third.Error;
  EXPECT_TRUE(provider->UpdateBundles().empty());
  EXPECT_EQ(provider->UpdateBundleSize(), 0);
  EXPECT_EQ(provider->UpdateCatalogMd5(), Md5Of('c'));
  EXPECT_EQ(provider->UpdateCatalogSize(), 300);
  EXPECT_EQ(provider->UpdateSettingSize(), 50);
  EXPECT_TRUE(provider->UpdateLua());
  EXPECT_EQ(provider->UpdateLuaMd5(), m2.get<std::string>());
}

TEST_F(VersionConfigProviderTest, ADownloadedCopyThatIsNotValidOrLeavesTheBundlesFolderFails) {
  Write(AAPath::AAVersionConfigLocalFile(), VersionConfigText(kInstalled));
  auto named = [](const std::string& name) { return VersionConfigText({{name, Md5Of('a'), 1}}); };
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {"cut short", R"({"Bundles": )", "is not valid"},
      {"not an object", "[1]", "is not valid"},
      {"a size given as text", R"({"Bundles": {"a": {"Size": "ten"}}})", "is not valid"},
      {"a parent folder", named("../evil"), "it contains \"/\""},
      {"an absolute path", named("/tmp/evil"), "it contains \"/\""},
      {"a dot-dot name", named(".."), "it names a folder"},
      {"a NUL", named(std::string("a\0b", 3)), "a control character"},
      {"a line feed", named("a\nb"), "a control character"},
      // Names that stay inside the folder.
      {"an empty name", named(""), ""},
      {"a backslash", named("a\\b"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto provider = Provider();
    const size_t comparisons = m_Log->Count("tovrek UpdateBundles count");
    AAAsyncResult result = Compare(*provider, c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(result.Success) << result.Error;
      EXPECT_EQ(provider->UpdateBundles().size(), 1u);
      continue;
    }
    EXPECT_FALSE(result.Success);
    EXPECT_EQ(result.FullPath, AAPath::AAVersionConfigTempFile());
    EXPECT_NE(result.Error.find(c.error), std::string::npos) << result.Error;
    EXPECT_EQ(m_Log->Count("tovrek UpdateBundles count"), comparisons);  // nothing compared
  }
}

TEST_F(VersionConfigProviderTest, TheInstallTimeSetHoldsTheFileNamesOfTheBundlesInTheBaseCopy) {
  const std::string base = VersionConfigText({{"p0", Md5Of('1'), 1, 0},
                                              {"p1", Md5Of('2'), 1, 1},
                                              {"p2", Md5Of('3'), 1, 2},
                                              {"q0", Md5Of('4'), 1, 0}});
  struct Case {
    const char* what;
    bool smallPack;
    std::optional<std::string> baseCopy;
    bool installed;
    std::set<std::string> expected;
  };
  const Case cases[] = {
      {"no base copy", false, std::nullopt, true, {}},
      {"full package", false, base, true, {"p0.bundle", "p1.bundle", "p2.bundle", "q0.bundle"}},
      {"small pack", true, base, true, {"p0.bundle", "q0.bundle"}},
      {"a base copy that is not valid", true, std::string("{"), true, {}},
      {"no configuration loaded yet", false, base, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AAMgr::ResetInstance();
    ResetFolders();
    m_Log->Clear();
    if (c.installed) Write(AAPath::AAVersionConfigLocalFile(), base);
    if (c.baseCopy) Write(AAPath::AAVersionConfigBaseFile(), *c.baseCopy);
    AAMgr& mgr = StartManager(c.smallPack);
    ASSERT_NE(mgr.AAVersionConfig(), nullptr);
    const auto& set = mgr.AAVersionConfig()->InstallTimeBundles();
    EXPECT_EQ(std::set<std::string>(set.begin(), set.end()), c.expected);
    EXPECT_EQ(m_Log->Contains("no bundle counts as shipped"), c.baseCopy == "{");
  }
}

TEST_F(VersionConfigProviderTest, TheFirstStartCopiesThePackagedCopyByteForByteWithItsBase) {
  const std::string packaged = "  " + VersionConfigText({{"p0", Md5Of('1'), 1, 0}}) + "\n\n";
  const std::string& local = AAPath::AAVersionConfigLocalFile();
  const std::string& base = AAPath::AAVersionConfigBaseFile();
  const std::string installed = VersionConfigText({{"old", Md5Of('2'), 1, 0}});
  package.entries["assets/aa/versionconfig.json"] = packaged;
  package.Install();
  for (const char* what : {"first start", "already installed", "no packaged copy"}) {
    SCOPED_TRACE(what);
    const std::string_view w = what;
    ResetFolders();
    if (w == "already installed") Write(local, installed);
    const std::string streaming = w == "no packaged copy"
                                      ? Path::Combine(AAPath::StreamingAssetsPath(), "aa/none.json")
                                      : AAPath::AAVersionConfigStreamingFile();
    auto provider = Provider(streaming);
    m_Log->Clear();
    Task<void> task = provider->InitAssetAsync();
    Await(task);
    if (w == "first start") {
      EXPECT_EQ(File::ReadAllText(local), packaged);
      EXPECT_EQ(File::ReadAllText(base), packaged);
      ASSERT_TRUE(provider->Config().has_value());
      EXPECT_NE(provider->AllBundles().Find("p0"), nullptr);
      EXPECT_EQ(provider->InstallTimeBundles().count("p0.bundle"), 1u);
      EXPECT_TRUE(provider->HasVersionFile());
    } else if (w == "already installed") {
      EXPECT_EQ(File::ReadAllText(local), installed);
      EXPECT_FALSE(File::Exists(base));
      EXPECT_NE(provider->AllBundles().Find("old"), nullptr);
    } else {
      EXPECT_EQ(m_Log->Messages(LogLevel::Warning),
                std::vector<std::string>{"[AAFileProvider] StreamingAsset2Local Failed, src: " +
                                         streaming + ", dst: " + local});
      EXPECT_FALSE(File::Exists(local));
      EXPECT_FALSE(File::Exists(base));
      EXPECT_FALSE(provider->Config().has_value());
      EXPECT_FALSE(provider->HasVersionFile());
      EXPECT_TRUE(m_Log->Contains("[VersionConfig] file is not exists " + local));
    }
  }
}

TEST_F(VersionConfigProviderTest, TheBuiltInShadersCheckDeletesAtMostOneMismatchingBundle) {
  const std::string good = Md5::ComputeHex(std::string_view("good"));
  const std::string bad = Md5Of('0');
  struct Entry {
    std::string name;
    std::optional<std::string> hash;
    bool onDisk;
  };
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::vector<std::string> checked;  // in order
    std::string deleted;
  };
  const Case cases[] = {
      {"a match stays, the first mismatch goes and ends the walk",
       {{"enginebuiltinshaders_a", good, true},
        {"ui_main", bad, true},
        {"x_enginebuiltinshaders_b", bad, true},
        {"enginebuiltinshaders_c", bad, true}},
       {"enginebuiltinshaders_a", "x_enginebuiltinshaders_b"},
       "x_enginebuiltinshaders_b"},
      {"an entry without a hash ends the check",
       {{"enginebuiltinshaders_a", std::nullopt, true}, {"enginebuiltinshaders_c", bad, true}},
       {}},
      {"an empty hash ends the check",
       {{"enginebuiltinshaders_a", "", true}, {"enginebuiltinshaders_c", bad, true}},
       {}},
      {"a missing file ends the check",
       {{"enginebuiltinshaders_a", good, false}, {"enginebuiltinshaders_c", bad, true}},
       {}},
      {"the name test is case-sensitive", {{"EngineBuiltinShaders", bad, true}}, {}},
  };
  auto path = [&](const std::string& name) { return U("aa/bundles/" + name + ".bundle"); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetFolders();
    std::vector<BundleRow> rows;
    for (const Entry& e : c.entries) {
      rows.push_back({e.name, e.hash, 4});
      if (e.onDisk) Write(path(e.name), "good");
    }
    Write(AAPath::AAVersionConfigLocalFile(), VersionConfigText(rows));
    m_Log->Clear();
    auto provider = Provider();

    std::vector<std::string> lines = {"tovrek CheckAndCleanFiles start"};
    for (const std::string& name : c.checked)
      lines.push_back("tovrek CheckAndCleanFiles " + path(name));
    if (!c.deleted.empty())
      lines.push_back("tovrek CheckAndCleanFiles false delete " + path(c.deleted) + " " + good +
                      " " + bad);
    EXPECT_EQ(LinesStartingWith("tovrek CheckAndCleanFiles"), lines);
    for (const Entry& e : c.entries)
      EXPECT_EQ(File::Exists(path(e.name)), e.onDisk && e.name != c.deleted) << e.name;
    EXPECT_TRUE(provider->Config().has_value());
  }
}

TEST_F(VersionConfigProviderTest, CompareFastFollowGroupsTheBundlesOfEachPackThatAreNotThere) {
  const std::string config = VersionConfigText({{"shipped", Md5Of('1'), 1, 0},
                                                {"a2", Md5Of('2'), 10, 2},
                                                {"c3", Md5Of('3'), 5, 3},
                                                {"here2", Md5Of('4'), 7, 2},
                                                {"b2", Md5Of('5'), 20, 2}});
  Write(AAPath::AAVersionConfigLocalFile(), config);
  Write(AAPath::AAVersionConfigBaseFile(), config);
  Write(U("aa/bundles/here2.bundle"), "bytes");
  AAMgr& mgr = StartManager(true);
  std::shared_ptr<AAVersionConfigProvider> provider = mgr.AAVersionConfig();
  ASSERT_NE(provider, nullptr);
  for (int round = 1; round <= 2; ++round) {  // every call starts over
    SCOPED_TRACE(round);
    m_Log->Clear();
    provider->CompareFastFollow();
    const auto& packs = provider->FastFollowBundles();
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(Names(packs.at(2).Bundles), (std::vector<std::string>{"a2", "b2"}));
    EXPECT_EQ(packs.at(2).Size, 30);
    EXPECT_EQ(Names(packs.at(3).Bundles), std::vector<std::string>{"c3"});
    EXPECT_EQ(packs.at(3).Size, 5);
    ASSERT_NE(packs.at(2).Bundles.Find("b2"), nullptr);
    EXPECT_EQ(packs.at(2).Bundles.Find("b2")->GetBundleName(), "b2");
    EXPECT_EQ(LinesStartingWith("tovrek CompareFastFollow"),
              std::vector<std::string>{
                  "tovrek CompareFastFollow FastFollowBundles count: 2, size: 35 bytes"});
  }
  // The bundles left out go into the install-time set by bare name, which no lookup matches.
  EXPECT_EQ(provider->InstallTimeBundles().count("shipped"), 1u);
  EXPECT_EQ(provider->InstallTimeBundles().count("here2"), 1u);
  EXPECT_FALSE(mgr.HasFile("a2.bundle"));
  EXPECT_EQ(provider->FastFollowPackCount(), 0);
}
