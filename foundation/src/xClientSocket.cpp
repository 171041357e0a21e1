/*
 * Wraps one blocking TCP socket and keeps the code and text of its last error. Connect turns a
 * host into an IPv4 address, and ConnectSocket publishes the handle only once the connection
 * stands; IPv6 is reached through ConnectAddress alone. The lock guards the handle, the connected
 * flag and the error but is not held during network calls, so another thread can call Shutdown
 * while a send or receive blocks.
 */
#include "xClientSocket.h"

#include <algorithm>

#include "xAutoLock.h"
#include "xSocket.h"
#include "xUtility.h"

namespace {

constexpr wchar_t kDualStackFailure[] = L"CNetPoolMgr::BindTcpListen, Failed to create listenning socket.";

// The host's first IPv4 address as dotted text; empty when it has none.
std::string ResolveHostText(const std::string& host) {
  IN_ADDR address = {};
  if (ResolveHostIPv4(host.c_str(), &address) != 0) return {};
  char text[INET_ADDRSTRLEN] = {};
  return inet_ntop(AF_INET, &address, text, sizeof(text)) ? text : "";
}

// Text that is already an address skips the lookup; an empty result means the lookup gave none.
std::string AddressTextOf(const std::wstring& host) {
  const std::string narrow = xWStringToAnsi(host);
  return xIsIpAddressText(host) ? narrow : ResolveHostText(narrow);
}

}  // namespace

std::wstring xSocketErrorText(int32_t* errorCode) {
  // Read before anything else, since later calls can replace the thread's last error.
  const int error = WSAGetLastError();
  *errorCode = error;
  if (error == 0) return {};
  wchar_t message[512] = {};
  // System messages end in a line break, which the loop below trims. Inserts are ignored because
  // no arguments are supplied for them, and a code without a message gives empty text.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(error), 0, message, _countof(message), nullptr);
  while (length > 0 && (message[length - 1] == L'\r' || message[length - 1] == L'\n')) --length;
  return std::wstring(message, length);
}

xClientSocket::xClientSocket() = default;

xClientSocket::~xClientSocket() { Close(); }

bool xClientSocket::ConnectAddress(const SOCKADDR* address, int length) {
  // Every family other than AF_INET is treated as IPv6 below.
  if (address->sa_family == AF_INET) return ConnectAddress4(*reinterpret_cast<const SOCKADDR_IN*>(address));
  Close();
  const SOCKET socket = ::socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET) {
    KeepError();
    return false;
  }
  u_long blocking = 0;
  ioctlsocket(socket, FIONBIO, &blocking);
  // Zero lets the IPv6 socket reach IPv4-mapped addresses as well.
  const int v6Only = 0;
  if (setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&v6Only), sizeof(v6Only)) != 0) {
    // The error is taken before closesocket, which could replace it.
    SetError(WSAGetLastError(), kDualStackFailure);
    closesocket(socket);
    return false;
  }
  return ConnectSocket(socket, address, length);
}

bool xClientSocket::ConnectAddress4(const SOCKADDR_IN& address) {
  Close();
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET) {
    KeepError();
    return false;
  }
  return ConnectSocket(socket, reinterpret_cast<const SOCKADDR*>(&address), sizeof(address));
}

bool xClientSocket::Connect(const std::wstring& host, int port) {
  Close();
  SOCKADDR_IN address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  const std::string text = AddressTextOf(host);
  if (text.empty() || inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1) {
    // A failed address parse need not set a Winsock error, so one is put in place for KeepError to
    // read.
    WSASetLastError(WSAHOST_NOT_FOUND);
    KeepError();
    return false;
  }
  return ConnectAddress4(address);
}

int xClientSocket::RawSend(const char* data, int length) { return send(Handle(), data, length, 0); }

int xClientSocket::RawReceive(char* buffer, int length) { return recv(Handle(), buffer, length, 0); }

void xClientSocket::Close() {
  SOCKET socket = INVALID_SOCKET;
  {
    xAutoLock guard(&m_lock);
    // Swapping under the lock gives the handle to exactly one caller, so two threads in Close
    // cannot both close it.
    std::swap(socket, m_hSocket);
    m_bConnected = false;
  }
  if (socket != INVALID_SOCKET) closesocket(socket);
}

// Ends a blocked send or receive but leaves the handle open, so its number cannot be reused while
// another thread is still inside a call on it. Close does the rest.
void xClientSocket::Shutdown() {
  const SOCKET socket = Handle();
  if (socket != INVALID_SOCKET) shutdown(socket, SD_BOTH);
}

// Pauses after every failed attempt, the last included: 3 attempts with 1000 ms add 3 seconds of
// waiting. With attempts of 0 it returns false untried.
bool xClientSocket::ConnectRetry(const std::wstring& host, int port, int attempts, DWORD pauseMs) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (Connect(host, port)) return true;
    Sleep(pauseMs);
  }
  return false;
}

int xClientSocket::SendAll(const char* data, int length) {
  ClearError();
  int sent = 0;
  while (sent < length) {
    // send may accept only part. If 4096 of 10000 bytes go out, the next round starts at offset
    // 4096 with 5904 left; after an error the count sent so far is returned.
    const int result = RawSend(data + sent, length - sent);
    if (result < 1) {
      KeepError();
      break;
    }
    sent += result;
  }
  return sent;
}

int xClientSocket::Receive(char* buffer, int length, bool* timedOut) {
  *timedOut = false;
  if (m_nReceiveTimeout > 0) {
    const int ready = SelectOne(Handle(), false, m_nReceiveTimeout);
    // Both a timeout and a closed connection return 0, and timedOut tells the caller which it was.
    if (ready == 0) {
      *timedOut = true;
      WSASetLastError(WSAETIMEDOUT);
    }
    if (ready != 1) {
      KeepError();
      return 0;
    }
  }
  ClearError();
  // Takes at most kReceiveBlock bytes, even if the caller's buffer is larger.
  const int received = RawReceive(buffer, std::min(length, kReceiveBlock));
  if (received < 1) KeepError();
  return received;
}

bool xClientSocket::IsConnected() {
  xAutoLock guard(&m_lock);
  return m_bConnected;
}

std::wstring xClientSocket::GetLastErrorText() {
  xAutoLock guard(&m_lock);
  return m_strError;
}

int32_t xClientSocket::GetLastErrorCode() {
  xAutoLock guard(&m_lock);
  return m_nError;
}

SOCKET xClientSocket::Handle() {
  xAutoLock guard(&m_lock);
  return m_hSocket;
}

// Takes over the socket: it is closed on failure and becomes m_hSocket on success, so callers must
// not close it.
bool xClientSocket::ConnectSocket(SOCKET socket, const SOCKADDR* address, int length) {
  if (connect(socket, address, length) != 0) {
    KeepError();
    closesocket(socket);
    return false;
  }
  xAutoLock guard(&m_lock);
  m_hSocket = socket;
  m_bConnected = true;
  return true;
}

void xClientSocket::KeepError() {
  int32_t code = 0;
  const std::wstring text = xSocketErrorText(&code);
  SetError(code, text);
}

void xClientSocket::ClearError() { SetError(0, std::wstring()); }

void xClientSocket::SetError(int32_t code, const std::wstring& text) {
  xAutoLock guard(&m_lock);
  m_nError = code;
  m_strError = text;
}
