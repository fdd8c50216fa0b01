// A content server and version service on 127.0.0.1 that misbehaves on request: per path it can
// answer a status, an HTML page with 200, a body cut short or reset mid-way, the right length with
// wrong bytes, a redirect or a redirect loop, accept the request and never answer, stall in the
// middle of the body, send a body without end, answer another status with the body, declare a
// shorter length than it sends, send the body gzip-encoded unasked, or cut a body without a
// declared length; each fault for the next k requests or for all of them. Files come from a content
// server folder as make-content writes it ("/cdn/Android/..."), the version service's answers from
// tools::VersionService, and any path's body can be replaced (bad input).
//
// Thread-safe; one thread per connection, every answer closes its connection.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/VersionService.h"

namespace reliability {

enum class Fault {
  Status,        // the status, an empty body
  Html,          // 200 with an HTML page
  Truncate,      // the full length declared, half the body sent, then the connection closed
  Reset,         // half the body, then a reset
  WrongBytes,    // the right length, every byte changed
  Redirect,      // 302 to `target`
  RedirectLoop,  // 302 to the path itself
  Hang,          // the request is read and never answered
  Stall,         // the full length declared, the first `bytes` of the body sent, then nothing
  Endless,       // 200 without a length, then bytes without end (until the peer or the server goes)
  StatusBody,    // the rule's status with the whole body and its length
  ShortLength,   // a length of half the body declared, the whole body sent
  Gzip,          // 200 with "Content-Encoding: gzip" and the body gzip-encoded, unasked
  CutNoLength,   // 200 without a length, half the body, then the connection closed
};

struct FaultRule {
  Fault fault = Fault::Status;
  int status = 500;
  int times = -1;  // how many requests fail (< 0: all)
  std::string target;
  size_t bytes = 0;  // Stall: how much of the body is sent (0: half)
};

class FaultServer {
 public:
  static constexpr const char* kVersionPath = "/version";

  FaultServer(std::string cdnFolder, tools::VersionServiceOptions service);
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  int Port() const { return m_Port; }
  std::string Url(const std::string& path) const;
  // A rule for one path ("/cdn/Android/bundles/ui.bundle"), or for every path under a prefix
  // (a path's own rule wins).
  void SetFault(const std::string& path, FaultRule rule);
  void SetPrefixFault(const std::string& prefix, FaultRule rule);
  // The body answered for the path, in place of the file or the service's answer.
  void SetBody(const std::string& path, std::string body);
  // Every rule and body replacement gone.
  void ClearFaults();
  int Hits(const std::string& path) const;
  // "/path STATUS" per answer (or "/path hang", "/path cut", "/path stall", "/path endless", ...),
  // in order; a stall or a hang is recorded when it begins.
  std::vector<std::string> Requests() const;
  void ClearRequests();
  // Every token the version service was sent.
  std::set<std::string> TokensSeen() const;

 private:
  struct Answer {
    int status = 200;
    std::string body;
    std::string location;
  };
  void AcceptLoop();
  void Serve(int fd);
  std::optional<FaultRule> TakeRule(const std::string& path);
  Answer Normal(const std::string& path, const std::string& query);
  void Record(const std::string& line);

  std::string m_CdnFolder;
  tools::VersionService m_Service;
  int m_Listen = -1;
  int m_Port = 0;
  std::atomic<bool> m_Stopping{false};
  std::thread m_Acceptor;

  mutable std::mutex m_Mutex;
  std::condition_variable m_Stopped;
  std::vector<std::thread> m_Connections;
  std::set<int> m_OpenFds;
  std::map<std::string, FaultRule> m_Rules;
  std::vector<std::pair<std::string, FaultRule>> m_PrefixRules;
  std::map<std::string, std::string> m_Bodies;
  std::map<std::string, int> m_Hits;
  std::vector<std::string> m_Requests;
  std::set<std::string> m_Tokens;
};

}  // namespace reliability
