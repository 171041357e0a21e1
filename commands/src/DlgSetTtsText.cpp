/*
 * Edits the texts kept in a fixed set of kSlots configuration slots, where an empty slot is a free
 * one. Each list row carries its slot number as item data, because rows are numbered without gaps
 * and slots need not be. Adding, changing and deleting call SetTtsText at once, so the box has no
 * separate step to apply its changes.
 */
#include "DlgSetTtsText.h"

#include "ConfigSelvoINI.h"
#include "DlgTTSText.h"
#include "Language.h"
#include "MsgTip.h"
#include "ProgramResources.h"

namespace {

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSetTtsText, CDlgPopupBase)
ON_BN_CLICKED(CDlgSetTtsText::IDC_ADD, OnAdd)
ON_BN_CLICKED(CDlgSetTtsText::IDC_MODIFY, OnModify)
ON_BN_CLICKED(CDlgSetTtsText::IDC_DELETE, OnDelete)
ON_NOTIFY(NM_DBLCLK, CDlgSetTtsText::IDC_LIST, OnDblClkList)
END_MESSAGE_MAP()

CDlgSetTtsText::CDlgSetTtsText(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

// Takes the lowest free slot and returns its number, or kSlots when none is free. With slots 0 and
// 2 in use the text goes to slot 1.
int CDlgSetTtsText::StoreInFreeSlot(const CString& text) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!config->GetTtsText(slot).IsEmpty()) continue;
    config->SetTtsText(slot, text);
    return slot;
  }
  return kSlots;
}

void CDlgSetTtsText::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_lstText);
  DDX_Control(pDX, IDC_ADD, m_btnAdd);
  DDX_Control(pDX, IDC_MODIFY, m_btnModify);
  DDX_Control(pDX, IDC_DELETE, m_btnDelete);
}

BOOL CDlgSetTtsText::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(37023));
  const struct {
    CCxTextButton* button;
    int text;
  } buttons[] = {{&m_btnAdd, 10034}, {&m_btnModify, 10035}, {&m_btnDelete, 10036}};
  for (const auto& entry : buttons) {
    entry.button->SetImages();
    entry.button->SetWindowText(LangText(entry.text));
  }
  // Makes Enter press Add.
  SetDefID(IDC_ADD);
  SetDlgItemText(IDC_NOTE, LangText(10037));
  m_lstText.SetExtendedStyle(m_lstText.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_lstText.InsertColumn(0, L"", LVCFMT_LEFT, 200);
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  for (int slot = 0; slot < kSlots; ++slot) {
    const CString text = config->GetTtsText(slot);
    // Free slots give no row: texts in slots 0 and 2 become rows 0 and 1.
    if (text.IsEmpty()) continue;
    const int row = m_lstText.InsertItem(m_lstText.GetItemCount(), text);
    m_lstText.SetItemData(row, static_cast<DWORD_PTR>(slot));
  }
  CRect client;
  m_lstText.GetClientRect(&client);
  // Widened to fill the list but not narrowed below the 200 set above.
  if (m_lstText.GetColumnWidth(0) < client.Width()) m_lstText.SetColumnWidth(0, client.Width());
  if (m_lstText.GetItemCount() > 0) SelectRow(0);
  return TRUE;
}

void CDlgSetTtsText::SelectRow(int row) {
  m_lstText.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_lstText.EnsureVisible(row, FALSE);
}

void CDlgSetTtsText::OnAdd() {
  // Checked before the editor opens, so nobody types a text that has no slot to go to.
  if (m_lstText.GetItemCount() >= kSlots) {
    ShowMsgTip(LangText(10037), L"", 0);
    return;
  }
  CDlgTTSText editor(this);
  editor.SetTitle(LangText(10034));
  if (editor.DoModal() != IDOK) return;
  const int slot = StoreInFreeSlot(editor.GetText());
  // No row is added for a text that found no slot.
  if (slot >= kSlots) return;
  const int row = m_lstText.InsertItem(m_lstText.GetItemCount(), editor.GetText());
  m_lstText.SetItemData(row, static_cast<DWORD_PTR>(slot));
  SelectRow(row);
}

void CDlgSetTtsText::OnModify() {
  const int row = m_lstText.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  CDlgTTSText editor(this);
  editor.SetTitle(LangText(10035));
  // A stored text may be longer than the editor takes, so it is cut to kMaxChars.
  editor.SetText(m_lstText.GetItemText(row, 0).Left(CDlgTTSText::kMaxChars));
  if (editor.DoModal() != IDOK) return;
  CConfigSelvoINI::GetInstance()->SetTtsText(static_cast<int>(m_lstText.GetItemData(row)), editor.GetText());
  m_lstText.SetItemText(row, 0, editor.GetText());
}

void CDlgSetTtsText::OnDelete() {
  const int row = m_lstText.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  const CString text = m_lstText.GetItemText(row, 0);
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  for (int slot = 0; slot < kSlots; ++slot) {
    if (config->GetTtsText(slot) != text) continue;
    config->SetTtsText(slot, L"");
    break;
  }
  const int count = m_lstText.GetItemCount();
  m_lstText.DeleteItem(row);
  // Selects the row that moved up, or else the new last one: of 3 rows, deleting row 1 selects row
  // 1, and deleting row 2 selects row 1 as well. When the only row goes, nothing is selected.
  if (count > 1) SelectRow(row < count - 1 ? row : count - 2);
}

void CDlgSetTtsText::OnDblClkList(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  if (activate->iItem >= 0) {
    OnModify();
  } else {
    // A double click beside the rows gives iItem -1 and adds a text.
    OnAdd();
  }
  *pResult = 0;
}
