// Text conversions the file-task windows share with the library's records.
#pragma once

#include <atlstr.h>

#include <cstddef>
#include <string>

// `text` in UTF-8, cut at a character boundary to at most `maxBytes` bytes.
std::string Utf8Cut(const CString& text, size_t maxBytes);
// A zero-terminated UTF-8 field of at most `size` bytes, as wide text.
CString Utf8Field(const char* field, size_t size);
// The UTF-8 field turned into the ANSI code page in place, at most `maxBytes`
// bytes and a terminator.
void Utf8FieldToAnsi(char* field, size_t size, size_t maxBytes);
// The parts of a version text before and after its first comma.
void SplitVersion(const CString& version, CString* name, CString* number);
// "%4d-%02d-%02d %02d:%02d:%02d" of a SYSTEMTIME.
CString OflTimeText(const SYSTEMTIME& time);
