// TCP client that connects and receives on one thread and sends queued
// blocks on another. Progress reaches the thread that made the object as
// messages to its notification window, which passes each on to the owner
// window, with this object as lParam:
//   kConnectMessage  wParam 1 connected, 0 failed after three attempts
//   kSentMessage     wParam the bytes of one block sent, 0 when none were
//   kReceivedMessage wParam the bytes added to the receive buffer
// The object must be made, used and destroyed on one thread that pumps messages.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "xClientSocket.h"
#include "xMemoryStream.h"
#include "xRingBuffer.h"
#include "xRingListSafeT.h"
#include "xThread.h"

class xAClientSocket : public xObject {
 public:
  static constexpr UINT kConnectMessage = 2024;
  static constexpr UINT kSentMessage = 2025;
  static constexpr UINT kReceivedMessage = 2026;

  struct Options {
    int32_t queueCapacity = 64;
    int32_t receiveMaximum = 1024 * 1024;
    DWORD retryPauseMs = 5000;
  };

  xAClientSocket(const std::string& host, int port, HWND owner);
  xAClientSocket(const std::string& host, int port, HWND owner, const Options& options);
  ~xAClientSocket() override;
  xAClientSocket(const xAClientSocket&) = delete;
  xAClientSocket& operator=(const xAClientSocket&) = delete;

  // Starts the connect-and-receive thread.
  bool Start();
  // Queues a copy of the block; false when it is empty or the queue is full.
  bool Send(const void* data, int length);
  // Everything received so far; the receive buffer is emptied.
  std::string TakeReceived();
  std::wstring GetLastErrorText();
  void StopThreads();

 private:
  struct StreamRelease {
    void operator()(xMemoryStream* stream) const { stream->Release(); }
  };
  using Block = std::unique_ptr<xMemoryStream, StreamRelease>;

  static void ConnectThreadProc(xThread* thread, xThread* owner, void* user);
  static void SendThreadProc(xThread* thread, xThread* owner, void* user);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void ConnectWorker(xThread* thread);
  void SendWorker(xThread* thread);
  void StartSendThread();
  bool ConnectWithRetries(xThread* thread);
  void ReceiveLoop(xThread* thread);
  void SendQueued();
  int SendBlock(xMemoryStream* stream);
  void Post(UINT message, WPARAM wParam);
  void KeepClientError();

  std::unique_ptr<xClientSocket> m_pClient;
  std::unique_ptr<xThread> m_pConnectThread;
  std::unique_ptr<xThread> m_pSendThread;
  std::unique_ptr<xRingListSafeT<Block>> m_pQueue;
  HWND m_hWindow = nullptr;
  HWND m_hOwner = nullptr;
  HANDLE m_hWake = nullptr;
  xRingBuffer m_receiveBuffer;
  std::string m_strHost;
  int32_t m_nPort = 0;
  std::wstring m_strError;
  DWORD m_dwRetryPause = 0;
  xCriticalSection m_lock;  // the receive buffer and the error text
};
