#include "DownObject.h"

#include <cwchar>
#include <vector>

CDownObject::~CDownObject() { CloseOutputFile(); }

void CDownObject::SetDownFileName(const wchar_t* name) {
  if (name == nullptr) name = L"";
  wcsncpy(m_szDownFileName, name, MAX_PATH - 1);
  m_szDownFileName[MAX_PATH - 1] = L'\0';
}

void CDownObject::Notify(WPARAM wParam, LPARAM lParam) {
  if (m_hNotifyWnd != nullptr && wParam != 2) ::PostMessageW(m_hNotifyWnd, m_uNotifyMsg, wParam, lParam);
}

void CDownObject::OpenOutputFile() {
  std::lock_guard<std::mutex> guard(m_FileLock);
  if (m_pOutputFile != nullptr) fclose(m_pOutputFile);
  m_pOutputFile = m_szDownFileName[0] != L'\0' ? _wfopen(m_szDownFileName, L"wb+") : nullptr;
}

void CDownObject::CloseOutputFile() {
  std::lock_guard<std::mutex> guard(m_FileLock);
  if (m_pOutputFile == nullptr) return;
  fclose(m_pOutputFile);
  m_pOutputFile = nullptr;
}

// Blocks may come in any order. A block beyond the end is preceded by zeros
// from the end on, so bytes already written after the current position stay.
void CDownObject::OnData(const char* data, int length, int offset) {
  std::lock_guard<std::mutex> guard(m_FileLock);
  if (m_pOutputFile == nullptr || data == nullptr || length <= 0 || offset < 0) return;
  if (fseek(m_pOutputFile, 0, SEEK_END) != 0) return;
  const long end = ftell(m_pOutputFile);
  if (end < 0) return;
  if (end < offset) {
    const std::vector<char> zeros(static_cast<size_t>(offset - end), 0);
    fwrite(zeros.data(), 1, zeros.size(), m_pOutputFile);
  } else if (fseek(m_pOutputFile, offset, SEEK_SET) != 0) {
    return;
  }
  fwrite(data, 1, static_cast<size_t>(length), m_pOutputFile);
}
