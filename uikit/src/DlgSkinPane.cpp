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
  // Only the part this paint can change is drawn off-screen: a pane mostly
  // covered by its children would otherwise fill a whole-window picture.
  CRect painted;
  paint.GetClipBox(&painted);
  painted &= client;
  if (painted.IsRectEmpty()) return;
  CMemDCEx memory(&paint, painted);
  DrawBk(&memory);
}
