// Bad input on the boot road: version answers and version configurations that are not what they
// should be, and damaged files on the device at start. Each ends in the error dialog or in a
// recovery, never in a crash or a write outside the content folders.
#include "tests/reliability/ScenarioFixture.h"

using namespace reliability;
using engine::Json;

namespace {

class BadInputTest : public ScenarioTest {
 protected:
  // The served version configuration with `change` applied.
  static std::string Config(const std::function<void(Json&)>& change) {
    // The change is made on a local object and only its dump is served, so a case differs from the
    // sound configuration in just the fields it touches.
    Json config = R().New().config;
    change(config);
    return config.dump();
  }
};

// One row of a case table: `body` is the exact text served, which need not be JSON, and `expect`
// picks the outcome that the loop checks.
struct TextCase {
  const char* name;
  std::string body;
  Expect expect;
};

// The starting point of the answer cases. Its `patch_link` is only a filler until the test puts
// the server's own address there.
Json ValidAnswer() {
  return {{"resultCode", 200},
          {"message", "ok"},
          {"data",
           {{"intranet", "101"},
            {"extranet", "101"},
            {"patch_link", "PATCH"},
            {"is_allow", false},
            {"app_info", {{"config", "{}"}}}}}};
}

}  // namespace

TEST_F(BadInputTest, VersionAnswersThatAreNotAnswersEndInTheErrorDialog) {
  const std::string patch = Server().Url("/cdn");
  // The address is filled in before the change runs. The other way round, the assignment would
  // index into a `data` that the change may just have erased or set to null.
  auto answer = [&](const std::function<void(Json&)>& change) {
    Json a = ValidAnswer();
    a["data"]["patch_link"] = patch;
    change(a);
    return a.dump();
  };
  // Several rows sit right beside an accepted value: "200" as text passes while 200.5 does not,
  // 1e3 equals 1000 but is held as a double, and 2147483648 is one more than the largest signed
  // 32-bit integer.
  const std::vector<TextCase> cases = {
      {"not JSON", "<<not json>>", Expect::Dialog},
      {"an array", "[1, 2]", Expect::Dialog},
      {"no data", answer([](Json& a) { a.erase("data"); }), Expect::Dialog},
      {"null data", answer([](Json& a) { a["data"] = nullptr; }), Expect::Dialog},
      {"result code as text", answer([](Json& a) { a["resultCode"] = "200"; }), Expect::Loaded},
      {"result code 401", answer([](Json& a) { a["resultCode"] = 401; }), Expect::Dialog},
      {"result code a fraction", answer([](Json& a) { a["resultCode"] = 200.5; }), Expect::Dialog},
      {"null version", answer([](Json& a) { a["data"]["extranet"] = nullptr; }), Expect::Dialog},
      {"version not an integer", answer([](Json& a) { a["data"]["extranet"] = "10x"; }),
       Expect::Dialog},
      {"version 1e3", answer([](Json& a) { a["data"]["extranet"] = 1e3; }), Expect::Dialog},
      {"version past 32 bits", answer([](Json& a) { a["data"]["extranet"] = "2147483648"; }),
       Expect::Dialog},
      {"version as an object", answer([](Json& a) { a["data"]["extranet"] = Json::object(); }),
       Expect::Dialog},
      {"missing app info", answer([](Json& a) { a["data"].erase("app_info"); }), Expect::Dialog},
      {"switches not JSON",
       answer([](Json& a) { a["data"]["app_info"]["config"] = "{minVersion: }"; }), Expect::Loaded},
      {"switch of the wrong type",
       answer([](Json& a) { a["data"]["app_info"]["config"] = R"({"skipUpgrade": [1]})"; }),
       Expect::Loaded},
      {"an older version", answer([](Json& a) { a["data"]["extranet"] = "-7"; }), Expect::Loaded},
  };
  for (const TextCase& c : cases) {
    // GoogleTest runs SetUp once per test, not per row, so the loop repeats it to give each row
    // its own start.
    SetUp();
    Server().SetBody(FaultServer::kVersionPath, c.body);
    BootOutcome outcome = Boot();
    ++s_Scenarios;
    // Both signs are required: exit code 3 without a recorded dialog does not count.
    const bool dialog = outcome.exitCode == 3 && !outcome.dialogs.empty();
    if (c.expect == Expect::Dialog) {
      EXPECT_TRUE(dialog) << c.name << ": " << outcome.Summary();
      ExpectInvariants(c.name, outcome, R().Old().id);
      RunAgainWithoutFaults(c.name);
    } else {
      // The answer still names a version the device can reach (or one it has passed).
      EXPECT_TRUE(outcome.Loaded()) << c.name << ": " << outcome.Summary();
      ExpectInvariants(c.name, outcome, std::nullopt);
    }
  }
}

TEST_F(BadInputTest, VersionConfigurationsThatAreNotValidEndInTheErrorDialog) {
  // 4294967296 is 2 to the power 32, the first value that needs a 33rd bit. The last row is
  // written as raw text because 1e309 is above the largest double, about 1.8e308, so a change made
  // in code could not hold it.
  const std::vector<TextCase> cases = {
      {"not JSON", "{\"Bundles\": ", Expect::Dialog},
      {"an array", "[]", Expect::Dialog},
      {"bundles as a number", Config([](Json& c) { c["Bundles"] = 5; }), Expect::Dialog},
      {"a size as text", Config([](Json& c) { c["Bundles"]["ui"]["Size"] = "10"; }),
       Expect::Dialog},
      {"a size past 32 bits", Config([](Json& c) { c["Bundles"]["ui"]["Size"] = 4294967296LL; }),
       Expect::Dialog},
      {"a size a fraction", Config([](Json& c) { c["Bundles"]["ui"]["Size"] = 2.5; }),
       Expect::Dialog},
      {"a null size", Config([](Json& c) { c["LuaScriptFileSize"] = nullptr; }), Expect::Dialog},
      {"an MD5 as a number", Config([](Json& c) { c["Bundles"]["ui"]["HashCode"] = 7; }),
       Expect::Dialog},
      {"a null bundle", Config([](Json& c) { c["Bundles"]["ui"] = nullptr; }), Expect::Dialog},
      {"a number past a double's range", R"({"Bundles": {}, "LuaScriptFileSize": 1e309})",
       Expect::Dialog},
  };
  for (const TextCase& c : cases) {
    SetUp();
    Server().SetBody(Road::TopPath("versionconfig.json"), c.body);
    RunScenario(std::string("version configuration ") + c.name, c.expect);
    RunAgainWithoutFaults(c.name);
  }
}

TEST_F(BadInputTest, BundleNamesThatWouldLeaveTheirFolderAreRefused) {
  // The explicit length 3 keeps the zero byte and the b after it; without it the string would end
  // at "a". In the next name, z is not a hex digit, so the escape stops at 01.
  const std::vector<std::string> names = {"../x",   "a/../../x",   "../../../vd/csharpdll",
                                          "/tmp/x", "..",          std::string("a\0b", 3),
                                          "a\x01z", "line\nbreak", "back\\..\\..\\x"};
  for (const std::string& name : names) {
    SetUp();
    // The real entry of another bundle is reused, so the new entry is well formed apart from its
    // name.
    Json info = R().New().config["Bundles"]["ui"];
    Server().SetBody(Road::TopPath("versionconfig.json"),
                     Config([&](Json& c) { c["Bundles"][name] = info; }));
    // A body is ready under the bad name, so a client that did ask for it would receive bytes to
    // write.
    Server().SetBody(Road::BundlePath(name), "bytes from outside");
    // The length 4 makes the search cover the slash, the zero byte, the 01 byte and the line
    // break. Of the names above, only the one with backslashes counts as plain.
    const bool plainName =
        name.find_first_of(std::string("/\0\x01\n", 4)) == std::string::npos && name != "..";
    // A backslash is an ordinary character of a file name here: the bundle cannot be fetched
    // (its MD5 is another file's), so the run fails its download instead.
    RunScenario("bundle name " + Json(name).dump(), Expect::Dialog);
    // The dialog alone does not tell a refused name from a failed download; zero requests show
    // that the name was turned down before anything was fetched.
    if (!plainName) {
      EXPECT_EQ(Server().Hits(Road::BundlePath(name)), 0);
    }
  }
}

TEST_F(BadInputTest, ADamagedVersionIdAtStartCountsAsNoneAndTheDeviceIsInstalledAgain) {
  // The third text is too large for 32 bits. The last is four bytes long: the digits 101 followed
  // by a zero byte.
  for (const std::string& text : {std::string("garbage"), std::string(""),
                                  std::string("99999999999"), std::string("101\0", 4)}) {
    SetUp();
    engine::Directory::CreateDirectory(Checker().DataFolder() + "/uasset");
    engine::File::WriteAllText(Checker().DataFolder() + "/uasset/localVersionId.txt", text);
    // Taken again after the write above, so the damaged file belongs to the state the run starts
    // from.
    m_Before = Checker().Snapshot();
    RunScenario("version id " + Json(text).dump(), Expect::Loaded);
  }
}

TEST_F(BadInputTest, ADamagedInstalledVersionConfigurationIsRepairedByTheNextUpdate) {
  // A first run that stops at the error dialog leaves the packaged version installed.
  Server().SetFault(FaultServer::kVersionPath, {Fault::Status, 500});
  RunScenario("the version service failing", Expect::Dialog);
  // Each round needs an installed configuration to damage. The run before the loop provides the
  // first one, and the end of each round prepares the next.
  for (const std::string& text : {std::string("{\"Bundles\": 3"), std::string()}) {
    engine::File::WriteAllText(Checker().DataFolder() + "/uasset/aa/versionconfig.json", text);
    m_Before = Checker().Snapshot();
    // The version service is still set to fail from the run before; left in place, that fault
    // would stop this run at the dialog too.
    Server().ClearFaults();
    RunScenario("a damaged installed version configuration", Expect::Loaded);
    // The run above has loaded, so the device is set up afresh and stopped at the dialog again,
    // which leaves the packaged version installed for the next text.
    SetUp();
    Server().SetFault(FaultServer::kVersionPath, {Fault::Status, 500});
    RunScenario("the version service failing", Expect::Dialog);
  }
}
