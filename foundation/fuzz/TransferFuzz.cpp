// What reaches the client from outside its process over the two transfer
// helpers, chosen by the first byte: an HTTP reply from a loopback server to a
// file download, and a message a hostile peer leaves in a shared-memory
// mailbox (its length word included).
#include <windows.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FuzzScratch.h"
#include "HttpDown.h"
#include "MappingReader.h"
#include "qt/Loopback.h"
#include "qw/Paths.h"

namespace {

// Serves every connection on a loopback port with the current reply, then
// closes it; a reply that redirects to itself is served again.
class ReplyServer {
 public:
  ReplyServer() {
    m_listener = qt::ListenOnLoopback(8, &m_port);
    if (m_listener < 0) std::abort();
    std::thread([this] { Serve(); }).detach();
  }

  void SetReply(std::string reply) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_reply = std::move(reply);
  }
  std::wstring Url() const { return L"http://127.0.0.1:" + std::to_wstring(m_port) + L"/logo.png"; }

 private:
  void Serve() {
    for (;;) {
      const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
      }
      std::string reply;
      {
        std::lock_guard<std::mutex> guard(m_lock);
        reply = m_reply;
      }
      for (size_t sent = 0; sent < reply.size();) {
        const ssize_t put = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) break;
        sent += static_cast<size_t>(put);
      }
      close(client);
    }
  }

  std::mutex m_lock;
  std::string m_reply;
  int m_listener = -1;
  unsigned m_port = 0;
};

class EndWaiter {
 public:
  static void Callback(int event, int value, void* user) {
    if (event == 1) static_cast<EndWaiter*>(user)->End(value);
  }
  // The value of the end event: 2 when the file was written, 0 when not.
  int Wait() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return m_ended; });
    m_ended = false;
    return m_value;
  }

 private:
  void End(int value) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_value = value;
    m_ended = true;
    m_changed.notify_all();
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_ended = false;
  int m_value = 0;
};

ReplyServer& Server() {
  static ReplyServer* server = new ReplyServer;
  return *server;
}

const std::string& TargetPath() {
  static const std::string path = FuzzScratch::Path("transfer.bin");
  return path;
}

// A download either replaces the target or leaves nothing behind, not even
// its part file.
void DownloadReply(const uint8_t* data, size_t size) {
  Server().SetReply(std::string(reinterpret_cast<const char*>(data), size));
  const std::string& target = TargetPath();
  std::filesystem::remove(target);
  EndWaiter waiter;
  CHttpDown down;
  down.SetCallback(&EndWaiter::Callback, &waiter);
  if (down.StartDown(Server().Url().c_str(), qw::Utf8ToWide(target).c_str()) != 1) return;
  const int result = waiter.Wait();
  down.StopDown();
  if (std::filesystem::exists(target + ".part")) __builtin_trap();
  if (std::filesystem::exists(target) != (result == 2)) __builtin_trap();
  std::filesystem::remove(target);
}

constexpr DWORD kMailboxBytes = 64;

// The receiving side of a mailbox, and the peer's view of the same memory.
struct Mailbox {
  CMappingReader reader;
  HANDLE mapping = nullptr;
  BYTE* view = nullptr;
  HANDLE readable = nullptr;
};

Mailbox& OpenMailbox() {
  static Mailbox* mailbox = [] {
    auto* box = new Mailbox;
    const std::wstring name = L"QorviTransferFuzz" + std::to_wstring(::getpid());
    if (!box->reader.Open(name.c_str(), kMailboxBytes, false)) std::abort();
    box->mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, (L"Local\\" + name).c_str());
    box->view = static_cast<BYTE*>(MapViewOfFile(box->mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    box->readable = OpenEventW(EVENT_ALL_ACCESS, FALSE, (L"Local\\" + name + L"-EventReadable").c_str());
    if (!box->view || !box->readable) std::abort();
    std::atexit([] {
      Mailbox& open = OpenMailbox();
      UnmapViewOfFile(open.view);
      CloseHandle(open.mapping);
      CloseHandle(open.readable);
      open.reader.Close();
    });
    return box;
  }();
  return *mailbox;
}

// Input: the length word the peer stores, the size of the reader's buffer,
// then the message bytes.
void ReadMailbox(const uint8_t* data, size_t size) {
  if (size < 5) return;
  Mailbox& box = OpenMailbox();
  uint32_t stored = 0;
  std::memcpy(&stored, data, sizeof(stored));
  const DWORD capacity = data[4] % (kMailboxBytes + 16) + 1;
  std::memcpy(box.view, &stored, sizeof(stored));
  std::memcpy(box.view + sizeof(stored), data + 5, std::min<size_t>(size - 5, kMailboxBytes));
  SetEvent(box.readable);
  std::vector<BYTE> buffer(capacity);
  DWORD length = 0;
  if (box.reader.Read(buffer.data(), capacity, &length, 0) == chansync::ICondition::kSignalled) {
    if (length > capacity || length > stored) __builtin_trap();
  }
}

}  // namespace

// Anything but the loopback server is reached through a proxy that refuses,
// so a redirect elsewhere fails at once instead of leaving the machine.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  setenv("https_proxy", "http://127.0.0.1:9", 1);
  setenv("no_proxy", "127.0.0.1", 1);
  FuzzScratch::UseAsHome();
  Server();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1) {
    ReadMailbox(data + 1, size - 1);
  } else {
    DownloadReply(data + 1, size - 1);
  }
  return 0;
}
