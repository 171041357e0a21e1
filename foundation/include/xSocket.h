// Free socket functions of the utility family over Winsock 2. Unless a
// comment says otherwise they return 0 for success and 1 for failure.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>

int NetStartup();
int NetCleanup();

// Three dots, none first or last, decimal digits elsewhere; no range check.
bool IsDottedIPv4Text(const char* text);
// The host's first IPv4 address; 0.0.0.0 counts as a failure.
int ResolveHostIPv4(const char* name, IN_ADDR* address);

// On failure the socket is closed and *out is INVALID_SOCKET.
int ConnectHost(SOCKET* out, const char* host, uint16_t port, int milliseconds);
int ConnectAddr(SOCKET* out, const SOCKADDR_IN& address, int milliseconds);

int ListenTcp(SOCKET* out, uint16_t port);
// The accepted socket, non-blocking with an abortive close; INVALID_SOCKET on failure.
SOCKET AcceptClient(SOCKET listening);
int BindUdp(SOCKET* out, uint16_t port);
int CreateUdpSocket(SOCKET* out);
int CloseSocket(SOCKET socket);
void DisableUdpConnReset(SOCKET socket);

// The select results: 1 ready, 0 timed out, SOCKET_ERROR on error.
int SelectOne(SOCKET socket, bool write, int milliseconds);
int SelectReadWrite(SOCKET socket, int milliseconds, bool* readable, bool* writable);
// At most FD_SETSIZE sockets; a socket given twice is counted once.
int SelectMany(const SOCKET* sockets, int count, bool* ready, bool write, int milliseconds);

// The receive functions return the byte count; the timed ones 0 on a time-out
// and -1 when the peer closed or an error occurred.
int RecvRaw(SOCKET socket, char* buffer, int length);
int RecvTimed(SOCKET socket, char* buffer, int length, int milliseconds);
int RecvFromRaw(SOCKET socket, char* buffer, int length, SOCKADDR_IN* from);
int RecvFromTimed(SOCKET socket, char* buffer, int length, SOCKADDR_IN* from, int milliseconds);

// The send functions return the byte count (SOCKET_ERROR from the raw ones).
int SendRaw(SOCKET socket, const char* data, int length);
// 0 when a send fails, even after partial success; the count so far on a time-out.
int SendAllTimed(SOCKET socket, const char* data, int length, int milliseconds);
int SendToRaw(SOCKET socket, const char* data, int length, const SOCKADDR_IN& to);
int SendToTimed(SOCKET socket, const char* data, int length, const SOCKADDR_IN& to, int milliseconds);
int SendToHost(SOCKET socket, const char* data, int length, const char* host, uint16_t port);
int SendToHostTimed(SOCKET socket, const char* data, int length, const char* host, uint16_t port, int milliseconds);

int SetNonBlocking(SOCKET socket);
int SetReuseAddr(SOCKET socket);
int SetBroadcast(SOCKET socket);
int SetLinger(SOCKET socket, bool on, int seconds);
int SetRecvBufferSize(SOCKET socket, int bytes);
int SetSendBufferSize(SOCKET socket, int bytes);
int JoinMulticastGroup(SOCKET socket, const char* group);

bool SameSockAddr(const SOCKADDR_IN& a, const SOCKADDR_IN& b);
bool SockAddrEquals(const SOCKADDR_IN& address, const char* dotted, uint16_t port);
