#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "MappingChannel.h"
#include "qt/TestClock.h"

namespace {

constexpr DWORD kCapacity = 64;

std::wstring UniqueName(const wchar_t* what) {
  static std::atomic<int> counter{0};
  return L"qorvi-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + what + L"-" + std::to_wstring(++counter);
}

std::vector<BYTE> Message(uint32_t command, uint32_t sequence, const std::vector<uint32_t>& words,
                          const std::string& data = {}) {
  std::vector<BYTE> message(12 + words.size() * 4 + data.size());
  const uint32_t header[3] = {command, sequence, static_cast<uint32_t>(message.size())};
  std::memcpy(message.data(), header, sizeof(header));
  if (!words.empty()) std::memcpy(message.data() + 12, words.data(), words.size() * 4);
  std::memcpy(message.data() + 12 + words.size() * 4, data.data(), data.size());
  return message;
}

TEST(Mailbox, OneSlotThatAReaderEmpties) {
  const std::wstring name = UniqueName(L"slot");
  CMappingWriter writer;
  CMappingReader reader;
  ASSERT_TRUE(writer.Open(name.c_str(), kCapacity, false));
  ASSERT_TRUE(reader.Open(name.c_str(), kCapacity, false));
  EXPECT_FALSE(reader.Open(name.c_str(), kCapacity, false)) << "open already";
  const char ten[] = "0123456789";
  EXPECT_EQ(writer.Write(ten, 10, 0), 0);
  EXPECT_EQ(writer.Write(ten, 10, 0), 3) << "the slot is full";
  EXPECT_EQ(writer.Write(ten, kCapacity + 1, 0), 1);
  char buffer[4] = {};
  DWORD length = 0;
  EXPECT_EQ(reader.Read(buffer, sizeof(buffer), &length, 0), 0);
  EXPECT_EQ(length, 4u) << "a longer message is cut";
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(writer.Write(ten, 10, 0), 0) << "the slot was freed";
  EXPECT_EQ(reader.Read(nullptr, 4, &length, 0), 1);
}

TEST(Mailbox, TerminateWakesABlockedReader) {
  const std::wstring name = UniqueName(L"terminate");
  CMappingWriter writer;
  CMappingReader reader;
  ASSERT_TRUE(reader.Open(name.c_str(), kCapacity, false));
  ASSERT_TRUE(writer.Open(name.c_str(), kCapacity, false));
  std::atomic<int> code{-1};
  std::thread blocked([&] {
    char buffer[8];
    code = reader.Read(buffer, sizeof(buffer), nullptr, INFINITE);
  });
  writer.SignalTerminate();
  blocked.join();
  EXPECT_EQ(code, 2);
}

// The channel under test against raw mailboxes on the peer's side.
class Channel : public ::testing::Test {
 protected:
  Channel() : toPeer_(UniqueName(L"to-peer")), fromPeer_(UniqueName(L"from-peer")) {}

  void Open() {
    ASSERT_TRUE(peerIn_.Open(toPeer_.c_str(), kCapacity, false));
    ASSERT_TRUE(peerOut_.Open(fromPeer_.c_str(), kCapacity, false));
    ASSERT_TRUE(channel_->Open(toPeer_.c_str(), fromPeer_.c_str(), kCapacity, false));
  }
  void PeerSend(const std::vector<BYTE>& message) {
    ASSERT_EQ(peerOut_.Write(message.data(), static_cast<DWORD>(message.size()), INFINITE), 0);
  }
  std::vector<BYTE> PeerReceive() {
    std::vector<BYTE> buffer(kCapacity);
    DWORD length = 0;
    EXPECT_EQ(peerIn_.Read(buffer.data(), kCapacity, &length, INFINITE), 0);
    buffer.resize(length);
    return buffer;
  }
  static uint32_t Word(const std::vector<BYTE>& message, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, message.data() + offset, 4);
    return value;
  }

  std::wstring toPeer_;
  std::wstring fromPeer_;
  CMappingReader peerIn_;
  CMappingWriter peerOut_;
  std::unique_ptr<CMappingChannel> channel_ = std::make_unique<CMappingChannel>();
};

struct Events {
  HANDLE seen = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::vector<uint32_t> values;
  std::string data;
  ~Events() { CloseHandle(seen); }
};

TEST_F(Channel, EventsReachTheCallbacksAndAShortMessageIsRefused) {
  Events events;
  channel_->SetValueCallback(
      [](uint32_t value, void* user) {
        auto* events = static_cast<Events*>(user);
        events->values = {value};
        SetEvent(events->seen);
      },
      &events);
  channel_->SetRecordCallback(
      [](const BYTE* data, uint32_t length, uint32_t a, uint32_t b, uint32_t c, uint32_t d, void* user) {
        auto* events = static_cast<Events*>(user);
        events->values = {a, b, c, d};
        events->data.assign(reinterpret_cast<const char*>(data), length);
        SetEvent(events->seen);
      },
      &events);
  Open();
  PeerSend(std::vector<BYTE>(5, 0x0B));
  PeerSend(Message(CMappingChannel::kValueEvent, 1, {}));
  PeerSend(Message(CMappingChannel::kValueEvent, 2, {42}));
  ASSERT_EQ(WaitForSingleObject(events.seen, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(events.values, std::vector<uint32_t>{42}) << "the short and the empty event were dropped";
  PeerSend(Message(CMappingChannel::kRecordEvent, 3, {1, 2, 3, 4}, "data"));
  ASSERT_EQ(WaitForSingleObject(events.seen, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(events.values, (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(events.data, "data");
  channel_->Stop();
}

TEST_F(Channel, ARequestGetsTheReplyWithItsSequence) {
  Open();
  std::thread peer([&] {
    const auto request = PeerReceive();
    PeerSend(Message(Word(request, 0) + 1, Word(request, 4) + 100, {}, "stale"));
    PeerSend(Message(Word(request, 0) + 1, Word(request, 4), {7}));
  });
  std::vector<BYTE> reply;
  EXPECT_TRUE(channel_->Request(CMappingChannel::kCloseFirst, CMappingChannel::kCloseFirstAnswer, INFINITE, &reply));
  peer.join();
  EXPECT_EQ(reply, (std::vector<BYTE>{7, 0, 0, 0}));
  channel_->Stop();
}

// Spins (without a clock wait) until `done` answers true or a real-time bound passes.
template <class Done>
bool Eventually(Done done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

// Each step of the manual clock is a little over the keep-alive period; the
// receive thread acts on one step and waits again before the next.
TEST_F(Channel, ASilentPeerGetsAKeepAliveAndThenCountsAsLost) {
  qt::ManualClock clock;
  HANDLE lost = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  channel_->SetLinkLostCallback([](void* user) { SetEvent(static_cast<HANDLE>(user)); }, lost);
  uint64_t waits = clock.TimedWaitsBegun();
  Open();
  clock.AwaitTimedWait(waits);
  const auto keepAliveArrived = [&] {
    std::vector<BYTE> buffer(kCapacity);
    DWORD length = 0;
    return peerIn_.Read(buffer.data(), kCapacity, &length, 0) == 0 && Word(buffer, 0) == CMappingChannel::kKeepAlive;
  };
  // The receive thread ends after reporting a loss, so it may not wait again.
  const auto lostReported = [&] { return WaitForSingleObject(lost, 0) == WAIT_OBJECT_0; };
  const auto step = [&] {
    waits = clock.TimedWaitsBegun();
    clock.Advance(10001);
    clock.AwaitTimedWait(waits, lostReported);
  };
  step();
  EXPECT_TRUE(keepAliveArrived()) << "10 s of silence";
  EXPECT_TRUE(channel_->IsRunning()) << "a keep-alive is not a loss";
  step();
  EXPECT_FALSE(lostReported()) << "20 s of silence";
  step();
  EXPECT_TRUE(lostReported()) << "30 s of silence";
  // The loss is reported from the receive thread just before it marks the channel stopped.
  EXPECT_TRUE(Eventually([&] { return !channel_->IsRunning(); }));
  channel_.reset();
  CloseHandle(lost);
}

}  // namespace
