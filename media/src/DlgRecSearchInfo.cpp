/*
 * Shows the results of a recording search in a tabbed pane and plays or downloads them. Results
 * arrive as messages whose RecFileItem pointers become keys of time-sorted rows, and recordings of
 * the searched day also become timeline segments. Playing sends a request to the parent window;
 * downloading copies the rows and queues RecDownloadItem rows in a second list. One CDownFile runs
 * at a time: m_pDownFile is null while idle, and m_pDownItem stays set after a download ends. An
 * ending download is first stopped, then StartNextDownload picks the next waiting row. m_nMenuRow
 * and m_nMenuCommand steer DownloadSelected and AddDownload, so they must be set first.
 */
#include "DlgRecSearchInfo.h"

#include <cstring>

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <memory>

#include "CodeText.h"
#include "CommonUtility.h"
#include "ConfigSelvoINI.h"
#include "DlgPaneEvent.h"
#include "DownFile.h"
#include "FleetTextHelpers.h"
#include "MenuCommandIds.h"
#include "MenuManager.h"
#include "Playback.h"
#include "RecDownloadItem.h"
#include "ShellOpen.h"
#include "TextHelpers.h"
#include "TrakonDlg.h"
#include "framix.h"
#include "DevBase.h"
#include "DlgRecSearch.h"
#include "DlgRecSearchCondition.h"
#include "DlgFtpTaskAdd.h"
#include "DlgTimeRange.h"
#include "LayoutMgr.h"
#include "LogWriter.h"
#include "Language.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "RecSearchMsg.h"
#include "StringHelpers.h"
#include "UIManager.h"
#include "UnitText.h"
#include "UserPrivilegeManger.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "WndRecordInfo.h"
#include "xDateTime.h"
#include "xUtility.h"

namespace {

// The position in this table is the column number that AddFileRow fills. Column 6, the file name,
// is also read back as a path by OnDblClkFileList, so a new order here must be carried over to
// both.
constexpr struct {
  int text;
  int width;
} kFileColumns[] = {{27013, 200}, {27014, 70}, {27003, 90}, {27016, 90}, {27020, 90}, {27022, 90}, {27015, 240}};
constexpr int kPoolStep = 1024;
constexpr int kPoolKeep = 4096;
// Row status given to files whose recordType is 1.
constexpr int kAlarmRowStatus = 3;
// Longest recording, in seconds, that PlayRecord starts without first asking for a part of it.
constexpr int kMaxDirectPlaySeconds = 3600;
// Number of channelMask bits looked at, and also the width of the menu id ranges for downloading
// or playing one channel. Raising it means those id ranges must have room for it.
constexpr int kMaxChannels = 16;
// Extension that MakeTimeSpanName expects in the generated name and swaps for the chosen format.
constexpr wchar_t kSpanFormat[] = L".grec";
// A failure message carrying this parameter is handled as a normal finish in OnMsgDownFileMsg.
constexpr int kFinishedAsFailureCode = 63;
constexpr int kDecoderReserved = 128;
constexpr int kDownloadEventType = 104;
// MakeDuplicatesNotice stops listing names at this count, which keeps the popup short.
constexpr int kDuplicatesListed = 3;

// A picture has one moment, so it gets the bare clock time. Other files get date and span, such as
// "2024-05-06  08:00:00 - 09:00:00". BuildFileListMenu judges by the length of this text whether a
// row can be replayed, so the format can't be shortened here alone.
CString FileTimeText(const RecFileItem& item) {
  const RecFileInfo& file = item.info;
  if (item.nFileType == REC_FILE_PICTURE) return CDlgRecSearchInfo::SecondText(file.beginSecond);
  CString text;
  text.Format(L"%04d-%02d-%02d  ", file.year, file.month, file.day);
  return text + CDlgRecSearchInfo::SecondText(file.beginSecond) + L" - " +
         CDlgRecSearchInfo::SecondText(file.endSecond);
}

CString RecordTypeText(const RecFileInfo& file) {
  return LangText(file.recordType == 1 ? 27002 : 27001);
}

// The file name as a remote search gave it (UTF-8).
CString RecFileName(const RecFileInfo& file) {
  // The name may fill its array with no terminating zero, so the length is bounded by the size of
  // the array.
  const std::string name(file.name, strnlen(file.name, sizeof(file.name)));
  return CString(xUtf8ToWString(name).c_str());
}

// The local disk's search names its files in the ANSI code page.
CString ItemFileName(const RecFileItem& item) {
  if (item.nLocation != REC_LOC_LOCAL_DISK) return RecFileName(item.info);
  return AnsiToCString(std::string(item.info.name, strnlen(item.info.name, sizeof(item.info.name))).c_str());
}

// The clock fields stay zero, so two results compare equal exactly when the year, month and day
// agree. InsertionRow relies on this, and MakeTimeSpanName fills in the clock afterwards.
SYSTEMTIME FileDay(const RecFileInfo& file) {
  SYSTEMTIME day{};
  day.wYear = static_cast<WORD>(file.year);
  day.wMonth = static_cast<WORD>(file.month);
  day.wDay = static_cast<WORD>(file.day);
  return day;
}

}  // namespace

// Turns seconds since midnight into a clock text: 3661 gives 01:01:01. The hours are not wrapped
// at a day, so 86400 gives 24:00:00, which keeps an end at midnight distinct from a beginning at
// midnight.
CString CDlgRecSearchInfo::SecondText(int second) {
  CString text;
  text.Format(L"%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
  return text;
}

// A location other than the three remote ones, the local disk among them, falls through to the
// default text.
CString CDlgRecSearchInfo::LocationText(int location) {
  switch (location) {
    case REC_LOC_DEVICE: return LangText(27003);
    case REC_LOC_STORAGE_SVR: return LangText(27004);
    case REC_LOC_DOWNLOAD_SVR: return LangText(27078);
    default: return LangText(27063);
  }
}

// WM_REC_DOWNLOAD_MSG is the message StartDownload gives to CDownFile for its reports.
// WM_REC_SEARCH_FILE and WM_REC_PICTURE_QUERY carry heap pointers in wParam that this window takes
// over, so a sender must not free them after delivery.
BEGIN_MESSAGE_MAP(CDlgRecSearchInfo, CDialog)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_NOTIFY(NM_DBLCLK, CDlgRecSearchInfo::IDC_FILE_LIST, OnDblClkFileList)
ON_NOTIFY(NM_RCLICK, CDlgRecSearchInfo::IDC_FILE_LIST, OnRClickFileList)
ON_NOTIFY(NM_RCLICK, CRecDownloadList::IDD_LIST, OnRClickDownList)
ON_NOTIFY(NM_DBLCLK, CRecDownloadList::IDD_LIST, OnDblClkDownList)
ON_NOTIFY(NM_CLICK, CRecDownloadList::IDD_LIST, OnClickDownList)
ON_MESSAGE(CDlgRecSearchInfo::WM_REC_DOWNLOAD_MSG, OnMsgDownFileMsg)
ON_MESSAGE(WM_REC_PLAY_MSG, OnDownPlayMsg)
ON_MESSAGE(WM_REC_SEARCH_FILE, OnSearchFile)
ON_MESSAGE(WM_REC_PICTURE_QUERY, OnPictureQuery)
ON_MESSAGE(WM_REC_VEHICLE_SELECTED, OnVehicleSelected)
ON_MESSAGE(WM_REC_SEARCH_RESET, OnSearchReset)
ON_MESSAGE(WM_REC_SEARCH_ALARM_TYPE, OnSearchAlarmType)
ON_MESSAGE(WM_REC_TIMELINE_PICK, OnTimelinePick)
END_MESSAGE_MAP()

CDlgRecSearchInfo::CDlgRecSearchInfo(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_pTimeline(nullptr),
      m_nViewMode(VIEW_TIMELINE),
      m_PlayPool(kPoolStep, kPoolKeep),
      m_uChosenBegin(0),
      m_uChosenEnd(0),
      m_nAlarmType(0),
      m_PlayCopy{},
      m_pDownFile(nullptr),
      m_nDownFileSize(0),
      m_pDownItem(nullptr),
      m_bStartingDownload(FALSE),
      m_nMenuRow(-1),
      m_nMenuCommand(-1),
      m_hSonda(nullptr),
      m_pfnDecoderFile(nullptr),
      m_pFtpTaskAdd(nullptr) {
  RegisterProgramResources();
}

CDlgRecSearchInfo::~CDlgRecSearchInfo() {
  // Each of these may still be null, which delete accepts. After a normal OnDestroy the download
  // object is already gone, because it is stopped while the window and its list still exist.
  delete m_pFtpTaskAdd;
  delete m_pDownFile;
  delete m_pTimeline;
}

int CDlgRecSearchInfo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDialog::OnCreate(lpCreateStruct) == -1) return -1;
  // WM_CREATE comes before WM_INITDIALOG, so the timeline exists by the time OnInitDialog calls
  // ShowView. It starts with an empty rectangle and gets its size from RecalcLayout.
  m_pTimeline = new CWndRecordInfo();
  m_pTimeline->Create(this, CRect(0, 0, 0, 0));
  return 0;
}

// Index of the last column the user can see, which is the one stretched to fill the list. The
// optional column moves it from 6 to 7; the two zero-width columns behind it don't count.
int CDlgRecSearchInfo::LastFileColumn() const { return CConfigSelvoINI::GetInstance()->IsOpenDbMenu() ? 7 : 6; }

BOOL CDlgRecSearchInfo::OnInitDialog() {
  CDialog::OnInitDialog();
  // The list controls come from the dialog template and are taken over here, so nothing may add
  // rows or columns before these calls.
  m_lstDown.SubclassDlgItem(CRecDownloadList::IDD_LIST, this);
  m_lstDown.InitColumns();
  m_lstFile.SubclassDlgItem(IDC_FILE_LIST, this);
  m_lstFile.SetExtendedStyle(m_lstFile.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  int column = 0;
  for (const auto& c : kFileColumns) m_lstFile.InsertColumn(column++, LangText(c.text), LVCFMT_LEFT, c.width);
  if (CConfigSelvoINI::GetInstance()->IsOpenDbMenu()) {
    m_lstFile.InsertColumn(column++, LangText(27117), LVCFMT_LEFT, 240);
  }
  // Two zero-width columns hold the item pointer and the row status out of the user's sight. They
  // must come last and be announced through SetKeyStatusColumns before the first row is added,
  // since GetRowItem reads its pointer from there. Without the optional column they are 7 and 8,
  // with it 8 and 9.
  m_lstFile.InsertColumn(column, L"Relation", LVCFMT_LEFT, 0);
  m_lstFile.InsertColumn(column + 1, L"Status", LVCFMT_LEFT, 0);
  m_lstFile.SetKeyStatusColumns(column, column + 1);
  const int captions[] = {27083, 27084, 27085};
  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  const CString normal = theme + L"playback_tab.jpg";
  const CString pressed = theme + L"playback_tab_over.jpg";
  CUIManager& ui = CUIManager::Instance();
  for (int i = 0; i < 3; ++i) {
    // Needs the three tab ids to be consecutive and in the order timeline, files, downloads.
    // ShowView uses the same order for its button index.
    m_btnTabs[i].SubclassDlgItem(IDC_TAB_TIMELINE + i, this);
    m_btnTabs[i].SetText(LangText(captions[i]));
    m_btnTabs[i].SetHoverTextColor(ui.GetColor(L"m_RecSearchInfoRgbOver", RGB(30, 202, 255)));
    m_btnTabs[i].SetNormalTextColor(ui.GetColor(L"m_RecSearchInfoRgbNormal", RGB(255, 255, 255)));
    m_btnTabs[i].SetImages(normal, pressed);
  }
  ShowView(VIEW_TIMELINE);
  LoadAudioDecoder();
  RecalcLayout();
  return TRUE;
}

// Switches between the three views by showing one window and hiding the others. The windows keep
// their contents, so rows and downloads go on being updated while hidden.
void CDlgRecSearchInfo::ShowView(int mode) {
  // All latches are released first so that exactly one button is left pressed at the end.
  for (auto& button : m_btnTabs) button.SetLatched(FALSE);
  m_lstFile.ShowWindow(mode == VIEW_FILES ? SW_SHOW : SW_HIDE);
  m_lstDown.ShowWindow(mode == VIEW_DOWNLOADS ? SW_SHOW : SW_HIDE);
  if (m_pTimeline != nullptr) m_pTimeline->ShowWindow(mode == VIEW_TIMELINE ? SW_SHOW : SW_HIDE);
  m_btnTabs[mode == VIEW_FILES ? 1 : mode == VIEW_DOWNLOADS ? 2 : 0].SetLatched(TRUE);
  m_nViewMode = mode;
}

void CDlgRecSearchInfo::RecalcLayout() {
  // WM_SIZE can arrive before OnInitDialog has attached the controls. The file list stands for
  // them all here, and OnInitDialog calls this method again once they exist.
  if (!m_lstFile.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  CRect tab;
  // Only the width and height are used, so it does no harm that the rectangle is in screen
  // coordinates.
  m_btnTabs[0].GetWindowRect(&tab);
  int y = client.top + 1;
  for (auto& button : m_btnTabs) {
    button.MoveWindow(1, y, tab.Width(), tab.Height());
    y += tab.Height();
  }
  const CRect view(client.left + 1 + tab.Width(), client.top + 1, client.right, client.bottom);
  m_lstFile.MoveWindow(&view);
  m_lstDown.MoveWindow(&view);
  if (m_pTimeline != nullptr) m_pTimeline->MoveWindow(&view);
  // The columns are fitted after the lists were moved, because the free width depends on the new
  // size.
  FitListLastColumn(&m_lstFile, LastFileColumn());
  m_lstDown.FitPathColumn();
}

void CDlgRecSearchInfo::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  RecalcLayout();
}

BOOL CDlgRecSearchInfo::OnEraseBkgnd(CDC* pDC) {
  CUIManager::Instance().DrawRecInfoBk(pDC, this);
  // Reporting the background as erased keeps Windows from painting over what was just drawn.
  return TRUE;
}

void CDlgRecSearchInfo::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case TIMER_DOWN_RATE:
      // The check covers a timer message that was already queued when the download ended.
      if (m_pDownFile != nullptr) m_lstDown.SetRate(m_pDownItem, m_pDownFile->GetFlowRate());
      return;
    case TIMER_DOWN_PROGRESS: {
      double percent = 0;
      // Only span downloads are asked for their progress. Whole-file downloads report theirs
      // through WM_REC_DOWNLOAD_MSG instead.
      if (m_pDownFile != nullptr && m_pDownItem->nMode == REC_DOWN_SPAN && m_pDownFile->GetProgress(&percent) == 0) {
        SetDownloadProgress(percent);
      }
      return;
    }
    case CDlgRecSearch::TIMER_RESULTS_REPAINT:
      // Makes the repaint a one-shot: without this the whole pane would be redrawn at each tick.
      KillTimer(nIDEvent);
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      return;
    default: CDialog::OnTimer(nIDEvent);
  }
}

void CDlgRecSearchInfo::OnDestroy() {
  // The order matters. The download is stopped while its row still exists, because stopping writes
  // to that row. Then the rows go, and m_pDownItem is cleared since it pointed into them.
  StopCurrentDownload(true);
  m_lstDown.DeleteAllItemRows();
  m_pDownItem = nullptr;
  ClearFileRows();
  // The function pointer lies inside the library, so it is cleared together with the handle;
  // CompleteDownload tests it for null before calling.
  if (m_hSonda != nullptr) FreeLibrary(m_hSonda);
  m_hSonda = nullptr;
  m_pfnDecoderFile = nullptr;
  if (m_pFtpTaskAdd != nullptr && m_pFtpTaskAdd->GetSafeHwnd()) m_pFtpTaskAdd->DestroyWindow();
  CDialog::OnDestroy();
}

BOOL CDlgRecSearchInfo::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_TAB_TIMELINE: ShowView(VIEW_TIMELINE); return TRUE;
    case IDC_TAB_FILES: ShowView(VIEW_FILES); return TRUE;
    case IDC_TAB_DOWNLOADS: ShowView(VIEW_DOWNLOADS); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

// The row key is the item pointer that AddFileRow stored. It can be null, so callers must test the
// result.
RecFileItem* CDlgRecSearchInfo::GetRowItem(int row) const {
  return reinterpret_cast<RecFileItem*>(m_lstFile.GetItemKey(row));
}

void CDlgRecSearchInfo::ClearFileRows() {
  if (!m_lstFile.GetSafeHwnd()) return;
  // The rows own their items, so the items are deleted before the rows that hold the pointers. A
  // null key is harmless to delete.
  for (int row = 0; row < m_lstFile.GetItemCount(); ++row) delete GetRowItem(row);
  m_lstFile.DeleteAllItems();
}

// Gives the zero-based channels of a file. A mask below 1 means the file names a single channel;
// otherwise each set bit stands for one, so mask 5 gives channels 0 and 2. The result is empty
// when the device is unknown, and callers then skip playing.
std::vector<int> CDlgRecSearchInfo::GetRecordChannels(const RecFileInfo& file) {
  std::vector<int> channels;
  if (CVMgrDevice::GetInstance()->FindByIdno(file.devIdno) == nullptr) return channels;
  if (file.channelMask < 1) {
    channels.push_back(file.channel);
    return channels;
  }
  for (int i = 0; i < kMaxChannels; ++i) {
    if (file.channelMask & (1 << i)) channels.push_back(i);
  }
  return channels;
}

CString CDlgRecSearchInfo::GetRecordChannelNames(const RecFileInfo& file) {
  CString names;
  for (const CString& name : GetRecordChannelNameList(file)) names += (names.IsEmpty() ? L"" : L",") + name;
  return names;
}

// Finds the first row that is later than the file, comparing the day first and then the beginning
// second. Files with equal times go behind those already listed, so they keep their order of
// arrival. Rows without an item are passed over, and with no later row the file goes to the end.
int CDlgRecSearchInfo::InsertionRow(const RecFileInfo& file) const {
  const SYSTEMTIME day = FileDay(file);
  for (int row = 0; row < m_lstFile.GetItemCount(); ++row) {
    const RecFileItem* other = GetRowItem(row);
    if (other == nullptr) continue;
    const int order = CompareSystemTime(FileDay(other->info), day);
    if (order > 0 || (order == 0 && other->info.beginSecond > file.beginSecond)) return row;
  }
  return m_lstFile.GetItemCount();
}

// Takes ownership of the item: its pointer becomes the row key, and ClearFileRows deletes it
// later. The insertion row must be found before the row is inserted, since the list is searched by
// the items already stored.
void CDlgRecSearchInfo::AddFileRow(RecFileItem* item) {
  const RecFileInfo& file = item->info;
  const int row = m_lstFile.InsertItem(InsertionRow(file), FileTimeText(*item));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(file.devIdno);
  m_lstFile.SetItemText(row, 1, RecordTypeText(file));
  m_lstFile.SetItemText(row, 2, vehicle != nullptr ? vehicle->GetName() : CString());
  m_lstFile.SetItemText(row, 3, GetRecordChannelNames(file));
  m_lstFile.SetItemText(row, 4, LocationText(file.location));
  m_lstFile.SetItemText(row, 5, FormatMegabytes(file.fileSize));
  // A file on this computer is shown where it lies; a device's or server's as they name it.
  const CString name = ItemFileName(*item);
  m_lstFile.SetItemText(row, 6, item->nLocation == REC_LOC_LOCAL_DISK ? DisplayPath(name) : name);
  CLogWriter::GetInstance()->Log(1, L"CDlgRecSearchInfo::File---------------- FileName :%s  date :%s",
                                 m_lstFile.GetItemText(row, 6).GetString(), m_lstFile.GetItemText(row, 0).GetString());
  m_lstFile.SetItemKey(row, reinterpret_cast<intptr_t>(item));
  if (file.recordType == 1) m_lstFile.SetItemStatus(row, kAlarmRowStatus);
  // The timeline shows spans, so pictures and files with an empty or reversed time are left out.
  // It is also skipped while the timeline has no channel rows to draw on.
  if (m_pTimeline == nullptr || item->nFileType == REC_FILE_PICTURE || m_pTimeline->GetRowCount() < 1 ||
      file.beginSecond >= file.endSecond) {
    return;
  }
  auto* pane = dynamic_cast<CDlgRecSearch*>(GetParent());
  CDlgRecSearchCondition* conditions = pane != nullptr ? pane->GetCondition() : nullptr;
  if (conditions == nullptr) return;
  const SYSTEMTIME& searched = conditions->GetSearchBegin();
  // The timeline covers a single day. A file dated otherwise than the day the search began stays
  // in the list but gets no segment, as its seconds would fall on the wrong day.
  if (searched.wYear != file.year || searched.wMonth != file.month || searched.wDay != file.day) return;
  for (int channel : GetRecordChannels(file)) {
    m_pTimeline->AddSegment(channel, file.beginSecond, file.endSecond, file.recordType);
  }
}

void CDlgRecSearchInfo::PlayRecord(RecFileItem* item, int channel) {
  if (item == nullptr || item->nFileType != REC_FILE_RECORDING) return;
  const RecFileInfo& file = item->info;
  // A recording of up to 3600 seconds starts at once; one of 3601 seconds asks for a part first.
  // When the database menu option is on, the question is skipped whatever the length.
  if (CConfigSelvoINI::GetInstance()->IsOpenDbMenu() || file.endSecond - file.beginSecond <= kMaxDirectPlaySeconds) {
    StartRemotePlayback(item, channel, 0);
    return;
  }
  CDlgTimeRange range(this);
  range.SetFile(&file, static_cast<unsigned>(file.beginSecond), static_cast<unsigned>(file.endSecond));
  if (range.DoModal() != IDOK) return;
  m_uChosenBegin = range.GetBeginSecond();
  m_uChosenEnd = range.GetEndSecond();
  // Playback wants milliseconds from the start of the file, while the dialog gives seconds of the
  // day. A file beginning at 3600 with a chosen begin of 3700 gives 100000. The chosen end stays
  // in m_uChosenEnd, which StartRemotePlayback passes along.
  StartRemotePlayback(item, channel, static_cast<int>(m_uChosenBegin - file.beginSecond) * 1000);
}

// Sends a playback request to the parent. The file is copied into m_PlayCopy, so the name can be
// converted there from UTF-8 to ANSI without changing the item in the list. The request points at
// that member, which the next playback overwrites.
void CDlgRecSearchInfo::StartRemotePlayback(const RecFileItem* item, int channel, int offsetMs) {
  std::memcpy(&m_PlayCopy, item, sizeof(RecFileItem));
  const std::string utf8(m_PlayCopy.info.name, strnlen(m_PlayCopy.info.name, sizeof(m_PlayCopy.info.name)));
  const std::string ansi = xWcharToAnsi(xUtf8ToWString(utf8).c_str());
  std::memset(m_PlayCopy.info.name, 0, sizeof(m_PlayCopy.info.name));
  // The array was zeroed and one byte is held back, so a name too long for it is cut and still
  // ends in a zero.
  std::strncpy(m_PlayCopy.info.name, ansi.c_str(), sizeof(m_PlayCopy.info.name) - 1);
  _tagPlaybackRecInfo* request = m_PlayPool.Get();
  if (request == nullptr) return;
  request->pFile = &m_PlayCopy;
  request->nChannel = channel;
  request->nStartMs = offsetMs;
  request->nReserved = 0;
  if (CWnd* pane = GetParent()) {
    // SendMessage returns after the parent has handled the request, which is why the request can
    // go back to the pool right below. An end of 0 means no end was chosen.
    pane->SendMessage(WM_REC_PLAY_FILE, reinterpret_cast<WPARAM>(request), static_cast<LPARAM>(m_uChosenEnd));
  }
  m_PlayPool.Release(request);
  // Cleared so that the next direct playback doesn't inherit this end.
  m_uChosenBegin = 0;
  m_uChosenEnd = 0;
}

void CDlgRecSearchInfo::OnDblClkFileList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  POSITION pos = m_lstFile.GetFirstSelectedItemPosition();
  if (pos == nullptr) return;
  const int row = m_lstFile.GetNextSelectedItem(pos);
  // A local picture is shown selected in Explorer rather than played. Its path is taken from the
  // text of column 6, and an empty one opens the picture folder instead.
  if (IsLocalPictureRow(row)) {
    const CString path = m_lstFile.GetItemText(row, 6);
    const CString target = path.IsEmpty() ? CConfigSelvoINI::GetInstance()->GetImgPath() : L" /select," + path;
    ShellOpenOrTell(GetSafeHwnd(), L"open", L"Explorer.exe", target, SW_SHOWNORMAL);
    return;
  }
  RecFileItem* item = GetRowItem(row);
  if (item == nullptr) return;
  if (item->nLocation == REC_LOC_LOCAL_DISK) {
    PlayLocalFile(ItemFileName(*item), item->nFileType);
    return;
  }
  if (item->nFileType != REC_FILE_RECORDING) return;
  const std::vector<int> channels = GetRecordChannels(item->info);
  // A file with several channels plays the first one. The menu offers the others.
  if (!channels.empty()) PlayRecord(item, channels.front());
}

LRESULT CDlgRecSearchInfo::OnSearchFile(WPARAM wParam, LPARAM) {
  // Ownership of the item passes from the sender to the list row.
  if (auto* item = reinterpret_cast<RecFileItem*>(wParam)) AddFileRow(item);
  return 0;
}

LRESULT CDlgRecSearchInfo::OnPictureQuery(WPARAM wParam, LPARAM) {
  // The query was allocated by the sender and is freed here on return, whether or not it is used.
  std::unique_ptr<RecPictureQuery> query(reinterpret_cast<RecPictureQuery*>(wParam));
  if (query != nullptr) ListLocalPictures(*query);
  return 0;
}

LRESULT CDlgRecSearchInfo::OnVehicleSelected(WPARAM wParam, LPARAM) {
  if (m_pTimeline != nullptr) m_pTimeline->SetVehicle(static_cast<int>(wParam));
  return 0;
}

LRESULT CDlgRecSearchInfo::OnSearchReset(WPARAM wParam, LPARAM) {
  ClearFileRows();
  if (m_pTimeline != nullptr) m_pTimeline->Clear();
  // Pictures have no segments on the timeline, so a picture search brings the file list to the
  // front.
  if (static_cast<int>(wParam) == REC_FILE_PICTURE) ShowView(VIEW_FILES);
  return 0;
}

LRESULT CDlgRecSearchInfo::OnSearchAlarmType(WPARAM wParam, LPARAM) {
  m_nAlarmType = static_cast<int>(wParam);
  return 0;
}

// Plays the first listed file that covers the picked second on the picked channel. Nothing happens
// when the pick falls into a gap.
LRESULT CDlgRecSearchInfo::OnTimelinePick(WPARAM wParam, LPARAM lParam) {
  const int second = static_cast<int>(wParam);
  const int channel = static_cast<int>(lParam);
  for (int row = 0; row < m_lstFile.GetItemCount(); ++row) {
    const RecFileItem* item = GetRowItem(row);
    // The end is exclusive. With files 100 to 200 and 200 to 300, second 200 belongs to the second
    // file alone.
    if (item == nullptr || item->info.beginSecond > second || second >= item->info.endSecond) continue;
    const std::vector<int> channels = GetRecordChannels(item->info);
    if (std::find(channels.begin(), channels.end(), channel) == channels.end()) continue;
    if (item->nLocation == REC_LOC_LOCAL_DISK) {
      // A local file is played without the offset of the pick; a remote one starts at the picked
      // second.
      PlayLocalFile(ItemFileName(*item), item->nFileType);
      return 0;
    }
    StartRemotePlayback(item, channel, (second - item->info.beginSecond) * 1000);
    return 0;
  }
  return 0;
}

// Downloads: one file at a time, in the order queued; every end of a
// download starts the next waiting one.

void CDlgRecSearchInfo::LoadAudioDecoder() {
  m_hSonda = LoadLibraryW(L"libsonda.dll");
  // A missing library or export leaves the pointer null. The pane works without it, and only
  // finished audio downloads are then reported as failed.
  m_pfnDecoderFile =
      m_hSonda != nullptr ? reinterpret_cast<DecoderFileProc>(reinterpret_cast<void*>(GetProcAddress(m_hSonda, "SONDA_DecoderFile"))) : nullptr;
}

std::vector<CString> CDlgRecSearchInfo::GetRecordChannelNameList(const RecFileInfo& file) {
  std::vector<CString> names;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(file.devIdno);
  if (vehicle == nullptr) return names;
  const std::vector<int> channels = GetRecordChannels(file);
  // Limits the names to the channel count of the vehicle. A negative count is raised to 0 first,
  // because converted to size_t it would become a huge number.
  const size_t named = std::min(channels.size(), static_cast<size_t>(std::max(vehicle->GetChannelCount(), 0)));
  for (size_t i = 0; i < named; ++i) names.push_back(vehicle->GetChannelName(channels[i]));
  return names;
}

bool CDlgRecSearchInfo::IsPicFile(const CString& name) {
  const int dot = name.ReverseFind(L'.');
  // The comparison respects case, and a name without a dot is no match.
  return dot >= 0 && name.Mid(dot + 1) == L"picfile";
}

CString CDlgRecSearchInfo::MakeBaseFileName(const CString& name) {
  CString path = name;
  path.Replace(L'/', L'\\');
  // Works for both kinds of slash. Without one, ReverseFind gives -1 and Mid(0) keeps the whole
  // name.
  return path.Mid(path.ReverseFind(L'\\') + 1);
}

// Chooses the local name of a picture by the form of its remote name; a plain name just loses its
// folders. BuildFileListMenu is not involved: AddDownload and MakeDuplicatesNotice call this, so
// both show the same name.
CString CDlgRecSearchInfo::MakePictureFileName(const RecFileItem& file) {
  const RecFileInfo& info = file.info;
  const CString name = RecFileName(info);
  CString local;
  if (IsPicFile(name)) {
    const int second = info.beginSecond % 86400;
    // Builds the name from time, type and one-based channel. For 6 May 2024 at second 3661, type 1
    // and channel 0 the result is J20240506-010101110.JPG.
    local.Format(L"J%04d%02d%02d-%02d%02d%02d%d%d0.JPG", info.year, info.month, info.day, second / 3600,
                 second / 60 % 60, second % 60, info.recordType, info.channel + 1);
  } else if (name.Right(9) == L"meger.jpg") {
    const CString last = name.Mid(std::max(name.ReverseFind(L'\\'), name.ReverseFind(L'/')) + 1);
    // Several pictures can share one such remote file, so the picture number is put before the
    // extension: a/1meger.jpg with number 2 becomes 1meger_2.jpg. Cutting 4 characters removes
    // ".jpg".
    local.Format(L"%s_%d.jpg", last.Left(std::max(last.GetLength() - 4, 0)).GetString(), info.pictureNumber);
  } else {
    local = MakeBaseFileName(name);
  }
  return local;
}

// Returns a full path for a part of a recording, with the name made by the FRAMIX library from the
// chosen times, channel and type. The caller must already have set strLocalPath to a folder ending
// in a backslash and filled in the chosen seconds.
CString CDlgRecSearchInfo::MakeTimeSpanName(const RecDownloadItem& item, const CString& format) {
  const RecFileInfo& file = item.file.info;
  SYSTEMTIME begin = FileDay(file);
  SYSTEMTIME end = begin;
  const auto setClock = [](SYSTEMTIME& moment, int second) {
    moment.wHour = static_cast<WORD>(second / 3600);
    moment.wMinute = static_cast<WORD>(second % 3600 / 60);
    moment.wSecond = static_cast<WORD>(second % 60);
  };
  setClock(begin, item.nChosenBegin);
  setClock(end, item.nChosenEnd);
  char name[260] = {};
  FRAMIX_MakeRecName(FRAMIX_GetDecHandle(), &begin, &end, file.channel, file.recordType, name);
  const CString folder = item.strLocalPath.Left(item.strLocalPath.ReverseFind(L'\\') + 1);
  CString path = folder + AnsiToCString(name);
  // The library's own extension is replaced only when another format was picked.
  if (format.CompareNoCase(kSpanFormat) != 0) path.Replace(kSpanFormat, format);
  return path;
}

// Queues downloads for the menu row when m_nMenuRow is valid, otherwise for the selected rows. It
// works on copies, since AddDownload may open a modal dialog, and a new search arriving meanwhile
// would delete the items of the rows.
void CDlgRecSearchInfo::DownloadSelected(int show) {
  std::vector<int> rows;
  if (m_nMenuRow >= 0 && m_nMenuRow < m_lstFile.GetItemCount()) {
    rows.push_back(m_nMenuRow);
  } else {
    POSITION pos = m_lstFile.GetFirstSelectedItemPosition();
    while (pos != nullptr) rows.push_back(m_lstFile.GetNextSelectedItem(pos));
  }
  std::vector<std::unique_ptr<RecFileItem>> copies;
  // The command carries a position in the file's channel list and not a channel number. With
  // channels 1 and 3, the second entry gives index 1 and so channel 3.
  const int channelIndex = m_nMenuCommand - static_cast<int>(ID_REC_DOWNLOAD_CHANNEL);
  const bool oneChannel = m_nMenuCommand >= 0 && channelIndex >= 0 && channelIndex < kMaxChannels;
  for (int row : rows) {
    const RecFileItem* item = GetRowItem(row);
    if (item == nullptr) continue;
    auto copy = std::make_unique<RecFileItem>(*item);
    if (oneChannel) {
      const std::vector<int> channels = GetRecordChannels(item->info);
      if (channelIndex >= static_cast<int>(channels.size())) continue;
      copy->info.channel = channels[static_cast<size_t>(channelIndex)];
      // With the mask cleared, GetRecordChannels returns just the chosen channel for this copy.
      copy->info.channelMask = 0;
    }
    copies.push_back(std::move(copy));
  }
  if (std::any_of(copies.begin(), copies.end(), [](const auto& copy) { return copy->info.flag != 0; })) {
    ShowMsgTip(LangText(27115), L"", 0);
  }
  if (copies.empty()) return;
  const CString base = CConfigSelvoINI::GetInstance()->GetDownPath();
  std::vector<RecFileItem*> duplicates;
  bool added = false;
  for (const auto& copy : copies) {
    RecordedFileInfo described;
    // Copies raw bytes, so RecordedFileInfo must have the same layout as the start of RecFileInfo
    // and must not be larger. A field added to one needs the same in the other.
    std::memcpy(&described, &copy->info, sizeof(described));
    if (AddDownload(copy.get(), MakeVehicleDateFolder(base, described), show, duplicates)) added = true;
  }
  if (added) ShowView(VIEW_DOWNLOADS);
  // The duplicates point into the copies, so they must be reported before this method returns.
  ReportDuplicates(duplicates);
}

// Returns false when the user cancels, and then neither the item nor the format is changed. Audio
// has no choice of format.
bool CDlgRecSearchInfo::AskDownloadSpan(RecDownloadItem& item, CString* format) {
  const RecFileInfo& file = item.file.info;
  CDlgTimeRange range(this);
  range.SetFile(&file, static_cast<unsigned>(file.beginSecond), static_cast<unsigned>(file.endSecond));
  range.SetFormatEnabled(item.file.nFileType != REC_FILE_AUDIO);
  if (range.DoModal() != IDOK) return false;
  m_uChosenBegin = range.GetBeginSecond();
  m_uChosenEnd = range.GetEndSecond();
  item.nChosenBegin = static_cast<int>(m_uChosenBegin);
  item.nChosenEnd = static_cast<int>(m_uChosenEnd);
  *format = range.GetFormat();
  return true;
}

// Decides the mode and local path of one download, then queues it. Returns true when a row was
// added, even if its start fails, and false on cancel or when the path is already listed; the
// latter also adds the file to the duplicates.
bool CDlgRecSearchInfo::AddDownload(RecFileItem* file, const CString& folder, int show,
                                    std::vector<RecFileItem*>& duplicates) {
  auto item = std::make_unique<RecDownloadItem>();
  item->file = *file;
  item->nShow = show;
  CString name;
  if (file->nFileType == REC_FILE_PICTURE) {
    name = MakePictureFileName(*file);
  } else if (file->nFileType == REC_FILE_LOG || m_nMenuCommand == static_cast<int>(ID_REC_DOWNLOAD_ALL_CHANNELS)) {
    name = MakeBaseFileName(RecFileName(file->info));
  } else {
    CString format;
    if (!AskDownloadSpan(*item, &format)) return false;
    const RecFileInfo& info = file->info;
    const bool remote = info.location == REC_LOC_DEVICE || info.location == REC_LOC_STORAGE_SVR ||
                        info.location == REC_LOC_DOWNLOAD_SVR;
    // The whole remote file is fetched under its own name only if no channel was picked from the
    // menu and the chosen span equals the full one. Otherwise the download goes by time, so a
    // channel picked from a recording is fetched by span even at full length.
    if (m_nMenuCommand < 0 && remote && item->nChosenBegin == info.beginSecond && item->nChosenEnd == info.endSecond) {
      name = MakeBaseFileName(RecFileName(info));
    } else {
      item->nMode = REC_DOWN_SPAN;
      // MakeTimeSpanName takes the folder from this field, so it has to be set before the call.
      item->strLocalPath = folder;
      name = GetSafeFileName(MakeTimeSpanName(*item, format));
    }
  }
  item->strLocalPath = folder + GetSafeFileName(name);
  unsigned length = 0;
  // A file of the expected size already on the disk counts as downloaded. The test for a negative
  // size matters because -1 converted to unsigned would be 4294967295.
  const bool complete = GetFileLength(item->strLocalPath, length) != 0 && file->info.fileSize >= 0 &&
                        length == static_cast<unsigned>(file->info.fileSize);
  if (m_lstDown.FindPath(item->strLocalPath) >= 0) {
    duplicates.push_back(file);
    return false;
  }
  // From here on the list holds the item, and it is removed through the list's own row deletion.
  RecDownloadItem* row = item.release();
  m_lstDown.AppendItem(row, complete);
  if (complete) {
    // CompleteDownload works on m_pDownItem, so the finished row is put there for the call and the
    // running one is restored afterwards. Passing false keeps the running transfer alive.
    RecDownloadItem* running = m_pDownItem;
    m_pDownItem = row;
    CompleteDownload(false);
    m_pDownItem = running;
    StartNextDownload();
  } else if (m_pDownFile == nullptr) {
    StartDownload(row);
  }
  return true;
}

// Starts the topmost waiting row, so the list order is the queue order. While a download runs it
// does nothing, which lets callers use it freely after a change of state.
void CDlgRecSearchInfo::StartNextDownload() {
  if (m_pDownFile != nullptr) return;
  for (int row = 0; row < m_lstDown.GetItemCount(); ++row) {
    RecDownloadItem* item = m_lstDown.GetRowItem(row);
    if (item != nullptr && item->nState == REC_DOWN_WAITING) {
      StartDownload(item);
      return;
    }
  }
}

int CDlgRecSearchInfo::StartDownload(RecDownloadItem* item) {
  // A start requested while another is still being set up is refused. The row stays waiting, and a
  // later StartNextDownload finds it.
  if (m_bStartingDownload || item == nullptr) return 0;
  m_bStartingDownload = TRUE;
  const RecFileInfo& file = item->file.info;
  int started = 0;
  // An unknown device or mode skips the start and ends in the failure branch below with started
  // still 0.
  if (CVMgrDevice::GetInstance()->FindByIdno(file.devIdno) != nullptr &&
      (item->nMode == REC_DOWN_SPAN || item->nMode == REC_DOWN_WHOLE)) {
    m_pDownFile = new CDownFile(item->file.nFileType);
    m_pDownFile->SetNotify(GetSafeHwnd(), WM_REC_DOWNLOAD_MSG);
    if (item->nMode == REC_DOWN_SPAN) {
      m_pDownFile->SetPlaybackNotify(GetSafeHwnd());
      // Offsets are milliseconds from the start of the file. For a file beginning at 3600 and a
      // chosen span of 3700 to 3800, they are 100000 and 200000.
      started = m_pDownFile->StartDownByTime(&file, item->strLocalPath, (item->nChosenBegin - file.beginSecond) * 1000,
                                             (item->nChosenEnd - file.beginSecond) * 1000);
    } else {
      started = m_pDownFile->StartDownFile(&file, item->strLocalPath);
    }
  }
  if (started == 0) {
    DeleteDownFile();
    m_lstDown.SetRowState(item, REC_DOWN_FAILED, LangText(27037));
    ShowPopupNotice(DownloadNoticeHead(file) + RecFileName(file) + LangText(27037), LangText(27069));
    // Must be cleared before StartNextDownload, which would otherwise be refused by the check at
    // the top. The failed row no longer waits, so this chain of calls ends when the waiting rows
    // run out.
    m_bStartingDownload = FALSE;
    StartNextDownload();
    return 0;
  }
  // Set only after a successful start, and before the timers, which write to this row.
  m_pDownItem = item;
  SetTimer(TIMER_DOWN_RATE, DOWN_TIMER_MS, nullptr);
  SetTimer(TIMER_DOWN_PROGRESS, DOWN_TIMER_MS, nullptr);
  m_lstDown.SetRowState(item, REC_DOWN_RUNNING, LangText(27036));
  // Kept as the divisor for the progress messages; at 0 they are ignored.
  m_nDownFileSize = CRecDownloadList::ExpectedSize(*item);
  m_bStartingDownload = FALSE;
  return 1;
}

void CDlgRecSearchInfo::SetDownloadProgress(double percent) { m_lstDown.SetProgress(m_pDownItem, percent); }

CString CDlgRecSearchInfo::DownloadNoticeHead(const RecFileInfo& file) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(file.devIdno);
  return LangText(39782) + L":" + (vehicle != nullptr ? vehicle->GetName() : CString()) + L"\r";
}

// Without a main window the notice is dropped silently.
void CDlgRecSearchInfo::ShowPopupNotice(const CString& text, const CString& title) {
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ShowPopupTip(text, title);
}

LRESULT CDlgRecSearchInfo::OnMsgDownFileMsg(WPARAM wParam, LPARAM lParam) {
  // A message that arrives when nothing runs has no download to apply to.
  if (m_pDownFile == nullptr) return 0;
  const int code = static_cast<int>(wParam);
  const int param = static_cast<int>(lParam);
  CLogWriter::GetInstance()->Log(2, L"CDlgRecSearchInfo::OnMsgDownFileMsg wParam lParam[%d][%d]", code, param);
  // A failure with the special code counts as finished. The row must be completed before the next
  // download starts, because that start replaces m_pDownItem.
  if (code == STRELL_FILE_MSG_FINISHED || (code == STRELL_FILE_MSG_FAILED && param == kFinishedAsFailureCode)) {
    FinishDownload();
    StartNextDownload();
  } else if (code == STRELL_FILE_MSG_FAILED) {
    CString state;
    state.Format(L"%s(%s)", LangText(27037).GetString(), GetErrorCodeText(param).GetString());
    FailCurrentDownload(state, GetErrorCodeText(param));
  } else if (code == STRELL_FILE_MSG_PROGRESS && m_nDownFileSize > 0) {
    // The parameter is the number of bytes so far: 5000000 of 20000000 gives 25. It is converted
    // to double first, since multiplying it by 100 as an int could overflow.
    SetDownloadProgress(static_cast<double>(param) * 100.0 / m_nDownFileSize);
  }
  return 0;
}

// Handles the end of downloads that report through the playback message, with the same two
// outcomes as OnMsgDownFileMsg.
LRESULT CDlgRecSearchInfo::OnDownPlayMsg(WPARAM wParam, LPARAM lParam) {
  if (m_pDownFile == nullptr) return 0;
  if (wParam == PLAY_MSG_FAILED) {
    FailCurrentDownload(LangText(27037), GetErrorCodeText(static_cast<int>(lParam)));
  } else if (wParam == PLAY_MSG_DOWN_FINISHED) {
    FinishDownload();
    StartNextDownload();
  }
  return 0;
}

// The order of steps matters. Stopping writes a general "stopped" text, which SetRowState then
// replaces with the failure. The report reads m_pDownItem, so it comes before the next start
// changes it.
void CDlgRecSearchInfo::FailCurrentDownload(const CString& stateText, const CString& reason) {
  RecDownloadItem* item = m_pDownItem;
  StopCurrentDownload(false);
  m_lstDown.SetRowState(item, REC_DOWN_FAILED, stateText);
  ReportDownloadFailure(reason);
  StartNextDownload();
}

// What the stopped download posted before it stopped would otherwise be
// taken for news of the next one.
void CDlgRecSearchInfo::DeleteDownFile() {
  if (m_pDownFile == nullptr) return;
  m_pDownFile->Stop();
  delete m_pDownFile;
  m_pDownFile = nullptr;
  MSG stale;
  // Equal lower and upper limits take out just this one message. The queue is emptied after the
  // object is gone, so reports it posted up to its end are caught too.
  while (::PeekMessageW(&stale, GetSafeHwnd(), WM_REC_DOWNLOAD_MSG, WM_REC_DOWNLOAD_MSG, PM_REMOVE)) {
  }
  while (::PeekMessageW(&stale, GetSafeHwnd(), WM_REC_PLAY_MSG, WM_REC_PLAY_MSG, PM_REMOVE)) {
  }
}

void CDlgRecSearchInfo::FinishDownload() { CompleteDownload(true); }

// `stop`: the running download ends here; a file found complete on the disk
// leaves a running one alone.
void CDlgRecSearchInfo::CompleteDownload(bool stop) {
  RecDownloadItem* item = m_pDownItem;
  if (item == nullptr) return;
  // Set before StopCurrentDownload, which reads the state to choose between the finished and the
  // stopped text.
  item->nState = REC_DOWN_FINISHED;
  m_lstDown.SetItemColumnText(item, CRecDownloadList::COL_PROGRESS, L"100%");
  const RecFileInfo& file = item->file.info;
  CString body = DownloadNoticeHead(file) + LangText(39776) + L":" + RecFileName(file).Left(MAX_PATH) + L"\r";
  const bool audio = item->file.nFileType == REC_FILE_AUDIO;
  const CString downloaded = item->strLocalPath;
  if (audio) {
    // The decoder writes into a folder named after the file: D:\a\x.raw gives D:\a\x_output\.
    const CString output = downloaded.Left(std::max(downloaded.ReverseFind(L'.'), 0)) + L"_output\\";
    // A missing decoder or a result other than 0 counts as a failure. The path then still names
    // the downloaded file, which stays on the disk.
    if (m_pfnDecoderFile == nullptr || m_pfnDecoderFile(downloaded, output, kDecoderReserved) != 0) {
      ShowPopupNotice(body, LangText(27037));
      if (stop) StopCurrentDownload(false);
      else m_lstDown.SetStateText(item, LangText(27038));
      return;
    }
    // For audio the row points at the output folder from now on. Opening and deleting the row
    // treat the path as a folder for that reason.
    item->strLocalPath = output;
    m_lstDown.SetPathText(item);
  }
  body += LangText(39773) + L":" + DisplayPath(item->strLocalPath);
  ShowPopupNotice(body, LangText(27038));
  if (stop) StopCurrentDownload(false);
  else m_lstDown.SetStateText(item, LangText(27038));
  if (audio) {
    // The raw audio is removed only after it was decoded.
    DeleteFileW(downloaded);
  } else {
    unsigned length = 0;
    GetFileLength(item->strLocalPath, length);
    m_lstDown.SetSizeText(item, static_cast<int>(length));
  }
  if (item->nShow != 0) ShowDownloadedPicture(item->strLocalPath);
}

void CDlgRecSearchInfo::ShowDownloadedPicture(const CString& path) {
  CWnd* pane = GetParent();
  if (pane == nullptr) return;
  // The copy outlives this call because the message is posted and handled later. The receiver
  // frees it with delete[]; it is freed here only when posting failed, as nobody would get it
  // then.
  auto* copy = new wchar_t[static_cast<size_t>(path.GetLength()) + 1];
  wcscpy(copy, path.GetString());
  if (!::PostMessageW(pane->GetSafeHwnd(), WM_REC_SHOW_PICTURE, reinterpret_cast<WPARAM>(copy), 0)) delete[] copy;
}

// Tells the user by popup and adds a line to the event pane. It reads m_pDownItem, so it must run
// before another download starts.
void CDlgRecSearchInfo::ReportDownloadFailure(const CString& reason) {
  if (m_pDownItem != nullptr) {
    const RecFileInfo& file = m_pDownItem->file.info;
    ShowPopupNotice(DownloadNoticeHead(file) + LangText(39776) + L":" + RecFileName(file) + L"\r" + LangText(39629) +
                        L":" + reason,
                    LangText(27037));
  }
  CObjPool<_tagEventInfo>& pool = CDlgPaneEvent::EventPool();
  _tagEventInfo* event = pool.Get();
  if (event == nullptr) return;
  event->nType = kDownloadEventType;
  event->strText = reason;
  event->nAlarm = 0;
  GetLocalTime(&event->Time);
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  // A posted event belongs to the pane. If there is no pane or the post fails, it goes back to the
  // pool here.
  if (events == nullptr || !::PostMessageW(events->GetSafeHwnd(), WM_PANE_EVENT_ADD, reinterpret_cast<WPARAM>(event), 0)) {
    pool.Release(event);
  }
}

// Ends the transfer and updates the text of its row, but leaves nState and m_pDownItem alone.
// Callers set the state themselves and go on using the item afterwards. `closing` is set when the
// window goes away and changes the text of an unfinished row.
void CDlgRecSearchInfo::StopCurrentDownload(bool closing) {
  if (m_pDownFile != nullptr) DeleteDownFile();
  if (m_pDownItem != nullptr && m_lstDown.GetSafeHwnd()) {
    const int state = m_pDownItem->nState;
    m_lstDown.SetStateText(m_pDownItem,
                           LangText(state == REC_DOWN_FINISHED ? 27038 : closing ? 27037 : 27049));
    m_lstDown.ClearRate(m_pDownItem);
  }
  // Timers can be killed only while the window exists.
  if (GetSafeHwnd()) {
    KillTimer(TIMER_DOWN_RATE);
    KillTimer(TIMER_DOWN_PROGRESS);
  }
}

void CDlgRecSearchInfo::ReportDuplicates(const std::vector<RecFileItem*>& files) {
  if (!files.empty()) ShowPopupNotice(MakeDuplicatesNotice(files), LangText(27069));
}

// Builds one notice for the whole batch, headed by the vehicle of the first file. Names are made
// the way AddDownload makes them for special pictures, so the user can recognise them in the list.
CString CDlgRecSearchInfo::MakeDuplicatesNotice(const std::vector<RecFileItem*>& files) {
  if (files.empty()) return CString();
  CString body = L"\r" + DownloadNoticeHead(files.front()->info);
  int listed = 0;
  for (const RecFileItem* file : files) {
    const CString name = file->nFileType == REC_FILE_PICTURE && IsPicFile(RecFileName(file->info))
                             ? MakePictureFileName(*file)
                             : GetSafeFileName(RecFileName(file->info));
    body += name + L"\r\n";
    if (++listed == kDuplicatesListed) {
      body += L"...\r\n";
      break;
    }
  }
  return body + LangText(27070);
}

// Offers entries by kind of file: local files can be played or located, logs only downloaded, and
// the rest get the channel entries. Channel names are filled in for recordings alone.
void CDlgRecSearchInfo::BuildFileListMenu(CMenu* menu, const RecFileItem& item, const CString& timeText) const {
  int pos = 0;
  if (item.nLocation == REC_LOC_LOCAL_DISK) {
    CMenuManager::InsertItem(menu, pos, ID_REC_PLAY_LOCAL, LangText(27051));
    CMenuManager::InsertItem(menu, pos, ID_REC_OPEN_FOLDER, LangText(27041));
  } else if (item.nFileType == REC_FILE_LOG) {
    CMenuManager::InsertItem(menu, pos, ID_REC_DOWNLOAD, LangText(27052));
  } else {
    const bool recording = item.nFileType == REC_FILE_RECORDING;
    const std::vector<CString> names = recording ? GetRecordChannelNameList(item.info) : std::vector<CString>();
    CMenuManager::GetInstance()->AddRecordDownloadItems(menu, names, pos, recording);
  }
  // Only a row whose time holds a date and a span can be replayed.
  constexpr int kShortestSpanText = 28;
  const bool trackShown = CUserPrivilegeManger::GetInstance()->HasPrivilege(PRIV_TRACK) &&
                          CLayoutMgr::GetInstance()->IsTrackBackEnabled();
  // FileTimeText gives 31 characters for a date with a span (12 + 8 + 3 + 8) and 8 for a picture,
  // so the limit of 28 separates the two.
  if (trackShown && item.nFileType != REC_FILE_LOG && timeText.GetLength() >= kShortestSpanText) {
    const int text = CConfigSelvoINI::GetInstance()->IsShowModifyTipText() ? 69322 : 69301;
    menu->AppendMenuW(MF_STRING, ID_REC_TRACK_REPLAY, LangText(text));
  }
}

void CDlgRecSearchInfo::OnRClickFileList(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const int row = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem;
  const RecFileItem* item = row >= 0 ? GetRowItem(row) : nullptr;
  if (item == nullptr) return;
  CMenu menu;
  menu.CreatePopupMenu();
  BuildFileListMenu(&menu, *item, m_lstFile.GetItemText(row, 0));
  m_nMenuRow = row;
  CPoint cursor;
  GetCursorPos(&cursor);
  // With TPM_RETURNCMD the choice is returned and not sent as WM_COMMAND, so OnCommand doesn't see
  // it. The result is 0 when the menu is dismissed.
  const UINT id = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, cursor.x, cursor.y, this);
  if (id != 0) OnFileListCommand(row, id);
}

// Carries out a choice from the file menu. The row is checked again, since the list may have
// changed while the menu was open.
void CDlgRecSearchInfo::OnFileListCommand(int row, UINT id) {
  m_nMenuRow = row;
  RecFileItem* item = m_nMenuRow >= 0 && m_nMenuRow < m_lstFile.GetItemCount() ? GetRowItem(m_nMenuRow) : nullptr;
  if (item == nullptr) return;
  const std::vector<int> channels = GetRecordChannels(item->info);
  if (id == ID_REC_DOWNLOAD) {
    // Resetting the row makes DownloadSelected take the whole selection. The channel commands
    // further down keep it, so they apply to the clicked row alone.
    m_nMenuRow = -1;
    m_nMenuCommand = -1;
    DownloadSelected(0);
  } else if (id == ID_REC_DOWNLOAD_ALL_CHANNELS) {
    m_nMenuRow = -1;
    m_nMenuCommand = static_cast<int>(id);
    DownloadSelected(0);
  } else if (id >= ID_REC_DOWNLOAD_CHANNEL && id < ID_REC_DOWNLOAD_CHANNEL + kMaxChannels) {
    m_nMenuCommand = static_cast<int>(id);
    DownloadSelected(0);
  } else if (id == ID_REC_PLAY) {
    if (!channels.empty()) PlayRecord(item, item->info.channelMask < 1 ? item->info.channel : channels.front());
  } else if (id >= ID_REC_PLAY_CHANNEL && id < ID_REC_PLAY_CHANNEL + kMaxChannels) {
    // A position in the list of channels, as in DownloadSelected. One past the end is ignored.
    const size_t index = id - ID_REC_PLAY_CHANNEL;
    if (index < channels.size()) PlayRecord(item, channels[index]);
  } else if (id == ID_REC_TRACK_REPLAY) {
    ReplayTrackOf(row);
  } else if (id == ID_REC_PLAY_RELATED) {
    PlayRelatedFiles(row);
  } else if (id == ID_REC_ADD_FTP_TASK) {
    OpenFtpTaskOf(*item);
  } else if (id == ID_REC_PLAY_LOCAL) {
    PlayLocalFile(ItemFileName(*item), item->nFileType);
  } else if (id == ID_REC_OPEN_FOLDER) {
    const CString path = RecFileName(item->info);
    if (PathFileExistsW(path)) {
      ShellOpenOrTell(GetSafeHwnd(), L"open", L"Explorer.exe", L" /select," + path, SW_SHOWNORMAL);
    } else {
      ShowMsgTip(LangText(27114), L"", 0);
    }
  }
}

// With several rows selected, the first one stands for the selection.
RecDownloadItem* CDlgRecSearchInfo::GetSelectedDownload() const {
  const std::vector<int> rows = m_lstDown.GetSelectedRows();
  return rows.empty() ? nullptr : m_lstDown.GetRowItem(rows.front());
}

void CDlgRecSearchInfo::BuildDownloadListMenu(CMenu* menu) const {
  bool anyActive = false;
  bool anyHalted = false;
  for (int row : m_lstDown.GetSelectedRows()) {
    const RecDownloadItem* item = m_lstDown.GetRowItem(row);
    if (item == nullptr) continue;
    // The flags look at the whole selection, so a mixed one offers both stop and continue. Each
    // command then skips the rows it doesn't suit.
    anyActive |= item->nState == REC_DOWN_WAITING || item->nState == REC_DOWN_RUNNING;
    anyHalted |= item->nState == REC_DOWN_STOPPED || item->nState == REC_DOWN_FAILED;
  }
  const RecDownloadItem* selected = GetSelectedDownload();
  int pos = 0;
  // Playing is offered for the first selected row. Finished audio is a folder, so it gets only the
  // entry that opens it.
  if (selected != nullptr && selected->nState == REC_DOWN_FINISHED && selected->file.nFileType != REC_FILE_AUDIO) {
    CMenuManager::InsertItem(menu, pos, ID_REC_PLAY_LOCAL, LangText(27042));
  }
  CMenuManager::InsertItem(menu, pos, ID_REC_OPEN_FOLDER, LangText(27041));
  if (anyActive) CMenuManager::InsertItem(menu, pos, ID_REC_DOWN_STOP, LangText(27039));
  if (anyHalted) CMenuManager::InsertItem(menu, pos, ID_REC_DOWN_CONTINUE, LangText(27043));
  CMenuManager::InsertItem(menu, pos, ID_REC_DOWN_DELETE, LangText(27040));
  CMenuManager::InsertItem(menu, pos, ID_REC_DOWN_FOLDER, LangText(27060));
}

void CDlgRecSearchInfo::OnRClickDownList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CMenu menu;
  menu.CreatePopupMenu();
  BuildDownloadListMenu(&menu);
  CPoint cursor;
  GetCursorPos(&cursor);
  const UINT id = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, cursor.x, cursor.y, this);
  if (id != 0) OnDownListCommand(id);
}

void CDlgRecSearchInfo::OnDownListCommand(UINT id) {
  switch (id) {
    case ID_REC_DOWN_STOP: StopSelectedDownloads(); break;
    case ID_REC_DOWN_CONTINUE:
    case ID_REC_DOWNLOAD: ContinueSelectedDownloads(); break;
    case ID_REC_DOWN_DELETE: DeleteSelectedDownloads(); break;
    case ID_REC_PLAY_LOCAL: PlaySelectedDownload(); break;
    case ID_REC_OPEN_FOLDER:
      if (const RecDownloadItem* item = GetSelectedDownload()) OpenDownloadFolderOf(*item);
      break;
    case ID_REC_DOWN_FOLDER: BrowseDownloadFolder(); break;
    default: break;
  }
}

// Waiting rows are simply marked, while the running one is also cut off.
void CDlgRecSearchInfo::StopSelectedDownloads() {
  bool stoppedRunning = false;
  for (int row : m_lstDown.GetSelectedRows()) {
    RecDownloadItem* item = m_lstDown.GetRowItem(row);
    if (item == nullptr || (item->nState != REC_DOWN_WAITING && item->nState != REC_DOWN_RUNNING)) continue;
    // The state changes before the transfer is stopped, so the row no longer waits when the next
    // one is looked for.
    m_lstDown.SetRowState(item, REC_DOWN_STOPPED, LangText(27049));
    if (item == m_pDownItem && m_pDownFile != nullptr) {
      StopCurrentDownload(false);
      stoppedRunning = true;
    }
  }
  // Done after the loop: started inside it, a selected row still waiting would begin to download
  // just before being stopped.
  if (stoppedRunning) StartNextDownload();
}

void CDlgRecSearchInfo::ContinueSelectedDownloads() {
  for (int row : m_lstDown.GetSelectedRows()) {
    RecDownloadItem* item = m_lstDown.GetRowItem(row);
    if (item != nullptr && (item->nState == REC_DOWN_STOPPED || item->nState == REC_DOWN_FAILED)) {
      m_lstDown.SetRowState(item, REC_DOWN_WAITING, LangText(27071));
    }
  }
  // Does nothing if a download is running. The rows just marked then wait for their turn.
  StartNextDownload();
}

void CDlgRecSearchInfo::DeleteSelectedDownloads() {
  const int answer = ShowMsgTip(LangText(27046), L"", 3);
  // Yes deletes rows and files, No deletes only the rows, and anything else cancels.
  if (answer != IDYES && answer != IDNO) return;
  bool deletedRunning = false;
  std::vector<int> rows = m_lstDown.GetSelectedRows();
  // Sorting through reverse iterators gives descending order. Deleting row 5 before row 2 leaves
  // the number 2 valid, while the other way round row 5 would have moved up.
  std::sort(rows.rbegin(), rows.rend());
  for (int row : rows) {
    RecDownloadItem* item = m_lstDown.GetRowItem(row);
    if (item == nullptr) continue;
    if (item == m_pDownItem) {
      // The transfer ends before its file is deleted. m_pDownItem may also name a download that
      // has already ended, in which case only the pointer is cleared.
      if (m_pDownFile != nullptr) {
        StopCurrentDownload(false);
        deletedRunning = true;
      }
      // The item goes with its row below, so the pointer must be dropped first.
      m_pDownItem = nullptr;
    }
    if (answer == IDYES) {
      DeleteFileW(item->strLocalPath);
      // Finished audio has a folder as its path, which DeleteFileW can't remove.
      if (item->file.nFileType == REC_FILE_AUDIO && item->nState == REC_DOWN_FINISHED) {
        DeleteFolder(item->strLocalPath);
      }
    }
    m_lstDown.DeleteItemRow(row);
  }
  // Waits until the loop is done, so a row about to be deleted isn't started.
  if (deletedRunning) StartNextDownload();
}

void CDlgRecSearchInfo::PlaySelectedDownload() {
  const RecDownloadItem* item = GetSelectedDownload();
  if (item == nullptr) {
    // With nothing selected, the download folder is opened instead.
    ShellOpenOrTell(GetSafeHwnd(), L"open", L"Explorer.exe", CConfigSelvoINI::GetInstance()->GetDownPath(),
                    SW_SHOWNORMAL);
    return;
  }
  if (item->nState == REC_DOWN_FINISHED) PlayLocalFile(item->strLocalPath, item->file.nFileType);
}

void CDlgRecSearchInfo::OpenDownloadFolderOf(const RecDownloadItem& item) {
  if (!PathFileExistsW(item.strLocalPath)) {
    ShowMsgTip(LangText(27114), L"", 0);
    return;
  }
  // Finished audio is a folder, so it is opened itself; other files are shown selected in their
  // folder. Unfinished audio opens nothing.
  if (item.file.nFileType == REC_FILE_AUDIO) {
    if (item.nState == REC_DOWN_FINISHED) {
      ShellOpenOrTell(GetSafeHwnd(), L"open", L"Explorer.exe", item.strLocalPath, SW_SHOWNORMAL);
    }
    return;
  }
  ShellOpenOrTell(GetSafeHwnd(), L"open", L"Explorer.exe", L" /select," + item.strLocalPath, SW_SHOWNORMAL);
}

void CDlgRecSearchInfo::OnDblClkDownList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  const RecDownloadItem* item = GetSelectedDownload();
  if (item == nullptr) return;
  // Audio has nothing to play here, so its output folder is opened once decoding is done.
  if (item->file.nFileType == REC_FILE_AUDIO && PathFileExistsW(item->strLocalPath)) {
    if (item->nState == REC_DOWN_FINISHED) {
      ShellOpenOrTell(GetSafeHwnd(), L"open", L"Explorer.exe", item->strLocalPath, SW_SHOWNORMAL);
    }
    return;
  }
  PlaySelectedDownload();
}

void CDlgRecSearchInfo::OnClickDownList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  const RecDownloadItem* item = GetSelectedDownload();
  // nShow marks downloads made for viewing, so a click brings their picture up again.
  if (item != nullptr && item->nState == REC_DOWN_FINISHED && item->nShow != 0) ShowDownloadedPicture(item->strLocalPath);
}

// Static, as the shell calls it as a plain function; the dialog object arrives in `data`, from the
// lParam set in BrowseDownloadFolder. The current folder is preselected once the browse window is
// ready, if it still exists.
int CALLBACK CDlgRecSearchInfo::OnBrowseFolderEvent(HWND hwnd, UINT message, LPARAM lParam, LPARAM data) {
  const auto* self = reinterpret_cast<const CDlgRecSearchInfo*>(data);
  if (message == BFFM_INITIALIZED && PathFileExistsW(self->m_strBrowseFolder)) {
    ::SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(self->m_strBrowseFolder.GetString()));
  } else if (message == BFFM_SELCHANGED) {
    wchar_t path[MAX_PATH] = {};
    if (SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path)) {
      ::SendMessageW(hwnd, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
    }
  }
  return 0;
}

void CDlgRecSearchInfo::BrowseDownloadFolder() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // Kept in a member because the callback reads it while SHBrowseForFolderW is running.
  m_strBrowseFolder = config->GetDownPath();
  const CString title = LangText(10013);
  wchar_t name[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = GetSafeHwnd();
  info.pszDisplayName = name;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
  info.lpfn = &CDlgRecSearchInfo::OnBrowseFolderEvent;
  info.lParam = reinterpret_cast<LPARAM>(this);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (chosen == nullptr) return;
  wchar_t path[MAX_PATH] = {};
  const BOOL ok = SHGetPathFromIDListW(chosen, path);
  // The shell allocated the id list, so it is freed here, before the result is checked, to cover
  // both outcomes.
  ILFree(chosen);
  if (!ok) return;
  CString folder = path;
  if (folder.Right(1) != L"\\") folder += L"\\";
  config->SetDownPath(folder);
}

// A recording plays in the pane's own playback window, so no other program
// is needed; a picture opens with the shell, or, when no program on this
// computer opens pictures, in the playback view.
void CDlgRecSearchInfo::PlayLocalFile(const CString& path, int fileType) {
  if (fileType == REC_FILE_PICTURE) {
    const auto opened = reinterpret_cast<INT_PTR>(ShellExecuteW(GetSafeHwnd(), L"open", path, nullptr, nullptr,
                                                                SW_SHOWNORMAL));
    // ShellExecuteW reports success with a value above 32. The fallback is used only if the file
    // is really there, as a missing file fails in the same way.
    if (opened <= 32 && PathFileExistsW(path)) ShowDownloadedPicture(path);
  } else if (fileType == REC_FILE_RECORDING) {
    CWnd* pane = GetParent();
    // The path is lent for the length of this call. SendMessage waits for the parent, which must
    // copy the text to keep it.
    if (pane != nullptr) pane->SendMessage(WM_REC_PLAY_LOCAL_FILE, reinterpret_cast<WPARAM>(path.GetString()), 0);
  }
}
