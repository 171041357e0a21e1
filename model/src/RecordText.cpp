#include "RecordText.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "Language.h"
#include "LoginInfo.h"
#include "StringHelpers.h"

namespace {

std::string TerminatedCopy(const char* field, size_t width) {
  return std::string(field, strnlen(field, width));
}

}  // namespace

bool IsServerTextUtf8() { return CLoginInfo::GetInstance()->IsServerTextUtf8(); }

CString DecodeAnsiText(const char* field, size_t width) {
  std::string text = TerminatedCopy(field, width);
  if (text.empty()) return CString();
  std::vector<wchar_t> wide(text.size() + 1, 0);
  MultiByteToWideChar(CP_THREAD_ACP, 0, text.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  return CString(wide.data());
}

CString DecodeUtf8Text(const char* field, size_t width, int maxChars) {
  std::string text = TerminatedCopy(field, width);
  std::vector<wchar_t> wide(static_cast<size_t>(maxChars) + 1, 0);
  Utf8ToUnicode(text.c_str(), wide.data(), maxChars);
  return CString(wide.data());
}

CString DecodeRecordText(const char* field, size_t width, int maxChars) {
  return IsServerTextUtf8() ? DecodeUtf8Text(field, width, maxChars) : DecodeAnsiText(field, width);
}

CString LangText(int id) {
  CString text;
  return CLanguage::GetInstance()->GetText(text, id);
}
