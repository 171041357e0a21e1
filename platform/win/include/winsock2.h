// Winsock 2 over the system's sockets.
//
// The structures, constants and error codes are the Windows ones, and the
// library converts them at the boundary. The socket functions are exported
// under "qw_ws_" symbol names, so they never take the place of the C
// library's functions of the same name for other code in the process. A file
// that includes this header must not also include the system's socket headers
// (<sys/socket.h>, <netinet/in.h>, <netdb.h>, <arpa/inet.h>). Because the C
// library always declares fd_set, select and gethostname, those three names
// are macros for the Winsock versions.
#pragma once

#include <sys/select.h>
#include <unistd.h>

#include "windows.h"

#define WSAAPI
#define QW_WINSOCK_SYMBOL(name) __asm__("qw_ws_" #name)

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)
typedef USHORT ADDRESS_FAMILY;

// ---- select --------------------------------------------------------------

#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#undef FD_ZERO
#define FD_SETSIZE 64
#define fd_set qw_ws_fd_set
#define select qw_ws_select
#define gethostname qw_ws_gethostname

typedef struct fd_set {
  u_int fd_count;
  SOCKET fd_array[FD_SETSIZE];
} fd_set, *PFD_SET, *LPFD_SET;

typedef struct timeval TIMEVAL, *PTIMEVAL, *LPTIMEVAL;

inline void qw_ws_FdSetAdd(SOCKET s, fd_set* set) {
  for (u_int i = 0; i < set->fd_count; ++i) {
    if (set->fd_array[i] == s) return;
  }
  if (set->fd_count < FD_SETSIZE) set->fd_array[set->fd_count++] = s;
}

inline void qw_ws_FdSetRemove(SOCKET s, fd_set* set) {
  for (u_int i = 0; i < set->fd_count; ++i) {
    if (set->fd_array[i] != s) continue;
    for (u_int j = i + 1; j < set->fd_count; ++j) set->fd_array[j - 1] = set->fd_array[j];
    --set->fd_count;
    return;
  }
}

#define FD_SET(fd, set) qw_ws_FdSetAdd((SOCKET)(fd), (set))
#define FD_CLR(fd, set) qw_ws_FdSetRemove((SOCKET)(fd), (set))
#define FD_ZERO(set) (((fd_set*)(set))->fd_count = 0)
#define FD_ISSET(fd, set) __WSAFDIsSet((SOCKET)(fd), (fd_set*)(set))

// ---- Addresses -----------------------------------------------------------

#define AF_UNSPEC 0
#define AF_INET 2
#define AF_INET6 23
#define PF_UNSPEC AF_UNSPEC
#define PF_INET AF_INET
#define PF_INET6 AF_INET6

#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3

#define IPPROTO_IP 0
#define IPPROTO_ICMP 1
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define IPPROTO_IPV6 41

#define INADDR_ANY ((ULONG)0x00000000)
#define INADDR_LOOPBACK 0x7f000001
#define INADDR_BROADCAST ((ULONG)0xffffffff)
#define INADDR_NONE 0xffffffff

typedef struct in_addr {
  union {
    struct {
      UCHAR s_b1, s_b2, s_b3, s_b4;
    } S_un_b;
    struct {
      USHORT s_w1, s_w2;
    } S_un_w;
    ULONG S_addr;
  } S_un;
} IN_ADDR, *PIN_ADDR, *LPIN_ADDR;
#define s_addr S_un.S_addr
#define s_net S_un.S_un_b.s_b1
#define s_host S_un.S_un_b.s_b2
#define s_lh S_un.S_un_b.s_b3
#define s_impno S_un.S_un_b.s_b4

typedef struct in6_addr {
  union {
    UCHAR Byte[16];
    USHORT Word[8];
  } u;
} IN6_ADDR, *PIN6_ADDR, *LPIN6_ADDR;
#define s6_addr u.Byte
#define s6_words u.Word

typedef struct sockaddr {
  ADDRESS_FAMILY sa_family;
  CHAR sa_data[14];
} SOCKADDR, *PSOCKADDR, *LPSOCKADDR;

typedef struct sockaddr_in {
  ADDRESS_FAMILY sin_family;
  USHORT sin_port;
  IN_ADDR sin_addr;
  CHAR sin_zero[8];
} SOCKADDR_IN, *PSOCKADDR_IN, *LPSOCKADDR_IN;

typedef struct sockaddr_in6 {
  ADDRESS_FAMILY sin6_family;
  USHORT sin6_port;
  ULONG sin6_flowinfo;
  IN6_ADDR sin6_addr;
  ULONG sin6_scope_id;
} SOCKADDR_IN6, *PSOCKADDR_IN6, *LPSOCKADDR_IN6;

typedef struct sockaddr_storage {
  ADDRESS_FAMILY ss_family;
  CHAR __ss_pad1[6];
  INT64 __ss_align;
  CHAR __ss_pad2[112];
} SOCKADDR_STORAGE, *PSOCKADDR_STORAGE, *LPSOCKADDR_STORAGE;

static_assert(sizeof(IN_ADDR) == 4, "in_addr layout");
static_assert(sizeof(SOCKADDR) == 16, "sockaddr layout");
static_assert(sizeof(SOCKADDR_IN) == 16, "sockaddr_in layout");
static_assert(sizeof(SOCKADDR_IN6) == 28, "sockaddr_in6 layout");
static_assert(sizeof(SOCKADDR_STORAGE) == 128, "sockaddr_storage layout");

typedef struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
} HOSTENT, *PHOSTENT, *LPHOSTENT;
#define h_addr h_addr_list[0]

typedef struct linger {
  u_short l_onoff;
  u_short l_linger;
} LINGER, *PLINGER, *LPLINGER;

// ---- Options, flags, ioctls ----------------------------------------------

#define SOL_SOCKET 0xffff
#define SO_DEBUG 0x0001
#define SO_ACCEPTCONN 0x0002
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_DONTROUTE 0x0010
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_OOBINLINE 0x0100
#define SO_DONTLINGER ((int)(~SO_LINGER))
#define SO_EXCLUSIVEADDRUSE ((int)(~SO_REUSEADDR))
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_SNDLOWAT 0x1003
#define SO_RCVLOWAT 0x1004
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define TCP_NODELAY 0x0001

#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_DONTROUTE 0x4
#define MSG_WAITALL 0x8

#define SD_RECEIVE 0x00
#define SD_SEND 0x01
#define SD_BOTH 0x02
#define SOMAXCONN 0x7fffffff

#define FIONREAD ((long)0x4004667FL)
#define FIONBIO ((long)0x8004667EL)
#define SIOCATMARK ((long)0x40047307L)
#define SIO_UDP_CONNRESET 0x9800000CUL

// ---- Start-up and errors -------------------------------------------------

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

typedef struct WSAData {
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;

#define WSABASEERR 10000
#define WSA_INVALID_HANDLE 6L
#define WSA_NOT_ENOUGH_MEMORY 8L
#define WSA_INVALID_PARAMETER 87L
#define WSAEINTR 10004L
#define WSAEBADF 10009L
#define WSAEACCES 10013L
#define WSAEFAULT 10014L
#define WSAEINVAL 10022L
#define WSAEMFILE 10024L
#define WSAEWOULDBLOCK 10035L
#define WSAEINPROGRESS 10036L
#define WSAEALREADY 10037L
#define WSAENOTSOCK 10038L
#define WSAEDESTADDRREQ 10039L
#define WSAEMSGSIZE 10040L
#define WSAEPROTOTYPE 10041L
#define WSAENOPROTOOPT 10042L
#define WSAEPROTONOSUPPORT 10043L
#define WSAESOCKTNOSUPPORT 10044L
#define WSAEOPNOTSUPP 10045L
#define WSAEPFNOSUPPORT 10046L
#define WSAEAFNOSUPPORT 10047L
#define WSAEADDRINUSE 10048L
#define WSAEADDRNOTAVAIL 10049L
#define WSAENETDOWN 10050L
#define WSAENETUNREACH 10051L
#define WSAENETRESET 10052L
#define WSAECONNABORTED 10053L
#define WSAECONNRESET 10054L
#define WSAENOBUFS 10055L
#define WSAEISCONN 10056L
#define WSAENOTCONN 10057L
#define WSAESHUTDOWN 10058L
#define WSAETOOMANYREFS 10059L
#define WSAETIMEDOUT 10060L
#define WSAECONNREFUSED 10061L
#define WSAELOOP 10062L
#define WSAENAMETOOLONG 10063L
#define WSAEHOSTDOWN 10064L
#define WSAEHOSTUNREACH 10065L
#define WSAENOTEMPTY 10066L
#define WSASYSNOTREADY 10091L
#define WSAVERNOTSUPPORTED 10092L
#define WSANOTINITIALISED 10093L
#define WSAEDISCON 10101L
#define WSATYPE_NOT_FOUND 10109L
#define WSAHOST_NOT_FOUND 11001L
#define WSATRY_AGAIN 11002L
#define WSANO_RECOVERY 11003L
#define WSANO_DATA 11004L

typedef OVERLAPPED WSAOVERLAPPED, *LPWSAOVERLAPPED;
typedef void(CALLBACK* LPWSAOVERLAPPED_COMPLETION_ROUTINE)(DWORD dwError, DWORD cbTransferred,
                                                           LPWSAOVERLAPPED lpOverlapped, DWORD dwFlags);

WIN_EXTERN_C_BEGIN

WINBASEAPI int WSAAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
WINBASEAPI int WSAAPI WSACleanup(void);
WINBASEAPI int WSAAPI WSAGetLastError(void);
WINBASEAPI void WSAAPI WSASetLastError(int iError);
WINBASEAPI int WSAAPI __WSAFDIsSet(SOCKET fd, fd_set* set);

WINBASEAPI SOCKET WSAAPI socket(int af, int type, int protocol) QW_WINSOCK_SYMBOL(socket);
WINBASEAPI int WSAAPI closesocket(SOCKET s);
WINBASEAPI int WSAAPI bind(SOCKET s, const struct sockaddr* name, int namelen) QW_WINSOCK_SYMBOL(bind);
WINBASEAPI int WSAAPI listen(SOCKET s, int backlog) QW_WINSOCK_SYMBOL(listen);
WINBASEAPI SOCKET WSAAPI accept(SOCKET s, struct sockaddr* addr, int* addrlen) QW_WINSOCK_SYMBOL(accept);
WINBASEAPI int WSAAPI connect(SOCKET s, const struct sockaddr* name, int namelen) QW_WINSOCK_SYMBOL(connect);
WINBASEAPI int WSAAPI send(SOCKET s, const char* buf, int len, int flags) QW_WINSOCK_SYMBOL(send);
WINBASEAPI int WSAAPI recv(SOCKET s, char* buf, int len, int flags) QW_WINSOCK_SYMBOL(recv);
WINBASEAPI int WSAAPI sendto(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen)
    QW_WINSOCK_SYMBOL(sendto);
WINBASEAPI int WSAAPI recvfrom(SOCKET s, char* buf, int len, int flags, struct sockaddr* from, int* fromlen)
    QW_WINSOCK_SYMBOL(recvfrom);
WINBASEAPI int WSAAPI shutdown(SOCKET s, int how) QW_WINSOCK_SYMBOL(shutdown);
WINBASEAPI int WSAAPI select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds,
                             const struct timeval* timeout);
WINBASEAPI int WSAAPI ioctlsocket(SOCKET s, long cmd, u_long* argp);
WINBASEAPI int WSAAPI WSAIoctl(SOCKET s, DWORD dwIoControlCode, LPVOID lpvInBuffer, DWORD cbInBuffer,
                               LPVOID lpvOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbBytesReturned,
                               LPWSAOVERLAPPED lpOverlapped,
                               LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
WINBASEAPI int WSAAPI setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen)
    QW_WINSOCK_SYMBOL(setsockopt);
WINBASEAPI int WSAAPI getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen)
    QW_WINSOCK_SYMBOL(getsockopt);
WINBASEAPI int WSAAPI getsockname(SOCKET s, struct sockaddr* name, int* namelen) QW_WINSOCK_SYMBOL(getsockname);
WINBASEAPI int WSAAPI getpeername(SOCKET s, struct sockaddr* name, int* namelen) QW_WINSOCK_SYMBOL(getpeername);

WINBASEAPI struct hostent* WSAAPI gethostbyname(const char* name) QW_WINSOCK_SYMBOL(gethostbyname);
WINBASEAPI int WSAAPI gethostname(char* name, int namelen);
WINBASEAPI ULONG WSAAPI inet_addr(const char* cp) QW_WINSOCK_SYMBOL(inet_addr);
WINBASEAPI char* WSAAPI inet_ntoa(struct in_addr in) QW_WINSOCK_SYMBOL(inet_ntoa);

WINBASEAPI u_short WSAAPI htons(u_short hostshort) QW_WINSOCK_SYMBOL(htons);
WINBASEAPI u_short WSAAPI ntohs(u_short netshort) QW_WINSOCK_SYMBOL(ntohs);
WINBASEAPI ULONG WSAAPI htonl(ULONG hostlong) QW_WINSOCK_SYMBOL(htonl);
WINBASEAPI ULONG WSAAPI ntohl(ULONG netlong) QW_WINSOCK_SYMBOL(ntohl);

WIN_EXTERN_C_END
