// How texts for devices are encoded for the server: its text mode (byte 296 of
// the application information) and long-text flag (byte 297).
#pragma once

#include <afx.h>

#include <string>

namespace ServerText {

enum { MODE_ANSI = 0, MODE_UTF8 = 1 };

int GetMode();
bool IsLongTextAllowed();
// The text in the code page, cut at a whole character so that at most
// `maxBytes` bytes remain.
std::string Encode(const CString& text, UINT codePage, size_t maxBytes);
// Hands a text to one device with the text call and encoding of the
// server's text mode: mode 0 ANSI in 255 bytes; mode 1 without the long-text
// flag UTF-8 in 255 bytes; otherwise ANSI in 1024 bytes. Returns the call's
// result; the reply reaches `callback` with `user`.
int SendText(const char* idno, const CString& text, void* user, void (*callback)(void* message, void* user));
// At most `maxChars` characters of the zero-terminated text in the code page.
CString Decode(const char* text, UINT codePage, int maxChars);

}  // namespace ServerText
