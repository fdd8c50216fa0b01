// Content tests: a manual-clock engine, a loopback content server that counts its requests, and a
// helper that runs frames until a task completes or a deadline in real time passes.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/AAMgr.h"
#include "engine/async/Task.h"
#include "tests/support/NetTestSupport.h"
#include "tests/support/PackageFixture.h"
#include "tools/ProcessReset.h"

namespace content_test {

// Serves files from memory under /cdn/..., counting GETs per path; a path can be made to fail with
// a status, or to be answered late.
class ContentServer {
 public:
  ContentServer() {
    m_Server->Get(R"(/cdn/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string path = req.matches[1];
      std::chrono::milliseconds delay = Answer(path, req, res);
      if (delay.count() <= 0) return;
      // The answer goes out once the handler returns.
      std::this_thread::sleep_for(delay);
      std::lock_guard lock(m_Mutex);
      m_ArrivedBeforeAnswer[path] = m_Order.size();
    });
    m_Server.Start();
  }
  void Put(const std::string& path, std::string bytes) {
    std::lock_guard lock(m_Mutex);
    m_Files[path] = std::move(bytes);
  }
  // The next `times` GETs of the path answer `status` (times < 0: always), with `page` as the body.
  void Fail(const std::string& path, int status, int times = -1, std::string page = "") {
    std::lock_guard lock(m_Mutex);
    m_Failures[path] = {status, times, std::move(page)};
  }
  // GETs of the path are answered `delay` (real time) after they arrive.
  void Delay(const std::string& path, std::chrono::milliseconds delay) {
    std::lock_guard lock(m_Mutex);
    m_Delays[path] = delay;
  }
  // How many GETs (of any path, counted as in Order()) had arrived when the last delayed answer of
  // the path was let go: a request that arrived later was sent after that moment.
  size_t ArrivedBeforeAnswer(const std::string& path) {
    std::lock_guard lock(m_Mutex);
    return m_ArrivedBeforeAnswer[path];
  }
  // The query parameter `name` of every GET of the path, in order ("" where it is absent).
  std::vector<std::string> Query(const std::string& path, const std::string& name) {
    std::lock_guard lock(m_Mutex);
    std::vector<std::string> values;
    for (const httplib::Params& params : m_Queries[path]) {
      auto it = params.find(name);
      values.push_back(it == params.end() ? "" : it->second);
    }
    return values;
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
  // Fills the answer; returns how long to hold it back.
  std::chrono::milliseconds Answer(const std::string& path, const httplib::Request& req,
                                   httplib::Response& res) {
    std::lock_guard lock(m_Mutex);
    ++m_Hits[path];
    m_Order.push_back(path);
    m_Queries[path].push_back(req.params);
    auto d = m_Delays.find(path);
    std::chrono::milliseconds delay =
        d == m_Delays.end() ? std::chrono::milliseconds(0) : d->second;
    if (auto f = m_Failures.find(path); f != m_Failures.end() && f->second.remaining != 0) {
      if (f->second.remaining > 0) --f->second.remaining;
      res.status = f->second.status;
      if (!f->second.page.empty()) res.set_content(f->second.page, "text/html");
      return delay;
    }
    auto it = m_Files.find(path);
    if (it == m_Files.end()) {
      res.status = 404;
      return delay;
    }
    res.set_content(it->second, "application/octet-stream");
    return delay;
  }

  struct Failure {
    int status;
    int remaining;
    std::string page;
  };
  net_test::TestServer m_Server;
  std::mutex m_Mutex;
  std::map<std::string, std::string> m_Files;
  std::map<std::string, Failure> m_Failures;
  std::map<std::string, int> m_Hits;
  std::vector<std::string> m_Order;
  std::map<std::string, std::chrono::milliseconds> m_Delays;
  std::map<std::string, size_t> m_ArrivedBeforeAnswer;
  std::map<std::string, std::vector<httplib::Params>> m_Queries;
};

class ContentTest : public testing_support::EngineTest {
 protected:
  ContentTest() { tools::ResetProcessState(); }
  // The engine ends first, as after a session, so nothing runs on the manager being reset.
  ~ContentTest() override {
    m_Engine.reset();
    tools::ResetProcessState();
  }

  // Frames until the task completes (its work runs on workers and the server's thread too).
  template <class T>
  decltype(auto) Await(engine::Task<T>& task) {
    EXPECT_TRUE(WaitUntil([&] { return task.IsCompleted(); })) << "the task did not complete";
    return task.Result();
  }
  std::string U(const std::string& rel) const { return DataPath() + "/uasset/" + rel; }

  testing_support::PackageFixture package;
};

}  // namespace content_test
