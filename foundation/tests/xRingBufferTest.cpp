#include "xRingBuffer.h"
#include "xRingListSafeT.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Content(const xRingBuffer& buffer) { return std::string(buffer.Data(), buffer.Size()); }

TEST(xRingBufferTest, GrowsUpToItsMaximumKeepingTheData) {
  xRingBuffer buffer(16);
  EXPECT_TRUE(buffer.Append("abcd", 4));
  EXPECT_TRUE(buffer.Append("efghij", 6));
  EXPECT_EQ(Content(buffer), "abcdefghij");
  EXPECT_TRUE(buffer.Append("klmnop", 6));
  EXPECT_EQ(Content(buffer), "abcdefghijklmnop");
  EXPECT_EQ(buffer.Capacity(), 16);
  EXPECT_TRUE(buffer.Reserve(16));
  EXPECT_FALSE(buffer.Reserve(17));
}

TEST(xRingBufferTest, AnAppendPastTheMaximumDropsTheOldContentFirst) {
  xRingBuffer buffer(8);
  ASSERT_TRUE(buffer.Append("123456", 6));
  EXPECT_TRUE(buffer.Append("abc", 3));
  EXPECT_EQ(Content(buffer), "abc");
  EXPECT_EQ(buffer.Capacity(), 8);
}

TEST(xRingBufferTest, ABlockLargerThanTheMaximumIsRefusedAndTheBufferKept) {
  xRingBuffer buffer(8);
  ASSERT_TRUE(buffer.Append("kept", 4));
  EXPECT_FALSE(buffer.Append("123456789", 9));
  EXPECT_FALSE(buffer.Append("x", -1));
  EXPECT_EQ(Content(buffer), "kept");
}

TEST(xRingListSafeTTest, KeepsOrderAcrossTheWrapAndRefusesBeyondCapacity) {
  xRingListSafeT<int> ring(3);
  for (int value : {1, 2, 3}) EXPECT_TRUE(ring.Push(value));
  EXPECT_FALSE(ring.Push(4));
  int popped = 0;
  ASSERT_TRUE(ring.Pop(&popped));
  EXPECT_EQ(popped, 1);
  EXPECT_TRUE(ring.Push(4));
  EXPECT_EQ(ring.Count(), 3);
  std::vector<int> order;
  while (ring.Pop(&popped)) order.push_back(popped);
  EXPECT_EQ(order, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(ring.Count(), 0);
}

TEST(xRingListSafeTTest, APoppedItemBelongsToTheCallerAlone) {
  xRingListSafeT<std::unique_ptr<std::string>> ring(1);
  ASSERT_TRUE(ring.Push(std::make_unique<std::string>("block")));
  std::unique_ptr<std::string> block;
  ASSERT_TRUE(ring.Pop(&block));
  ASSERT_TRUE(ring.Push(std::make_unique<std::string>("next")));
  EXPECT_EQ(*block, "block");
}

TEST(xRingListSafeTTest, AProducerAndAConsumerOnTwoThreadsKeepTheOrder) {
  constexpr int kItems = 2000;
  xRingListSafeT<int> ring(8);
  std::thread producer([&ring] {
    for (int value = 0; value < kItems; ++value) {
      while (!ring.Push(value)) std::this_thread::yield();
    }
  });
  std::vector<int> received;
  int value = 0;
  while (static_cast<int>(received.size()) < kItems) {
    if (ring.Pop(&value)) {
      received.push_back(value);
    } else {
      std::this_thread::yield();
    }
  }
  producer.join();
  for (int i = 0; i < kItems; ++i) ASSERT_EQ(received[i], i);
}

}  // namespace
