// Network faults on the boot road: the version service and the content server refusing, never
// answering, answering errors, HTML, cut or wrong bodies and redirects, for a while or for good.
#include "tests/reliability/ScenarioFixture.h"
#include "tests/support/NetTestSupport.h"
#include "tools/PackageBuilder.h"

using namespace reliability;

namespace {

class NetworkFaultTest : public ScenarioTest {
 protected:
  // Download attempts of one file, as the log reports them.
  int Attempts(const BootOutcome& outcome, const std::string& path) {
    const std::string prefix = "FastFollow RunUpdateAssetTask Download " + Server().Url(path);
    int failed = 0;
    for (const std::string& line : outcome.logLines)
      if (line.rfind(prefix + " Failed", 0) == 0) ++failed;
    return failed;
  }
};

struct Case {
  const char* name;
  std::string path;
  FaultRule rule;
  Expect expect;
  int hits;  // requests of the path in the run (-1: not counted)
};

}  // namespace

TEST_F(NetworkFaultTest, TheVersionServiceFailingEndsInTheErrorDialogWithTheOldVersion) {
  const std::string version = FaultServer::kVersionPath;
  // The intro's info request goes to the service too, once, whether or not the intro is over.
  const std::vector<Case> cases = {
      {"never answered", version, {Fault::Hang}, Expect::Dialog, 1 + 3},
      {"404", version, {Fault::Status, 404}, Expect::Dialog, 1 + 3},
      {"500", version, {Fault::Status, 500}, Expect::Dialog, 1 + 3},
      {"503", version, {Fault::Status, 503}, Expect::Dialog, 1 + 3},
      {"an HTML page", version, {Fault::Html}, Expect::Dialog, 1 + 3},
      {"cut short", version, {Fault::Truncate}, Expect::Dialog, 1 + 3},
      {"reset", version, {Fault::Reset}, Expect::Dialog, 1 + 3},
      {"a redirect loop", version, {Fault::RedirectLoop}, Expect::Dialog, -1},
      // The intro's request and the first check's first attempt fail (in whichever order they
      // come), the second attempt passes, and the check after the update asks once more.
      {"failing twice", version, {Fault::Status, 503, 2}, Expect::Loaded, 4},
  };
  for (const Case& c : cases) {
    SetUp();
    Server().SetFault(c.path, c.rule);
    BootOutcome outcome = RunScenario(std::string("version service: ") + c.name, c.expect);
    if (c.hits >= 0) {
      EXPECT_EQ(Server().Hits(c.path), c.hits) << c.name;
    }
    if (c.expect == Expect::Dialog) RunAgainWithoutFaults(c.name);
  }
}

TEST_F(NetworkFaultTest, ARefusedConnectionEndsInTheErrorDialog) {
  // The version service's port closed: the package asks a port nobody listens on.
  tools::PackageBuildOptions package;
  package.sourceDir = std::string(SAMPLES_DIR) + "/package";
  package.outFile = m_Output / "refused.apk";
  package.sets = {
      {"AssetServerUrl", "http://127.0.0.1:" + std::to_string(net_test::ClosedPort()) + "/version"},
      {"CenterSecret", Road::kSecret}};
  tools::BuildPackage(package);
  RunScenario("version service refused", Expect::Dialog, package.outFile);

  // The content server refused: the answer's content root is a closed port.
  SetUp();
  Server().SetBody(FaultServer::kVersionPath,
                   Answer("http://127.0.0.1:" + std::to_string(net_test::ClosedPort()) + "/cdn"));
  RunScenario("content server refused", Expect::Dialog);
  RunAgainWithoutFaults("content server refused");
}

TEST_F(NetworkFaultTest, ABundleFailingForAWhileIsFetchedAgainAndFailingForGoodEndsTheRun) {
  const std::string ui = Road::BundlePath("ui");
  // The download list's length N (settings and catalog included): N + 11 attempts, then the end.
  const int budget = R().Downloads() + 11;
  const std::vector<Case> cases = {
      {"404 for good", ui, {Fault::Status, 404}, Expect::Dialog, budget},
      {"500 three times", ui, {Fault::Status, 500, 3}, Expect::Loaded, 4},
      {"503 for good", ui, {Fault::Status, 503}, Expect::Dialog, budget},
      {"an HTML page once", ui, {Fault::Html, 200, 1}, Expect::Loaded, 2},
      {"an HTML page for good", ui, {Fault::Html}, Expect::Dialog, budget},
      {"cut short once", ui, {Fault::Truncate, 200, 1}, Expect::Loaded, 2},
      {"reset mid-way twice", ui, {Fault::Reset, 200, 2}, Expect::Loaded, 3},
      {"wrong bytes once", ui, {Fault::WrongBytes, 200, 1}, Expect::Loaded, 2},
      {"wrong bytes for good", ui, {Fault::WrongBytes}, Expect::Dialog, budget},
      {"never answered once", ui, {Fault::Hang, 200, 1}, Expect::Loaded, 2},
      {"one redirect", ui, {Fault::Redirect, 302, 1, ui + "?moved"}, Expect::Loaded, 2},
      {"a redirect loop", ui, {Fault::RedirectLoop}, Expect::Dialog, -1},
      {"the managed code 500 for good",
       Road::TopPath("csharpdll.bundle"),
       {Fault::Status, 500},
       Expect::Dialog,
       budget},
  };
  for (const Case& c : cases) {
    SetUp();
    Server().SetFault(c.path, c.rule);
    BootOutcome outcome = RunScenario(c.name, c.expect);
    if (c.hits >= 0) {
      EXPECT_EQ(Server().Hits(c.path), c.hits) << c.name;
    }
    if (c.expect == Expect::Dialog) {
      EXPECT_EQ(Attempts(outcome, c.path), budget) << c.name;
      RunAgainWithoutFaults(c.name);
    }
  }
}

TEST_F(NetworkFaultTest, UnverifiedFilesAnsweredWithHtmlEndInTheErrorDialog) {
  // The version configuration has no MD5 to check: an HTML page is read as one and fails the
  // check, so the device keeps its version.
  Server().SetFault(Road::TopPath("versionconfig.json"), {Fault::Html});
  RunScenario("the version configuration as HTML", Expect::Dialog);
  RunAgainWithoutFaults("the version configuration as HTML");

  // The settings file has none either, but its listed size: the page is not the file, every
  // attempt fails, and the device keeps its version.
  SetUp();
  Server().SetFault(Road::TopPath("settings.json"), {Fault::Html});
  RunScenario("the settings file as HTML", Expect::Dialog);
  RunAgainWithoutFaults("the settings file as HTML");
}

class BatchFaultTest : public ScenarioTest {
 protected:
  // Eight changed bundles: the first batch of downloads is all bundles.
  static void SetUpTestSuite() { SetUpRoad({.extraBundles = 5}); }
};

TEST_F(BatchFaultTest, AllEightTransfersOfABatchFailingAtOnceAreFetchedAgain) {
  Server().SetPrefixFault("/cdn/Android/bundles/", {Fault::Reset, 200, 8});
  RunScenario("a whole batch reset", Expect::Loaded);
  std::vector<std::string> requests = Server().Requests();
  int resets = 0;
  for (const std::string& line : requests)
    if (line.find(" reset") != std::string::npos) ++resets;
  EXPECT_EQ(resets, 8);
}
