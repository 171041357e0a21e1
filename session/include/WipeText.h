// Overwrites a secret text in place before its buffer is given back, so a
// password does not linger in freed memory.
#pragma once

#include <atlstr.h>

#include <cstring>

inline void WipeText(CString& text) {
  if (!text.IsEmpty()) memset(text.GetBuffer(), 0, static_cast<size_t>(text.GetLength()) * sizeof(wchar_t));
  text.ReleaseBuffer(0);
}

inline void WipeText(CStringA& text) {
  if (!text.IsEmpty()) memset(text.GetBuffer(), 0, static_cast<size_t>(text.GetLength()));
  text.ReleaseBuffer(0);
}
