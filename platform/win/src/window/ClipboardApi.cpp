// The clipboard inside the process, over HGLOBAL blocks. Text is converted
// between CF_UNICODETEXT and CF_TEXT (the ANSI code page) on request.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "qw/Input.h"
#include "qw/Platform.h"

namespace {

// The data handle may be null, because SetClipboardData stores whatever it is given. Find still
// reports such a format as present, while CanMake refuses to convert from it.
struct Entry {
  UINT format;
  HANDLE data;
  bool synthesized;  // made from another format on request
};

// The mutex guards every field for the length of one call. The claim that spans several calls is
// open together with openThread, which keeps other threads out between OpenClipboard and
// CloseClipboard.
struct Clipboard {
  std::mutex mutex;
  bool open = false;
  DWORD openThread = 0;
  HWND openWindow = nullptr;
  HWND owner = nullptr;
  bool changed = false;
  std::vector<Entry> entries;
};

// Allocated once and never deleted, so code that runs during process exit can still use the
// clipboard after static destructors have started.
Clipboard& TheClipboard() {
  static Clipboard* clipboard = new Clipboard;
  return *clipboard;
}

// Atomic because CloseClipboard reads it after releasing the clipboard mutex.
std::atomic<qw::ClipboardObserver> g_observer{nullptr};

// Call with the mutex held. A failed check also sets the last error, so callers just return their
// failure value.
bool IsOpenHere(const Clipboard& clipboard) {
  if (clipboard.open && clipboard.openThread == qw::CurrentThreadId()) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

// The pointer leads into the vector, so it is valid only until the next push_back or erase.
Entry* Find(Clipboard& clipboard, UINT format) {
  auto it = std::find_if(clipboard.entries.begin(), clipboard.entries.end(),
                         [format](const Entry& entry) { return entry.format == format; });
  return it == clipboard.entries.end() ? nullptr : &*it;
}

// The text format another one can be made from.
UINT SourceOf(UINT format) {
  if (format == CF_TEXT) return CF_UNICODETEXT;
  if (format == CF_UNICODETEXT) return CF_TEXT;
  return 0;
}

bool CanMake(Clipboard& clipboard, UINT format) {
  const UINT source = SourceOf(format);
  return source && Find(clipboard, source) && Find(clipboard, source)->data;
}

HGLOBAL CopyToGlobal(const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

// The length is bounded by the block size, so text without a terminator ends at the end of the
// block. The first conversion call only measures. As the length leaves out the terminator, the
// extra zero element of the buffer supplies it: "Hi" measures 2 bytes and yields a 3 byte block.
HGLOBAL NarrowFromWide(HANDLE wide) {
  const auto* text = static_cast<const wchar_t*>(GlobalLock(wide));
  if (!text) return nullptr;
  const int length = static_cast<int>(wcsnlen(text, GlobalSize(wide) / sizeof(wchar_t)));
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::vector<char> narrow(static_cast<size_t>(bytes) + 1, '\0');
  WideCharToMultiByte(CP_ACP, 0, text, length, narrow.data(), bytes, nullptr, nullptr);
  GlobalUnlock(wide);
  return CopyToGlobal(narrow.data(), narrow.size());
}

HGLOBAL WideFromNarrow(HANDLE narrowBlock) {
  const auto* text = static_cast<const char*>(GlobalLock(narrowBlock));
  if (!text) return nullptr;
  const int length = static_cast<int>(strnlen(text, GlobalSize(narrowBlock)));
  const int count = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
  std::vector<wchar_t> wide(static_cast<size_t>(count) + 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), count);
  GlobalUnlock(narrowBlock);
  // CopyToGlobal counts bytes, hence the multiplication by the character size.
  return CopyToGlobal(wide.data(), wide.size() * sizeof(wchar_t));
}

// CanMake must have returned true for this format, since the result of Find is used without a
// check. The new block joins the entries, so a second request returns the same handle and FreeAll
// releases it.
HANDLE Make(Clipboard& clipboard, UINT format) {
  const HANDLE source = Find(clipboard, SourceOf(format))->data;
  const HANDLE made = format == CF_TEXT ? NarrowFromWide(source) : WideFromNarrow(source);
  if (made) clipboard.entries.push_back(Entry{format, made, true});
  return made;
}

// Stored formats come first in the order they were set, then the text format that could be made.
// With CF_UNICODETEXT alone the list is CF_UNICODETEXT, CF_TEXT. Making CF_TEXT appends it to the
// entries, so an enumeration in progress keeps its order.
std::vector<UINT> AvailableFormats(Clipboard& clipboard) {
  std::vector<UINT> formats;
  for (const Entry& entry : clipboard.entries) formats.push_back(entry.format);
  for (UINT format : {static_cast<UINT>(CF_UNICODETEXT), static_cast<UINT>(CF_TEXT)}) {
    if (!Find(clipboard, format) && CanMake(clipboard, format)) formats.push_back(format);
  }
  return formats;
}

void FreeAll(Clipboard& clipboard) {
  for (const Entry& entry : clipboard.entries) {
    if (entry.data) GlobalFree(entry.data);
  }
  clipboard.entries.clear();
}

}  // namespace

namespace qw {

void SetClipboardObserver(ClipboardObserver observer) { g_observer.store(observer); }

}  // namespace qw

WIN_EXTERN_C_BEGIN

BOOL WINAPI OpenClipboard(HWND hWndNewOwner) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  // The thread that already holds the clipboard may open it again; the new window then replaces
  // the earlier one.
  if (clipboard.open && clipboard.openThread != qw::CurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  clipboard.open = true;
  clipboard.openThread = qw::CurrentThreadId();
  clipboard.openWindow = hWndNewOwner;
  return TRUE;
}

BOOL WINAPI CloseClipboard(void) {
  Clipboard& clipboard = TheClipboard();
  bool changed = false;
  {
    std::lock_guard lock(clipboard.mutex);
    if (!IsOpenHere(clipboard)) return FALSE;
    clipboard.open = false;
    clipboard.openThread = 0;
    changed = clipboard.changed;
    clipboard.changed = false;
  }
  // Runs after the lock scope has ended, because std::mutex is not recursive and an observer that
  // calls back into the clipboard would otherwise deadlock. It is told once per session, and only
  // if that session emptied or set something.
  if (const qw::ClipboardObserver observer = g_observer.load(); observer && changed) observer();
  return TRUE;
}

BOOL WINAPI EmptyClipboard(void) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!IsOpenHere(clipboard)) return FALSE;
  FreeAll(clipboard);
  // Ownership passes here and not in OpenClipboard, so opening just to read leaves the owner
  // alone. Opening with a null window leaves no owner.
  clipboard.owner = clipboard.openWindow;
  clipboard.changed = true;
  return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!IsOpenHere(clipboard)) return nullptr;
  // Text set anew makes earlier conversions stale.
  std::erase_if(clipboard.entries, [&](const Entry& entry) {
    // Setting CF_UNICODETEXT drops the old CF_UNICODETEXT and a CF_TEXT made from it, but keeps a
    // CF_TEXT that was set explicitly.
    const bool stale = entry.format == uFormat || (entry.synthesized && SourceOf(entry.format) == uFormat);
    // Setting the same handle again must not free the block that is about to be stored.
    if (stale && entry.data && entry.data != hMem) GlobalFree(entry.data);
    return stale;
  });
  // From here the clipboard owns the block: it is freed when replaced or emptied, so the caller
  // must not free it.
  clipboard.entries.push_back(Entry{uFormat, hMem, false});
  clipboard.changed = true;
  return hMem;
}

HANDLE WINAPI GetClipboardData(UINT uFormat) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!IsOpenHere(clipboard)) return nullptr;
  // The handle stays in the entries, so the caller may read it but must not free it.
  if (const Entry* entry = Find(clipboard, uFormat)) return entry->data;
  return CanMake(clipboard, uFormat) ? Make(clipboard, uFormat) : nullptr;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  return Find(clipboard, format) || CanMake(clipboard, format) ? TRUE : FALSE;
}

int WINAPI CountClipboardFormats(void) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  return static_cast<int>(AvailableFormats(clipboard).size());
}

UINT WINAPI EnumClipboardFormats(UINT format) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  if (!IsOpenHere(clipboard)) return 0;
  const std::vector<UINT> formats = AvailableFormats(clipboard);
  // Zero is both the end of the list and the failure value; a cleared last error marks the end.
  SetLastError(ERROR_SUCCESS);
  if (format == 0) return formats.empty() ? 0 : formats.front();
  auto it = std::find(formats.begin(), formats.end(), format);
  // A format that is not in the list ends the enumeration, just as the last one does.
  return it == formats.end() || std::next(it) == formats.end() ? 0 : *std::next(it);
}

HWND WINAPI GetClipboardOwner(void) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  return clipboard.owner;
}

WIN_EXTERN_C_END
