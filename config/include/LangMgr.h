// The language choice: the languages "Lang.ini" offers, the chosen one, the
// path of its language file and the language folders of other resources.
#pragma once

#include <afx.h>

#include <mutex>
#include <vector>

class CLangMgr {
 public:
  static CLangMgr* GetInstance();

  CLangMgr();
  virtual ~CLangMgr() = default;
  CLangMgr(const CLangMgr&) = delete;
  CLangMgr& operator=(const CLangMgr&) = delete;

  // Both folders end with a backslash. The choice is kept in the program
  // folder's "Lang.ini", beside the list of languages.
  void SetFolder(const CString& userDataFolder, const CString& programFolder);

  // The choice as it was on the first call; a stored choice applies from the
  // next start.
  int GetCurLang();
  void SetCurLang(int index);

  CString& GetLangFilePath(CString& path);
  CString GetCurLangName() const { return m_strCurLangName; }

  // Language names in the chosen language, and the index to select.
  int GetLangNames(std::vector<CString>& names) const;
  template <class ComboBox>
  void FillLangCombo(ComboBox& combo) const {
    combo.ResetContent();
    std::vector<CString> names;
    const int selected = GetLangNames(names);
    for (const CString& name : names) combo.AddString(name);
    combo.SetCurSel(selected);
  }

  CString& AppendLangName(CString& path, const CString& folder) const;
  CString& GetMdvrConfigLangPath(CString& path, const CString& subFolder) const;

 private:
  int ReadCurLang() const;

  CString m_strChoiceIni;
  CString m_strCurLangName = L"english";
  CString m_strDefaultIni;
  CString m_strProgramFolder;
  std::once_flag m_curLangOnce;
  int m_nCurLang = 0;
};
