// Tests of the update manager's locations and of the version configuration: a manager started with
// updates off (so it completes at once and builds its file-info cache), the content layer reset
// around each test, and version configuration texts built from a few rows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boot/AOT.h"
#include "content/AAMgr.h"
#include "engine/assets/ContentAddressing.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "tests/content/ContentTestSupport.h"

namespace content_test {

struct BundleRow {
  std::string name;
  std::optional<std::string> hash;  // none: no "HashCode" key
  int size = 0;
  int pack = 0;  // "InstallTimeIndex"
};

// A "versionconfig.json" text: the bundles in the given order, then the other keys of `extra`.
inline std::string VersionConfigText(const std::vector<BundleRow>& bundles,
                                     const engine::Json& extra = engine::Json::object()) {
  engine::Json table = engine::Json::object();
  for (const BundleRow& b : bundles) {
    engine::Json entry = engine::Json::object();
    if (b.hash) entry["HashCode"] = *b.hash;
    entry["Size"] = b.size;
    entry["InstallTimeIndex"] = b.pack;
    table[b.name] = std::move(entry);
  }
  engine::Json root = engine::Json::object();
  root["Bundles"] = std::move(table);
  for (auto& [key, value] : extra.items()) root[key] = value;
  return engine::DumpJson(root, 2);
}

// An MD5 text made of one repeated hexadecimal digit.
inline std::string Md5Of(char digit) { return std::string(32, digit); }

class ManagerTest : public ContentTest {
 protected:
  // Installs the package (with `packagedVersionConfig` as its packaged version configuration) and
  // runs the manager's start with updates off until its assets are complete.
  AAMgr& StartManager(bool smallPack,
                      const std::optional<std::string>& packagedVersionConfig = std::nullopt) {
    package.SetResource("assetconfig.json",
                        std::string(R"({"PlatformId": "7", "VersionId": 100, "OpenHotUpdate": false,
                                        "OpenSmallPacket": )") +
                            (smallPack ? "true" : "false") + "}");
    if (packagedVersionConfig)
      package.entries["assets/aa/versionconfig.json"] = *packagedVersionConfig;
    else
      package.Remove("assets/aa/versionconfig.json");
    package.Install();
    AAMgr& mgr = AAMgr::Instance();
    mgr.Init();
    EXPECT_TRUE(WaitUntil([&] { return mgr.IsLoadAssetCompleted(); }))
        << "the manager did not complete its start";
    return mgr;
  }

  // Runs the asset step again, which with updates off rebuilds the file-info cache.
  void RebuildCache() {
    engine::Task<void> task = AAMgr::Instance().InitAssetAsync();
    Await(task);
  }

  static void Write(const std::string& path, std::string_view text) {
    engine::Directory::CreateDirectory(engine::Path::GetDirectoryName(path));
    engine::File::WriteAllText(path, text);
  }

  // The info-level lines that start with `prefix`, in order.
  std::vector<std::string> LinesStartingWith(std::string_view prefix) {
    std::vector<std::string> out;
    for (const std::string& line : m_Log->Messages(engine::LogLevel::Info))
      if (std::string_view(line).starts_with(prefix)) out.push_back(line);
    return out;
  }
};

}  // namespace content_test
