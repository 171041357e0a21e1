/*
 * Lets the user list stored upgrade files by module, tag and date range, then choose, upload or
 * delete them. Opening the dialog runs a first query, and successful uploads and deletions run
 * another. The library reports on its own thread, so its callbacks just post messages, and the
 * list and controls are changed in the handlers on the window's thread. Each file record is copied
 * for its message and then belongs to a list row until the rows are cleared. A double-click copies
 * the chosen record into m_Chosen and ends the dialog with IDOK.
 */
#include "DlgOflFile.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "DevBase.h"
#include "DevUpgradeFile.h"
#include "DlgOflFileAdd.h"
#include "FileTaskText.h"
#include "FileTaskWindowHelpers.h"
#include "Language.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "VMgrDevice.h"
#include "wirox.h"

namespace {

enum { kOflFileColumnCount = 6 };

// The query works in whole seconds, so the milliseconds are cleared along with the day of the
// week.
SYSTEMTIME OflQueryTime(const COleDateTime& time) {
  SYSTEMTIME value = {};
  time.GetAsSystemTime(value);
  value.wDayOfWeek = 0;
  value.wMilliseconds = 0;
  return value;
}

// An unknown type gives an empty text, which leaves the module cell of the row blank.
CString OflModuleText(int type) {
  if (type == OFL_FILE_UPGRADE_A) return LangText(39944);
  if (type == OFL_FILE_UPGRADE_B) return LangText(39945);
  return CString();
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgOflFile, CDlgPopupBase)
ON_WM_DESTROY()
ON_NOTIFY(NM_CLICK, CDlgOflFile::IDC_FILES, OnClickFiles)
ON_NOTIFY(NM_DBLCLK, CDlgOflFile::IDC_FILES, OnDblClkFiles)
ON_MESSAGE(WM_OFL_FILE_REPORT, OnReport)
ON_MESSAGE(WM_OFL_FILE_DELETED, OnDeleted)
ON_MESSAGE(WM_OFL_FILE_DELETE_FAILED, OnDeleteFailed)
END_MESSAGE_MAP()

CDlgOflFile::CDlgOflFile(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {
  RegisterProgramResources();
  const COleDateTime now = COleDateTime::GetCurrentTime();
  // At 15:20 on 10 March the range becomes 3 March 00:00:00 to 10 March 23:59:59, so it covers
  // eight calendar days, with today in full.
  const COleDateTime weekAgo = now - COleDateTimeSpan(7, 0, 0, 0);
  m_Begin = COleDateTime(weekAgo.GetYear(), weekAgo.GetMonth(), weekAgo.GetDay(), 0, 0, 0);
  m_End = COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 23, 59, 59);
}

CDlgOflFile::~CDlgOflFile() {
  // After OnDestroy both handles are null and this does nothing. It matters when the object goes
  // away without that handler having run.
  CloseQuery();
  if (m_hDelete != nullptr) WIROX_CMDReleaseHandle(m_hDelete);
}

BOOL CDlgOflFile::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(40115));
  SetDlgItemText(1570, LangText(40108));
  SetDlgItemText(1552, LangText(39943));
  SetDlgItemText(1571, LangText(40127));
  AddLangTextButtons(this, {{IDC_QUERY, 40115}, {IDC_UPLOAD, 40120}, {IDC_DELETE, 40119}}, m_Buttons);
  BindDateRange(this, m_dtBegin, IDC_BEGIN, m_dtEnd, IDC_END, m_Begin, m_End);
  SendDlgItemMessage(IDC_TAG, EM_LIMITTEXT, kMaxTag, 0);
  m_cbModule.SubclassDlgItem(IDC_MODULE, this);
  // The type travels as item data, so OnQuery reads it from the selected entry and doesn't depend
  // on the position of the texts.
  m_cbModule.SetItemData(m_cbModule.AddString(LangText(39944)), OFL_FILE_UPGRADE_A);
  m_cbModule.SetItemData(m_cbModule.AddString(LangText(39945)), OFL_FILE_UPGRADE_B);
  m_cbModule.SetCurSel(0);
  m_lstFiles.SubclassDlgItem(IDC_FILES, this);
  m_lstFiles.SetExtendedStyle(m_lstFiles.GetExtendedStyle() | LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT |
                              LVS_EX_SUBITEMIMAGES | LVS_EX_GRIDLINES);
  const struct {
    int text;
    int width;
  } columns[kOflFileColumnCount] = {{39649, 50}, {40128, 150}, {40107, 130}, {40108, 130}, {40101, 130}, {39943, 100}};
  int column = 0;
  for (const auto& c : columns) m_lstFiles.InsertColumn(column++, LangText(c.text), LVCFMT_LEFT, c.width);
  // No row is selected yet. OnClickFiles enables the button once one is.
  GetDlgItem(IDC_DELETE)->EnableWindow(FALSE);
  // This has to come last, because it reads the date, tag and module controls and empties the
  // list, which are all set up above.
  OnQuery();
  return TRUE;
}

BOOL CDlgOflFile::OnCommand(WPARAM wParam, LPARAM lParam) {
  // BN_CLICKED is 0, so commands such as IDOK and IDCANCEL also pass this test and reach the base
  // class through the default case.
  if (HIWORD(wParam) != BN_CLICKED) return CDlgPopupBase::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_QUERY: OnQuery(); return TRUE;
    case IDC_UPLOAD: OnUpload(); return TRUE;
    case IDC_DELETE: OnDelete(); return TRUE;
    default: return CDlgPopupBase::OnCommand(wParam, lParam);
  }
}

void CDlgOflFile::OnDestroy() {
  // The query is stopped before the rows go, and the rows go while the list control still exists,
  // because their records can be reached through its items alone.
  CloseQuery();
  if (m_hDelete != nullptr) WIROX_CMDReleaseHandle(m_hDelete);
  m_hDelete = nullptr;
  ClearRows();
  CDlgPopupBase::OnDestroy();
}

// Safe to repeat, because the handle is set to null after closing. OnQuery, OnDestroy and the
// destructor all rely on that.
void CDlgOflFile::CloseQuery() {
  m_bQuerying = false;
  if (m_hQuery == nullptr) return;
  WIROX_OFLStopGetFileInfo(m_hQuery);
  WIROX_OFLCloseGetFileInfo(m_hQuery);
  m_hQuery = nullptr;
}

// The rows own the records allocated in FileCB. A bare DeleteAllItems would drop the pointers and
// leak them.
void CDlgOflFile::ClearRows() { DeleteRowRecords<OflFileRecord>(m_lstFiles); }

void CDlgOflFile::SetStatus(int textId) {
  CString title = LangText(39910);
  if (textId != 0) title += L" - " + LangText(textId);
  SetWindowText(title);
}

void CDlgOflFile::EnableQueryControls(BOOL enable) {
  // The list is locked with the inputs, so a double-click cannot end the dialog while records are
  // still arriving.
  for (int id : {IDC_TAG, IDC_BEGIN, IDC_END, IDC_QUERY, IDC_UPLOAD, IDC_FILES}) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
  }
}

void CDlgOflFile::OnQuery() {
  // The old rows and the old handle go before any check, so a refused query leaves an empty list
  // and not results that no longer match the inputs.
  ClearRows();
  CloseQuery();
  CString tag;
  GetDlgItemText(IDC_TAG, tag);
  if (tag.GetLength() > kMaxTag) return;
  m_dtBegin.GetTime(m_Begin);
  m_dtEnd.GetTime(m_End);
  // Equal times are accepted.
  if (m_Begin > m_End) {
    ShowMsgTip(LangText(27029), L"", 0);
    return;
  }
  WIROX_OFLOpenGetFileInfo(&m_hQuery);
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(m_szDevIdno);
  // If the device is not found, the handle just opened stays in m_hQuery and is closed by the next
  // CloseQuery.
  if (device == nullptr || m_hQuery == nullptr) return;
  SetStatus(40106);
  WIROX_OFLSetGetFileInfo(m_hQuery, static_cast<int>(m_cbModule.GetItemData(m_cbModule.GetCurSel())),
                          device->GetProtocol(), device->GetFactoryType(), device->GetDevType(),
                          device->GetDevSubType());
  // kMaxTag counts UTF-16 units while this limit counts bytes, and the two differ: ten Chinese
  // characters take 30 bytes in UTF-8.
  const std::string tagBytes = Utf8Cut(tag, kMaxTagBytes);
  const SYSTEMTIME begin = OflQueryTime(m_Begin);
  const SYSTEMTIME end = OflQueryTime(m_End);
  WIROX_OFLSetQueryInfo(m_hQuery, tagBytes.c_str(), &begin, &end);
  // The callback is set and the controls are locked before the start, because the first report may
  // come from the other thread at once and the closing report is what unlocks them.
  WIROX_OFLSetGetFileInfoCB(m_hQuery, this, &CDlgOflFile::FileCB);
  m_bQuerying = true;
  EnableQueryControls(FALSE);
  WIROX_OFLStartGetOflFileInfo(m_hQuery);
}

// On a thread of the library.
void CDlgOflFile::FileCB(int code, const void* record, void* user) {
  OflFileRecord* copy = nullptr;
  if (code == 1) {
    if (record == nullptr) return;
    // The message is handled after this call has returned, when the library's record may no longer
    // be valid, so the window gets its own copy. The other codes post a null pointer.
    copy = new OflFileRecord;
    std::memcpy(copy, record, sizeof(*copy));
  }
  if (!::PostMessageW(static_cast<CDlgOflFile*>(user)->GetSafeHwnd(), WM_OFL_FILE_REPORT, code,
                      reinterpret_cast<LPARAM>(copy))) {
    // If the post fails, no handler will ever take over the copy. For the codes without a record
    // this deletes null, which does nothing.
    delete copy;
  }
}

LRESULT CDlgOflFile::OnReport(WPARAM wParam, LPARAM lParam) {
  auto* record = reinterpret_cast<OflFileRecord*>(lParam);
  switch (wParam) {
    case 1:
      if (record != nullptr) AddRow(record);
      break;
    // Both codes end the query and differ in the caption. The handle stays open until the next
    // CloseQuery.
    case 2:
    case 3:
      m_bQuerying = false;
      SetStatus(wParam == 2 ? 40105 : 40104);
      EnableQueryControls(TRUE);
      break;
    default:
      delete record;
      break;
  }
  return 0;
}

void CDlgOflFile::AddRow(OflFileRecord* record) {
  // The fields are converted in place before the CString conversions below read them, so m_Chosen
  // later receives the converted text as well.
  Utf8FieldToAnsi(record->szName, sizeof(record->szName), 63);
  Utf8FieldToAnsi(record->szVersion, sizeof(record->szVersion), 115);
  const int row = m_lstFiles.GetItemCount();
  CString number;
  number.Format(L"%d", row + 1);
  m_lstFiles.InsertItem(row, number);
  m_lstFiles.SetItemText(row, 1, CString(record->szName));
  CString name, version;
  // One field holds both parts, joined by a comma at upload, as in "core,1.2". They are split
  // again for two columns.
  SplitVersion(CString(record->szVersion), &name, &version);
  m_lstFiles.SetItemText(row, 2, name);
  m_lstFiles.SetItemText(row, 3, version);
  m_lstFiles.SetItemText(row, 4, OflTimeText(record->stTime));
  m_lstFiles.SetItemText(row, 5, OflModuleText(record->nFileType));
  // From here on the row owns the record, and ClearRows frees it.
  m_lstFiles.SetItemData(row, reinterpret_cast<DWORD_PTR>(record));
}

void CDlgOflFile::OnClickFiles(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // A click on empty space can clear the selection. GetNextItem then gives -1 and the button is
  // disabled.
  GetDlgItem(IDC_DELETE)->EnableWindow(m_lstFiles.GetNextItem(-1, LVNI_SELECTED) >= 0);
}

void CDlgOflFile::OnDblClkFiles(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  ChooseSelected();
}

void CDlgOflFile::ChooseSelected() {
  const int row = m_lstFiles.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  // The record is copied by value, because ending the dialog leads to OnDestroy, which frees the
  // rows' records before the caller can read the choice.
  m_Chosen = *reinterpret_cast<OflFileRecord*>(m_lstFiles.GetItemData(row));
  EndDialog(IDOK);
}

// Each search starts after the last hit, so selected files 7 and 12 give "7,12". Without a
// selection the text is empty.
CString CDlgOflFile::SelectedIds() {
  CString ids;
  for (int row = m_lstFiles.GetNextItem(-1, LVNI_SELECTED); row >= 0;
       row = m_lstFiles.GetNextItem(row, LVNI_SELECTED)) {
    CString id;
    id.Format(L"%d", reinterpret_cast<OflFileRecord*>(m_lstFiles.GetItemData(row))->nFileId);
    if (!ids.IsEmpty()) ids += L",";
    ids += id;
  }
  return ids;
}

void CDlgOflFile::OnDelete() {
  // One deletion handle is kept at a time, so that of an earlier request is released first.
  if (m_hDelete != nullptr) WIROX_CMDReleaseHandle(m_hDelete);
  m_hDelete = nullptr;
  const CStringA ids(SelectedIds());
  // A nonzero result means that the request failed at once. Otherwise the outcome comes later
  // through DeleteCB.
  if (WIROX_MCDelDevOflFiles(ids, this, &CDlgOflFile::DeleteCB, &m_hDelete) != 0) {
    MessageBox(L"Delete Failed!", L"", MB_OK);
  }
}

// On a thread of the library: the reply text "0" is a success.
void CDlgOflFile::DeleteCB(int code, intptr_t parameter, void* user) {
  HWND window = static_cast<CDlgOflFile*>(user)->GetSafeHwnd();
  if (code == WIROX_CMD_DATA) {
    const char* reply = reinterpret_cast<const char*>(parameter);
    char* end = nullptr;
    // strtol also returns 0 for text without digits, so the end pointer is checked too: "0"
    // succeeds, while "abc" stops at its first letter and counts as a failure, as do "12" and an
    // empty reply.
    const bool succeeded = reply != nullptr && *reply != '\0' && std::strtol(reply, &end, 10) == 0 && *end == '\0';
    ::PostMessageW(window, succeeded ? WM_OFL_FILE_DELETED : WM_OFL_FILE_DELETE_FAILED, 0, 0);
  } else if (code == WIROX_CMD_FAILED) {
    ::PostMessageW(window, WM_OFL_FILE_DELETE_FAILED, 0, 0);
  }
}

LRESULT CDlgOflFile::OnDeleted(WPARAM, LPARAM) {
  MessageBox(L"Delete Success!", L"", MB_OK);
  // Without a handle the release counts as successful, and the list is loaded again.
  const int released = m_hDelete != nullptr ? WIROX_CMDReleaseHandle(m_hDelete) : 0;
  m_hDelete = nullptr;
  if (released == 0) OnQuery();
  return 0;
}

LRESULT CDlgOflFile::OnDeleteFailed(WPARAM, LPARAM) {
  // The handle is kept here and released by the next OnDelete or when the dialog goes.
  MessageBox(L"Delete Failed!", L"", MB_OK);
  return 0;
}

void CDlgOflFile::OnUpload() {
  CDlgOflFileAdd upload(this);
  // The size is that of the target, so the source array must be at least as large.
  std::memcpy(upload.m_szDevIdno, m_szDevIdno, sizeof(upload.m_szDevIdno));
  // Without a device the upload dialog still opens, but with no filter, and its own device check
  // then refuses the upload.
  if (CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(m_szDevIdno)) {
    CString filter;
    upload.SetFilter(GetUpgradeFileFilter(filter, device->GetProtocol(), device->GetFactoryType()));
  }
  if (upload.DoModal() == IDOK) OnQuery();
}
