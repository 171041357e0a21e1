#include <algorithm>
#include <cwchar>
#include <string>

#include "win/kernel.h"

namespace {

struct SystemText {
  DWORD code;
  const wchar_t* text;
};

// Texts for the error codes this platform reports.
constexpr SystemText kSystemTexts[] = {
    {0, L"The operation completed successfully."},
    {1, L"Incorrect function."},
    {2, L"The system cannot find the file specified."},
    {3, L"The system cannot find the path specified."},
    {4, L"The system cannot open the file."},
    {5, L"Access is denied."},
    {6, L"The handle is invalid."},
    {8, L"Not enough memory resources are available to process this command."},
    {13, L"The data is invalid."},
    {14, L"Not enough memory resources are available to complete this operation."},
    {17, L"The system cannot move the file to a different disk drive."},
    {18, L"There are no more files."},
    {29, L"The system cannot write to the specified device."},
    {30, L"The system cannot read from the specified device."},
    {31, L"A device attached to the system is not functioning."},
    {32, L"The process cannot access the file because it is being used by another process."},
    {33, L"The process cannot access the file because another process has locked a portion of the file."},
    {38, L"Reached the end of the file."},
    {50, L"The request is not supported."},
    {80, L"The file exists."},
    {87, L"The parameter is incorrect."},
    {109, L"The pipe has been ended."},
    {111, L"The file name is too long."},
    {112, L"There is not enough space on the disk."},
    {122, L"The data area passed to a system call is too small."},
    {123, L"The filename, directory name, or volume label syntax is incorrect."},
    {126, L"The specified module could not be found."},
    {127, L"The specified procedure could not be found."},
    {131, L"An attempt was made to move the file pointer before the beginning of the file."},
    {145, L"The directory is not empty."},
    {158, L"The segment is already unlocked."},
    {161, L"The specified path is invalid."},
    {183, L"Cannot create a file when that file already exists."},
    {193, L"The file is not a valid application."},
    {203, L"The system could not find the environment option that was entered."},
    {206, L"The filename or extension is too long."},
    {234, L"More data is available."},
    {259, L"No more data is available."},
    {267, L"The directory name is invalid."},
    {288, L"Attempt to release mutex not owned by caller."},
    {298, L"Too many posts were made to a semaphore."},
    {317, L"The system cannot find message text for the message number."},
    {487, L"Attempt to access invalid address."},
    {1002, L"The window cannot act on the sent message."},
    {1004, L"Invalid flags."},
    {1010, L"The configuration registry key is invalid."},
    {1113, L"No mapping for the Unicode character exists in the target multi-byte code page."},
    {1132, L"The base address or the file offset specified does not have the proper alignment."},
    {1168, L"Element not found."},
    {1300, L"Not all privileges or groups referenced are assigned to the caller."},
    {1313, L"A specified privilege does not exist."},
    {1400, L"Invalid window handle."},
    {1404, L"Invalid hook handle."},
    {1406, L"Cannot create a top-level child window."},
    {1407, L"Cannot find window class."},
    {1408, L"Invalid window; it belongs to other thread."},
    {1409, L"Hot key is already registered."},
    {1410, L"Class already exists."},
    {1411, L"Class does not exist."},
    {1412, L"Class still has open windows."},
    {1413, L"Invalid index."},
    {1421, L"Control ID not found."},
    {1426, L"Invalid hook procedure type."},
    {1442, L"The window is not a child window."},
    {1444, L"Invalid thread identifier."},
    {1460, L"This operation returned because the timeout period expired."},
    {1812, L"The specified image file did not contain a resource section."},
    {1813, L"The specified resource type cannot be found in the image file."},
    {10004, L"A blocking operation was interrupted."},
    {10009, L"The file handle supplied is not valid."},
    {10013, L"An attempt was made to access a socket in a way forbidden by its access permissions."},
    {10014, L"The system detected an invalid pointer address in attempting to use a pointer argument in a call."},
    {10022, L"An invalid argument was supplied."},
    {10024, L"Too many open sockets."},
    {10035, L"A non-blocking socket operation could not be completed immediately."},
    {10036, L"A blocking operation is currently executing."},
    {10037, L"An operation was attempted on a non-blocking socket that already had an operation in progress."},
    {10038, L"An operation was attempted on something that is not a socket."},
    {10039, L"A required address was omitted from an operation on a socket."},
    {10040, L"A message sent on a datagram socket was larger than the internal message buffer."},
    {10041, L"A protocol was specified that does not support the semantics of the socket type requested."},
    {10042, L"An unknown, invalid, or unsupported option or level was specified."},
    {10043, L"The requested protocol has not been configured into the system."},
    {10044, L"The support for the specified socket type does not exist in this address family."},
    {10045, L"The attempted operation is not supported for the type of object referenced."},
    {10046, L"The protocol family has not been configured into the system."},
    {10047, L"An address incompatible with the requested protocol was used."},
    {10048, L"Only one usage of each socket address is normally permitted."},
    {10049, L"The requested address is not valid in its context."},
    {10050, L"A socket operation encountered a dead network."},
    {10051, L"A socket operation was attempted to an unreachable network."},
    {10052, L"The connection has been broken due to keep-alive activity detecting a failure."},
    {10053, L"An established connection was aborted by the software in your host machine."},
    {10054, L"An existing connection was forcibly closed by the remote host."},
    {10055, L"An operation on a socket could not be performed because the system lacked sufficient buffer space."},
    {10056, L"A connect request was made on an already connected socket."},
    {10057, L"The socket is not connected."},
    {10058, L"The socket has been shut down."},
    {10059, L"Too many references to some kernel object."},
    {10060, L"The connection attempt timed out."},
    {10061, L"No connection could be made because the target machine actively refused it."},
    {10062, L"Cannot translate name."},
    {10063, L"Name component or name was too long."},
    {10064, L"A socket operation failed because the destination host was down."},
    {10065, L"A socket operation was attempted to an unreachable host."},
    {10066, L"Cannot remove a directory that is not empty."},
    {10101, L"A graceful shutdown is in progress."},
};

const wchar_t* FindSystemText(DWORD code) {
  for (const auto& entry : kSystemTexts) {
    if (entry.code == code) return entry.text;
  }
  return nullptr;
}

DWORD Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

WIN_EXTERN_C_BEGIN

// System texts only; the text ends with CR LF, as the system's texts do.
DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                            LPWSTR lpBuffer, DWORD nSize, va_list* Arguments) {
  if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || !lpBuffer) return Fail(ERROR_INVALID_PARAMETER);
  const wchar_t* found = FindSystemText(dwMessageId);
  if (!found) return Fail(ERROR_MR_MID_NOT_FOUND);
  const std::wstring text = std::wstring(found) + L"\r\n";
  const DWORD length = static_cast<DWORD>(text.size());
  if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    const SIZE_T characters = std::max<SIZE_T>(length + 1, nSize);
    auto* allocated = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, characters * sizeof(wchar_t)));
    if (!allocated) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    std::wmemcpy(allocated, text.c_str(), length + 1);
    *reinterpret_cast<LPWSTR*>(lpBuffer) = allocated;
    return length;
  }
  if (nSize < length + 1) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::wmemcpy(lpBuffer, text.c_str(), length + 1);
  return length;
}

WIN_EXTERN_C_END
