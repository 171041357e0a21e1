/*
 * Declares the kernel side of the Win32 interface: constants, structures whose layout callers
 * depend on, and C-linkage functions, with macros at the end mapping the plain names to the wide
 * versions. Kernel objects share one pattern: a create or open call yields a HANDLE, the wait
 * functions block on it, and CloseHandle gives it up. Critical sections stand apart, living in the
 * caller's own memory between an initialise and a delete call. Version data is read in order:
 * size, then block, then query. Several structures carry their own size, which the caller fills in
 * before the call.
 */
#pragma once
#include "win/base.h"
#include "win/codepage.h"
#include "win/fileapi.h"

// Threads, synchronisation, waits, time, modules, processes, environment,
// file mappings, GUIDs, debug output and version resources.

#include <cstdarg>
#include <ctime>

#ifndef ERROR_NOT_OWNER
// The error codes here are guarded one by one, so a header included earlier may already have
// defined any of them without causing a redefinition.
#define ERROR_NOT_OWNER 288L
#endif
#ifndef ERROR_TOO_MANY_POSTS
#define ERROR_TOO_MANY_POSTS 298L
#endif
#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif
#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif
#ifndef ERROR_MAPPED_ALIGNMENT
#define ERROR_MAPPED_ALIGNMENT 1132L
#endif
#ifndef ERROR_INVALID_ADDRESS
#define ERROR_INVALID_ADDRESS 487L
#endif
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif
#ifndef ERROR_RESOURCE_DATA_NOT_FOUND
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#endif

// ---- Handles ---------------------------------------------------------------

typedef struct _SECURITY_ATTRIBUTES {
  // Holds sizeof(SECURITY_ATTRIBUTES), set by the caller.
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  // Governs whether a child process started with bInheritHandles can inherit the new handle; the
  // other inheritance setting is the parameter of the same name on the open and duplicate calls.
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

#define DUPLICATE_CLOSE_SOURCE 0x00000001
// With this option the dwDesiredAccess argument of DuplicateHandle is ignored and the copy gets
// the rights of the source.
#define DUPLICATE_SAME_ACCESS 0x00000002

#define SYNCHRONIZE 0x00100000L
#define STANDARD_RIGHTS_REQUIRED 0x000F0000L
#define EVENT_MODIFY_STATE 0x0002
// The full masks of events, mutexes and semaphores are sums of the parts above: 0x000F0000
// standard rights, 0x00100000 SYNCHRONIZE and the object's own low bits, here 3, give 0x1F0003.
#define EVENT_ALL_ACCESS 0x1F0003
#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS 0x1F0001
#define SEMAPHORE_MODIFY_STATE 0x0002
#define SEMAPHORE_ALL_ACCESS 0x1F0003
#define PROCESS_ALL_ACCESS 0x1FFFFF
#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define THREAD_ALL_ACCESS 0x1FFFFF
// These two bits carry for CreateEventExW what CreateEventW takes as bManualReset and
// bInitialState.
#define CREATE_EVENT_MANUAL_RESET 0x00000001
#define CREATE_EVENT_INITIAL_SET 0x00000002

// ---- Waits -----------------------------------------------------------------

#define STATUS_WAIT_0 ((DWORD)0x00000000L)
// A wait for one of several handles returns this base plus the index of the handle, so subtract it
// before indexing the array. The limit of 64 handles keeps the ranges apart: signalled results
// span 0x00 to 0x3F, abandoned ones 0x80 to 0xBF, and WAIT_IO_COMPLETION follows at 0xC0.
#define WAIT_OBJECT_0 ((DWORD)0x00000000L)
// The wait did acquire the mutex, but its previous owner ended without releasing it, so the data
// it guards may be half updated.
#define WAIT_ABANDONED ((DWORD)0x00000080L)
#define WAIT_ABANDONED_0 ((DWORD)0x00000080L)
#define WAIT_IO_COMPLETION ((DWORD)0x000000C0L)
// All bits set, as INFINITE also is in Win32, but this one is a result and that one a timeout.
// Check for it before treating a result as an index.
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define MAXIMUM_WAIT_OBJECTS 64
// An exit code query reports this while the thread or process runs. A thread that really exits
// with 259 looks the same, so a wait on the handle is the reliable test for having ended.
#define STILL_ACTIVE 259L

// ---- Threads ---------------------------------------------------------------

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

#define CREATE_SUSPENDED 0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000
// Priorities are signed and relative to normal at zero; the two extremes, 15 and -15, lie well
// outside the ordinary steps of -2 to 2.
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_IDLE (-15)
// Lies far outside the valid priorities, so it cannot be confused with a negative but legitimate
// result of GetThreadPriority.
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// A recursive lock that needs no memory of its own: `LockCount` is the lock
// word (0 free, 1 held, 2 held with threads waiting).
typedef struct _RTL_CRITICAL_SECTION {
  void* DebugInfo;
  // The word changes under contention, so the structure must stay at one address from
  // initialisation to deletion and must not be copied while in use.
  LONG LockCount;
  // Because the lock is recursive, each successful enter needs its own leave: after two enters by
  // one thread, a single leave still keeps other threads out.
  LONG RecursionCount;
  // Declared as a DWORD, the type GetCurrentThreadId returns, so the owner is identified by thread
  // id and not by a handle.
  DWORD OwningThread;
  ULONG_PTR SpinCount;
} CRITICAL_SECTION, *PCRITICAL_SECTION, *LPCRITICAL_SECTION, RTL_CRITICAL_SECTION;

typedef struct _SYSTEM_INFO {
  // Both views share the same four bytes: on a little-endian machine wProcessorArchitecture is the
  // low half of dwOemId, so 9 in it with a zero reserved word reads as dwOemId 9.
  union {
    DWORD dwOemId;
    struct {
      WORD wProcessorArchitecture;
      WORD wReserved;
    };
  };
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  // One bit per processor, so at most as many processors can be shown as DWORD_PTR has bits.
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  // The unit that start addresses of reservations and file offsets of mapped views are aligned to.
  // It can be larger than dwPageSize, so the two are not interchangeable.
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;
#define PROCESSOR_ARCHITECTURE_AMD64 9


typedef struct _MEMORYSTATUSEX {
  // The caller must set this to sizeof(MEMORYSTATUSEX) before GlobalMemoryStatusEx, which rejects
  // other sizes.
  DWORD dwLength;
  // Physical memory in use as a percentage, 0 to 100, unlike the byte counts that follow.
  DWORD dwMemoryLoad;
  ULONGLONG ullTotalPhys;
  ULONGLONG ullAvailPhys;
  ULONGLONG ullTotalPageFile;
  ULONGLONG ullAvailPageFile;
  ULONGLONG ullTotalVirtual;
  ULONGLONG ullAvailVirtual;
  ULONGLONG ullAvailExtendedVirtual;
} MEMORYSTATUSEX, *LPMEMORYSTATUSEX;

// ---- Processes -------------------------------------------------------------

typedef struct _STARTUPINFOW {
  // Set to sizeof(STARTUPINFOW), with the rest of the structure zeroed first so that unused
  // members hold no stray values.
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  // Decides which other members count: wShowWindow is read only with STARTF_USESHOWWINDOW, and the
  // three standard handles only with STARTF_USESTDHANDLES.
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;
typedef STARTUPINFOW STARTUPINFO;
typedef LPSTARTUPINFOW LPSTARTUPINFO;

typedef struct _PROCESS_INFORMATION {
  // The caller owns both this and hThread after a successful CreateProcessW and must close each
  // one. Closing them does not end the process.
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100
#define DEBUG_PROCESS 0x00000001
#define CREATE_NEW_CONSOLE 0x00000010
#define NORMAL_PRIORITY_CLASS 0x00000020
// Tells CreateProcessW that the lpEnvironment block is wide text; without the flag a supplied
// block is taken as narrow characters.
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define CREATE_DEFAULT_ERROR_MODE 0x04000000
#define CREATE_NO_WINDOW 0x08000000
#define DETACHED_PROCESS 0x00000008

// ShellExecute results at or below 32 are errors.
#define SE_ERR_FNF 2
// ShellExecuteW returns these codes disguised as an HINSTANCE, so callers convert the result to an
// integer before comparing it with 32.
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// ---- Modules ---------------------------------------------------------------

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008

// ---- File mappings ---------------------------------------------------------

#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define SEC_COMMIT 0x8000000
// Gives a copy-on-write view: writes stay private to the process and do not reach the file or
// other views.
#define FILE_MAP_COPY 0x0001
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
// Combines STANDARD_RIGHTS_REQUIRED, 0xF0000, with the low section rights 0x1F, which already
// include the copy, write and read bits above.
#define FILE_MAP_ALL_ACCESS 0xF001F

// ---- Time ------------------------------------------------------------------

typedef struct _TIME_ZONE_INFORMATION {
  // In minutes, with UTC equal to local time plus bias. A zone eight hours ahead of UTC has -480,
  // so 08:00 local becomes 00:00 UTC.
  LONG Bias;
  WCHAR StandardName[32];
  // The moment of changing to standard time. A month of zero means that the zone has no daylight
  // saving; a year of zero makes the date a yearly rule, where wDay counts the occurrence of the
  // weekday in the month.
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  // Added to Bias while daylight time applies, usually -60: a zone with Bias 300 is then 240
  // minutes behind UTC. StandardBias is added likewise in standard time.
  LONG DaylightBias;
} TIME_ZONE_INFORMATION, *PTIME_ZONE_INFORMATION, *LPTIME_ZONE_INFORMATION;
#define TIME_ZONE_ID_INVALID ((DWORD)0xFFFFFFFF)
// Zero is still a success, for a zone without daylight dates; only TIME_ZONE_ID_INVALID reports a
// failure, so do not test the result as a boolean.
#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2

// Signed seconds since 1970 in 32 bits, which end in January 2038; code that handles later dates
// needs the 64-bit type.
typedef int32_t __time32_t;
typedef int64_t __time64_t;
#ifndef _ERRNO_T_DEFINED
#define _ERRNO_T_DEFINED
// The guard keeps this from clashing with another header that defines the type under the same
// macro.
typedef int errno_t;
#endif

// ---- Version resources -----------------------------------------------------

typedef struct tagVS_FIXEDFILEINFO {
  // Must equal VS_FFI_SIGNATURE; check it before trusting the rest of a block that came from a
  // file.
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;
// Version data is read straight from resource bytes, so the layout must be exact: 13 DWORDs of 4
// bytes make 52. If DWORD were an 8-byte long, as on 64-bit Linux, the size would be 104 and the
// build would stop here.
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO layout");
#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VOS_NT_WINDOWS32 0x00040004L
#define VFT_APP 0x00000001L
#define VFT_DLL 0x00000002L

// ---- Virtual and heap memory -----------------------------------------------

#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_DECOMMIT 0x00004000
// Releases a whole reservation: VirtualFree then needs the address VirtualAlloc returned and a
// size of zero. MEM_DECOMMIT instead drops pages but keeps their addresses reserved.
#define MEM_RELEASE 0x00008000
// Not an allocation request but a State value that VirtualQuery reports; MEM_PRIVATE likewise
// appears in Type.
#define MEM_FREE 0x00010000
#define MEM_PRIVATE 0x00020000
#define PAGE_NOACCESS 0x01

typedef struct _MEMORY_BASIC_INFORMATION {
  PVOID BaseAddress;
  // The start of the original reservation, which can lie below BaseAddress when the reservation
  // has been split into regions with different states or protection.
  PVOID AllocationBase;
  DWORD AllocationProtect;
  // Counts bytes from BaseAddress over pages that share the same state and protection, so
  // BaseAddress plus RegionSize is the next address to query when walking memory.
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
} MEMORY_BASIC_INFORMATION, *PMEMORY_BASIC_INFORMATION;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
// Equals 0x42, a zeroed block that must be locked to get a pointer. GPTR equals 0x40, a zeroed
// block whose handle is already the pointer.
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif

// ---- Messages --------------------------------------------------------------

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
// Leaves markers such as %1 untouched. Needed for system texts when no arguments are supplied,
// since otherwise the formatter would look for inserts that the caller did not pass.
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
// The low byte of the flags is a line width rather than a set of bits; its maximum, 0xFF, drops
// the text's own soft line breaks.
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
// The sublanguage sits above the ten bits of the primary language: English (US) is 1 << 10 | 9 =
// 0x0409, and simplified Chinese is 2 << 10 | 4 = 0x0804. PRIMARYLANGID masks those ten bits back
// out, turning 0x0804 into 4.
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid) & 0x3ff)
#define LANG_CHINESE 0x04
#define LANG_ENGLISH 0x09
#define SUBLANG_ENGLISH_US 0x01
#define SUBLANG_CHINESE_SIMPLIFIED 0x02
#ifndef ERROR_MR_MID_NOT_FOUND
#define ERROR_MR_MID_NOT_FOUND 317L
#endif

// ---- Process access and tokens ---------------------------------------------

#define PROCESS_VM_READ 0x0010
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define PROCESS_NAME_NATIVE 0x00000001

#define TOKEN_DUPLICATE 0x0002
#define TOKEN_QUERY 0x0008
#define TOKEN_ADJUST_PRIVILEGES 0x0020
#define TOKEN_ALL_ACCESS 0xF01FF
#define SE_PRIVILEGE_ENABLED 0x00000002L
#define SE_DEBUG_NAME L"SeDebugPrivilege"
#ifndef ERROR_NO_SUCH_PRIVILEGE
#define ERROR_NO_SUCH_PRIVILEGE 1313L
#endif
#ifndef ERROR_NOT_ALL_ASSIGNED
#define ERROR_NOT_ALL_ASSIGNED 1300L
#endif

// A 64-bit value split in two, valid on the running system only; obtain it by name through
// LookupPrivilegeValueW and compare both halves.
typedef struct _LUID {
  DWORD LowPart;
  LONG HighPart;
} LUID, *PLUID;

typedef struct _LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes;
} LUID_AND_ATTRIBUTES;

typedef struct _TOKEN_PRIVILEGES {
  DWORD PrivilegeCount;
  // Declared with one element but holding PrivilegeCount of them. A buffer for more must be larger
  // than sizeof(TOKEN_PRIVILEGES), by one LUID_AND_ATTRIBUTES for each further entry.
  LUID_AND_ATTRIBUTES Privileges[1];
} TOKEN_PRIVILEGES, *PTOKEN_PRIVILEGES;

typedef enum _TOKEN_INFORMATION_CLASS {
  // The numbers are part of the interface and select which structure GetTokenInformation writes,
  // so the gaps must stay: 18 yields a TOKEN_ELEVATION_TYPE and 20 a TOKEN_ELEVATION.
  TokenUser = 1,
  TokenGroups = 2,
  TokenPrivileges = 3,
  TokenElevationType = 18,
  TokenLinkedToken = 19,
  TokenElevation = 20
} TOKEN_INFORMATION_CLASS;

typedef enum _TOKEN_ELEVATION_TYPE {
  TokenElevationTypeDefault = 1,
  TokenElevationTypeFull = 2,
  TokenElevationTypeLimited = 3
} TOKEN_ELEVATION_TYPE, *PTOKEN_ELEVATION_TYPE;

typedef struct _TOKEN_ELEVATION {
  DWORD TokenIsElevated;
} TOKEN_ELEVATION, *PTOKEN_ELEVATION;

// A security identifier is opaque here: made by AllocateAndInitializeSid.
typedef void* PSID;
typedef struct _SID_IDENTIFIER_AUTHORITY {
  // Six bytes with the most significant first, which is why SECURITY_NT_AUTHORITY puts its 5 last.
  // The doubled braces there are for the structure and for this array inside it.
  BYTE Value[6];
} SID_IDENTIFIER_AUTHORITY, *PSID_IDENTIFIER_AUTHORITY;
#define SECURITY_NT_AUTHORITY {{0, 0, 0, 0, 0, 5}}
// With the next value this names the administrators group: authority 5, then 0x20 = 32 and 0x220 =
// 544, written as S-1-5-32-544.
#define SECURITY_BUILTIN_DOMAIN_RID 0x00000020L
#define DOMAIN_ALIAS_RID_ADMINS 0x00000220L

// C linkage keeps the exported names unmangled, so these functions cannot be overloaded; that is
// why narrow and wide versions need separate A and W names.
WIN_EXTERN_C_BEGIN

// Handles
WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject);
WINBASEAPI BOOL WINAPI DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle,
                                       HANDLE hTargetProcessHandle, LPHANDLE lpTargetHandle,
                                       DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwOptions);

// Threads
WINBASEAPI HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                                      LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                                      DWORD dwCreationFlags, LPDWORD lpThreadId);
// Returns the suspend count from before the call, with all bits set on failure. A thread made with
// CREATE_SUSPENDED has a count of 1, so one call starts it.
WINBASEAPI DWORD WINAPI ResumeThread(HANDLE hThread);
WINBASEAPI DWORD WINAPI SuspendThread(HANDLE hThread);
WINBASEAPI void WINAPI ExitThread(DWORD dwExitCode);
// The thread gets no chance to unwind, so locks it holds stay held and its memory is not released;
// prefer signalling it to finish.
WINBASEAPI BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode);
WINBASEAPI BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
WINBASEAPI DWORD WINAPI GetCurrentThreadId(void);
// Yields a pseudo handle meaning whichever thread uses it. Passing it to another thread would name
// that other thread, so duplicate it first.
WINBASEAPI HANDLE WINAPI GetCurrentThread(void);
WINBASEAPI DWORD WINAPI GetThreadId(HANDLE hThread);
WINBASEAPI DWORD WINAPI GetCurrentProcessId(void);
WINBASEAPI HANDLE WINAPI GetCurrentProcess(void);
WINBASEAPI BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority);
WINBASEAPI int WINAPI GetThreadPriority(HANDLE hThread);
WINBASEAPI void WINAPI Sleep(DWORD dwMilliseconds);
WINBASEAPI DWORD WINAPI SleepEx(DWORD dwMilliseconds, BOOL bAlertable);
WINBASEAPI BOOL WINAPI SwitchToThread(void);
WINBASEAPI void WINAPI GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);
WINBASEAPI BOOL WINAPI GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer);

// Critical sections
WINBASEAPI void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINBASEAPI BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
WINBASEAPI DWORD WINAPI SetCriticalSectionSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
WINBASEAPI void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINBASEAPI void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// Never blocks: a false result means another thread holds the lock, and the caller must then not
// leave it.
WINBASEAPI BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINBASEAPI void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// Events, mutexes, semaphores
WINBASEAPI HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                      LPCWSTR lpName);
WINBASEAPI HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                      LPCSTR lpName);
WINBASEAPI HANDLE WINAPI CreateEventExW(LPSECURITY_ATTRIBUTES lpEventAttributes, LPCWSTR lpName, DWORD dwFlags,
                                        DWORD dwDesiredAccess);
WINBASEAPI HANDLE WINAPI OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
// A manual-reset event stays signalled and releases every waiter until ResetEvent; an auto-reset
// event lets one wait through and then clears itself.
WINBASEAPI BOOL WINAPI SetEvent(HANDLE hEvent);
WINBASEAPI BOOL WINAPI ResetEvent(HANDLE hEvent);
WINBASEAPI BOOL WINAPI PulseEvent(HANDLE hEvent);
WINBASEAPI HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
WINBASEAPI HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
WINBASEAPI HANDLE WINAPI OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
// Only the owning thread may release, hence ERROR_NOT_OWNER above; a mutex acquired several times
// by its owner needs as many releases.
WINBASEAPI BOOL WINAPI ReleaseMutex(HANDLE hMutex);
WINBASEAPI HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount,
                                          LONG lMaximumCount, LPCWSTR lpName);
WINBASEAPI HANDLE WINAPI OpenSemaphoreW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
// If the count would pass the maximum, the call fails and adds nothing: with 2 of 3 in use,
// releasing 2 leaves the count at 2.
WINBASEAPI BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount);

// Waits
WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
WINBASEAPI DWORD WINAPI WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable);
WINBASEAPI DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                               DWORD dwMilliseconds);
WINBASEAPI DWORD WINAPI WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                                 DWORD dwMilliseconds, BOOL bAlertable);
WINBASEAPI DWORD WINAPI SignalObjectAndWait(HANDLE hObjectToSignal, HANDLE hObjectToWaitOn, DWORD dwMilliseconds,
                                            BOOL bAlertable);

// A hint to the processor that the thread is spinning on a shared word.
#if defined(__x86_64__) || defined(__i386__)
#define YieldProcessor() __builtin_ia32_pause()
#elif defined(__aarch64__)
// The volatile qualifier stops the compiler from removing the instruction or merging repeats in a
// spin loop.
#define YieldProcessor() __asm__ __volatile__("yield")
#else
// Expands to a valid empty statement on other processors. Spin loops keep their meaning, because
// the hint affects only their cost.
#define YieldProcessor() ((void)0)
#endif

// Interlocked operations
WINBASEAPI LONG WINAPI InterlockedIncrement(LONG volatile* Addend);
// Returns the new value, unlike InterlockedExchangeAdd, which returns the old one. From 1, a
// decrement gives 0, while adding -1 returns 1; reference counts that free at zero depend on the
// difference.
WINBASEAPI LONG WINAPI InterlockedDecrement(LONG volatile* Addend);
WINBASEAPI LONG WINAPI InterlockedExchange(LONG volatile* Target, LONG Value);
WINBASEAPI LONG WINAPI InterlockedExchangeAdd(LONG volatile* Addend, LONG Value);
// The new value comes before the expected one. The result is the value found, so the swap took
// place exactly when it equals Comperand.
WINBASEAPI LONG WINAPI InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comperand);
WINBASEAPI PVOID WINAPI InterlockedExchangePointer(PVOID volatile* Target, PVOID Value);
WINBASEAPI PVOID WINAPI InterlockedCompareExchangePointer(PVOID volatile* Destination, PVOID Exchange,
                                                          PVOID Comperand);
WINBASEAPI LONGLONG WINAPI InterlockedIncrement64(LONGLONG volatile* Addend);
WINBASEAPI LONGLONG WINAPI InterlockedDecrement64(LONGLONG volatile* Addend);
WINBASEAPI LONGLONG WINAPI InterlockedExchange64(LONGLONG volatile* Target, LONGLONG Value);
WINBASEAPI LONGLONG WINAPI InterlockedExchangeAdd64(LONGLONG volatile* Addend, LONGLONG Value);
WINBASEAPI LONGLONG WINAPI InterlockedCompareExchange64(LONGLONG volatile* Destination, LONGLONG Exchange,
                                                        LONGLONG Comperand);

// Time
WINBASEAPI DWORD WINAPI GetTickCount(void);
// The 32-bit counter above wraps after about 49.7 days of milliseconds, so compare its readings by
// unsigned subtraction; this one needs no such care.
WINBASEAPI ULONGLONG WINAPI GetTickCount64(void);
WINBASEAPI BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
WINBASEAPI BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
WINBASEAPI void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
WINBASEAPI void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
WINBASEAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
WINBASEAPI BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
WINBASEAPI BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
WINBASEAPI BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
WINBASEAPI BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
WINBASEAPI BOOL WINAPI SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                                       const SYSTEMTIME* lpUniversalTime, LPSYSTEMTIME lpLocalTime);
WINBASEAPI BOOL WINAPI TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                                       const SYSTEMTIME* lpLocalTime, LPSYSTEMTIME lpUniversalTime);
// DOS times count in two-second steps and dates begin in 1980, so a round trip can lose precision.
WINBASEAPI BOOL WINAPI FileTimeToDosDateTime(const FILETIME* lpFileTime, LPWORD lpFatDate, LPWORD lpFatTime);
WINBASEAPI BOOL WINAPI DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime);
WINBASEAPI LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);
WINBASEAPI DWORD WINAPI GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation);

// The C library's 32-bit time functions; out-of-range values give -1 or null.
WINBASEAPI __time32_t _time32(__time32_t* destTime);
WINBASEAPI __time32_t _mktime32(struct tm* timeptr);
// Reads the fields as UTC, whereas _mktime32 reads them as local time; mixing them up shifts the
// result by the zone offset.
WINBASEAPI __time32_t _mkgmtime32(struct tm* timeptr);
WINBASEAPI struct tm* _localtime32(const __time32_t* sourceTime);
// Writes into the caller's structure, while _localtime32 returns library-owned storage that a
// later call may overwrite.
WINBASEAPI errno_t _localtime32_s(struct tm* tmDest, const __time32_t* sourceTime);
WINBASEAPI struct tm* _gmtime32(const __time32_t* sourceTime);
WINBASEAPI errno_t _gmtime32_s(struct tm* tmDest, const __time32_t* sourceTime);

// Modules
WINBASEAPI HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
WINBASEAPI HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
WINBASEAPI HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule);
WINBASEAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
WINBASEAPI HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
WINBASEAPI DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
WINBASEAPI BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule);

// Processes
WINBASEAPI BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                      LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                      LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                                      DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                                      LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation);
// Succeeds for a running process as well, storing STILL_ACTIVE.
WINBASEAPI BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
WINBASEAPI BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode);
WINBASEAPI DWORD WINAPI GetProcessId(HANDLE hProcess);
WINBASEAPI void WINAPI ExitProcess(UINT uExitCode);
WINBASEAPI HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                                          LPCWSTR lpDirectory, INT nShowCmd);
WINBASEAPI UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT uCmdShow);

// Environment and identity
WINBASEAPI DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
WINBASEAPI BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);
WINBASEAPI DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize);
WINBASEAPI LPWSTR WINAPI GetCommandLineW(void);
// The second argument goes both ways: buffer capacity in characters on entry, length on return.
// Reset it before reusing the variable.
WINBASEAPI BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);
WINBASEAPI BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer);

// File mappings
WINBASEAPI HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                            DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                            LPCWSTR lpName);
WINBASEAPI HANDLE WINAPI OpenFileMappingW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
WINBASEAPI LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                       DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
WINBASEAPI BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress);
WINBASEAPI BOOL WINAPI FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush);

// Debug output
WINBASEAPI void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);
WINBASEAPI void WINAPI OutputDebugStringA(LPCSTR lpOutputString);

// Version resources
WINBASEAPI DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
WINBASEAPI BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// The pointer returned lies inside the block filled by GetFileVersionInfoW, so it must not be
// freed and dies with that block.
WINBASEAPI BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);

// Virtual memory: regions are reserved and committed in whole pages.
WINBASEAPI LPVOID WINAPI VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect);
WINBASEAPI BOOL WINAPI VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);
WINBASEAPI SIZE_T WINAPI VirtualQuery(LPCVOID lpAddress, PMEMORY_BASIC_INFORMATION lpBuffer, SIZE_T dwLength);

// Local and global memory blocks: fixed blocks are their own address, moveable
// ones are reached through Lock.
WINBASEAPI HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
// Returns null on success and the same handle on failure, the reverse of what a boolean test
// suggests; GlobalFree follows the same rule.
WINBASEAPI HLOCAL WINAPI LocalFree(HLOCAL hMem);
WINBASEAPI LPVOID WINAPI LocalLock(HLOCAL hMem);
WINBASEAPI BOOL WINAPI LocalUnlock(HLOCAL hMem);
WINBASEAPI SIZE_T WINAPI LocalSize(HLOCAL hMem);
WINBASEAPI HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
WINBASEAPI HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);
WINBASEAPI LPVOID WINAPI GlobalLock(HGLOBAL hMem);
WINBASEAPI BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
WINBASEAPI SIZE_T WINAPI GlobalSize(HGLOBAL hMem);

// The language of the system's own windows (common dialogs) on this thread;
// English until a program sets another.
WINBASEAPI LANGID WINAPI SetThreadUILanguage(LANGID LangId);
WINBASEAPI LANGID WINAPI GetThreadUILanguage(void);

// System message texts of the error codes
WINBASEAPI DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                       LPWSTR lpBuffer, DWORD nSize, va_list* Arguments);
// The arguments of a command line by the system's rules, in one block freed with LocalFree.
WINBASEAPI LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs);

// Other processes: only those of the same user can be opened.
WINBASEAPI HANDLE WINAPI OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
WINBASEAPI BOOL WINAPI QueryFullProcessImageNameW(HANDLE hProcess, DWORD dwFlags, LPWSTR lpExeName,
                                                  PDWORD lpdwSize);
WINBASEAPI BOOL WINAPI GetProcessTimes(HANDLE hProcess, LPFILETIME lpCreationTime, LPFILETIME lpExitTime,
                                       LPFILETIME lpKernelTime, LPFILETIME lpUserTime);

// Tokens and privileges: root counts as the elevated administrator.
WINBASEAPI BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle);
// Can be called first with a zero length to learn the size through ReturnLength, then again with a
// buffer that large.
WINBASEAPI BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                           LPVOID TokenInformation, DWORD TokenInformationLength,
                                           PDWORD ReturnLength);
WINBASEAPI BOOL WINAPI LookupPrivilegeValueW(LPCWSTR lpSystemName, LPCWSTR lpName, PLUID lpLuid);
// Returns true even if some privileges were not granted, so also check that the last error is not
// ERROR_NOT_ALL_ASSIGNED.
WINBASEAPI BOOL WINAPI AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges,
                                             PTOKEN_PRIVILEGES NewState, DWORD BufferLength,
                                             PTOKEN_PRIVILEGES PreviousState, PDWORD ReturnLength);
WINBASEAPI BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority,
                                                BYTE nSubAuthorityCount, DWORD nSubAuthority0,
                                                DWORD nSubAuthority1, DWORD nSubAuthority2, DWORD nSubAuthority3,
                                                DWORD nSubAuthority4, DWORD nSubAuthority5, DWORD nSubAuthority6,
                                                DWORD nSubAuthority7, PSID* pSid);
WINBASEAPI PVOID WINAPI FreeSid(PSID pSid);
// Two results come back: the return value says whether the check worked, and IsMember holds its
// answer, meaningful only if it did.
WINBASEAPI BOOL WINAPI CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, PBOOL IsMember);

WIN_EXTERN_C_END

#define CreateEvent CreateEventW
#define OpenEvent OpenEventW
#define CreateMutex CreateMutexW
#define OpenMutex OpenMutexW
#define CreateSemaphore CreateSemaphoreW
#define OpenSemaphore OpenSemaphoreW
#define LoadLibrary LoadLibraryW
#define LoadLibraryEx LoadLibraryExW
#define GetModuleHandle GetModuleHandleW
#define GetModuleFileName GetModuleFileNameW
#define CreateProcess CreateProcessW
#define ShellExecute ShellExecuteW
#define GetEnvironmentVariable GetEnvironmentVariableW
#define SetEnvironmentVariable SetEnvironmentVariableW
#define ExpandEnvironmentStrings ExpandEnvironmentStringsW
#define GetCommandLine GetCommandLineW
#define GetComputerName GetComputerNameW
#define GetUserName GetUserNameW
#define CreateFileMapping CreateFileMappingW
#define OpenFileMapping OpenFileMappingW
#define OutputDebugString OutputDebugStringW
#define GetFileVersionInfoSize GetFileVersionInfoSizeW
#define GetFileVersionInfo GetFileVersionInfoW
#define VerQueryValue VerQueryValueW
#define FormatMessage FormatMessageW
#define QueryFullProcessImageName QueryFullProcessImageNameW
#define LookupPrivilegeValue LookupPrivilegeValueW
