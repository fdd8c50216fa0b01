// Operations the bootstrap offers to the downloaded game code and that nothing in the start calls.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/net/HttpClient.h"
#include "tests/boot/BootFixture.h"
#include "tests/support/NetTestSupport.h"

using namespace engine;
using GameAOT::AOT;

namespace {
class AOTGameCodeTest : public testing_support::BootTest {};
}  // namespace

TEST_F(AOTGameCodeTest, NewInternalIdIsTheTargetFolderCopyWhenItExists) {
  const std::string target = DataPath() + "/target";
  Write(target + "/ui.bundle", "b");
  struct Case {
    const char* internalId;
    std::string expected;
  };
  const Case cases[] = {
      {"http://cdn.test/Android/ui.bundle", target + "/ui.bundle"},
      {"jar:file:///app.apk!/assets/aa/bundles/ui.bundle", target + "/ui.bundle"},
      {"http://cdn.test/Android/missing.bundle", "http://cdn.test/Android/missing.bundle"},
      {"ui.bundle", target + "/ui.bundle"},
  };
  AOT aot;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.internalId);
    ResourceLocation location;
    location.internalId = c.internalId;
    EXPECT_EQ(aot.GetNewInternalId(location, target), c.expected);
  }
}

TEST_F(AOTGameCodeTest, NetworkDialogSendsOneRequestAndNobodyWaits) {
  net_test::TestServer server;
  std::atomic<int> hits{0};
  server->Get("/ping", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("pong", "text/plain");
  });
  server->set_keep_alive_max_count(1);  // no idle connection holds the server's end
  server.Start();
  AOT::s_NetWorkDialogUrl = server.Url("/ping");
  AOT::TriggerNetWorkDialog();
  EXPECT_EQ(hits.load(), 0) << "the request goes out from the frame loop";
  auto over = [] { return HttpClient::Acquire()->InFlight() == 0; };
  ASSERT_TRUE(WaitUntil(over));
  EXPECT_EQ(hits.load(), 1);
  // A refused address is dropped as quietly.
  AOT::s_NetWorkDialogUrl = "http://127.0.0.1:1/";
  AOT::TriggerNetWorkDialog();
  ASSERT_TRUE(WaitUntil(over));
  EXPECT_TRUE(m_Log->Messages(LogLevel::Error).empty());
}
