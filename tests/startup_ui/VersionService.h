// A version service on 127.0.0.1 for the intro video's info request: it records each request's
// target, answers with the body and status it was given, and can hold its answers until released.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "tests/support/NetTestSupport.h"

namespace startup_test {

class VersionService {
 public:
  VersionService() {
    m_Server->Get("/version", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(m_Mutex);
      m_Targets.push_back(req.target);
      m_Changed.notify_all();
      // Bounded, so a test that forgets to release cannot hang the server's thread.
      m_Changed.wait_for(lock, std::chrono::seconds(10), [this] { return !m_Hold; });
      res.status = m_Status;
      res.set_content(m_Body, "application/json");
    });
    // One request per connection: a kept-alive connection would hold the server's stop until
    // the engine closes it.
    m_Server->set_keep_alive_max_count(1);
    m_Server.Start();
  }
  ~VersionService() { Release(); }

  std::string Url() const { return m_Server.Url("/version"); }
  void Answer(std::string body, int status = 200) {
    std::lock_guard lock(m_Mutex);
    m_Body = std::move(body);
    m_Status = status;
  }
  void Hold() {
    std::lock_guard lock(m_Mutex);
    m_Hold = true;
  }
  void Release() {
    std::lock_guard lock(m_Mutex);
    m_Hold = false;
    m_Changed.notify_all();
  }
  std::vector<std::string> Targets() const {
    std::lock_guard lock(m_Mutex);
    return m_Targets;
  }

  // A readable answer whose configuration text is `config`.
  static std::string AnswerWith(const engine::Json& config, int resultCode = 200) {
    engine::Json answer = {{"resultCode", resultCode},
                           {"message", "ok"},
                           {"data",
                            {{"intranet", 101},
                             {"extranet", 100},
                             {"patch_link", "http://127.0.0.1:1/cdn"},
                             {"is_allow", false},
                             {"app_info", {{"config", config}}}}}};
    return engine::DumpJson(answer);
  }

 private:
  // The server goes first at destruction: its handlers use what is declared before it.
  mutable std::mutex m_Mutex;
  std::condition_variable m_Changed;
  std::vector<std::string> m_Targets;
  std::string m_Body = AnswerWith("");
  int m_Status = 200;
  bool m_Hold = false;
  net_test::TestServer m_Server;
};

}  // namespace startup_test
