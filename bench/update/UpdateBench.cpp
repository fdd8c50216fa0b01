// The content update, whole: a seeded workload of changed bundles (most 10-200 KB, some 1-10 MB,
// incompressible) built with `gameclient make-content` over a package built with
// `gameclient make-package` at the base version, served by `gameclient serve` on 127.0.0.1, and
// updated by the update manager in-process (tools/UpdateSession.h: the download in batches of
// eight, the MD5 checks, the installation). Measured side by side with a shell peer that fetches
// the same files with curl in strict batches of eight and checks each batch with md5sum; also the
// longest frame during the update, and a second run of an interrupted identical update (every
// temporary copy left valid) with the server's requests counted.
//
//   update_bench [--bundles 2000] [--mb 500] [--rounds 3] [--seed 1]
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/net/BenchProcess.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "tests/support/Process.h"
#include "tools/UpdateSession.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSecret = "sample-secret-012345";  // the sample package's
constexpr int kBaseVersion = 100;
constexpr int kNextVersion = 101;

struct Options {
  int bundles = 2000;
  double megabytes = 500;
  int rounds = 3;
  unsigned seed = 1;
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--bundles") == 0) o.bundles = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--mb") == 0) o.megabytes = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) o.rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--seed") == 0)
      o.seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
  }
  return o;
}

void WriteRandom(const std::string& path, size_t size, std::mt19937_64& random) {
  std::vector<std::uint64_t> words((size + 7) / 8);
  for (auto& w : words) w = random();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(size));
}

std::string BundleName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "b%04d", i);
  return name;
}

// Sizes: 2.5% of the bundles 1-10 MB, the rest 10-200 KB, scaled to the total asked for.
std::vector<size_t> BundleSizes(const Options& o, std::mt19937_64& random) {
  std::uniform_int_distribution<size_t> small(10'000, 200'000), large(1'000'000, 10'000'000);
  std::vector<size_t> sizes(static_cast<size_t>(o.bundles));
  int largeCount = std::max(1, o.bundles / 40);
  for (size_t i = 0; i < sizes.size(); ++i) sizes[i] = small(random);
  std::vector<size_t> order(sizes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  for (int i = 0; i < largeCount && i < o.bundles; ++i) sizes[order[i]] = large(random);
  double total = 0;
  for (size_t s : sizes) total += static_cast<double>(s);
  double scale = o.megabytes * 1e6 / total;
  for (size_t& s : sizes) s = std::max<size_t>(1000, static_cast<size_t>(s * scale));
  return sizes;
}

// A content source whose bundle i holds one asset of sizes[i] random bytes (a zip entry, so the
// bundle file is a little larger).
void WriteSource(const std::string& root, const std::vector<size_t>& sizes,
                 std::mt19937_64& random) {
  engine::Json list = engine::Json::array();
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::string name = BundleName(static_cast<int>(i));
    fs::create_directories(root + "/bundles/" + name);
    WriteRandom(root + "/bundles/" + name + "/" + name + ".bytes", sizes[i], random);
    list.push_back({{"name", name}});
  }
  std::ofstream(root + "/content.json") << engine::DumpJson({{"bundles", list}}, 2);
}

std::string Run(const std::vector<std::string>& args) {
  testing_support::ProcessResult r = testing_support::RunProcess(args);
  if (r.exitCode != 0)
    throw std::runtime_error(args[1] + " failed (" + std::to_string(r.exitCode) + "): " + r.err);
  return r.out;
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The shell peer: strict batches of eight, each one curl process with its transfers in parallel,
// then md5sum over the batch's files that have an MD5.
constexpr const char* kPeerScript = R"(#!/usr/bin/env bash
set -euo pipefail
list=$1 out=$2
mkdir -p "$out"
mapfile -t lines < "$list"
for ((i = 0; i < ${#lines[@]}; i += 8)); do
  args=() sums=()
  for line in "${lines[@]:i:8}"; do
    read -r url md5 name <<< "$line"
    args+=(-o "$out/$name" "$url")
    [ "$md5" = - ] || sums+=("$md5  $out/$name")
  done
  # (this curl prints its parallel progress meter even when silent: keep it out of the report)
  if ! curl -sS --fail --parallel --parallel-max 8 "${args[@]}" 2> "$out/.curl-errors"; then
    cat "$out/.curl-errors" >&2
    exit 1
  fi
  [ ${#sums[@]} -eq 0 ] || printf '%s\n' "${sums[@]}" | md5sum -c --quiet -
done
)";

// The files of the update's download list, in its order: the bundles of the version
// configuration, the settings file (no MD5), the catalog.
void WritePeerList(const std::string& path, const std::string& cdn, const std::string& root) {
  engine::Json config = engine::ParseJson(engine::File::ReadAllText(
      cdn + "/Android/" + std::to_string(kNextVersion) + "_versionconfig.json"));
  std::ofstream out(path);
  for (auto& [name, info] : config["Bundles"].items())
    out << root << "/Android/bundles/" << name << ".bundle " << info["HashCode"].get<std::string>()
        << " " << name << ".bundle\n";
  out << root << "/Android/" << kNextVersion << "_settings.json - settings.json\n";
  out << root << "/Android/" << kNextVersion << "_catalog.bundle "
      << config["AddressableCatalogMd5"].get<std::string>() << " catalog.bundle\n";
}

// A copy of a folder tree made of hard links (instant, and the files stay as they were).
void LinkTree(const fs::path& from, const fs::path& to) {
  for (const auto& item : fs::recursive_directory_iterator(from)) {
    fs::path target = to / fs::relative(item.path(), from);
    if (item.is_directory())
      fs::create_directories(target);
    else
      fs::create_hard_link(item.path(), target);
  }
}

// At the start of the installation every download is complete: hard links keep the temporary
// copies as a process killed at that moment would leave them.
class SnapshotAtInstallation : public engine::LogSink {
 public:
  SnapshotAtInstallation(std::string tempFolder, std::string snapshot)
      : m_Temp(std::move(tempFolder)), m_Snapshot(std::move(snapshot)) {}
  void Write(engine::LogLevel, std::string_view message) override {
    if (m_Taken || message.rfind("tovrek RunTemp2localTask start", 0) != 0) return;
    m_Taken = true;
    LinkTree(m_Temp, m_Snapshot);
  }
  bool Taken() const { return m_Taken; }

 private:
  fs::path m_Temp, m_Snapshot;
  bool m_Taken = false;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The requests after `from` by what they asked for.
std::map<std::string, int> CountRequests(const std::vector<std::string>& lines, size_t from) {
  std::map<std::string, int> counts;
  auto kind = [](const std::string& line) -> std::string {
    if (line.rfind("GET /version ", 0) == 0) return "version request";
    if (line.find("/bundles/") != std::string::npos) return "bundles";
    for (const char* name : {"versionconfig.json", "settings.json", "catalog.bundle",
                             "gamelogic.script.bundle", "csharpdll.bundle"})
      if (line.find(name) != std::string::npos) return name;
    return "other";
  };
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].rfind("GET ", 0) == 0) ++counts[kind(lines[i])];
  return counts;
}

// Every installed bundle has the MD5 the version configuration gives it.
bool InstalledMatches(const std::string& data, const std::string& cdn) {
  engine::Json config = engine::ParseJson(engine::File::ReadAllText(
      cdn + "/Android/" + std::to_string(kNextVersion) + "_versionconfig.json"));
  for (auto& [name, info] : config["Bundles"].items())
    if (engine::Md5::ComputeFileHex(data + "/uasset/aa/bundles/" + name + ".bundle") !=
        info["HashCode"].get<std::string>())
      return false;
  return true;
}

std::string Range(const std::vector<double>& v) {
  auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  char text[96];
  std::snprintf(text, sizeof text, "median %.2f s (min %.2f, max %.2f)", bench::Median(v), *lo,
                *hi);
  return text;
}

int RunBench(const Options& o) {
  bench::ScratchDir dir;
  std::mt19937_64 random(o.seed);
  std::vector<size_t> sizes = BundleSizes(o, random);
  double total = 0;
  size_t large = 0;
  for (size_t s : sizes) {
    total += static_cast<double>(s);
    if (s >= 1'000'000) ++large;
  }
  std::printf(
      "update_bench: %d bundles, %.1f MB of incompressible data (%zu of 1-10 MB, the rest "
      "10-200 KB), seed %u, %d rounds, %u cores\n",
      o.bundles, total / 1e6, large, o.seed, o.rounds, std::thread::hardware_concurrency());
  std::fflush(stdout);

  // The package at the base version: the sample package with a base content of tiny bundles of
  // the same names, so every bundle of the next version is a changed one.
  std::string packageSource = dir / "package";
  fs::copy(std::string(SAMPLES_DIR) + "/package", packageSource, fs::copy_options::recursive);
  fs::remove_all(packageSource + "/content");
  WriteSource(packageSource + "/content", std::vector<size_t>(sizes.size(), 64), random);
  std::string nextSource = dir / "next";
  WriteSource(nextSource, sizes, random);

  std::string cdn = dir / "cdn";
  auto t0 = std::chrono::steady_clock::now();
  Run({GAMECLIENT_BINARY, "make-content", "--source", nextSource, "--version",
       std::to_string(kNextVersion), "--out", cdn});
  double makeContent = Since(t0);
  fs::remove_all(nextSource);

  testing_support::BackgroundProcess server({GAMECLIENT_BINARY, "serve", "--cdn", cdn, "--port",
                                             "0", "--secret", kSecret, "--version",
                                             std::to_string(kNextVersion)});
  std::string listening = server.WaitForLine("listening on ");
  if (listening.empty()) throw std::runtime_error("the server did not start: " + server.Err());
  std::string url = listening.substr(std::strlen("listening on "));

  std::string package = dir / "base.apk";
  t0 = std::chrono::steady_clock::now();
  Run({GAMECLIENT_BINARY, "make-package", "--source", packageSource, "--out", package, "--set",
       "AssetServerUrl=" + url + "/version", "--set", "VersionId=" + std::to_string(kBaseVersion)});
  double makePackage = Since(t0);
  std::printf("built: make-content %.1f s, make-package %.1f s; serving %s\n", makeContent,
              makePackage, url.c_str());
  std::fflush(stdout);

  std::string peerScript = dir / "peer.sh";
  std::ofstream(peerScript) << kPeerScript;
  std::string peerList = dir / "peer.list";
  WritePeerList(peerList, cdn, url + "/cdn");

  tools::UpdateSessionOptions session;
  session.packagePath = package;
  session.maxSeconds = 900;
  bool ok = true;
  std::vector<double> ours, whole, peer;
  double longestFrame = 0;
  int fileCount = 0;
  std::int64_t byteCount = 0;
  for (int round = 0; round < o.rounds; ++round) {
    session.dataPath = dir / ("device" + std::to_string(round));
    tools::UpdateSessionResult run = tools::UpdateSession::Run(session);
    if (!run.completed || !run.updated || run.installedVersionId != "101") {
      std::fprintf(stderr, "round %d: the update did not complete: %s\n", round, run.error.c_str());
      ok = false;
    }
    if (round == 0 && !InstalledMatches(session.dataPath, cdn)) {
      std::fprintf(stderr, "the installed bundles differ from the served ones\n");
      ok = false;
    }
    fs::remove_all(session.dataPath);
    ours.push_back(run.updateSeconds);
    whole.push_back(run.seconds);
    longestFrame = std::max(longestFrame, run.longestFrameMs);
    fileCount = run.fileCount;
    byteCount = run.byteCount;

    std::string peerOut = dir / "peer";
    bench::ChildRun shell = bench::RunChild({"bash", peerScript, peerList, peerOut});
    if (shell.status != 0) {
      std::fprintf(stderr, "round %d: the shell peer failed\n", round);
      ok = false;
    }
    fs::remove_all(peerOut);
    peer.push_back(shell.seconds);
    std::printf("  round %d: update %.2f s (session %.2f s, longest frame %.1f ms), peer %.2f s\n",
                round + 1, run.updateSeconds, run.seconds, run.longestFrameMs, shell.seconds);
    std::fflush(stdout);
  }

  // An interrupted update: the first run is "killed" as its installation starts (its temporary
  // copies kept); the second starts from the base state with those copies in place.
  std::string interrupted = dir / "interrupted";
  std::string snapshot = dir / "snapshot";
  auto sink = std::make_shared<SnapshotAtInstallation>(interrupted + "/uasset/aatemp", snapshot);
  engine::Log::AddSink(sink);
  session.dataPath = interrupted;
  tools::UpdateSessionResult first = tools::UpdateSession::Run(session);
  engine::Log::RemoveSink(sink);
  fs::remove_all(interrupted);
  ok &= first.completed && sink->Taken();
  std::string resumed = dir / "resumed";
  LinkTree(snapshot, resumed + "/uasset/aatemp");
  size_t mark = Lines(server.Out()).size();
  session.dataPath = resumed;
  tools::UpdateSessionResult second = tools::UpdateSession::Run(session);
  ok &= second.completed && second.installedVersionId == "101" && InstalledMatches(resumed, cdn);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the last access lines
  std::map<std::string, int> hits = CountRequests(Lines(server.Out()), mark);
  bool noneAgain = hits["bundles"] == 0 && hits["catalog.bundle"] == 0 &&
                   hits["gamelogic.script.bundle"] == 0 && hits["csharpdll.bundle"] == 0;

  double ratio = bench::Median(ours) / bench::Median(peer);
  std::printf("update of %d files, %lld bytes (as the check reports them):\n", fileCount,
              static_cast<long long>(byteCount));
  std::printf("  update manager (download, MD5 checks, installation)  %s  %.0f MB/s\n",
              Range(ours).c_str(), total / 1e6 / bench::Median(ours));
  std::printf("  whole session (start, version check, update, re-check) %s\n",
              Range(whole).c_str());
  std::printf("  shell peer (curl in batches of 8, md5sum per batch)   %s  %.0f MB/s\n",
              Range(peer).c_str(), total / 1e6 / bench::Median(peer));
  std::printf("  time ratio manager/peer %.3f (goal <= 1.3)\n", ratio);
  std::printf("  longest frame during the updates (60 fps target): %.1f ms (goal < 50 ms)\n",
              longestFrame);
  std::printf("interrupted update, second run: %.2f s, longest frame %.1f ms; requests:",
              second.updateSeconds, second.longestFrameMs);
  for (auto& [what, count] : hits) std::printf(" %s %d,", what.c_str(), count);
  std::printf(" (goal: no bundle, catalog, script or managed-code file again) %s\n",
              noneAgain ? "met" : "NOT MET");
  std::printf("checks: %s\n",
              ok ? "every update completed, installed bundles match, peer ok" : "FAILED");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return RunBench(ParseOptions(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "update_bench: %s\n", e.what());
    return 1;
  }
}
