// The skin's folders and the colours of the pop-up dialogs. One object for
// the process, made on first use from "UIStyle.ini" of the program folder and
// the theme's "color_config.ini"; only read afterwards.
#pragma once

#include <afxwin.h>

class CPathManager {
 public:
  static CPathManager* GetInstance();
  // The skin of the program folder `programFolder` (ending in a backslash).
  explicit CPathManager(const CString& programFolder);

  CString GetThemeFolder() const { return m_strThemeFolder; }
  CString GetCommonFolder() const { return m_strCommonFolder; }
  CString GetLogoFolder() const { return m_strLogoFolder; }
  COLORREF GetTitleTextColor() const { return m_dwRGBWndPopoTitle[2]; }
  int IsFlatDesign() const { return m_nFlatDesign; }

  // "UI_STYLE" of "UIStyle.ini", read again on every call (default 0).
  int ReadUIStyle() const;

  // Border colour everywhere, the body colour inside the title and bottom strips.
  void DrawPopupBody(CDC* pDC, const CRect& rect) const;
  // The bottom bar's gradient when `bottom` is set, else the title bar's.
  void DrawBarGradient(CDC* pDC, const CRect& rect, BOOL bottom) const;

  CString m_strThemeFolder;
  CString m_strCommonFolder;
  CString m_strLogoFolder;
  int m_nStyle = 0;
  COLORREF m_dwRGBWndPopoTitle[3] = {};
  COLORREF m_dwRGBWndPopoBottom[2] = {};
  COLORREF m_dwRGBDlgPopupBase = 0;
  COLORREF m_dwRGBDlgPopupBaseBK = 0;
  COLORREF m_dwRGBDlgPopupBaseCtrlBK = 0;
  int m_nFlatDesign = 0;

 private:
  void ReadColors();

  CString m_strProgramFolder;
};

// The theme folder of the process's skin.
CString GetCurThemeFolder();
