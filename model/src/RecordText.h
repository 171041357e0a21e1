// Decoding of the narrow text fields of server records: UTF-8 when the
// server says so in its application record, else the thread's ANSI code page.
#pragma once

#include <atlstr.h>

#include <cstddef>

bool IsServerTextUtf8();

// The field ends at its first zero byte or at its end; UTF-8 text yields at
// most maxChars characters.
CString DecodeRecordText(const char* field, size_t width, int maxChars = 32);
CString DecodeAnsiText(const char* field, size_t width);
CString DecodeUtf8Text(const char* field, size_t width, int maxChars);
