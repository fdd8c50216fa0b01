/*
 * Builds everything a boot scenario needs in one temporary folder: the content of versions 100 and
 * 101, a fault server over it, and a package that asks that server for its version. The
 * constructor then reads both version configurations back and derives the number of downloads and
 * the largest file, from which BoundSeconds works out its time limit. NewDevice hands out a
 * separate folder per run, with a checker that knows both versions.
 */
#include "tests/reliability/Road.h"

#include <filesystem>

#include "content/AAFileProvider.h"
#include "content/AAMgr.h"
#include "engine/core/Files.h"
#include "tools/ContentSource.h"
#include "tools/PackageBuilder.h"

#ifndef SAMPLES_DIR
#error "SAMPLES_DIR must name the samples folder"
#endif

namespace reliability {

namespace fs = std::filesystem;
using engine::File;

namespace {

// Version 101's source: the sample's, with the extra bundles added to its bundle list.
std::string MakeSource(const std::string& folder, const RoadOptions& options) {
  // Works on a copy, so the samples folder is not changed. The copy does not overwrite, so
  // `folder` must not already hold these files.
  fs::copy(std::string(SAMPLES_DIR) + "/content/101", folder, fs::copy_options::recursive);
  engine::Json manifest = engine::ParseJson(File::ReadAllText(folder + "/content.json"));
  // Adds a bundle's folder, its one file and its manifest entry together; the entry reaches the
  // disk only with the final write of content.json.
  auto add = [&](const std::string& name, const std::string& file, const std::string& text) {
    engine::Directory::CreateDirectory(folder + "/bundles/" + name);
    File::WriteAllText(folder + "/bundles/" + name + "/" + file, text);
    manifest["bundles"].push_back({{"name", name}});
  };
  for (int i = 0; i < options.extraBundles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "extra_%03d", i);
    add(name, std::string(name) + "_notes.txt", std::string("notes of ") + name);
  }
  if (options.largeBundleKiB > 0) {
    // Bytes that do not compress, so the bundle file keeps about this size.
    std::string text(static_cast<size_t>(options.largeBundleKiB) * 1024, ' ');
    // A fixed seed gives the same bytes in every run. x % 90 lies in 0 to 89, so the characters
    // run from '!' (33) to 'z' (122) and the file stays printable text without spaces.
    std::uint32_t x = 2463534242u;
    for (char& c : text) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = static_cast<char>('!' + x % 90);
    }
    add("large", "large_payload.txt", text);
  }
  File::WriteAllText(folder + "/content.json", manifest.dump(2));
  return folder;
}

}  // namespace

tools::BuiltContent BuildNextVersion(const std::string& scratch, const RoadOptions& options,
                                     const std::string& cdn) {
  tools::BuiltContent built =
      tools::BuildContent(tools::ContentSource::Read(MakeSource(scratch, options)),
                          tools::ContentLayout::Server(101), cdn);
  // The hash is emptied in the returned configuration and in the written file, so the two agree.
  if (options.largeBundleKiB > 0 && options.largeWithoutMd5) {
    built.versionConfig["Bundles"]["large"]["HashCode"] = "";
    File::WriteAllText(cdn + "/Android/101_versionconfig.json",
                       engine::DumpJson(built.versionConfig, 2));
  }
  return built;
}

Road::Road(RoadOptions options) {
  m_Cdn = m_Dir / "cdn";
  engine::Directory::CreateDirectory(m_Cdn);
  tools::VersionServiceOptions service;
  service.secret = kSecret;
  service.version = 101;
  service.intranet = 101;
  m_Server = std::make_unique<FaultServer>(m_Cdn, service);

  tools::BuildContent(tools::ContentSource::Read(std::string(SAMPLES_DIR) + "/package/content"),
                      tools::ContentLayout::Server(100), m_Cdn);
  tools::BuiltContent built = BuildNextVersion(m_Dir / "source101", options, m_Cdn);

  // The server has to exist by now, because its URL is written into the package.
  tools::PackageBuildOptions package;
  package.sourceDir = std::string(SAMPLES_DIR) + "/package";
  package.outFile = m_Dir / "sample.apk";
  package.sets = {{"AssetServerUrl", m_Server->Url(FaultServer::kVersionPath)},
                  {"CenterSecret", kSecret},
                  {"PlatformId", kPlatformId}};
  tools::BuildPackage(package);
  m_Package = package.outFile;

  m_Old = ContentState::From("100", File::ReadAllText(m_Cdn + "/Android/100_versionconfig.json"));
  m_New = ContentState::From("101", File::ReadAllText(m_Cdn + "/Android/101_versionconfig.json"));
  // A bundle listed without a hash gets its MD5 from the build result instead. The key changes on
  // the way: "Android/bundles/large.bundle" on the server becomes "aa/bundles/large.bundle".
  for (auto& [name, info] : m_New.config.at("Bundles").items()) {
    if (!info.value("HashCode", "").empty()) continue;
    for (const tools::BuiltFile& file : built.files)
      if (file.path == "Android/bundles/" + name + ".bundle")
        m_New.unlistedMd5["aa/bundles/" + name + ".bundle"] = file.md5;
  }
  // Every bundle that differs from the packaged version, then settings, catalog, script and
  // managed code (both change in the sample's next version).
  const engine::Json& oldBundles = m_Old.config.at("Bundles");
  // The contains test comes first, so a bundle new in 101 counts without a lookup in the old list.
  // Three changed bundles, for example, give 3 + 4 = 7 downloads.
  for (auto& [name, info] : m_New.config.at("Bundles").items())
    if (!oldBundles.contains(name) || oldBundles[name]["HashCode"] != info["HashCode"])
      ++m_Downloads;
  m_Downloads += 4;
  for (const tools::BuiltFile& file : built.files)
    m_Largest = std::max(m_Largest, static_cast<int>(file.size));
}

// Adds up the slowest course of a run. A check is three attempts, each with its timeout and a
// second's pause, and every download attempt is charged as if it fetched the largest file. With 7
// downloads that makes 7 + 11 = 18 attempts.
double Road::BoundSeconds() const {
  const double startScreens = 15;
  const double check = 3.0 * (AAMgr::k_CheckVerionTimeout + 1);
  const double attempt =
      m_Largest / AAFileProvider::k_AvgDownloadSpeedPerSecond + AAFileProvider::k_BaseTimeout + 1;
  const double download = (m_Downloads + 11) * attempt;
  // A check before and after the download, and the game's start after it.
  return startScreens + 2 * check + download + 30;
}

// The caller must keep the returned folder as long as it uses `checker`, which works on paths
// inside it.
std::unique_ptr<testing_support::TempDir> Road::NewDevice(
    std::unique_ptr<InvariantChecker>& checker) {
  auto dir = std::make_unique<testing_support::TempDir>();
  checker = std::make_unique<InvariantChecker>(dir->Path(), "device", m_Old, m_New);
  // Placed before returning, so a snapshot the caller takes next already includes the sentinels.
  checker->PlaceSentinels();
  return dir;
}

}  // namespace reliability
