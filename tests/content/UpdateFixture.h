// Update-manager tests: a package at a base content version, a content server holding newer
// versions and the version service's answer, and a recorder of the manager's events.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "boot/AOT.h"
#include "content/AAMgr.h"
#include "engine/async/WorkerPool.h"
#include "engine/core/Json.h"
#include "engine/core/Md5.h"
#include "engine/net/HttpClient.h"
#include "tests/content/ContentTestSupport.h"

namespace content_test {

// The files of one content version, and its version configuration.
struct ContentVersion {
  struct Bundle {
    std::string name;
    std::string bytes;
    int installTimeIndex = 0;
  };
  std::vector<Bundle> bundles;
  std::string lua = "lua-1";
  std::string csharp = "csharp-1";
  std::string catalog = "catalog-1";
  std::string settings = "settings-1";

  static std::string Md5(const std::string& bytes) {
    return engine::Md5::ComputeHex(std::string_view(bytes));
  }
  std::string Config() const {
    engine::Json table = engine::Json::object();
    for (const Bundle& b : bundles)
      table[b.name] = {{"HashCode", Md5(b.bytes)},
                       {"Size", b.bytes.size()},
                       {"InstallTimeIndex", b.installTimeIndex}};
    engine::Json doc = {{"Bundles", table},
                        {"LuaFileMd5", Md5(lua)},
                        {"LuaScriptFileSize", lua.size()},
                        {"AddressableCatalogFileSize", catalog.size()},
                        {"AddressableCatalogMd5", Md5(catalog)},
                        {"AddressableSettingsFileSize", settings.size()},
                        {"CSharpFileMd5", Md5(csharp)},
                        {"CSharpFileSize", csharp.size()}};
    return doc.dump();
  }
  Bundle* Find(const std::string& name) {
    for (Bundle& b : bundles)
      if (b.name == name) return &b;
    return nullptr;
  }
};

class UpdateTest : public ContentTest {
 protected:
  UpdateTest() { base.bundles = {{"ui", "ui-1"}, {"hero", "hero-1"}}; }

  // The package: asset configuration (with `extra` keys merged in) and the base version's files
  // as its streaming assets.
  void InstallPackage(const engine::Json& extra = engine::Json::object()) {
    engine::Json config = {{"AssetServerUrl", server.Url("version")},
                           {"PlatformId", "7"},
                           {"VersionId", 100},
                           {"CenterSecret", "canary-secret-xyz987"},
                           {"OpenHotUpdate", true}};
    config.update(extra);
    package.SetResource("assetconfig.json", config.dump());
    package.entries["assets/aa/versionconfig.json"] = base.Config();
    package.entries["assets/aa/settings.json"] = base.settings;
    package.entries["assets/aa/catalog.bundle"] = base.catalog;
    package.entries["assets/gamelogic.script.bundle"] = base.lua;
    package.entries["assets/csharpdll.bundle"] = base.csharp;
    for (auto& b : base.bundles)
      package.entries["assets/aa/bundles/" + b.name + ".bundle"] = b.bytes;
    package.Install();
  }

  // Puts version `id` on the content server.
  void Serve(int id, const ContentVersion& v) {
    const std::string dir = "Android/";
    const std::string prefix = dir + std::to_string(id) + "_";
    server.Put(prefix + "versionconfig.json", v.Config());
    server.Put(prefix + "settings.json", v.settings);
    server.Put(prefix + "catalog.bundle", v.catalog);
    server.Put(prefix + "gamelogic.script.bundle", v.lua);
    server.Put(prefix + "csharpdll.bundle", v.csharp);
    for (auto& b : v.bundles) server.Put(dir + "bundles/" + b.name + ".bundle", b.bytes);
  }
  static std::string BundlePath(const std::string& name) {
    return "Android/bundles/" + name + ".bundle";
  }

  // The version service's answer; `config` is the app_info config (a text or an object).
  void Answer(const std::string& intranet, const engine::Json& config = "", bool isAllow = true,
              const std::string& extranet = "") {
    engine::Json answer = {{"resultCode", 200},
                           {"message", "ok"},
                           {"data",
                            {{"intranet", intranet},
                             {"extranet", extranet.empty() ? intranet : extranet},
                             {"patch_link", server.Root()},
                             {"is_allow", isAllow},
                             {"app_info", {{"config", config}}}}}};
    server.Put("version", answer.dump());
  }

  // Records the manager's events as short lines.
  void Record() {
    AAMgr& m = AAMgr::Instance();
    m.OnAssetInitStart += [this] { events.push_back("InitStart"); };
    m.OnAssetInitComplete += [this] { events.push_back("InitComplete"); };
    m.OnVersionCheckStart += [this] { events.push_back("CheckStart"); };
    m.OnVersionCheckError += [this](std::string msg, AAMgr::Callback, AAMgr::Callback retry) {
      events.push_back("CheckError " + msg);
      lastRetry = retry;
    };
    m.OnVersionCheckComplete += [this](int count, std::int64_t size) {
      events.push_back("CheckComplete " + std::to_string(count) + " " + std::to_string(size));
    };
    m.OnAssetUpdateStart += [this] { events.push_back("UpdateStart"); };
    m.OnAssetUpdateError += [this](std::string msg) { events.push_back("UpdateError " + msg); };
    m.OnAssetUpdateComplete += [this] { events.push_back("UpdateComplete"); };
    m.OnAssetComplete += [this] { events.push_back("AssetComplete"); };
    m.OnShowConfirm += [this](int code) { events.push_back("Confirm " + std::to_string(code)); };
  }
  bool Saw(const std::string& prefix) const {
    for (const std::string& e : events)
      if (e.rfind(prefix, 0) == 0) return true;
    return false;
  }

  // A whole pass (its checks, downloads, moves and the sync) ends within this much real time.
  static constexpr std::chrono::seconds kPassLimit{60};

  // Runs frames until `done`. While no request is in flight and nothing happens, the clock moves
  // on in steps of 0.1 s (retry pauses) up to `maxSeconds`; a request's own time-out never runs
  // out on a fast clock. Work on the workers (MD5 checks, moves, the disk sync) is waited for in
  // real time, up to kPassLimit.
  bool Pump(const std::function<bool()>& done, double maxSeconds = 120) {
    double moved = 0;
    auto giveUp = std::chrono::steady_clock::now() + kPassLimit;
    while (std::chrono::steady_clock::now() < giveUp) {
      for (int i = 0; i < 50; ++i) {
        if (done()) return true;
        Frame();
      }
      if (done()) return true;
      engine::HttpClient* http = Eng().FindService<engine::HttpClient>();
      // Background work (checks, moves, the sync) takes real time the clock must not race past.
      if (moved > maxSeconds) break;
      if ((http && http->InFlight() > 0) || engine::WorkerPool::Current().Busy() > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      GetClock().Advance(0.1);
      moved += 0.1;
    }
    return done();
  }
  // Init, then frames until the pass has reached one of its resting points.
  void StartAndSettle() {
    Record();
    AAMgr::Instance().Init();
    ASSERT_TRUE(Pump([this] {
      return Saw("CheckComplete") || Saw("AssetComplete") || Saw("CheckError") ||
             Saw("UpdateComplete") || Saw("Confirm");
    }));
  }
  void RunUpdate() {
    AAMgr::Instance().UpdateAssetAsync().Forget();
    ASSERT_TRUE(Pump([this] { return Saw("UpdateComplete") || Saw("UpdateError"); }));
  }
  std::string InstalledId() const { return engine::File::ReadAllText(U("localVersionId.txt")); }

  ContentServer server;
  ContentVersion base;
  std::vector<std::string> events;
  AAMgr::Callback lastRetry;
};

}  // namespace content_test
