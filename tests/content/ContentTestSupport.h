// Content tests: a manual-clock engine, a loopback content server that counts its requests, and a
// helper that runs frames until a task completes.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "content/AAMgr.h"
#include "engine/async/Task.h"
#include "tests/engine_net/NetTestSupport.h"
#include "tests/support/PackageFixture.h"
#include "tools/ProcessReset.h"

namespace content_test {

// Serves files from memory under /cdn/..., counting GETs per path; a path can be made to fail with
// a status.
class ContentServer {
 public:
  ContentServer() {
    m_Server->Get(R"(/cdn/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(m_Mutex);
      std::string path = req.matches[1];
      ++m_Hits[path];
      m_Order.push_back(path);
      if (auto f = m_Failures.find(path); f != m_Failures.end() && f->second.remaining != 0) {
        if (f->second.remaining > 0) --f->second.remaining;
        res.status = f->second.status;
        return;
      }
      auto it = m_Files.find(path);
      if (it == m_Files.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "application/octet-stream");
    });
    m_Server.Start();
  }
  void Put(const std::string& path, std::string bytes) {
    std::lock_guard lock(m_Mutex);
    m_Files[path] = std::move(bytes);
  }
  // The next `times` GETs of the path answer `status` (times < 0: always).
  void Fail(const std::string& path, int status, int times = -1) {
    std::lock_guard lock(m_Mutex);
    m_Failures[path] = {status, times};
  }
  int Hits(const std::string& path) {
    std::lock_guard lock(m_Mutex);
    return m_Hits[path];
  }
  int TotalHits() {
    std::lock_guard lock(m_Mutex);
    int n = 0;
    for (auto& [p, h] : m_Hits) n += h;
    return n;
  }
  // Every GET's path in the order the requests arrived.
  std::vector<std::string> Order() {
    std::lock_guard lock(m_Mutex);
    return m_Order;
  }
  std::string Url(const std::string& path) const { return m_Server.Url("/cdn/" + path); }
  std::string Root() const { return m_Server.Url("/cdn"); }

 private:
  struct Failure {
    int status;
    int remaining;
  };
  net_test::TestServer m_Server;
  std::mutex m_Mutex;
  std::map<std::string, std::string> m_Files;
  std::map<std::string, Failure> m_Failures;
  std::map<std::string, int> m_Hits;
  std::vector<std::string> m_Order;
};

class ContentTest : public testing_support::EngineTest {
 protected:
  ContentTest() { tools::ResetProcessState(); }
  // The engine ends first, as after a session, so nothing runs on the manager being reset.
  ~ContentTest() override {
    m_Engine.reset();
    tools::ResetProcessState();
  }

  template <class T>
  decltype(auto) Await(engine::Task<T>& task, int frameLimit = 200000) {
    Eng().RunUntil([&] { return task.IsCompleted(); }, frameLimit);
    EXPECT_TRUE(task.IsCompleted()) << "the task did not complete";
    return task.Result();
  }
  std::string U(const std::string& rel) const { return DataPath() + "/uasset/" + rel; }

  testing_support::PackageFixture package;
};

}  // namespace content_test
