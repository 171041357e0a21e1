// Texts of fixed record fields as wide text: read within the field (a field
// need not end with a zero byte) and at most `maxBytes` bytes.
#pragma once

#include <atlstr.h>

#include <cstddef>

CString AnsiFieldText(const char* field, size_t size, size_t maxBytes = static_cast<size_t>(-1));
CString Utf8FieldText(const char* field, size_t size, size_t maxBytes = static_cast<size_t>(-1));
