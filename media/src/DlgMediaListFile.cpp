/*
 * Lists media files, newest entry on top, and turns a double click or a context menu choice into
 * an action on the selected record. The action is posted with the record's address to the download
 * list, which does the fetching and opening. Each row carries its record's address as item data;
 * the records belong to the parent media list. The text helpers at the top read the record's
 * fields and serve the download list as well.
 */
#include "DlgMediaListFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "CodeText.h"
#include "DlgMediaList.h"
#include "DlgMediaListLoad.h"
#include "GpsRecords.h"
#include "Language.h"
#include "MsgTip.h"
#include "TextHelpers.h"
#include "UnitText.h"

namespace {

constexpr int kMediaContextMenu = 135;
constexpr int kMediaFileLastColumn = 6;
// The channel (from 0) sits in the record's last reserved byte before the
// attachment key.
constexpr size_t kMediaChannelOffset = 687;

// Text id and least width of each column. The order gives the column numbers that AddFileItem
// fills in, and the last one must match kMediaFileLastColumn.
constexpr struct {
  int text;
  int width;
} kMediaFileColumns[] = {{27013, 200}, {27014, 70}, {27003, 90}, {27016, 90}, {27020, 90}, {27022, 90}, {27015, 240}};

}  // namespace

CString MediaServerPath(const _GPSVehicleAlarm& alarm) {
  // The field may fill its whole array without a terminator, so the length is bounded by the array
  // before a string is made.
  return AnsiToCString(std::string(alarm.szImgFile, strnlen(alarm.szImgFile, sizeof(alarm.szImgFile))).c_str());
}

// The year field is printed as stored, without a century: a field of 24 gives "24-03-05 07:08:09".
// DescribeMediaFile adds 2000 to the same field.
CString MediaTimeText(const tagPackedTime& time) {
  CString text;
  text.Format(L"%d-%02d-%02d %02d:%02d:%02d", time.YearField(), time.Month(), time.Day(), time.Hour(), time.Minute(),
              time.Second());
  return text;
}

CString MediaIdnoText(const _GPSVehicleAlarm& alarm) {
  return Utf8ToCString(std::string(alarm.szDevIDNO, strnlen(alarm.szDevIDNO, sizeof(alarm.szDevIDNO))).c_str());
}

// Reads a single byte, so the result lies in 0 to 255; callers add 1 to show it.
int MediaChannel(const _GPSVehicleAlarm& alarm) {
  return reinterpret_cast<const uint8_t*>(&alarm)[kMediaChannelOffset];
}

BEGIN_MESSAGE_MAP(CDlgMediaListFile, CDialog)
ON_WM_SIZE()
ON_NOTIFY(NM_DBLCLK, CDlgMediaListFile::IDC_LIST, OnDblClkList)
ON_NOTIFY(NM_RCLICK, CDlgMediaListFile::IDC_LIST, OnRClickList)
END_MESSAGE_MAP()

CDlgMediaListFile::CDlgMediaListFile(CDlgMediaList* mediaList, CWnd* pParent)
    : CDialog(IDD, pParent), m_pMediaList(mediaList) {}

BOOL CDlgMediaListFile::OnInitDialog() {
  CDialog::OnInitDialog();
  m_lstFile.SubclassDlgItem(IDC_LIST, this);
  m_lstFile.SetExtendedStyle(m_lstFile.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                             LVS_EX_INFOTIP);
  int column = 0;
  for (const auto& c : kMediaFileColumns) {
    const CString header = LangText(c.text);
    // A long translated header widens its column: a listed width of 70 with a header 80 pixels
    // wide gives 96.
    m_lstFile.InsertColumn(column++, header, LVCFMT_LEFT, std::max(c.width, m_lstFile.GetStringWidth(header) + 16));
  }
  return TRUE;
}

void CDlgMediaListFile::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // Size messages may arrive before OnInitDialog has attached the list.
  if (!m_lstFile.GetSafeHwnd()) return;
  m_lstFile.MoveWindow(0, 0, cx, cy);
  FitListLastColumn(&m_lstFile, kMediaFileLastColumn);
}

void CDlgMediaListFile::AddFileItem(_GPSVehicleAlarm* alarm) {
  if (alarm == nullptr) return;
  CString channel;
  channel.Format(L"%d", MediaChannel(*alarm) + 1);
  const int row = m_lstFile.InsertItem(0, MediaTimeText(alarm->AlarmTime));
  m_lstFile.SetItemText(row, 1, GetRecordTypeText(alarm->sSrcAlarmType));
  m_lstFile.SetItemText(row, 2, MediaIdnoText(*alarm));
  m_lstFile.SetItemText(row, 3, channel);
  m_lstFile.SetItemText(row, 4, LangText(84550));
  m_lstFile.SetItemText(row, 5, FormatMegabytes(alarm->nParam[3]));
  m_lstFile.SetItemText(row, 6, MediaServerPath(*alarm));
  // The row keeps the address and not a copy, so the record must live as long as the row.
  m_lstFile.SetItemData(row, reinterpret_cast<DWORD_PTR>(alarm));
}

_GPSVehicleAlarm* CDlgMediaListFile::SelectedRecord() const {
  // Only the first selected row counts when several are selected.
  const int row = m_lstFile.GetNextItem(-1, LVNI_SELECTED);
  return row < 0 ? nullptr : reinterpret_cast<_GPSVehicleAlarm*>(m_lstFile.GetItemData(row));
}

void CDlgMediaListFile::PostAction(int action) {
  _GPSVehicleAlarm* alarm = SelectedRecord();
  CDlgMediaListLoad* load = m_pMediaList != nullptr ? m_pMediaList->GetLoadList() : nullptr;
  if (alarm == nullptr || load == nullptr) return;
  // Posted, so the handler runs after this call has returned and the record must still exist then;
  // the parent's copies do.
  load->PostMessage(WM_MEDIA_FILE_ACTION, static_cast<WPARAM>(action), reinterpret_cast<LPARAM>(alarm));
}

void CDlgMediaListFile::OnDblClkList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // Without a selected record the tab stays where it is.
  if (SelectedRecord() == nullptr) return;
  if (m_pMediaList != nullptr) m_pMediaList->SelectTab(CDlgMediaList::TAB_DOWNLOADS);
  PostAction(MEDIA_ACTION_DOWNLOAD_OPEN);
}

void CDlgMediaListFile::OnRClickList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CMenu resource;
  if (!resource.LoadMenu(kMediaContextMenu)) return;
  // The resource only lends its first submenu: the entries are emptied out and two commands with
  // texts in the current language take their place.
  CMenu* popup = resource.GetSubMenu(0);
  if (popup == nullptr) return;
  while (popup->GetMenuItemCount() > 0) popup->DeleteMenu(0, MF_BYPOSITION);
  popup->AppendMenu(MF_STRING, ID_MEDIA_OPEN, LangText(27042));
  popup->AppendMenu(MF_STRING, ID_MEDIA_DOWNLOAD, LangText(27085));
  CPoint cursor;
  ::GetCursorPos(&cursor);
  // The choice comes back to this window as WM_COMMAND and is handled in OnCommand.
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

BOOL CDlgMediaListFile::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_MEDIA_OPEN:
      // Opening neither switches the tab nor adds a download row, unlike the download command
      // below.
      PostAction(MEDIA_ACTION_OPEN);
      return TRUE;
    case ID_MEDIA_DOWNLOAD:
      if (SelectedRecord() == nullptr) return TRUE;
      if (m_pMediaList != nullptr) m_pMediaList->SelectTab(CDlgMediaList::TAB_DOWNLOADS);
      PostAction(MEDIA_ACTION_DOWNLOAD);
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

// A double click on a header divider does not resize the column.
BOOL CDlgMediaListFile::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header != nullptr && header->code == HDN_DIVIDERDBLCLICK) {
    *pResult = TRUE;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}
