#include "command_interface/command_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <string>
#include <thread>

namespace {

// Two copies of one channel answer at the same moment from two threads, as
// a worker's reply and a dropped connection's refusal can: each round must
// deliver exactly one reply, and that reply is one of the two whole. The
// threads seldom collide inside the few instructions of an answer, so CTest
// also runs this under ThreadSanitizer (reply_channel_tsan), which reports
// an unlocked answer in any round.
TEST(ReplyChannel, TwoThreadsAnsweringAtOnceDeliverOneReply) {
  constexpr int kRounds = 300;
  std::barrier start(2);
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<int> calls{0};
    std::string got;
    bool got_resolved = false;
    ReplyChannel channel([&](bool resolved, std::string json) {
      calls.fetch_add(1);
      got_resolved = resolved;
      got = std::move(json);
    });
    ReplyChannel copy = channel;
    std::thread worker([&] {
      start.arrive_and_wait();
      copy.resolve("{\"id\":7}");
    });
    start.arrive_and_wait();
    channel.reject_text("Failed to acquire lock");
    worker.join();
    ASSERT_EQ(calls.load(), 1) << "round " << round;
    EXPECT_TRUE(channel.replied());
    EXPECT_TRUE(copy.replied());
    if (got_resolved)
      ASSERT_EQ(got, "{\"id\":7}");
    else
      ASSERT_EQ(got, "\"Failed to acquire lock\"");
  }
}

TEST(ReplyChannel, LaterAnswersOfAnyCopyAreIgnored) {
  int calls = 0;
  std::string got;
  ReplyChannel channel([&](bool, std::string json) {
    ++calls;
    got = std::move(json);
  });
  ReplyChannel copy = channel;
  EXPECT_FALSE(copy.replied());
  channel.reject("\"a\"");
  copy.resolve("1");
  copy.reject_text("b");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, "\"a\"");
  EXPECT_TRUE(ReplyChannel().replied());
  EXPECT_TRUE(ReplyChannel(ReplyFn{}).replied());
}

}  // namespace
