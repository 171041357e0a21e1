/*
 * Drives a blocking client socket from two threads and reports to an owner window by messages.
 * Start launches the connect thread, which stays on as the receive loop once connected; its
 * success message reaches a hidden window, whose procedure starts the send thread and passes the
 * message on to the owner. Send copies bytes into a queue and sets an event for the send thread,
 * while received bytes gather under the lock until TakeReceived. The thread that creates the
 * object must pump messages, or sending never begins.
 */
#include "xAClientSocket.h"

#include <algorithm>
#include <vector>

#include "xAutoLock.h"
#include "xUtilWindow.h"
#include "xUtility.h"

namespace {

constexpr int kConnectAttempts = 3;
// Makes Receive return about once a second on a silent connection, so that ReceiveLoop gets to
// look at the stop request.
constexpr int32_t kReceiveTimeoutMs = 1000;
constexpr DWORD kWakeWaitMs = 1000;

}  // namespace

xAClientSocket::xAClientSocket(const std::string& host, int port, HWND owner)
    : xAClientSocket(host, port, owner, Options()) {}

xAClientSocket::xAClientSocket(const std::string& host, int port, HWND owner, const Options& options)
    : m_pClient(std::make_unique<xClientSocket>()),
      m_pQueue(std::make_unique<xRingListSafeT<Block>>(options.queueCapacity)),
      m_hOwner(owner),
      m_receiveBuffer(std::max(options.receiveMaximum, xClientSocket::kReceiveBlock)),
      m_strHost(host),
      m_nPort(port),
      m_dwRetryPause(options.retryPauseMs) {
  m_pClient->SetReceiveTimeout(kReceiveTimeoutMs);
  // Auto-reset, so one wait uses up the signal of several Sends; SendQueued therefore empties the
  // whole queue on each wake.
  m_hWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_hWindow = xCreateUtilWindow(GetModuleHandleW(nullptr), WindowProc);
}

xAClientSocket::~xAClientSocket() {
  // The threads post to the window and wait on the event, so they must end before either goes.
  StopThreads();
  if (m_hWake) CloseHandle(m_hWake);
  xDestroyUtilWindow(m_hWindow);
}

bool xAClientSocket::Start() {
  // The pointer stays set even after a failed connect, so a new Start is refused until StopThreads
  // has run.
  if (m_pConnectThread) return false;
  m_pConnectThread = std::make_unique<xThread>();
  m_pConnectThread->SetRunFunction(ConnectThreadProc, this);
  return m_pConnectThread->Start();
}

bool xAClientSocket::Send(const void* data, int length) {
  if (length <= 0) return false;
  Block block(new xMemoryStream());
  block->AddRef();
  if (FAILED(block->Write(data, static_cast<ULONG>(length), nullptr))) return false;
  if (!m_pQueue->Push(std::move(block))) return false;
  SetEvent(m_hWake);
  return true;
}

std::string xAClientSocket::TakeReceived() {
  // Copy and clear share one hold of the lock, so bytes that arrive in between cannot be lost.
  xAutoLock guard(&m_lock);
  std::string received(m_receiveBuffer.Data() ? m_receiveBuffer.Data() : "", m_receiveBuffer.Size());
  m_receiveBuffer.Clear();
  return received;
}

std::wstring xAClientSocket::GetLastErrorText() {
  xAutoLock guard(&m_lock);
  return m_strError;
}

// Shutting the socket down wakes a blocked send or receive, and the wake
// event the idle send thread; the handle is closed only once no thread uses it.
void xAClientSocket::StopThreads() {
  m_pClient->Shutdown();
  // Both threads are asked to stop before either is waited for, so that they wind down side by
  // side.
  for (auto* thread : {&m_pConnectThread, &m_pSendThread}) {
    if (*thread) (*thread)->RequestStop();
  }
  SetEvent(m_hWake);
  for (auto* thread : {&m_pConnectThread, &m_pSendThread}) {
    if (*thread) (*thread)->WaitForEnd(INFINITE);
    thread->reset();
  }
  m_pClient->Close();
}

void xAClientSocket::ConnectThreadProc(xThread* thread, xThread*, void* user) {
  static_cast<xAClientSocket*>(user)->ConnectWorker(thread);
}

void xAClientSocket::SendThreadProc(xThread* thread, xThread*, void* user) {
  static_cast<xAClientSocket*>(user)->SendWorker(thread);
}

LRESULT CALLBACK xAClientSocket::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message < kConnectMessage || message > kReceivedMessage) return DefWindowProcW(window, message, wParam, lParam);
  // Post puts the object's own pointer into lParam for these messages.
  auto* socket = reinterpret_cast<xAClientSocket*>(lParam);
  // wParam is 1 for connected and 0 when all attempts failed. Blocks queued earlier stay in the
  // queue, and the event stays set until the new thread waits on it.
  if (message == kConnectMessage && wParam == 1) socket->StartSendThread();
  if (socket->m_hOwner) PostMessageW(socket->m_hOwner, message, wParam, lParam);
  return 0;
}

void xAClientSocket::ConnectWorker(xThread* thread) {
  if (!ConnectWithRetries(thread)) return;
  Post(kConnectMessage, 1);
  ReceiveLoop(thread);
}

bool xAClientSocket::ConnectWithRetries(xThread* thread) {
  const std::wstring host = xAnsiToWString(m_strHost);
  for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
    if (thread->IsStopRequested()) return false;
    if (m_pClient->Connect(host, m_nPort)) return true;
    // Pauses lie only between attempts: three failed attempts make two pauses, and the failure is
    // then posted at once.
    if (attempt < kConnectAttempts) Sleep(m_dwRetryPause);
  }
  KeepClientError();
  Post(kConnectMessage, 0);
  return false;
}

void xAClientSocket::ReceiveLoop(xThread* thread) {
  std::vector<char> buffer(xClientSocket::kReceiveBlock);
  while (!thread->IsStopRequested()) {
    bool timedOut = false;
    const int received = m_pClient->Receive(buffer.data(), static_cast<int>(buffer.size()), &timedOut);
    if (timedOut) continue;
    // A closed or failed connection ends the loop and with it the connect thread.
    if (received < 1) return;
    {
      xAutoLock guard(&m_lock);
      m_receiveBuffer.Append(buffer.data(), received);
    }
    // The count covers this piece only. TakeReceived may return several pieces at once, or nothing
    // if an earlier call already took this one.
    Post(kReceivedMessage, static_cast<WPARAM>(received));
  }
}

void xAClientSocket::StartSendThread() {
  if (m_pSendThread) return;
  m_pSendThread = std::make_unique<xThread>();
  m_pSendThread->SetRunFunction(SendThreadProc, this);
  m_pSendThread->Start();
}

void xAClientSocket::SendWorker(xThread* thread) {
  while (!thread->IsStopRequested()) {
    if (WaitForSingleObject(m_hWake, kWakeWaitMs) == WAIT_OBJECT_0) SendQueued();
  }
}

void xAClientSocket::SendQueued() {
  Block block;
  while (m_pQueue->Pop(&block)) {
    // A block is not tried again after a failure; its message then carries 0.
    const int sent = SendBlock(block.get());
    Post(kSentMessage, static_cast<WPARAM>(sent));
    block.reset();
  }
}

int xAClientSocket::SendBlock(xMemoryStream* stream) {
  STATSTG status = {};
  stream->Stat(&status, STATFLAG_NONAME);
  std::vector<char> bytes(static_cast<size_t>(status.cbSize.QuadPart));
  // Send's Write left the position at the end, so without this rewind Read would return nothing.
  LARGE_INTEGER start = {};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  if (!bytes.empty()) stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  const int sent = m_pClient->SendAll(bytes.data(), static_cast<int>(read));
  if (sent > 0) return sent;
  KeepClientError();
  return 0;
}

void xAClientSocket::Post(UINT message, WPARAM wParam) {
  // Posted rather than sent, because StopThreads may be waiting for this very thread and could not
  // answer a sent message.
  PostMessageW(m_hWindow, message, wParam, reinterpret_cast<LPARAM>(this));
}

void xAClientSocket::KeepClientError() {
  // Fetched before m_lock is taken, so the client's lock and this one are not nested.
  const std::wstring text = m_pClient->GetLastErrorText();
  xAutoLock guard(&m_lock);
  m_strError = text;
}
