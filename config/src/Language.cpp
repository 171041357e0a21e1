#include "Language.h"

#include <algorithm>
#include <mutex>

#include "LangFormat.h"

namespace {

constexpr int kTextBufferSize = 260;
constexpr wchar_t kStringSection[] = L"STRING";
constexpr wchar_t kEnglishFileName[] = L"english";

CLanguage* g_pInstance = nullptr;
std::once_flag g_instanceOnce;

bool IsReadable(const CString& path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

class CSectionLock {
 public:
  explicit CSectionLock(CRITICAL_SECTION* cs) : m_pcs(cs) { EnterCriticalSection(m_pcs); }
  ~CSectionLock() { LeaveCriticalSection(m_pcs); }
  CSectionLock(const CSectionLock&) = delete;
  CSectionLock& operator=(const CSectionLock&) = delete;

 private:
  CRITICAL_SECTION* m_pcs;
};

}  // namespace

CLanguage* CLanguage::GetInstance() {
  std::call_once(g_instanceOnce, [] { g_pInstance = new CLanguage; });
  return g_pInstance;
}

void CLanguage::ReleaseInstance() {
  delete g_pInstance;
  g_pInstance = nullptr;
}

CLanguage::CLanguage() { InitializeCriticalSection(&m_cs); }

CLanguage::~CLanguage() { DeleteCriticalSection(&m_cs); }

CString& CLanguage::GetText(CString& text, int id) {
  text.Empty();
  LookupText(id, text);
  return text;
}

bool CLanguage::LookupText(int id, CString& text) {
  CSectionLock lock(&m_cs);
  auto cached = m_mapText.find(id);
  if (cached != m_mapText.end()) {
    text = cached->second;
    return true;
  }
  CString read = ReadText(m_strLangFile, id);
  m_mapText.emplace(id, read);
  if (read.IsEmpty()) return false;
  text = read;
  return true;
}

bool CLanguage::SetLangFile(const CString& path) {
  CSectionLock lock(&m_cs);
  if (path == m_strLangFile) return false;
  if (!IsReadable(path)) return false;
  m_strLangFile = path;
  m_mapText.clear();
  return true;
}

CString& CLanguage::GetFormat(CString& text, int id, LPCTSTR conversions) {
  GetText(text, id);
  CString found;
  if (GetFormatConversions(text, found) && found == conversions) return text;
  text = ReadText(EnglishFilePath(), id);
  if (!GetFormatConversions(text, found) || found != conversions) text.Empty();
  return text;
}

CString CLanguage::GetLangFile() {
  CSectionLock lock(&m_cs);
  return m_strLangFile;
}

CString CLanguage::ReadText(const CString& path, int id) const {
  if (path.IsEmpty()) return CString();
  CString key;
  key.Format(L"%d", id);
  wchar_t buffer[kTextBufferSize] = {};
  GetPrivateProfileStringW(kStringSection, key, L"", buffer, kTextBufferSize - 1, path);
  return CString(buffer);
}

CString CLanguage::EnglishFilePath() {
  CString path = GetLangFile();
  const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return path.Left(slash + 1) + kEnglishFileName;
}

CString LangText(int id) {
  CString text;
  return CLanguage::GetInstance()->GetText(text, id);
}
