// A device server's host name is looked up under the open's deadline.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "zrvclnk/host_lookup.h"
#include "zrvclnk/tests/scripted_line.h"

namespace {

using namespace std::chrono_literals;
using zrvclnk::Deadline;
using zrvclnk::LinkError;
using zrvclnk::testing::CountingPump;

// A name server that answers only when the test lets it (or after half a minute).
std::atomic<bool> answerNow{false};
std::atomic<bool> answered{false};

int slowLookup(const char*, const char*, const addrinfo*, addrinfo** found) {
  *found = nullptr;
  for (int i = 0; i < 3000 && !answerNow; ++i) std::this_thread::sleep_for(10ms);
  answered = true;
  return EAI_AGAIN;
}

TEST(HostLookup, ALookupNotDoneByTheDeadlineIsAHostNotFoundAndTheWindowRunsMeanwhile) {
  CountingPump pump;
  const zrvclnk::HostAddresses result =
      zrvclnk::lookUpHost("controller.example", 4001, Deadline(zrvclnk::steadyTime(), 100ms), pump, slowLookup);
  const bool answeredBeforeTheCallReturned = answered;
  answerNow = true;
  EXPECT_EQ(result.error, LinkError::HostNotFound);
  EXPECT_FALSE(result.list);
  EXPECT_FALSE(answeredBeforeTheCallReturned) << "the call waited for the name server";
  EXPECT_GT(pump.count, 0);
  // The lookup ends on its own and cleans up after itself.
  for (int i = 0; i < 1000 && !answered; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(answered);
}

TEST(HostLookup, ANumericAddressResolvesToItself) {
  zrvclnk::NoEventPump pump;
  const zrvclnk::HostAddresses result =
      zrvclnk::lookUpHost("127.0.0.1", 4001, Deadline(zrvclnk::steadyTime(), 10s), pump);
  ASSERT_EQ(result.error, LinkError::None);
  ASSERT_TRUE(result.list);
  EXPECT_EQ(result.list->ai_family, AF_INET);
  EXPECT_EQ(result.list->ai_socktype, SOCK_STREAM);
}

}  // namespace
