#include "engine/net/HttpClient.h"

#include "engine/net/JarSchemeHandler.h"

#include <algorithm>
#include <cctype>

#include "engine/async/Dispatcher.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/net/internal/ClientIdleWaiter.h"
#include "engine/net/internal/CurlTransport.h"
#include "engine/net/internal/FileSchemeHandler.h"
#include "engine/net/internal/RequestSink.h"

namespace engine {

using internal::ActiveRequest;
using internal::RequestSink;

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A URL goes to a transport only when it is one line of visible text: a NUL would cut it short
// and a line break would let it add to the request.
bool IsSafeUrlText(const std::string& url) {
  return !url.empty() && std::none_of(url.begin(), url.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

}  // namespace

namespace internal {

void ClientIdleWaiter::Wait(std::chrono::nanoseconds timeout) {
  m_Client.m_Curl->Wait(m_Client.IdleWaitLimit(timeout));
}

void ClientIdleWaiter::Wake() { m_Client.m_Curl->Wake(); }

}  // namespace internal

HttpClient* HttpClient::Acquire() {
  if (!Engine::HasCurrent()) return nullptr;
  Engine& engine = Engine::Current();
  if (HttpClient* client = engine.FindService<HttpClient>())
    return client->m_Closing ? nullptr : client;
  if (engine.ShuttingDown()) return nullptr;
  return &engine.AddService(std::make_unique<HttpClient>(engine));
}

HttpClient::HttpClient(Engine& engine)
    : m_Engine(engine),
      m_Curl(std::make_shared<internal::CurlTransport>()),
      m_Waiter(std::make_unique<internal::ClientIdleWaiter>(*this)) {
  RegisterScheme("http", m_Curl);
  RegisterScheme("https", m_Curl);
  RegisterScheme("file", std::make_shared<internal::FileSchemeHandler>());
  // Entries of the application package and other zips, as the platform serves them.
  RegisterScheme("jar", std::make_shared<JarSchemeHandler>());
  m_PollHook = m_Engine.AddPollHook([this] { Poll(); });
  m_Engine.SetIdleWaiter(m_Waiter.get());
}

HttpClient::~HttpClient() {
  m_Closing = true;
  m_Engine.SetIdleWaiter(nullptr);
  m_Engine.RemovePollHook(m_PollHook);
  // The engine is shutting down: a request in flight ends without raising completion, whose
  // handlers would run code into services already gone. Releasing them frees whatever waited on
  // the request, which may destroy other requests in flight (they leave the map themselves).
  while (!m_Active.empty()) {
    auto it = m_Active.begin();
    WebRequest& request = *it->first;
    std::unique_ptr<ActiveRequest> active = std::move(it->second);
    m_Active.erase(it);
    active->sink->Detach();
    active.reset();
    ++m_Stats.requestsFinished;
    request.Abandon();
  }
  m_Finished.clear();
  m_Retired.clear();
  m_Schemes.clear();
  m_Handlers.clear();
}

void HttpClient::RegisterScheme(const std::string& scheme, std::shared_ptr<SchemeHandler> handler) {
  ENGINE_ASSERT(handler, "a scheme needs a handler");
  if (std::find(m_Handlers.begin(), m_Handlers.end(), handler) == m_Handlers.end())
    m_Handlers.push_back(handler);
  m_Schemes[Lower(scheme)] = std::move(handler);
}

void HttpClient::SetCertificateAuthorityFile(const std::string& path) {
  m_Curl->SetCertificateAuthorityFile(path);
}

HttpClient::Statistics HttpClient::GetStatistics() const {
  Statistics stats = m_Stats;
  stats.connectionsOpened = m_Curl->ConnectionsOpened();
  return stats;
}

void HttpClient::Wake() { m_Curl->Wake(); }

SchemeHandler* HttpClient::FindHandler(const std::string& url, std::string* error) const {
  size_t colon = url.find(':');
  bool wellFormed =
      colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(url[0]));
  for (size_t i = 1; wellFormed && i < colon; ++i) {
    auto c = static_cast<unsigned char>(url[i]);
    wellFormed = std::isalnum(c) || c == '+' || c == '-' || c == '.';
  }
  if (!wellFormed) {
    *error = net_errors::kMalformedUrl;
    return nullptr;
  }
  auto it = m_Schemes.find(Lower(std::string_view(url).substr(0, colon)));
  if (it == m_Schemes.end()) {
    *error = net_errors::kUnsupportedProtocol;
    return nullptr;
  }
  return it->second.get();
}

void HttpClient::Start(WebRequest& request) {
  ENGINE_ASSERT(Dispatcher::IsMainThread(), "web requests are sent on the main thread");
  auto active = std::make_unique<ActiveRequest>();
  active->sink = std::make_unique<RequestSink>(*this, request);
  if (request.m_Timeout > 0) {
    active->hasDeadline = true;
    active->deadline =
        m_Engine.GetClock().RealtimeNanos() + std::chrono::seconds(request.m_Timeout);
  }
  RequestSink& sink = *active->sink;
  request.m_Client = this;
  m_Active.emplace(&request, std::move(active));
  ++m_Stats.requestsStarted;
  m_StartedSincePoll = true;

  std::string error(net_errors::kMalformedUrl);
  SchemeHandler* handler =
      IsSafeUrlText(request.m_Url) ? FindHandler(request.m_Url, &error) : nullptr;
  if (!handler) {
    // Reported from the next poll, like every other outcome.
    sink.Fail(WebRequestResult::ConnectionError, error);
    return;
  }
  m_Active[&request]->transfer =
      handler->Start(TransferRequest{request.m_Url, request.m_RedirectLimit}, sink);
}

void HttpClient::Abort(WebRequest& request) {
  auto it = m_Active.find(&request);
  if (it == m_Active.end()) return;
  it->second->sink->Fail(WebRequestResult::ConnectionError, net_errors::kRequestAborted);
  // Inside a handler's poll the transfer cannot end yet; the poll concludes it afterwards.
  if (!m_Polling) Conclude(request);
}

void HttpClient::Detach(WebRequest& request) {
  auto it = m_Active.find(&request);
  if (it == m_Active.end()) return;
  std::unique_ptr<ActiveRequest> active = std::move(it->second);
  m_Active.erase(it);
  active->sink->Detach();
  request.m_Client = nullptr;
  if (m_Polling)
    m_Retired.push_back(std::move(active));
  else
    active.reset();
}

void HttpClient::OnSinkFinished(WebRequest& request) { m_Finished.push_back(&request); }

void HttpClient::Poll() {
  if (m_Polling || m_Closing) return;
  m_StartedSincePoll = false;
  bool busy = false;
  m_Polling = true;
  // By index: a callback may register a scheme.
  for (size_t i = 0; i < m_Handlers.size(); ++i) busy |= m_Handlers[i]->Poll();
  m_Polling = false;
  m_Retired.clear();
  CheckTimeouts();
  ProcessFinished();
  m_Busy = busy;
}

void HttpClient::CheckTimeouts() {
  auto now = m_Engine.GetClock().RealtimeNanos();
  for (auto& [request, active] : m_Active)
    if (active->hasDeadline && now >= active->deadline)
      active->sink->Fail(WebRequestResult::ConnectionError, net_errors::kRequestTimeout);
}

void HttpClient::ProcessFinished() {
  // Only what finished before this point: a request that a completion handler starts and
  // that fails at once concludes in the next poll (the idle wait does not sleep meanwhile), so a
  // handler that keeps retrying cannot hold the frame loop inside one poll.
  auto finished = std::exchange(m_Finished, {});
  for (WebRequest* request : finished) {
    // A request concluded or dropped meanwhile (its address may even be a new request's) is
    // recognised by its sink.
    auto it = m_Active.find(request);
    if (it != m_Active.end() && it->second->sink->Finished()) Conclude(*request);
  }
}

void HttpClient::Conclude(WebRequest& request) {
  auto it = m_Active.find(&request);
  ENGINE_ASSERT(it != m_Active.end(), "only a request in flight concludes");
  std::unique_ptr<ActiveRequest> active = std::move(it->second);
  m_Active.erase(it);
  WebRequestResult result = WebRequestResult::ConnectionError;
  std::string error;
  active->sink->Apply(&result, &error);
  if (m_Polling)
    m_Retired.push_back(std::move(active));
  else
    active.reset();
  ++m_Stats.requestsFinished;
  try {
    request.Conclude(result, std::move(error));
  } catch (const std::exception& e) {
    // A completion handler's failure is its own; the client goes on with the others.
    Log::Exception(e);
  }
}

std::chrono::nanoseconds HttpClient::IdleWaitLimit(std::chrono::nanoseconds wanted) const {
  if (m_Busy || m_StartedSincePoll || !m_Finished.empty()) return std::chrono::nanoseconds(0);
  auto now = m_Engine.GetClock().RealtimeNanos();
  for (auto& [request, active] : m_Active)
    if (active->hasDeadline)
      wanted = std::min(wanted, std::max(active->deadline - now, std::chrono::nanoseconds(0)));
  return wanted;
}

}  // namespace engine
