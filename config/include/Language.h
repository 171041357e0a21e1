// The text table: every window text, message and event text is looked up by
// number in the current language file ([STRING] "<number>" = text) and kept
// in a cache for the life of the process.
#pragma once

#include <afx.h>

#include <map>

// Marks a text number in a table so that the project's text check finds it.
#define LANG_ID(n) (n)

// The current language's text of a number (empty when the file has none).
CString LangText(int id);

class CLanguage {
 public:
  static CLanguage* GetInstance();
  static void ReleaseInstance();

  CLanguage();
  virtual ~CLanguage();
  CLanguage(const CLanguage&) = delete;
  CLanguage& operator=(const CLanguage&) = delete;

  // Empties text, then fills it with the text of the number (empty when the
  // file has none).
  CString& GetText(CString& text, int id);
  bool LookupText(int id, CString& text);
  bool SetLangFile(const CString& path);

  // The text of a number that the caller uses as a format with the given
  // conversions ('d' integer, 'D' 64-bit integer, 'f' floating, 's' wide
  // text, 'S' narrow text, 'c' character, 'p' pointer, in order). A text
  // whose conversions differ is replaced by the English file's text of that
  // number, and by an empty text when that does not fit either.
  CString& GetFormat(CString& text, int id, LPCTSTR conversions);

  CString GetLangFile();

 private:
  CString ReadText(const CString& path, int id) const;
  CString EnglishFilePath();

  CRITICAL_SECTION m_cs;
  CString m_strLangFile;
  std::map<int, CString> m_mapText;
};
