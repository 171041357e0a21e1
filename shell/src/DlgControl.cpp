/*
 * Frames the navigation pane. OnInitDialog creates it, OnSize keeps it one pixel inside the client
 * area, and the colour from DrawBk shows around it as a border.
 */
#include "DlgControl.h"

#include "DlgPaneMyMapInfo.h"
#include "DlgPaneNav.h"

BEGIN_MESSAGE_MAP(CDlgControl, CDlgSkinPane)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgControl::CDlgControl(CWnd* pParent) : CDlgSkinPane(IDD, pParent) {}

CDlgControl::~CDlgControl() { delete m_pPaneNav; }

BOOL CDlgControl::OnInitDialog() {
  CDlgSkinPane::OnInitDialog();
  // Set before the pane is created, so that the factory is already there during the pane's own
  // initialisation.
  CDlgPaneNav::SetMyMapPaneFactory(&CDlgPaneMyMapInfo::CreateInNav);
  m_pPaneNav = new CDlgPaneNav(this);
  m_pPaneNav->Create(CDlgPaneNav::IDD, this);
  m_pPaneNav->ShowWindow(SW_SHOW);
  return TRUE;
}

void CDlgControl::DrawBk(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, RGB(211, 217, 224));
}

void CDlgControl::OnSize(UINT nType, int cx, int cy) {
  CDlgSkinPane::OnSize(nType, cx, cy);
  // A WM_SIZE can arrive before OnInitDialog has made the pane.
  if (m_pPaneNav == nullptr || !m_pPaneNav->GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(1, 1);
  m_pPaneNav->MoveWindow(&client);
}

void CDlgControl::OnDestroy() {
  CDlgSkinPane::OnDestroy();
  if (m_pPaneNav != nullptr && m_pPaneNav->GetSafeHwnd()) m_pPaneNav->DestroyWindow();
}
