// The development content server behind `gameclient serve`: on 127.0.0.1 it serves a content
// server folder (as make-content writes it) under "/cdn" for exactly the requests a client makes,
// "/cdn/Android/V_NAME" for the six top-level files of a version and
// "/cdn/Android/bundles/NAME.bundle", and, when configured, the version service at "/version"
// (tools/VersionService.h) with "/cdn" of this server as the content root. Everything else is 404.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tools/VersionService.h"

namespace httplib {
class Server;
}

namespace tools {

struct ContentServerOptions {
  std::string cdnFolder;
  int port = 0;  // 0: any free port
  std::optional<VersionServiceOptions> versionService;
};

class ContentServer {
 public:
  static constexpr const char* kContentRoot = "/cdn";
  static constexpr const char* kVersionPath = "/version";

  explicit ContentServer(ContentServerOptions options);
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Called on a server thread after each answer with "GET /path STATUS" (never the query, which
  // carries the token). Set before Start.
  std::function<void(const std::string&)> OnRequest;

  // Binds and starts serving on a thread of its own; returns the port. Throws IOException when the
  // port cannot be bound.
  int Start();
  // Stops accepting, finishes the answers under way and joins the thread. Idempotent.
  void Stop();
  // "http://127.0.0.1:PORT"
  std::string Url() const;

 private:
  void AddRoutes();

  ContentServerOptions m_Options;
  std::optional<VersionService> m_VersionService;
  std::unique_ptr<httplib::Server> m_Server;
  std::thread m_Thread;
  int m_Port = 0;
};

}  // namespace tools
