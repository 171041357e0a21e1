#include "DlgSkinPane.h"

#include "MemDCEx.h"
#include "ProgramResources.h"

IMPLEMENT_DYNAMIC(CDlgSkinPane, CDialog)

BEGIN_MESSAGE_MAP(CDlgSkinPane, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

bool IsDialogEscOrEnter(const MSG* msg) {
  return msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN);
}

CDlgSkinPane::CDlgSkinPane(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {
  RegisterProgramResources();
}

CDlgSkinPane::~CDlgSkinPane() = default;

BOOL CDlgSkinPane::PreTranslateMessage(MSG* msg) {
  if (IsDialogEscOrEnter(msg)) return FALSE;
  return CDialog::PreTranslateMessage(msg);
}

BOOL CDlgSkinPane::OnEraseBkgnd(CDC*) { return TRUE; }

void CDlgSkinPane::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CMemDCEx memory(&paint, client);
  DrawBk(&memory);
}
