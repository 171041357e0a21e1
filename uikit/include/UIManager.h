// The colours of the main window's panes and bars, their background painters,
// colours read on demand, and the skin-choice combo. One static object,
// filled once at start-up by SetThemeFolder and only read afterwards.
#pragma once

#include <afxwin.h>

class CUIManager {
 public:
  static CUIManager& Instance();

  // Stores the folder and reads the video interval and every held colour.
  void SetThemeFolder(const CString& folder);
  CString GetThemeFolder() const { return m_strThemeFolder; }
  // One key of the theme's "color_config.ini", read at every call.
  COLORREF GetColor(LPCTSTR key, COLORREF defaultColor) const;

  COLORREF GetTreeCtrlBkColor() const { return m_dwRGBTreeCtrlBK; }
  COLORREF GetTreeCtrlTextColor() const { return m_dwRGBTreeCtrlText; }
  COLORREF GetGroupBkColor() const { return m_dwRGBGroupBkColor; }
  COLORREF GetRecSearchColor() const { return m_dwRGBRecSearch; }
  COLORREF GetRecSearchBkColor() const { return m_dwRGBRecSearch; }
  COLORREF GetPaneEventColor() const { return m_dwRGBDlgPaneEvent; }
  COLORREF GetTopTagTextColor() const { return m_dwRGBTopTagText; }
  COLORREF GetPlaybackSliderColor0() const { return m_dwRGBPlaybackSilderCtrl[0]; }
  COLORREF GetPlaybackSliderColor1() const { return m_dwRGBPlaybackSilderCtrl[1]; }
  COLORREF GetPlaybackSliderColor2() const { return m_dwRGBPlaybackSilderCtrl[2]; }
  int GetVideoIntervalSize() const { return m_nSizeVideoInterval; }
  COLORREF GetPVViewWndColor(BOOL first, BOOL second) const;

  void DrawMainWndBk(CDC* pDC, CWnd* pWnd) const;
  void DrawTopTagBk(CDC* pDC, CWnd* pWnd) const;
  void DrawTopTagPlainBk(CDC* pDC, CWnd* pWnd) const;
  void DrawBottomBarBk(CDC* pDC, const CRect& rect) const;
  void DrawPaneNavBk(CDC* pDC, CWnd* pWnd) const;
  void DrawPaneDevBk(CDC* pDC, CWnd* pWnd) const;
  void DrawPaneChannelGroupBk(CDC* pDC, CWnd* pWnd) const;
  void DrawPaneEventBk(CDC* pDC, CWnd* pWnd) const;
  void DrawPaneCamBk(CDC* pDC, const CRect& rect) const;
  void DrawPaneMyMapInfoBk(CDC* pDC, const CRect& rect) const;
  // The video-grid pane: its background and, unless `noHeader` or the main
  // window is maximised, a 25-pixel header strip with the caption.
  void DrawPaneViewBk(CDC* pDC, const CRect& rect, const CString& caption, BOOL noHeader) const;
  void DrawResSearchBk(CDC* pDC, const CRect& rect) const;
  void DrawPVFrameWndBk(CDC* pDC, CWnd* pWnd) const;
  void DrawPVTitleWndBk(CDC* pDC, CWnd* pWnd, BOOL first, BOOL second) const;
  void DrawPVViewWndBk(CDC* pDC, CWnd* pWnd, BOOL first, BOOL second) const;
  void DrawRecSearchBk(CDC* pDC, CWnd* pWnd) const;
  void DrawRecInfoBk(CDC* pDC, CWnd* pWnd) const;
  void DrawRecordInfoBk(CDC* pDC, CWnd* pWnd) const;
  void DrawPlaybackBk(CDC* pDC, CWnd* pWnd) const;

  // One row per style of "UIStyle.ini": its name in the current language.
  void FillStyleCombo(CComboBox* pCombo) const;

  CString m_strThemeFolder;
  int m_nSizeVideoInterval = 0;
  COLORREF m_dwRGBTreeCtrlBK = 0;
  COLORREF m_dwRGBTreeCtrlText = 0;
  COLORREF m_dwRGBVEKDlg = 0;
  COLORREF m_dwRGBDlgTopTag[2] = {};
  COLORREF m_dwRGBDlgPaneNav = 0;
  COLORREF m_dwRGBDlgPaneDev[2] = {};
  COLORREF m_dwRGBPaneChannelGroup = 0;
  COLORREF m_dwRGBDlgPaneMyMapInfo[3] = {};
  COLORREF m_dwRGBDlgPaneCam[2] = {};
  COLORREF m_dwRGBDlgBottom[2] = {};
  COLORREF m_dwRGBDlgPaneEvent = 0;
  COLORREF m_dwRGBDlgPaneView[4] = {};
  COLORREF m_dwRGBPVFramWnd = 0;
  COLORREF m_dwRGBPVTitleWnd[4] = {};
  COLORREF m_dwRGBPVViewWnd[4] = {};
  COLORREF m_dwRGBRecSearch = 0;
  COLORREF m_dwRGBRecInfoBK = 0;
  COLORREF m_dwRGBGroupBkColor = 0;
  COLORREF m_dwRGBResSearch[4] = {};
  COLORREF m_dwRGBPlaybackSilderCtrl[3] = {};
  COLORREF m_dwRGBPlaybackBK = 0;
  COLORREF m_dwRGBTopTagText = 0;

 private:
  CString ColorIni() const { return m_strThemeFolder + L"color_config.ini"; }
  static COLORREF PickState(const COLORREF colors[4], BOOL first, BOOL second);
};
