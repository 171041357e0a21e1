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
// At most `maxChars` characters of the zero-terminated text in the code page.
CString Decode(const char* text, UINT codePage, int maxChars);

}  // namespace ServerText
