// The content update, whole, against what an engineer would do by hand with curl. A seeded
// workload of changed bundles (log-normal sizes around 45 KiB, most between 10 and 200 KiB, and a
// number of 1-10 MiB ones, incompressible, in shuffled order) is built as content version 101 with
// `gameclient make-content` over a package built with `gameclient make-package` at version 100,
// and served by nginx on 127.0.0.1 (sendfile and keep-alive, its own configuration in the scratch
// folder). One warm-up round, then interleaved rounds of three rows:
//   - the project: one update run in-process (tools/UpdateSession.h) from the completion of the
//     version check to the saved version id (download in batches of eight, MD5 checks,
//     installation, the commit), with frames at the target rate of 60;
//   - the strict-batch peer: one `curl --parallel --parallel-max 8` per batch of eight files,
//     batch after batch, then `md5sum -c` over the files and one `sync -f`;
//   - the sliding-window peer: one `curl --parallel --parallel-max 8` over every file, then
//     `md5sum -c` and one `sync -f`.
// Also: each frame during the project's run (from when it was due to the end of its work), the
// growth of this process's peak resident memory over its size as the update starts, the HTTP
// connections each row opened (nginx's connection serial numbers in its access log), and the core
// count.
//
//   update_bench [--bundles 2000] [--large 90] [--mb 550] [--rounds 3] [--seed 1]
//                [--rows project,strict,sliding]   (a part of the rows while working on one)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/net/BenchProcess.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "tools/UpdateSession.h"
#include "tools/process/Process.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBaseVersion = 100;
constexpr int kNextVersion = 101;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr double kMiB = 1024.0 * 1024.0;

struct Options {
  int bundles = 2000;
  int large = 90;
  double megabytes = 550;
  int rounds = 3;
  unsigned seed = 1;
  std::string rows = "project,strict,sliding";  // which rows run (all for the figures)
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--bundles") == 0) o.bundles = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--large") == 0) o.large = std::max(0, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--mb") == 0) o.megabytes = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) o.rounds = std::max(3, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--rows") == 0) o.rows = argv[i + 1];
    if (std::strcmp(argv[i], "--seed") == 0)
      o.seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
  }
  o.large = std::min(o.large, o.bundles);
  return o;
}

// Sizes in download order: log-normal around 45 KiB (most between 10 and 200 KiB), and `large`
// files between 1 and 10 MiB whose spread is set so that the whole comes to about `megabytes`
// (when it can within that range), at shuffled places.
std::vector<size_t> BundleSizes(const Options& o, std::mt19937_64& random) {
  std::lognormal_distribution<double> small(std::log(45.0 * 1024), 0.75);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<size_t> sizes;
  double smallTotal = 0;
  for (int i = o.large; i < o.bundles; ++i) {
    double s = std::clamp(small(random), 1024.0, kMiB - 1);
    sizes.push_back(static_cast<size_t>(s));
    smallTotal += s;
  }
  std::vector<double> spread(static_cast<size_t>(o.large));
  double spreadTotal = 0;
  for (double& u : spread) spreadTotal += (u = unit(random));
  double room = o.megabytes * 1e6 - smallTotal - o.large * kMiB;
  double scale = spreadTotal > 0 ? std::clamp(room / spreadTotal, 0.0, 9 * kMiB) : 0;
  for (double u : spread) sizes.push_back(static_cast<size_t>(kMiB + u * scale));
  std::shuffle(sizes.begin(), sizes.end(), random);
  return sizes;
}

void WriteRandom(const std::string& path, size_t size, std::mt19937_64& random) {
  std::vector<std::uint64_t> words((size + 7) / 8);
  for (auto& w : words) w = random();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(size));
}

std::string BundleName(size_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "b%04zu", i);
  return name;
}

// A content source whose bundle i holds one asset of sizes[i] random bytes.
void WriteSource(const std::string& root, const std::vector<size_t>& sizes,
                 std::mt19937_64& random) {
  engine::Json list = engine::Json::array();
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::string name = BundleName(i);
    fs::create_directories(root + "/bundles/" + name);
    WriteRandom(root + "/bundles/" + name + "/" + name + ".bytes", sizes[i], random);
    list.push_back({{"name", name}});
  }
  std::ofstream(root + "/content.json") << engine::DumpJson({{"bundles", list}}, 2);
}

void Run(const std::vector<std::string>& args) {
  tools::ProcessResult r = tools::RunProcess(args);
  if (r.exitCode != 0)
    throw std::runtime_error(args[1] + " failed (" + std::to_string(r.exitCode) + "): " + r.err);
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no free port on 127.0.0.1");
  ::close(fd);
  return ntohs(address.sin_port);
}

std::string FindNginx() {
  for (const char* path : {"/usr/sbin/nginx", "/usr/local/sbin/nginx"})
    if (::access(path, X_OK) == 0) return path;
  return bench::FindProgram("nginx");
}

// nginx on 127.0.0.1 with its own configuration, logs and pid file in `dir`: /cdn/ is the content
// folder, /version the version service's answer for every device. The access log gives each
// request's connection (worker process and its connection serial number).
class Nginx {
 public:
  Nginx(const std::string& dir, const std::string& cdn, int port) : m_Log(dir + "/access.log") {
    std::string answer = dir + "/version.json";
    std::string link = "http://127.0.0.1:" + std::to_string(port) + "/cdn";
    // The content server's answer (tools/VersionService.h), the same for every device.
    std::ofstream(answer) << engine::DumpJson({{"resultCode", 200},
                                               {"message", "ok"},
                                               {"data",
                                                {{"intranet", kNextVersion},
                                                 {"extranet", kNextVersion},
                                                 {"patch_link", link},
                                                 {"is_allow", false},
                                                 {"app_info", {{"config", "{}"}}}}}});
    std::ofstream config(dir + "/nginx.conf");
    if (::geteuid() == 0) config << "user root root;\n";  // the scratch folder is this user's
    config << "worker_processes auto;\n"
           << "daemon off;\n"
           << "pid " << dir << "/nginx.pid;\n"
           << "error_log " << dir << "/error.log warn;\n"
           << "events { worker_connections 1024; }\n"
           << "http {\n"
           << "  sendfile on; tcp_nopush on; tcp_nodelay on;\n"
           << "  keepalive_timeout 65; keepalive_requests 100000;\n"
           << "  default_type application/octet-stream;\n"
           << "  log_format bench '$pid/$connection $connection_requests $status $request_uri';\n"
           << "  access_log " << m_Log << " bench;\n"
           << "  client_body_temp_path " << dir << "/body; proxy_temp_path " << dir << "/proxy;\n"
           << "  fastcgi_temp_path " << dir << "/fastcgi; uwsgi_temp_path " << dir << "/uwsgi;\n"
           << "  scgi_temp_path " << dir << "/scgi;\n"
           << "  server {\n"
           << "    listen 127.0.0.1:" << port << ";\n"
           << "    location /cdn/ { alias " << cdn << "/; }\n"
           << "    location = /version { default_type application/json; alias " << answer << "; }\n"
           << "  }\n"
           << "}\n";
    config.close();
    std::string nginx = FindNginx();
    m_Version = tools::RunProcess({nginx, "-v"}).err;
    if (!m_Version.empty() && m_Version.back() == '\n') m_Version.pop_back();
    m_Process = std::make_unique<tools::BackgroundProcess>(std::vector<std::string>{
        nginx, "-p", dir, "-e", dir + "/error.log", "-c", dir + "/nginx.conf"});
    WaitUntilServing(port);
  }
  ~Nginx() {
    if (m_Process) m_Process->Stop(SIGQUIT);  // the master ends its workers
  }
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;

  const std::string& Version() const { return m_Version; }
  // Lines of the access log so far.
  std::vector<std::string> AccessLines() const {
    std::vector<std::string> lines;
    std::ifstream in(m_Log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  static void WaitUntilServing(int port) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<std::uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      if (up) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("nginx did not start listening on port " + std::to_string(port));
  }

  std::string m_Log;
  std::string m_Version;
  std::unique_ptr<tools::BackgroundProcess> m_Process;
};

// What the requests of one row asked of the server: connections opened, requests, failures.
struct Requests {
  int connections = 0;
  int requests = 0;
  int failures = 0;
};

Requests CountRequests(const std::vector<std::string>& lines, size_t from) {
  Requests r;
  std::set<std::string> connections;
  for (size_t i = from; i < lines.size(); ++i) {
    std::istringstream fields(lines[i]);
    std::string connection, serial, status;
    fields >> connection >> serial >> status;
    connections.insert(connection);
    ++r.requests;
    if (status != "200") ++r.failures;
  }
  r.connections = static_cast<int>(connections.size());
  return r;
}

// The files of the update's download list, in its order: the bundles of the version
// configuration, the settings file (no MD5), the catalog.
struct PeerFile {
  std::string url, md5, name;
};

std::vector<PeerFile> PeerFiles(const std::string& cdn, const std::string& root) {
  engine::Json config = engine::ParseJson(engine::File::ReadAllText(
      cdn + "/Android/" + std::to_string(kNextVersion) + "_versionconfig.json"));
  std::vector<PeerFile> files;
  for (auto& [name, info] : config["Bundles"].items())
    files.push_back({root + "/Android/bundles/" + name + ".bundle",
                     info["HashCode"].get<std::string>(), name + ".bundle"});
  files.push_back(
      {root + "/Android/" + std::to_string(kNextVersion) + "_settings.json", "", "settings.json"});
  files.push_back({root + "/Android/" + std::to_string(kNextVersion) + "_catalog.bundle",
                   config["AddressableCatalogMd5"].get<std::string>(), "catalog.bundle"});
  return files;
}

// curl configuration files (one per batch of `batch` files; one for all when 0) and the md5sum
// list of every file with an MD5, for output into `out`.
void WritePeerInputs(const std::vector<PeerFile>& files, const std::string& out, size_t batch,
                     const std::string& configDir, const std::string& sums) {
  fs::create_directories(configDir);
  std::ofstream list(sums);
  std::ofstream config;
  for (size_t i = 0; i < files.size(); ++i) {
    if (i == 0 || (batch > 0 && i % batch == 0)) {
      char name[32];
      std::snprintf(name, sizeof name, "/%05zu.cfg", batch > 0 ? i / batch : 0);
      config.close();
      config.open(configDir + name);
    }
    config << "url = \"" << files[i].url << "\"\noutput = \"" << out << "/" << files[i].name
           << "\"\n";
    if (!files[i].md5.empty()) list << files[i].md5 << "  " << out << "/" << files[i].name << "\n";
  }
}

// The peers' shell: each configuration file is one curl (in name order), then the check and the
// one file-system sync.
constexpr const char* kPeerScript = R"(set -euo pipefail
out=$1 configs=$2 sums=$3
mkdir -p "$out"
for config in "$configs"/*.cfg; do
  curl --no-progress-meter --fail --parallel --parallel-max 8 --config "$config"
done
md5sum -c --quiet "$sums"
sync -f "$out"
)";

// Every installed bundle has the MD5 the version configuration gives it.
bool InstalledMatches(const std::string& data, const std::vector<PeerFile>& files) {
  for (const PeerFile& file : files)
    if (!file.md5.empty() && file.name != "catalog.bundle" &&
        engine::Md5::ComputeFileHex(data + "/uasset/aa/bundles/" + file.name) != file.md5)
      return false;
  return true;
}

// The times of the update run's phases, from its log lines: the download starts, the installation
// starts, the installation ends, the update completes.
class PhaseClock : public engine::LogSink {
 public:
  void Write(engine::LogLevel, std::string_view message) override {
    static constexpr const char* kMarks[] = {
        "tovrek DownloadStart", "tovrek RunTemp2localTask start", "tovrek RunTemp2localTask finish",
        "AAMgr.AssetUpdateComplete"};
    for (size_t i = 0; i < std::size(kMarks); ++i)
      if (message.rfind(kMarks[i], 0) == 0) m_At[i] = std::chrono::steady_clock::now();
  }
  void Reset() { m_At = {}; }
  // "download 1.10 s, installation 0.05 s, commit 0.20 s"
  std::string Split() const {
    auto span = [&](size_t from, size_t to) {
      return std::chrono::duration<double>(m_At[to] - m_At[from]).count();
    };
    char text[128];
    std::snprintf(text, sizeof text, "download %.2f s, installation %.2f s, then %.2f s",
                  span(0, 1), span(1, 2), span(2, 3));
    return text;
  }

 private:
  std::array<std::chrono::steady_clock::time_point, 4> m_At{};
};

struct Row {
  const char* label;
  const char* name;
  std::vector<double> seconds;
  int connections = 0;  // the most any measured round opened
};

std::string Range(const std::vector<double>& v) {
  auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  char text[96];
  std::snprintf(text, sizeof text, "%6.2f s (min %.2f, max %.2f)", bench::Median(v), *lo, *hi);
  return text;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t index = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(index, v.size() - 1)];
}

// Leaves nothing of a row on the disk, and nothing of its writes pending for the next row.
void RemoveAndSync(const std::string& path, const std::string& scratch) {
  fs::remove_all(path);
  bench::RunChild({"sync", "-f", scratch});
}

int RunBench(const Options& o) {
  bench::ScratchDir dir;
  std::string scratch = dir / "";
  std::mt19937_64 random(o.seed);
  std::vector<size_t> sizes = BundleSizes(o, random);
  double total = 0;
  size_t within = 0;
  for (size_t s : sizes) {
    total += static_cast<double>(s);
    if (s >= 10 * 1024 && s <= 200 * 1024) ++within;
  }
  std::printf(
      "update_bench: %d bundles, %.1f MB of incompressible assets: %d log-normal around 45 KiB "
      "(%zu of them 10-200 KiB), %d of 1-10 MiB, shuffled; seed %u; %u cores\n",
      o.bundles, total / 1e6, o.bundles - o.large, within, o.large, o.seed,
      std::thread::hardware_concurrency());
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

  int port = FreePort();
  std::string serverDir = dir / "nginx";
  fs::create_directories(serverDir);
  Nginx server(serverDir, cdn, port);
  std::string url = "http://127.0.0.1:" + std::to_string(port);

  std::string package = dir / "base.apk";
  t0 = std::chrono::steady_clock::now();
  Run({GAMECLIENT_BINARY, "make-package", "--source", packageSource, "--out", package, "--set",
       "AssetServerUrl=" + url + "/version", "--set", "VersionId=" + std::to_string(kBaseVersion)});
  double makePackage = Since(t0);
  std::printf("built: make-content %.1f s, make-package %.1f s; %s serving %s\n", makeContent,
              makePackage, server.Version().c_str(), url.c_str());
  std::fflush(stdout);

  std::vector<PeerFile> files = PeerFiles(cdn, url + "/cdn");
  std::string peerOut = dir / "peer";
  WritePeerInputs(files, peerOut, 8, dir / "strict", dir / "strict.md5");
  WritePeerInputs(files, peerOut, 0, dir / "sliding", dir / "sliding.md5");

  tools::UpdateSessionOptions session;
  session.packagePath = package;
  session.maxSeconds = 900;
  session.targetFrameRate = 60;
  long rssBase = 0, rssPeak = 0;
  bool peakResets = true;
  session.onUpdateStart = [&] {
    peakResets &= bench::ResetPeakRss();
    rssBase = bench::StatusKiB("VmRSS");
  };
  session.onUpdateEnd = [&] { rssPeak = bench::StatusKiB("VmHWM"); };

  bool ok = true;
  Row project{"project", "project (check completion to saved id, frames at 60)"};
  Row strict{"strict-batch", "strict-batch curl peer (batches of 8, md5sum -c, sync -f)"};
  Row sliding{"sliding-window", "sliding-window curl peer (8 in flight, md5sum -c, sync -f)"};
  std::vector<double> frames;
  long rssGrowthKiB = 0;
  int fileCount = 0;
  std::int64_t byteCount = 0;

  auto phases = std::make_shared<PhaseClock>();
  engine::Log::AddSink(phases);
  auto runProject = [&](int round) {
    phases->Reset();
    session.dataPath = dir / "device";
    size_t mark = server.AccessLines().size();
    tools::UpdateSessionResult run = tools::UpdateSession::Run(session);
    if (!run.completed || !run.updated || run.installedVersionId != std::to_string(kNextVersion)) {
      std::fprintf(stderr, "round %d: the update did not complete: %s\n", round, run.error.c_str());
      ok = false;
    }
    if (round == 0 && !InstalledMatches(session.dataPath, files)) {
      std::fprintf(stderr, "the installed bundles differ from the served ones\n");
      ok = false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the last access lines
    Requests requests = CountRequests(server.AccessLines(), mark);
    RemoveAndSync(session.dataPath, scratch);
    fileCount = run.fileCount;
    byteCount = run.byteCount;
    double longest = run.updateFrameMs.empty()
                         ? 0
                         : *std::max_element(run.updateFrameMs.begin(), run.updateFrameMs.end());
    std::printf(
        "  project %.2f s (%s; %zu frames, longest %.1f ms, p99 %.1f ms; peak RSS +%.1f MiB; %d "
        "connections)\n",
        run.updateSeconds, phases->Split().c_str(), run.updateFrameMs.size(), longest,
        Percentile(run.updateFrameMs, 0.99), (rssPeak - rssBase) / 1024.0, requests.connections);
    if (std::getenv("UPDATE_BENCH_FRAMES"))
      for (size_t i = 0; i < run.updateFrameMs.size(); ++i)
        if (run.updateFrameMs[i] > 8)
          std::printf("    frame %zu: %.1f ms\n", i, run.updateFrameMs[i]);
    if (round == 0) return;
    project.seconds.push_back(run.updateSeconds);
    project.connections = std::max(project.connections, requests.connections);
    frames.insert(frames.end(), run.updateFrameMs.begin(), run.updateFrameMs.end());
    rssGrowthKiB = std::max(rssGrowthKiB, rssPeak - rssBase);
  };
  auto runPeer = [&](Row& row, const std::string& configs, const std::string& sums, int round) {
    size_t mark = server.AccessLines().size();
    bench::ChildRun shell =
        bench::RunChild({"bash", "-c", kPeerScript, "peer", peerOut, configs, sums});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Requests requests = CountRequests(server.AccessLines(), mark);
    if (shell.status != 0 || requests.failures > 0) {
      std::fprintf(stderr, "round %d: %s failed\n", round, row.name);
      ok = false;
    }
    RemoveAndSync(peerOut, scratch);
    std::printf("  %s %.2f s (%d connections)\n", row.label, shell.seconds, requests.connections);
    if (round == 0) return;
    row.seconds.push_back(shell.seconds);
    row.connections = std::max(row.connections, requests.connections);
  };

  RemoveAndSync(dir / "none", scratch);
  std::vector<std::function<void(int)>> order;
  if (o.rows.find("project") != std::string::npos) order.push_back(runProject);
  if (o.rows.find("strict") != std::string::npos)
    order.push_back([&](int r) { runPeer(strict, dir / "strict", dir / "strict.md5", r); });
  if (o.rows.find("sliding") != std::string::npos)
    order.push_back([&](int r) { runPeer(sliding, dir / "sliding", dir / "sliding.md5", r); });
  for (int round = 0; round <= o.rounds; ++round) {
    if (round == 0)
      std::printf("warm-up round (discarded):\n");
    else
      std::printf("round %d:\n", round);
    // Interleaved: each round starts with another row.
    for (size_t i = 0; i < order.size(); ++i) order[(i + round) % order.size()](round);
    std::fflush(stdout);
  }

  engine::Log::RemoveSink(phases);
  double ratio = bench::Median(project.seconds) / bench::Median(sliding.seconds);
  double longest = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
  double p99 = Percentile(frames, 0.99);
  bool fast = ratio <= 1.0, smooth = longest < kFrameBudgetMs, lean = rssGrowthKiB < 64 * 1024,
       reused = project.connections <= 36;
  std::printf("update of %d files, %lld bytes (as the check reports them), %d rounds:\n", fileCount,
              static_cast<long long>(byteCount), o.rounds);
  for (const Row* row : {&project, &strict, &sliding})
    if (!row->seconds.empty())
      std::printf("  %-60s %s  %4.0f MB/s  %4d connections\n", row->name,
                  Range(row->seconds).c_str(), total / 1e6 / bench::Median(row->seconds),
                  row->connections);
  std::printf(
      "  ratios: project/sliding-window %.2f (target <= 1.0) %s, project/strict-batch "
      "%.2f, strict/sliding %.2f\n",
      ratio, fast ? "met" : "NOT MET",
      bench::Median(project.seconds) / bench::Median(strict.seconds),
      bench::Median(strict.seconds) / bench::Median(sliding.seconds));
  std::printf(
      "  frames during the project's runs (%zu, due to end of work): longest %.1f ms "
      "(target < %.1f) %s, 99th percentile %.1f ms\n",
      frames.size(), longest, kFrameBudgetMs, smooth ? "met" : "NOT MET", p99);
  std::printf(
      "  peak resident memory growth over the size at the update's start: %.1f MiB "
      "(target < 64) %s%s\n",
      rssGrowthKiB / 1024.0, lean ? "met" : "NOT MET",
      peakResets ? "" : " (the kernel kept the peak: growth over the process's peak)");
  std::printf(
      "  connections opened by the project's session: %d (target: a few dozen at most) "
      "%s\n",
      project.connections, reused ? "met" : "NOT MET");
  std::printf("checks: %s\n",
              ok ? "every update completed, installed bundles match, peers ok" : "FAILED");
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
