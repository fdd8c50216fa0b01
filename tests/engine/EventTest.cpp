/*
 * Pins down what an Event does when listeners change the list or throw while it is being raised.
 * The listeners are lambdas that record their calls, and the tests compare the records once Invoke
 * has returned or thrown.
 */
#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/core/Exceptions.h"

using namespace engine;

TEST(EventTest, RaiseUsesASnapshotInSubscriptionOrder) {
  Event<int> event;
  std::vector<std::string> calls;
  // Captured by reference, so the first listener sees the id assigned after that listener was
  // added.
  ListenerId second = 0;
  event.Add([&](int v) {
    calls.push_back("first " + std::to_string(v));
    event.Remove(second);  // removed during the raise: still runs in this raise
    event.Add([&](int) { calls.push_back("added"); });  // added during it: does not
  });
  second = event.Add([&](int v) { calls.push_back("second " + std::to_string(v)); });
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1"}));
  calls.clear();
  event.Invoke(2);
  // The "added" entry comes from the listener added in the first raise; the one added in this
  // raise is again too late to run.
  EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "added"}));
  event.RemoveAll();
  EXPECT_TRUE(event.Empty());
}

TEST(EventTest, ListenerExceptionStopsTheRaiseAndReachesTheRaiser) {
  Event<> event;
  bool laterRan = false;
  event.Add([] { throw InvalidOperationException("listener failed"); });
  event.Add([&] { laterRan = true; });
  EXPECT_THROW(event.Invoke(), InvalidOperationException);
  EXPECT_FALSE(laterRan);
}

TEST(EventTest, ListenerRemovingItselfDuringASingleListenerRaiseIsSafe) {
  Event<std::string> event;
  std::string got;
  ListenerId id = 0;
  id = event.Add([&](std::string s) {
    event.Remove(id);
    got = s;  // the handler object is still alive here
  });
  event.Invoke("value");
  EXPECT_EQ(got, "value");
  EXPECT_EQ(event.Count(), 0u);
}
