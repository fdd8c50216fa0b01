#include "tools/ContentServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

// The six top-level files of content version V, and a bundle; the groups capture the file name.
constexpr const char* kVersionFileRoute =
    R"(/cdn/Android/(\d+_(?:versionconfig\.json|catalog\.bundle|settings\.json|)"
    R"(gamelogic\.script\.bundle|csharpdll\.bundle|asset_language_manifest\.json)))";
constexpr const char* kBundleRoute = R"(/cdn/Android/bundles/([^/]+\.bundle))";
constexpr size_t kReadChunk = 256 * 1024;

// Streams the file; 404 when it is not a regular file. `relative` comes from a route whose
// pattern allows no "/", so it names a file directly in its folder.
void ServeFile(const fs::path& folder, const std::string& relative, httplib::Response& res) {
  std::error_code ec;
  fs::path path = folder / relative;
  if (relative.find('\0') != std::string::npos || !fs::is_regular_file(path, ec)) {
    res.status = 404;
    return;
  }
  auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
  std::uintmax_t size = fs::file_size(path, ec);
  if (!*file || ec) {
    res.status = 404;
    return;
  }
  res.set_content_provider(static_cast<size_t>(size), "application/octet-stream",
                           [file, buffer = std::make_shared<std::vector<char>>(kReadChunk)](
                               size_t offset, size_t length, httplib::DataSink& sink) {
                             file->seekg(static_cast<std::streamoff>(offset));
                             file->read(buffer->data(),
                                        static_cast<std::streamsize>(std::min(length, kReadChunk)));
                             std::streamsize got = file->gcount();
                             if (got <= 0)
                               return false;  // the file shrank under us: end the answer
                             return sink.write(buffer->data(), static_cast<size_t>(got));
                           });
}

// A request path fit for one log line: control characters (a decoded "%0A" included) as %XX.
std::string LoggedPath(const std::string& path) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (c < 0x20 || c == 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

ContentServer::ContentServer(ContentServerOptions options)
    : m_Options(std::move(options)), m_Server(std::make_unique<httplib::Server>()) {
  if (m_Options.versionService) m_VersionService.emplace(*m_Options.versionService);
}

ContentServer::~ContentServer() { Stop(); }

void ContentServer::AddRoutes() {
  fs::path platformFolder = fs::path(m_Options.cdnFolder) / "Android";
  m_Server->Get(kVersionFileRoute,
                [platformFolder](const httplib::Request& req, httplib::Response& res) {
                  ServeFile(platformFolder, req.matches[1], res);
                });
  m_Server->Get(kBundleRoute,
                [platformFolder](const httplib::Request& req, httplib::Response& res) {
                  ServeFile(platformFolder / "bundles", req.matches[1], res);
                });
  if (m_VersionService) {
    m_Server->Get(kVersionPath, [this](const httplib::Request& req, httplib::Response& res) {
      engine::Json answer =
          m_VersionService->Answer(req.get_param_value("app_id"), req.get_param_value("device"),
                                   req.get_param_value("token"), Url() + kContentRoot);
      res.set_content(engine::DumpJson(answer), "application/json");
    });
  }
  m_Server->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    if (OnRequest)
      OnRequest(req.method + " " + LoggedPath(req.path) + " " + std::to_string(res.status));
  });
}

int ContentServer::Start() {
  AddRoutes();
  // A client keeps its connections for a whole update. Without TCP_NODELAY the separate writes
  // of a small answer's header and body meet the client's delayed ACK: 40 ms per answer.
  m_Server->set_keep_alive_max_count(100000);
  m_Server->set_tcp_nodelay(true);
  // Only SO_REUSEADDR: the library's default adds SO_REUSEPORT, with which a second server on a
  // port in use would bind too and quietly share the requests.
  m_Server->set_socket_options([](int sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  if (m_Options.port == 0) {
    m_Port = m_Server->bind_to_any_port("127.0.0.1");
  } else {
    m_Port = m_Server->bind_to_port("127.0.0.1", m_Options.port) ? m_Options.port : -1;
  }
  if (m_Port <= 0)
    throw engine::IOException("cannot listen on 127.0.0.1:" + std::to_string(m_Options.port));
  m_Thread = std::thread([this] { m_Server->listen_after_bind(); });
  // Returns once the server accepts: one stopped before its loop began would never leave it.
  while (!m_Server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return m_Port;
}

void ContentServer::Stop() {
  if (!m_Thread.joinable()) return;
  m_Server->stop();
  m_Thread.join();
}

std::string ContentServer::Url() const { return "http://127.0.0.1:" + std::to_string(m_Port); }

}  // namespace tools
