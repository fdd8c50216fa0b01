/*
 * Answers HTTP requests on a loopback port with a version service's reply or files from a folder,
 * and spoils the answers to paths that were given a rule. One thread accepts connections and gives
 * each its own thread, which reads a single request, takes the matching rule, builds the normal
 * answer and then sends that or a damaged form of it. The rules, the request records and the open
 * descriptors are shared by those threads and the calling test, so they are touched under m_Mutex.
 * The destructor ends held and endless answers itself, so a test need not release them first.
 */
#include "tests/reliability/FaultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/Files.h"
#include "tests/support/StoredZip.h"

namespace reliability {

namespace {

// The kernel may take only part of the data per call, hence the loop. MSG_NOSIGNAL turns a
// connection closed by the client into an error return; without it SIGPIPE could end the whole
// test process.
bool SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// The length is whatever the caller declares, not a measured one, which lets a fault announce more
// or fewer bytes than it sends.
std::string Head(int status, size_t length, const std::string& type, const std::string& location) {
  std::string head = "HTTP/1.1 " + std::to_string(status) +
                     " X\r\nContent-Length: " + std::to_string(length) +
                     "\r\nContent-Type: " + type + "\r\nConnection: close\r\n";
  if (!location.empty()) head += "Location: " + location + "\r\n";
  return head + "\r\n";
}

// A head without Content-Length: the body ends when the connection closes.
std::string HeadWithoutLength() {
  return "HTTP/1.1 200 X\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
}

// A gzip member of stored (uncompressed) deflate blocks: a valid encoding that no decoder-less
// client can take for the body itself.
std::string Gzip(const std::string& data) {
  // The explicit count keeps the zero bytes, at which a plain C string would end.
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  size_t pos = 0;
  // The body runs at least once, so empty data still yields the one final block that the format
  // needs.
  do {
    // A stored block's length field has 16 bits. 70000 bytes become a block of 65535 and a last
    // one of 4465.
    size_t n = std::min<size_t>(data.size() - pos, 65535);
    bool last = pos + n == data.size();
    out.push_back(static_cast<char>(last ? 1 : 0));
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>(n >> 8));
    // The length is followed by its complement, low byte first, which a decoder checks.
    out.push_back(static_cast<char>(~n & 0xFF));
    out.push_back(static_cast<char>((~n >> 8) & 0xFF));
    out.append(data, pos, n);
    pos += n;
  } while (pos < data.size());
  auto le32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  le32(testing_support::ZipCrc32(data));  // gzip's CRC is zip's
  le32(static_cast<std::uint32_t>(data.size()));
  return out;
}

// For "app_id=7&token=ab" and the key "token", the first pair ends at 8, the search goes on at 9
// and "ab" is returned. Values are returned as sent, without percent-decoding; a missing key gives
// an empty string.
std::string QueryValue(const std::string& query, const std::string& key) {
  size_t pos = 0;
  while (pos <= query.size()) {
    size_t end = query.find('&', pos);
    if (end == std::string::npos) end = query.size();
    std::string pair = query.substr(pos, end - pos);
    if (pair.rfind(key + "=", 0) == 0) return pair.substr(key.size() + 1);
    pos = end + 1;
  }
  return {};
}

}  // namespace

FaultServer::FaultServer(std::string cdnFolder, tools::VersionServiceOptions service)
    : m_CdnFolder(std::move(cdnFolder)), m_Service(std::move(service)) {
  m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The port stays 0, so the kernel picks a free one and getsockname reads it back below.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(m_Listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(m_Listen, 128);
  socklen_t len = sizeof addr;
  ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&addr), &len);
  m_Port = ntohs(addr.sin_port);
  // Started last, when the socket listens and m_Port is set.
  m_Acceptor = std::thread([this] { AcceptLoop(); });
}

FaultServer::~FaultServer() {
  // Set before the shutdown, so that the acceptor, woken by a failing accept, sees it and returns.
  // Once it is joined, no connection can be added.
  m_Stopping = true;
  ::shutdown(m_Listen, SHUT_RDWR);
  m_Acceptor.join();
  ::close(m_Listen);
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(m_Mutex);
    // Shutdown wakes a thread blocked in recv or send, while closing is left to Serve, which owns
    // the descriptor.
    for (int fd : m_OpenFds) ::shutdown(fd, SHUT_RDWR);
    connections.swap(m_Connections);
  }
  m_Stopped.notify_all();
  // Joined without the mutex, because each Serve needs it to finish.
  for (auto& t : connections) t.join();
}

std::string FaultServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

void FaultServer::SetFault(const std::string& path, FaultRule rule) {
  std::lock_guard lock(m_Mutex);
  m_Rules[path] = std::move(rule);
}

void FaultServer::SetPrefixFault(const std::string& prefix, FaultRule rule) {
  std::lock_guard lock(m_Mutex);
  m_PrefixRules.emplace_back(prefix, std::move(rule));
}

void FaultServer::SetBody(const std::string& path, std::string body) {
  std::lock_guard lock(m_Mutex);
  m_Bodies[path] = std::move(body);
}

// Requests already being served keep their own copy of the rule, so a held connection stays held.
void FaultServer::ClearFaults() {
  std::lock_guard lock(m_Mutex);
  m_Rules.clear();
  m_PrefixRules.clear();
  m_Bodies.clear();
}

int FaultServer::Hits(const std::string& path) const {
  std::lock_guard lock(m_Mutex);
  auto it = m_Hits.find(path);
  return it == m_Hits.end() ? 0 : it->second;
}

std::vector<std::string> FaultServer::Requests() const {
  std::lock_guard lock(m_Mutex);
  return m_Requests;
}

// The tokens seen are kept.
void FaultServer::ClearRequests() {
  std::lock_guard lock(m_Mutex);
  m_Requests.clear();
  m_Hits.clear();
}

std::set<std::string> FaultServer::TokensSeen() const {
  std::lock_guard lock(m_Mutex);
  return m_Tokens;
}

void FaultServer::AcceptLoop() {
  for (;;) {
    int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (m_Stopping) return;
      continue;
    }
    std::lock_guard lock(m_Mutex);
    // Asked again under the mutex, since the destructor may have begun after accept returned.
    if (m_Stopping) {
      ::close(fd);
      return;
    }
    m_OpenFds.insert(fd);
    m_Connections.emplace_back([this, fd] { Serve(fd); });
  }
}

void FaultServer::Record(const std::string& line) {
  std::lock_guard lock(m_Mutex);
  m_Requests.push_back(line);
}

// Counts the hit and uses up one turn of the rule. With times 1 the first request gets the fault
// and the second the normal answer; a negative count never runs out. An exact rule hides prefix
// rules even when it is used up, and among prefixes the first one added wins.
std::optional<FaultRule> FaultServer::TakeRule(const std::string& path) {
  std::lock_guard lock(m_Mutex);
  ++m_Hits[path];
  FaultRule* rule = nullptr;
  if (auto it = m_Rules.find(path); it != m_Rules.end()) rule = &it->second;
  for (auto& [prefix, r] : m_PrefixRules)
    if (!rule && path.rfind(prefix, 0) == 0) rule = &r;
  if (!rule || rule->times == 0) return std::nullopt;
  if (rule->times > 0) --rule->times;
  return *rule;
}

// A body given by SetBody comes before both the version service and the folder.
FaultServer::Answer FaultServer::Normal(const std::string& path, const std::string& query) {
  {
    std::lock_guard lock(m_Mutex);
    if (auto it = m_Bodies.find(path); it != m_Bodies.end()) return {200, it->second, ""};
  }
  if (path == kVersionPath) {
    std::string token = QueryValue(query, "token");
    {
      std::lock_guard lock(m_Mutex);
      m_Tokens.insert(token);
    }
    engine::Json answer = m_Service.Answer(QueryValue(query, "app_id"), QueryValue(query, "device"),
                                           token, Url("/cdn"));
    return {200, answer.dump(), ""};
  }
  const std::string root = "/cdn/";
  // A path with ".." could climb out of the folder, so it gets 404.
  if (path.rfind(root, 0) != 0 || path.find("..") != std::string::npos) return {404, "", ""};
  std::string file = engine::Path::Combine(m_CdnFolder, path.substr(root.size()));
  if (!engine::File::Exists(file)) return {404, "", ""};
  engine::Bytes bytes = engine::File::ReadAllBytes(file);
  return {200, std::string(bytes.begin(), bytes.end()), ""};
}

void FaultServer::Serve(int fd) {
  std::string request;
  char buffer[4096];
  // The head may arrive in pieces; reading stops at its blank line, at 64 KiB or when the client
  // closes.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<size_t>(n));
  }
  std::string target;
  // In "GET /a?b=1 HTTP/1.1" the next space is at 10, so 6 characters from 4 give "/a?b=1".
  // Another method leaves the target empty, and no hit is counted.
  if (request.rfind("GET ", 0) == 0) target = request.substr(4, request.find(' ', 4) - 4);
  std::string path = target.substr(0, target.find('?'));
  std::string query =
      target.find('?') == std::string::npos ? "" : target.substr(target.find('?') + 1);

  std::optional<FaultRule> rule = path.empty() ? std::nullopt : TakeRule(path);
  // Built even when a rule applies, as many faults reshape its body; a version request's token is
  // therefore recorded too.
  Answer answer = Normal(path, query);
  std::string status = std::to_string(answer.status);
  if (!rule) {
    SendAll(fd,
            Head(answer.status, answer.body.size(), "application/octet-stream", "") + answer.body);
  } else {
    switch (rule->fault) {
      case Fault::Status:
        status = std::to_string(rule->status);
        SendAll(fd, Head(rule->status, 0, "text/plain", ""));
        break;
      case Fault::Html: {
        const std::string page = "<html><body><h1>Service unavailable</h1></body></html>";
        SendAll(fd, Head(200, page.size(), "text/html", "") + page);
        status = "html";
        break;
      }
      case Fault::Truncate:
        SendAll(fd, Head(200, answer.body.size(), "application/octet-stream", "") +
                        answer.body.substr(0, answer.body.size() / 2));
        status = "cut";
        break;
      case Fault::Reset: {
        SendAll(fd, Head(200, answer.body.size(), "application/octet-stream", "") +
                        answer.body.substr(0, answer.body.size() / 2));
        // Lingering for zero seconds makes the close send a reset instead of an orderly end.
        linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        status = "reset";
        break;
      }
      case Fault::WrongBytes: {
        std::string wrong = answer.body;
        // Every byte changes but the length stays, so a size check alone does not notice.
        for (char& c : wrong) c = static_cast<char>(c ^ 0x5A);
        SendAll(fd, Head(200, wrong.size(), "application/octet-stream", "") + wrong);
        status = "wrong";
        break;
      }
      case Fault::Redirect:
      case Fault::RedirectLoop: {
        std::string to = rule->fault == Fault::Redirect ? rule->target : target;
        SendAll(fd, Head(302, 0, "text/plain", Url(to)));
        status = "302";
        break;
      }
      case Fault::Hang: {
        // Recorded before the wait, so a test can see the request while it is held. The wait
        // releases the mutex, and other connections go on.
        Record(path + " hang");
        std::unique_lock lock(m_Mutex);
        m_Stopped.wait(lock, [this] { return m_Stopping.load(); });
        lock.unlock();
        status.clear();
        break;
      }
      case Fault::Stall: {
        // Zero bytes means half the body; a larger count is capped at the whole.
        size_t sent =
            rule->bytes ? std::min(rule->bytes, answer.body.size()) : answer.body.size() / 2;
        SendAll(fd, Head(200, answer.body.size(), "application/octet-stream", "") +
                        answer.body.substr(0, sent));
        Record(path + " stall");
        std::unique_lock lock(m_Mutex);
        m_Stopped.wait(lock, [this] { return m_Stopping.load(); });
        lock.unlock();
        status.clear();
        break;
      }
      case Fault::Endless: {
        Record(path + " endless");
        const std::string block(64 * 1024, '\0');
        // Sending goes on until the client closes or the server stops.
        bool open = SendAll(fd, HeadWithoutLength());
        while (open && !m_Stopping) open = SendAll(fd, block);
        status.clear();
        break;
      }
      case Fault::StatusBody:
        status = std::to_string(rule->status) + " with body";
        SendAll(fd, Head(rule->status, answer.body.size(), "application/octet-stream", "") +
                        answer.body);
        break;
      case Fault::ShortLength:
        SendAll(fd,
                Head(200, answer.body.size() / 2, "application/octet-stream", "") + answer.body);
        status = "short length";
        break;
      case Fault::Gzip: {
        std::string encoded = Gzip(answer.body);
        SendAll(fd, "HTTP/1.1 200 X\r\nContent-Length: " + std::to_string(encoded.size()) +
                        "\r\nContent-Type: application/octet-stream\r\n"
                        "Content-Encoding: gzip\r\nConnection: close\r\n\r\n" +
                        encoded);
        status = "gzip";
        break;
      }
      // With no declared length the early close looks like a regular end, so only a size known
      // from elsewhere reveals the cut.
      case Fault::CutNoLength:
        SendAll(fd, HeadWithoutLength() + answer.body.substr(0, answer.body.size() / 2));
        status = "cut without length";
        break;
    }
  }
  // Written after the answer was sent, so a client may have the body before this line appears; the
  // hit was counted earlier.
  if (!status.empty()) Record(path + " " + status);
  {
    std::lock_guard lock(m_Mutex);
    // Removed before the close, as the number may be reused at once and the destructor would then
    // shut down a foreign descriptor.
    m_OpenFds.erase(fd);
  }
  ::close(fd);
}

}  // namespace reliability
