// Builds a small application package (a zip) from entries kept in memory, installs it as the
// process's package and the running engine's data path. Tests change entries, then Install().
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/ZipArchive.h"
#include "tests/support/TestEngine.h"

namespace testing_support {

// Entries map archive paths to contents, and none of them reach disk until Install() writes the
// zip, opens it and publishes it as the process-wide package. A later change to entries needs
// another Install() to take effect. The constructor supplies an app description and an asset
// configuration, which a test may replace or remove first.
class PackageFixture {
 public:
  PackageFixture() {
    entries["app.json"] =
        R"({"identifier": "com.example.game", "version": "1.0.0", "platform": "Android"})";
    entries["resources/assetconfig.json"] =
        R"({"AssetServerUrl": "http://127.0.0.1:1/version", "PlatformId": "7", "VersionId": 100,
            "CenterSecret": "canary-secret-xyz987", "OpenHotUpdate": true})";
  }
  // Clears the process-wide package so that a later test in the same binary does not find this
  // one.
  ~PackageFixture() { engine::Resources::SetPackage(nullptr); }

  void SetResource(const std::string& nameWithExtension, const std::string& text) {
    entries["resources/" + nameWithExtension] = text;
  }
  void Remove(const std::string& entry) { entries.erase(entry); }

  std::shared_ptr<engine::ApplicationPackage> Install() {
    engine::ZipWriter zip;
    for (auto& [name, text] : entries) zip.Add(name, std::string_view(text));
    std::string path = m_Dir / "app.apk";
    zip.Write(path);
    auto package = engine::ApplicationPackage::Open(path);
    engine::Resources::SetPackage(package);
    // Without a running engine only the package is set, so an engine created afterwards does not
    // receive these paths from here.
    if (engine::Engine::HasCurrent()) {
      engine::Engine::Current().App().dataPath = package->Path();
      engine::Engine::Current().App().streamingAssetsPath = package->StreamingAssetsUrl();
      engine::Engine::Current().App().identifier = package->Info().identifier;
    }
    return package;
  }

  std::map<std::string, std::string> entries;

 private:
  TempDir m_Dir;
};

}  // namespace testing_support
