// Blocking TCP client of the utility family with a receive time-out and
// readable error texts. The handle and the error are guarded, so one thread
// may send while another receives or shuts the socket down.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>
#include <string>

#include "xCriticalSection.h"

// The calling thread's last Winsock error as the system's text (empty when
// there is none); the code is stored in `errorCode`.
std::wstring xSocketErrorText(int32_t* errorCode);

class xClientSocket : public xObject {
 public:
  // The most one receive takes.
  static constexpr int kReceiveBlock = 102400;

  xClientSocket();
  ~xClientSocket() override;
  xClientSocket(const xClientSocket&) = delete;
  xClientSocket& operator=(const xClientSocket&) = delete;

  virtual bool ConnectAddress(const SOCKADDR* address, int length);
  virtual bool ConnectAddress4(const SOCKADDR_IN& address);
  virtual bool Connect(const std::wstring& host, int port);
  virtual int RawSend(const char* data, int length);
  virtual int RawReceive(char* buffer, int length);
  virtual void Close();
  virtual void Shutdown();

  bool ConnectRetry(const std::wstring& host, int port, int attempts, DWORD pauseMs);
  // The count sent; less than `length` when a send failed.
  int SendAll(const char* data, int length);
  // At most kReceiveBlock bytes. 0 with `timedOut` set when the time-out
  // passed; otherwise the receive's own result (0 closed, below 0 failed).
  int Receive(char* buffer, int length, bool* timedOut);

  // 0 waits in the receive itself.
  void SetReceiveTimeout(int32_t milliseconds) { m_nReceiveTimeout = milliseconds; }
  bool IsConnected();
  std::wstring GetLastErrorText();
  int32_t GetLastErrorCode();

 private:
  SOCKET Handle();
  bool ConnectSocket(SOCKET socket, const SOCKADDR* address, int length);
  void KeepError();
  void ClearError();
  void SetError(int32_t code, const std::wstring& text);

  SOCKET m_hSocket = INVALID_SOCKET;
  bool m_bConnected = false;
  std::wstring m_strError;
  int32_t m_nError = 0;
  int32_t m_nReceiveTimeout = 0;
  xCriticalSection m_lock;
};
