#include "UIManager.h"

#include "DrawHelpers.h"
#include "GlobalFont.h"
#include "LangMgr.h"
#include "LayoutMgr.h"
#include "LogUtility.h"
#include "SkinColor.h"

namespace {

const COLORREF kLineGrey = RGB(127, 127, 127);

CRect ClientOf(CWnd* pWnd) {
  CRect client;
  pWnd->GetClientRect(&client);
  return client;
}

}  // namespace

CUIManager& CUIManager::Instance() {
  static CUIManager manager;
  return manager;
}

void CUIManager::SetThemeFolder(const CString& folder) {
  m_strThemeFolder = folder;
  const CString ini = ColorIni();
  m_nSizeVideoInterval = static_cast<int>(GetPrivateProfileInt(L"SIZE", L"m_nSizeVideoInterval", 8, ini));
  struct Key {
    LPCTSTR name;
    COLORREF* target;
    COLORREF fallback;
  };
  const Key keys[] = {
      {L"m_dwRGBTreeCtrlBK", &m_dwRGBTreeCtrlBK, RGB(242, 245, 249)},
      {L"m_dwRGBTreeCtrlText", &m_dwRGBTreeCtrlText, RGB(255, 255, 255)},
      {L"m_dwRGBVEKDlg", &m_dwRGBVEKDlg, RGB(127, 127, 127)},
      {L"m_dwRGBDlgTopTag[0]", &m_dwRGBDlgTopTag[0], RGB(230, 230, 230)},
      {L"m_dwRGBDlgTopTag[1]", &m_dwRGBDlgTopTag[1], RGB(177, 177, 177)},
      {L"m_dwRGBDlgPaneNav", &m_dwRGBDlgPaneNav, RGB(222, 227, 233)},
      {L"m_dwRGBDlgPaneDev[0]", &m_dwRGBDlgPaneDev[0], RGB(180, 180, 180)},
      {L"m_dwRGBDlgPaneDev[1]", &m_dwRGBDlgPaneDev[1], RGB(222, 227, 233)},
      {L"m_dwRGBPaneChannelGroup", &m_dwRGBPaneChannelGroup, RGB(222, 227, 233)},
      {L"m_dwRGBDlgPaneMyMapInfo[0]", &m_dwRGBDlgPaneMyMapInfo[0], RGB(222, 227, 233)},
      {L"m_dwRGBDlgPaneMyMapInfo[1]", &m_dwRGBDlgPaneMyMapInfo[1], RGB(255, 255, 255)},
      {L"m_dwRGBDlgPaneMyMapInfo[2]", &m_dwRGBDlgPaneMyMapInfo[2], RGB(186, 186, 186)},
      {L"m_dwRGBDlgPaneCam[0]", &m_dwRGBDlgPaneCam[0], RGB(222, 227, 233)},
      {L"m_dwRGBDlgPaneCam[1]", &m_dwRGBDlgPaneCam[1], RGB(168, 168, 168)},
      {L"m_dwRGBDlgBottom[0]", &m_dwRGBDlgBottom[0], RGB(227, 227, 227)},
      {L"m_dwRGBDlgBottom[1]", &m_dwRGBDlgBottom[1], RGB(177, 177, 177)},
      {L"m_dwRGBDlgPaneEvent", &m_dwRGBDlgPaneEvent, RGB(242, 245, 249)},
      {L"m_dwRGBDlgPaneView[0]", &m_dwRGBDlgPaneView[0], RGB(242, 242, 242)},
      {L"m_dwRGBDlgPaneView[1]", &m_dwRGBDlgPaneView[1], RGB(220, 220, 220)},
      {L"m_dwRGBDlgPaneView[2]", &m_dwRGBDlgPaneView[2], RGB(254, 254, 254)},
      {L"m_dwRGBDlgPaneView[3]", &m_dwRGBDlgPaneView[3], RGB(166, 166, 166)},
      {L"m_dwRGBPVFramWnd", &m_dwRGBPVFramWnd, RGB(194, 194, 194)},
      {L"m_dwRGBPVTitleWnd[0]", &m_dwRGBPVTitleWnd[0], RGB(228, 228, 228)},
      {L"m_dwRGBPVTitleWnd[1]", &m_dwRGBPVTitleWnd[1], RGB(244, 244, 244)},
      {L"m_dwRGBPVTitleWnd[2]", &m_dwRGBPVTitleWnd[2], RGB(200, 0, 0)},
      {L"m_dwRGBPVTitleWnd[3]", &m_dwRGBPVTitleWnd[3], RGB(255, 0, 0)},
      {L"m_dwRGBPVViewWnd[0]", &m_dwRGBPVViewWnd[0], RGB(228, 228, 228)},
      {L"m_dwRGBPVViewWnd[1]", &m_dwRGBPVViewWnd[1], RGB(244, 244, 244)},
      {L"m_dwRGBPVViewWnd[2]", &m_dwRGBPVViewWnd[2], RGB(200, 0, 0)},
      {L"m_dwRGBPVViewWnd[3]", &m_dwRGBPVViewWnd[3], RGB(255, 0, 0)},
      {L"m_dwRGBRecSearch", &m_dwRGBRecSearch, RGB(222, 227, 233)},
      {L"m_dwRGBRecInfoBK", &m_dwRGBRecInfoBK, RGB(255, 255, 255)},
      {L"m_dwRGBGroupBkColor", &m_dwRGBGroupBkColor, RGB(222, 227, 233)},
      {L"m_dwRGBResSearch[0]", &m_dwRGBResSearch[0], RGB(242, 242, 242)},
      {L"m_dwRGBResSearch[1]", &m_dwRGBResSearch[1], RGB(220, 220, 220)},
      {L"m_dwRGBResSearch[2]", &m_dwRGBResSearch[2], RGB(254, 254, 254)},
      {L"m_dwRGBResSearch[3]", &m_dwRGBResSearch[3], RGB(166, 166, 166)},
      {L"m_dwRGBPlaybackSilderCtrl[0]", &m_dwRGBPlaybackSilderCtrl[0], RGB(230, 230, 229)},
      {L"m_dwRGBPlaybackSilderCtrl[1]", &m_dwRGBPlaybackSilderCtrl[1], RGB(48, 48, 49)},
      {L"m_dwRGBPlaybackSilderCtrl[2]", &m_dwRGBPlaybackSilderCtrl[2], RGB(24, 116, 205)},
      {L"m_dwRGBPlaybackBK", &m_dwRGBPlaybackBK, RGB(230, 230, 229)},
      {L"m_dwRGBTopTagText", &m_dwRGBTopTagText, RGB(22, 111, 167)},
  };
  for (const Key& key : keys) *key.target = ReadSkinColor(ini, key.name, key.fallback);
}

COLORREF CUIManager::GetColor(LPCTSTR key, COLORREF defaultColor) const {
  return ReadSkinColor(ColorIni(), key, defaultColor);
}

COLORREF CUIManager::PickState(const COLORREF colors[4], BOOL first, BOOL second) {
  if (second) return first ? colors[2] : colors[3];
  return first ? colors[0] : colors[1];
}

COLORREF CUIManager::GetPVViewWndColor(BOOL first, BOOL second) const {
  return PickState(m_dwRGBPVViewWnd, first, second);
}

void CUIManager::DrawMainWndBk(CDC* pDC, CWnd* pWnd) const { FillWndBk(pDC, pWnd, m_dwRGBVEKDlg); }

void CUIManager::DrawTopTagBk(CDC* pDC, CWnd* pWnd) const {
  const CRect client = ClientOf(pWnd);
  DrawGradientV(pDC, client, m_dwRGBDlgTopTag[0], m_dwRGBDlgTopTag[1]);
  DrawLine(pDC, CPoint(client.left, client.bottom - 1), CPoint(client.right, client.bottom - 1), kLineGrey);
  DrawLine(pDC, CPoint(client.left, client.bottom), CPoint(client.right, client.bottom), kLineGrey);
}

void CUIManager::DrawTopTagPlainBk(CDC* pDC, CWnd* pWnd) const { FillWndBk(pDC, pWnd, m_dwRGBDlgPaneNav); }

void CUIManager::DrawBottomBarBk(CDC* pDC, const CRect& rect) const {
  DrawGradientV(pDC, rect, m_dwRGBDlgBottom[0], m_dwRGBDlgBottom[1]);
  DrawLine(pDC, CPoint(rect.left, rect.top), CPoint(rect.right, rect.top), kLineGrey);
}

void CUIManager::DrawPaneNavBk(CDC* pDC, CWnd* pWnd) const { FillWndBk(pDC, pWnd, m_dwRGBDlgPaneNav); }

void CUIManager::DrawPaneDevBk(CDC* pDC, CWnd* pWnd) const {
  FillWndBk(pDC, pWnd, m_dwRGBDlgPaneDev[1]);
  FrameWndRect(pWnd, pDC, m_dwRGBDlgPaneDev[0]);
}

void CUIManager::DrawPaneChannelGroupBk(CDC* pDC, CWnd* pWnd) const { FillWndBk(pDC, pWnd, m_dwRGBPaneChannelGroup); }

void CUIManager::DrawPaneEventBk(CDC* pDC, CWnd* pWnd) const { FillWndBk(pDC, pWnd, m_dwRGBDlgPaneEvent); }

void CUIManager::DrawPaneCamBk(CDC* pDC, const CRect& rect) const {
  FillRectColor(pDC, rect, m_dwRGBDlgPaneCam[0]);
  DrawLine(pDC, CPoint(rect.left, 21), CPoint(rect.right, 21), m_dwRGBDlgPaneCam[1]);
}

void CUIManager::DrawPaneMyMapInfoBk(CDC* pDC, const CRect& rect) const {
  DrawLine(pDC, CPoint(rect.left, rect.top), CPoint(rect.right, rect.top), m_dwRGBDlgPaneMyMapInfo[0]);
  DrawGradientV(pDC, CRect(rect.left, rect.top + 1, rect.right, rect.top + 32), m_dwRGBDlgPaneMyMapInfo[1],
                m_dwRGBDlgPaneMyMapInfo[2]);
}

void CUIManager::DrawPaneViewBk(CDC* pDC, const CRect& rect, const CString& caption, BOOL noHeader) const {
  FillRectColor(pDC, rect, m_dwRGBDlgPaneView[0]);
  if (noHeader || CLayoutMgr::GetInstance()->IsMainWndMax()) return;
  CRect header(rect.left, rect.top, rect.right, rect.top + 25);
  DrawGradientV(pDC, header, m_dwRGBDlgPaneView[1], m_dwRGBDlgPaneView[2]);
  if (!caption.IsEmpty()) {
    HGDIOBJ oldFont = pDC->SelectObject(CGlobalFont::Instance().GetNormalFont());
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = pDC->SetTextColor(GetColor(L"m_dwRGBHeadCtrlTextColor", RGB(255, 255, 255)));
    pDC->DrawText(caption, &header, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    pDC->SetTextColor(oldColor);
    pDC->SetBkMode(oldMode);
    pDC->SelectObject(oldFont);
  }
  DrawLine(pDC, CPoint(rect.left, rect.top + 24), CPoint(rect.right, rect.top + 24), m_dwRGBDlgPaneView[3]);
}

void CUIManager::DrawResSearchBk(CDC* pDC, const CRect& rect) const {
  FillRectColor(pDC, rect, m_dwRGBResSearch[0]);
  DrawGradientV(pDC, CRect(rect.left, rect.top, rect.right, rect.top + 25), m_dwRGBResSearch[1], m_dwRGBResSearch[2]);
  DrawLine(pDC, CPoint(rect.left, rect.top + 25), CPoint(rect.right, rect.top + 25), m_dwRGBResSearch[3]);
  DrawLine(pDC, CPoint(rect.left, rect.top), CPoint(rect.right, rect.top), m_dwRGBResSearch[3]);
  DrawLine(pDC, CPoint(rect.left + 1, rect.top), CPoint(rect.left + 1, rect.bottom), m_dwRGBResSearch[3]);
}

void CUIManager::DrawPVFrameWndBk(CDC* pDC, CWnd* pWnd) const { FillWndBk(pDC, pWnd, m_dwRGBPVFramWnd); }

void CUIManager::DrawPVTitleWndBk(CDC* pDC, CWnd* pWnd, BOOL first, BOOL second) const {
  FillWndBk(pDC, pWnd, PickState(m_dwRGBPVTitleWnd, first, second));
}

void CUIManager::DrawPVViewWndBk(CDC* pDC, CWnd* pWnd, BOOL first, BOOL second) const {
  FillWndBk(pDC, pWnd, PickState(m_dwRGBPVViewWnd, first, second));
}

void CUIManager::DrawRecSearchBk(CDC* pDC, CWnd* pWnd) const { FillWndBk(pDC, pWnd, m_dwRGBRecSearch); }

void CUIManager::DrawRecInfoBk(CDC* pDC, CWnd* pWnd) const {
  FillWndBk(pDC, pWnd, m_dwRGBRecInfoBK);
  FrameWndRect(pWnd, pDC, RGB(210, 210, 210));
}

void CUIManager::DrawRecordInfoBk(CDC* pDC, CWnd* pWnd) const { FillWndBk(pDC, pWnd, m_dwRGBRecInfoBK); }

void CUIManager::DrawPlaybackBk(CDC* pDC, CWnd* pWnd) const { FillWndBk(pDC, pWnd, m_dwRGBPlaybackBK); }

void CUIManager::FillStyleCombo(CComboBox* pCombo) const {
  const CString styleIni = CString(GetModuleFolder()) + L"UIStyle.ini";
  const int count = static_cast<int>(GetPrivateProfileInt(L"CONFIG", L"UI_COUNT", 1, styleIni));
  CString key;
  key.Format(L"NAME%d", CLangMgr::GetInstance()->GetCurLang() + 1);
  for (int style = 1; style <= count; ++style) {
    CString section;
    section.Format(L"STYLE%d", style);
    TCHAR name[259] = {};
    GetPrivateProfileString(section, key, L"", name, 259, styleIni);
    pCombo->AddString(name);
  }
}
