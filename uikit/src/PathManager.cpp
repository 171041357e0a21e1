#include "PathManager.h"

#include "DrawHelpers.h"
#include "LogUtility.h"
#include "SkinColor.h"

namespace {

CString StyleIniPath(const CString& programFolder) { return programFolder + L"UIStyle.ini"; }

}  // namespace

CPathManager* CPathManager::GetInstance() {
  // Made once even when the UI and waiting-window threads ask at the same time.
  static CPathManager* const instance = new CPathManager(GetModuleFolder());
  return instance;
}

CPathManager::CPathManager(const CString& programFolder) : m_strProgramFolder(programFolder) {
  const CString styleIni = StyleIniPath(programFolder);
  m_nStyle = static_cast<int>(GetPrivateProfileInt(L"CONFIG", L"UI_STYLE", 0, styleIni));
  CString section;
  section.Format(L"STYLE%d", m_nStyle);
  TCHAR folder[259] = {};
  GetPrivateProfileString(section, L"FOLDER", L"Default", folder, 259, styleIni);
  m_strThemeFolder = programFolder + L"Theme\\" + folder + L"\\";
  m_strCommonFolder = programFolder + L"Theme\\Common\\";
  m_strLogoFolder = programFolder + L"Theme\\Logo\\";
  ReadColors();
}

void CPathManager::ReadColors() {
  const CString ini = m_strThemeFolder + L"color_config.ini";
  m_dwRGBWndPopoTitle[0] = ReadSkinColor(ini, L"m_dwRGBWndPopoTitle[0]", RGB(180, 180, 180));
  m_dwRGBWndPopoTitle[1] = ReadSkinColor(ini, L"m_dwRGBWndPopoTitle[1]", RGB(255, 255, 255));
  m_dwRGBWndPopoTitle[2] = ReadSkinColor(ini, L"m_dwRGBWndPopoTitle[2]", RGB(60, 60, 60));
  m_dwRGBWndPopoBottom[0] = ReadSkinColor(ini, L"m_dwRGBWndPopoBottom[0]", RGB(255, 255, 255));
  m_dwRGBWndPopoBottom[1] = ReadSkinColor(ini, L"m_dwRGBWndPopoBottom[1]", RGB(180, 180, 180));
  m_nFlatDesign = static_cast<int>(ReadSkinColor(ini, L"m_nFlatDesign", RGB(0, 0, 0)));
  m_dwRGBDlgPopupBase = ReadSkinColor(ini, L"m_dwRGBDlgPopupBase", RGB(127, 127, 127));
  m_dwRGBDlgPopupBaseBK = ReadSkinColor(ini, L"m_dwRGBDlgPopupBaseBK", RGB(255, 255, 255));
  m_dwRGBDlgPopupBaseCtrlBK = ReadSkinColor(ini, L"m_dwRGBDlgPopupBaseCtrlBK", RGB(255, 255, 255));
}

int CPathManager::ReadUIStyle() const {
  return static_cast<int>(GetPrivateProfileInt(L"CONFIG", L"UI_STYLE", 0, StyleIniPath(m_strProgramFolder)));
}

void CPathManager::DrawPopupBody(CDC* pDC, const CRect& rect) const {
  FillRectColor(pDC, rect, m_dwRGBDlgPopupBase);
  FillRectColor(pDC, CRect(rect.left + 1, rect.top + 30, rect.right - 1, rect.bottom - 10), m_dwRGBDlgPopupBaseBK);
}

void CPathManager::DrawBarGradient(CDC* pDC, const CRect& rect, BOOL bottom) const {
  const COLORREF* colors = bottom ? m_dwRGBWndPopoBottom : m_dwRGBWndPopoTitle;
  DrawGradientV(pDC, rect, colors[0], colors[1]);
}

CString GetCurThemeFolder() { return CPathManager::GetInstance()->GetThemeFolder(); }
