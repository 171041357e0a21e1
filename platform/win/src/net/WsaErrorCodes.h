// The Winsock error codes, for the native side that cannot include winsock2.h.
// The values are the ones winsock2.h gives.
#pragma once

namespace qw::net {

// Plain integer constants let code built against the POSIX headers put Winsock codes in the last
// error or return them from Resolve; a header defining the same names as macros would break these
// declarations if included first.
constexpr int WSA_NOT_ENOUGH_MEMORY = 8;
// From here to WSAEHOSTUNREACH each value is 10000 plus the BSD errno number, not the Linux one:
// ECONNREFUSED is 61 on BSD, giving 10061, but 111 on Linux, so an errno has to be mapped by name
// and not by adding 10000.
constexpr int WSAEINTR = 10004;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
// Winsock also gives this code for a non-blocking connect still under way, where POSIX reports
// EINPROGRESS.
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAELOOP = 10062;
constexpr int WSAENAMETOOLONG = 10063;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSATYPE_NOT_FOUND = 10109;
// Name lookup failures have no errno counterpart; they correspond to getaddrinfo's own EAI_
// results, such as EAI_NONAME here and EAI_AGAIN for WSATRY_AGAIN.
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

}  // namespace qw::net
