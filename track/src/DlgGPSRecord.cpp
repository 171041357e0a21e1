/*
 * Lists the saved track files of the current folder and lets the user pick or delete one. OK and a
 * double click both go through Choose, which leaves the name in m_strFileName for the caller and
 * ends the dialog with IDOK. The Delete button and the Delete key share DeleteRow, which removes
 * the file from disk as well as its row.
 */
#include "DlgGPSRecord.h"

#include <algorithm>

#include "FileGPS.h"
#include "Language.h"
#include "MsgTip.h"

namespace {

constexpr int kFileNameChars = 259;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kMargin = 10;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgGPSRecord, CDlgPopupBase)
ON_BN_CLICKED(CDlgGPSRecord::IDC_DELETE, OnDelete)
ON_NOTIFY(NM_DBLCLK, CDlgGPSRecord::IDC_FILE_LIST, OnListDblClk)
END_MESSAGE_MAP()

CDlgGPSRecord::CDlgGPSRecord(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

void CDlgGPSRecord::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FILE_LIST, m_lstFile);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_DELETE, m_btnDelete);
}

BOOL CDlgGPSRecord::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(39550));
  m_btnOK.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(10003));
  m_btnDelete.SetWindowText(LangText(26007));
  m_lstFile.SetExtendedStyle(m_lstFile.GetExtendedStyle() | LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT |
                             LVS_EX_SUBITEMIMAGES | LVS_EX_GRIDLINES);
  m_lstFile.InsertColumn(0, LangText(39772), LVCFMT_LEFT, 350);
  m_lstFile.InsertColumn(1, LangText(39551), LVCFMT_LEFT, 200);
  CFileGPS::GetInstance()->ListCurrentFolder(&m_lstFile);
  CRect client;
  GetClientRect(&client);
  OnSizeClient(SIZE_RESTORED, client.Width(), client.Height());
  CenterWindow();
  return TRUE;
}

void CDlgGPSRecord::OnSizeClient(UINT, int cx, int cy) {
  // A size message can arrive before DoDataExchange has attached the controls; there is nothing to
  // move then.
  if (m_lstFile.GetSafeHwnd() == nullptr) return;
  const int buttonsTop = cy - kBottomHeight - kButtonHeight;
  m_lstFile.MoveWindow(kMargin, kTitleHeight + 6, std::max(cx - 2 * kMargin, 0),
                       std::max(buttonsTop - kTitleHeight - 12, 0));
  CCxTextButton* buttons[] = {&m_btnDelete, &m_btnOK, &m_btnCancel};
  // Sets the three buttons against the right margin. For cx = 600 they start at 330, 420 and 510,
  // and the last ends at 590.
  int left = cx - kMargin - 3 * kButtonWidth - 2 * kMargin;
  for (CCxTextButton* button : buttons) {
    button->MoveWindow(left, buttonsTop, kButtonWidth, kButtonHeight);
    left += kButtonWidth + kMargin;
  }
}

BOOL CDlgGPSRecord::PreTranslateMessage(MSG* pMsg) {
  // Takes the Delete key only when the list itself has the focus.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE && pMsg->hwnd == m_lstFile.GetSafeHwnd()) {
    DeleteRow();
    return TRUE;
  }
  return CDlgPopupBase::PreTranslateMessage(pMsg);
}

void CDlgGPSRecord::Choose(int row) {
  // A double click on the empty part of the list reports row -1.
  if (row < 0) return;
  m_strFileName = m_lstFile.GetItemText(row, 0).Left(kFileNameChars);
  EndDialog(IDOK);
}

void CDlgGPSRecord::OnOK() {
  POSITION position = m_lstFile.GetFirstSelectedItemPosition();
  if (position != nullptr) Choose(m_lstFile.GetNextSelectedItem(position));
}

void CDlgGPSRecord::OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult) {
  Choose(reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem);
  *pResult = 0;
}

void CDlgGPSRecord::OnDelete() { DeleteRow(); }

void CDlgGPSRecord::ShowError(const CString& text) { ShowMsgTip(text, CString(), 0); }

void CDlgGPSRecord::DeleteRow() {
  POSITION position = m_lstFile.GetFirstSelectedItemPosition();
  if (position == nullptr) return;
  const int row = m_lstFile.GetNextSelectedItem(position);
  try {
    // The file goes first, so a failed removal leaves its row in place. No separator is added
    // between folder and name, so GetFolder has to end with one.
    CFile::Remove(CFileGPS::GetInstance()->GetFolder() + m_lstFile.GetItemText(row, 0));
  } catch (CFileException* error) {
    wchar_t text[512] = {};
    error->GetErrorMessage(text, 512);
    // MFC throws this exception by pointer, and the catcher has to release it with Delete.
    error->Delete();
    ShowError(text);
    return;
  }
  m_lstFile.DeleteItem(row);
  const int count = m_lstFile.GetItemCount();
  if (count == 0) return;
  // Selects the row that moved up, or the new last one: after deleting row 4 of five, four remain
  // and row 3 is selected. Pressing Delete again then continues from there.
  const int next = std::min(row, count - 1);
  m_lstFile.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_lstFile.SetFocus();
}
