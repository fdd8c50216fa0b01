// Whole-process figures for the HTTP client and MD5, each side by side with the standard tool in
// one run, rounds interleaved after a discarded warm-up:
//  1. streaming a large file (1 GiB by default) from a loopback server into a file through a
//     streaming download handler, with the engine's frame loop running at 60 frames a second:
//     wall time and peak resident-memory growth over the idle process, against
//     `curl -s -o FILE URL` on the same server and file;
//  2. Md5::ComputeFileHex of the same file against `openssl dgst -md5`.
//
//   net_bench [--mib N] [--rounds N]
#include <httplib.h>
#include <sys/prctl.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "bench/net/BenchProcess.h"
#include "engine/core/Engine.h"
#include "engine/core/Md5.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebRequest.h"

namespace {

// Writes each chunk straight to the file, as the content download's receiver does.
class FileWriter : public engine::DownloadHandlerScript {
 public:
  explicit FileWriter(const std::string& path)
      : m_Fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {}
  ~FileWriter() override { Close(); }
  std::int64_t length = -1;

 protected:
  bool ReceiveData(std::span<const std::uint8_t> data, int) override {
    const std::uint8_t* p = data.data();
    size_t left = data.size();
    while (left > 0) {
      ssize_t n = ::write(m_Fd, p, left);
      if (n <= 0) return false;
      p += n;
      left -= static_cast<size_t>(n);
    }
    return true;
  }
  void ReceiveContentLength(int contentLength) override { length = contentLength; }
  void CompleteContent() override { Close(); }

 private:
  void Close() {
    if (m_Fd >= 0) ::close(m_Fd);
    m_Fd = -1;
  }
  int m_Fd;
};

void WriteRandomFile(const std::string& path, std::uint64_t bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
  std::mt19937_64 rng(20240601);
  for (std::uint64_t done = 0; done < bytes;) {
    for (auto& w : block) w = rng();
    size_t n = static_cast<size_t>(std::min<std::uint64_t>(bytes - done, block.size() * 8));
    std::fwrite(block.data(), 1, n, f);
    done += n;
  }
  std::fclose(f);
}

// A cpp-httplib server in a child process, reading the file in 1 MiB slices, so the server's
// memory is not counted as the client's.
pid_t StartServer(const std::string& path, int* port) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the benchmark
    ::close(pipeFds[0]);
    httplib::Server server;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    auto size = static_cast<size_t>(std::filesystem::file_size(path));
    server.Get("/file", [fd, size](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(size, "application/octet-stream",
                               [fd](size_t offset, size_t length, httplib::DataSink& sink) {
                                 thread_local std::vector<char> buffer(1 << 20);
                                 size_t want = std::min(length, buffer.size());
                                 ssize_t n =
                                     ::pread(fd, buffer.data(), want, static_cast<off_t>(offset));
                                 return n > 0 && sink.write(buffer.data(), static_cast<size_t>(n));
                               });
    });
    int p = server.bind_to_any_port("127.0.0.1");
    (void)!::write(pipeFds[1], &p, sizeof p);
    ::close(pipeFds[1]);
    server.listen_after_bind();
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  if (::read(pipeFds[0], port, sizeof *port) != sizeof *port) throw std::runtime_error("no server");
  ::close(pipeFds[0]);
  return pid;
}

std::uintmax_t SizeOf(const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

// Stops the server child however the benchmark ends.
struct ChildGuard {
  pid_t pid;
  ~ChildGuard() {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
};

struct StreamRun {
  double seconds = 0;
  long growthKiB = 0;
  double longestFrameMs = 0;
  bool ok = false;
};

StreamRun StreamWithEngine(engine::Engine& eng, const std::string& url, const std::string& out,
                           std::uint64_t size) {
  long idle = bench::StatusKiB("VmRSS");
  bool resetOk = bench::ResetPeakRss();
  auto start = std::chrono::steady_clock::now();
  engine::WebRequest request(url);
  request.SetTimeout(600);
  request.SetDownloadHandler(std::make_unique<FileWriter>(out));
  request.SendWebRequest();
  // Frames keep their pace while the body arrives: the gap between two frames' render phases.
  StreamRun run;
  std::chrono::steady_clock::time_point lastFrame{};
  eng.SetRenderHook([&] {
    auto now = std::chrono::steady_clock::now();
    if (lastFrame != std::chrono::steady_clock::time_point{})
      run.longestFrameMs = std::max(
          run.longestFrameMs, std::chrono::duration<double, std::milli>(now - lastFrame).count());
    lastFrame = now;
  });
  eng.RunUntil([&] { return request.IsDone(); });
  eng.SetRenderHook(nullptr);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.growthKiB = (resetOk ? bench::StatusKiB("VmHWM") : bench::StatusKiB("VmRSS")) - idle;
  run.ok = request.GetResult() == engine::WebRequestResult::Success &&
           request.DownloadedBytes() == size && SizeOf(out) == size;
  if (!run.ok) std::fprintf(stderr, "download failed: %s\n", request.Error().c_str());
  return run;
}

int Run(int argc, char** argv) {
  std::uint64_t mib = 1024;
  int rounds = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--mib") == 0) mib = std::strtoull(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
  }
  rounds = std::max(rounds, 1);
  const std::uint64_t size = mib << 20;
  bench::ScratchDir dir;
  std::string file = dir / "content.bin";
  std::string out = dir / "download.bin";
  WriteRandomFile(file, size);

  int port = 0;
  ChildGuard server{StartServer(file, &port)};  // before any thread of this process
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/file";

  engine::EngineOptions options;
  options.app.targetFrameRate = 60;
  engine::Engine eng(options);
  engine::HttpClient::Acquire();

  std::vector<double> ours, curl, oursMd5, opensslMd5;
  std::vector<double> growth;
  double longestFrameMs = 0;
  long curlRss = 0;
  bool ok = true;
  std::string digest, toolDigest;
  for (int round = 0; round <= rounds; ++round) {
    std::filesystem::remove(out);
    StreamRun run = StreamWithEngine(eng, url, out, size);
    ok &= run.ok;
    std::filesystem::remove(out);
    bench::ChildRun tool = bench::RunChild({"curl", "-s", "-o", out, url});
    ok &= tool.status == 0 && SizeOf(out) == size;
    std::filesystem::remove(out);

    auto t0 = std::chrono::steady_clock::now();
    digest = engine::Md5::ComputeFileHex(file);
    double md5Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    bench::ChildRun dgst = bench::RunChild({"openssl", "dgst", "-md5", "-r", file}, out);
    std::ifstream(out) >> toolDigest;
    ok &= dgst.status == 0 && toolDigest == digest;
    std::filesystem::remove(out);
    if (round == 0) continue;  // warm-up
    ours.push_back(run.seconds);
    growth.push_back(static_cast<double>(run.growthKiB));
    longestFrameMs = std::max(longestFrameMs, run.longestFrameMs);
    curl.push_back(tool.seconds);
    curlRss = std::max(curlRss, tool.maxRssKiB);
    oursMd5.push_back(md5Seconds);
    opensslMd5.push_back(dgst.seconds);
  }

  auto range = [](const std::vector<double>& v) {
    auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    char text[96];
    std::snprintf(text, sizeof text, "median %.3f s (min %.3f, max %.3f)", bench::Median(v), *lo,
                  *hi);
    return std::string(text);
  };
  double mibs = static_cast<double>(mib);
  std::printf("net_bench: %llu MiB, %d rounds after one warm-up, %u cores\n",
              static_cast<unsigned long long>(mib), rounds, std::thread::hardware_concurrency());
  std::printf("stream to file   engine client   %s  %.0f MiB/s\n", range(ours).c_str(),
              mibs / bench::Median(ours));
  std::printf("stream to file   curl -s -o      %s  %.0f MiB/s\n", range(curl).c_str(),
              mibs / bench::Median(curl));
  std::printf("  time ratio engine/curl %.3f (goal <= 1.15)\n",
              bench::Median(ours) / bench::Median(curl));
  std::printf(
      "  peak resident growth over idle: median %.0f KiB, max %.0f KiB (goal < 32 MiB); "
      "curl's whole peak %.1f MiB\n",
      bench::Median(growth), *std::max_element(growth.begin(), growth.end()),
      static_cast<double>(curlRss) / 1024);
  std::printf("  longest frame while streaming (target 60 fps): %.1f ms\n", longestFrameMs);
  std::printf("md5 of the file  Md5::ComputeFileHex  %s\n", range(oursMd5).c_str());
  std::printf("md5 of the file  openssl dgst -md5    %s\n", range(opensslMd5).c_str());
  std::printf("  time ratio engine/openssl %.3f (goal <= 1.10)\n",
              bench::Median(oursMd5) / bench::Median(opensslMd5));
  std::printf("checks: %s\n", ok ? "every download complete, digests equal" : "FAILED");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Returning (not terminating) runs the clean-up: the server child and the scratch folder.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "net_bench: %s\n", e.what());
    return 1;
  }
}
