#include "LangMgr.h"

#include "ConfigNames.h"
#include "LogUtility.h"

namespace {

constexpr int kTextBufferSize = 260;
constexpr wchar_t kLangIni[] = L"Lang.ini";
constexpr wchar_t kCurLangKey[] = L"CUR_LANG";
constexpr wchar_t kCountKey[] = L"COUNT";
constexpr wchar_t kFileNameSection[] = L"FILE_NAME";
constexpr wchar_t kDefaultLangName[] = L"english";

CString ReadString(LPCTSTR section, LPCTSTR key, LPCTSTR defaultText, const CString& path) {
  wchar_t buffer[kTextBufferSize] = {};
  GetPrivateProfileStringW(section, key, defaultText, buffer, kTextBufferSize - 1, path);
  return CString(buffer);
}

CString Numbered(LPCTSTR format, int n) {
  CString text;
  text.Format(format, n);
  return text;
}

}  // namespace

CLangMgr* CLangMgr::GetInstance() {
  static CLangMgr instance;
  return &instance;
}

CLangMgr::CLangMgr()
    : m_strChoiceIni(CString(GetModuleFolder()) + kLangIni),
      m_strDefaultIni(m_strChoiceIni),
      m_strProgramFolder(GetModuleFolder()) {}

void CLangMgr::SetFolder(const CString& userDataFolder, const CString& programFolder) {
  m_strProgramFolder = programFolder;
  m_strDefaultIni = programFolder + kLangIni;
  m_strChoiceIni = m_strDefaultIni;
}

int CLangMgr::GetCurLang() {
  std::call_once(m_curLangOnce, [this] { m_nCurLang = ReadCurLang(); });
  return m_nCurLang;
}

void CLangMgr::SetCurLang(int index) {
  WritePrivateProfileStringW(SECTION_LANGUAGE, kCurLangKey, Numbered(L"%d", index), m_strChoiceIni);
}

CString& CLangMgr::GetLangFilePath(CString& path) {
  const CString key = Numbered(L"FILE%d", ReadCurLang());
  m_strCurLangName = ReadString(kFileNameSection, key, kDefaultLangName, m_strDefaultIni);
  path = m_strProgramFolder + L"Language\\" + m_strCurLangName;
  return path;
}

int CLangMgr::GetLangNames(std::vector<CString>& names) const {
  names.clear();
  const int curLang = ReadCurLang();
  const int count = static_cast<int>(GetPrivateProfileIntW(SECTION_LANGUAGE, kCountKey, 1, m_strDefaultIni));
  const CString section = Numbered(L"LANG%d", curLang);
  for (int i = 0; i < count; ++i) {
    names.push_back(ReadString(section, Numbered(L"NAME%d", i), L"", m_strDefaultIni));
  }
  return curLang;
}

CString& CLangMgr::AppendLangName(CString& path, const CString& folder) const {
  path = folder;
  if (path.Right(1) != L"\\" && path.Right(1) != L"/") path += L"\\";
  path += m_strCurLangName;
  return path;
}

CString& CLangMgr::GetMdvrConfigLangPath(CString& path, const CString& subFolder) const {
  path = m_strProgramFolder + L"MDVRConfig\\" + subFolder + L"\\" + m_strCurLangName;
  return path;
}

int CLangMgr::ReadCurLang() const {
  return static_cast<int>(GetPrivateProfileIntW(SECTION_LANGUAGE, kCurLangKey, 0, m_strChoiceIni));
}
