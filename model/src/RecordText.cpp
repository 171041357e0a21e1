#include "RecordText.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "Language.h"
#include "LoginInfo.h"

namespace {

constexpr size_t kStackChars = 512;

// The field itself when it ends within its width, else a terminated copy.
const char* TerminatedText(const char* field, size_t length, size_t width, std::string& copy) {
  if (length < width) return field;
  copy.assign(field, length);
  return copy.c_str();
}

// Plain ASCII reads the same in every code page the server uses: widened as it
// stands, as most names and numbers are.
bool WidenAscii(const char* text, int outputChars, CString& wide) {
  const size_t length = strnlen(text, static_cast<size_t>(outputChars));
  if (length == static_cast<size_t>(outputChars)) return false;
  if (std::any_of(text, text + length, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) return false;
  wchar_t* out = wide.GetBufferSetLength(static_cast<int>(length));
  std::copy(text, text + length, out);
  wide.ReleaseBufferSetLength(static_cast<int>(length));
  return true;
}

// Converts a terminated text into at most outputChars characters; a text that
// does not fit (or fails to convert) yields an empty string.
CString DecodeText(UINT codePage, const char* text, int outputChars) {
  if (outputChars <= 0) return CString();
  CString ascii;
  if (WidenAscii(text, outputChars, ascii)) return ascii;
  wchar_t onStack[kStackChars];
  std::vector<wchar_t> onHeap;
  wchar_t* wide = onStack;
  if (static_cast<size_t>(outputChars) > kStackChars) {
    onHeap.resize(outputChars);
    wide = onHeap.data();
  }
  const int written = std::max(MultiByteToWideChar(codePage, 0, text, -1, wide, outputChars), 0);
  return CString(wide, static_cast<int>(wcsnlen(wide, written)));
}

}  // namespace

bool IsServerTextUtf8() { return CLoginInfo::GetInstance()->IsServerTextUtf8(); }

CString DecodeAnsiText(const char* field, size_t width) {
  const size_t length = strnlen(field, width);
  if (length == 0) return CString();
  std::string copy;
  return DecodeText(CP_THREAD_ACP, TerminatedText(field, length, width, copy), static_cast<int>(length + 1));
}

CString DecodeUtf8Text(const char* field, size_t width, int maxChars) {
  std::string copy;
  return DecodeText(CP_UTF8, TerminatedText(field, strnlen(field, width), width, copy), maxChars);
}

CString DecodeRecordText(const char* field, size_t width, int maxChars) {
  return IsServerTextUtf8() ? DecodeUtf8Text(field, width, maxChars) : DecodeAnsiText(field, width);
}

