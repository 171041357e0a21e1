#include "DlgRecSearchInfo.h"

#include <cstring>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DlgRecSearch.h"
#include "DlgRecSearchCondition.h"
#include "DlgTimeRange.h"
#include "LogWriter.h"
#include "Language.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "RecSearchMsg.h"
#include "StringHelpers.h"
#include "UIManager.h"
#include "UnitText.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "WndRecordInfo.h"
#include "xDateTime.h"
#include "xUtility.h"

namespace {

constexpr struct {
  int text;
  int width;
} kFileColumns[] = {{27013, 200}, {27014, 70}, {27003, 90}, {27016, 90}, {27020, 90}, {27022, 90}, {27015, 240}};
constexpr int kPicturePromptColumn = 7;
constexpr int kPoolStep = 1024;
constexpr int kPoolKeep = 4096;
constexpr int kAlarmRowStatus = 3;
constexpr int kMaxDirectPlaySeconds = 3600;
constexpr int kMaxChannels = 16;

CString SecondText(int second) {
  CString text;
  text.Format(L"%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
  return text;
}

CString FileTimeText(const RecFileItem& item) {
  const RecFileInfo& file = item.info;
  if (item.nFileType == REC_FILE_PICTURE) return SecondText(file.beginSecond);
  CString text;
  text.Format(L"%04d-%02d-%02d  ", file.year, file.month, file.day);
  return text + SecondText(file.beginSecond) + L" - " + SecondText(file.endSecond);
}

CString LocationText(int location) {
  switch (location) {
    case REC_LOC_DEVICE: return LangText(27003);
    case REC_LOC_STORAGE_SVR: return LangText(27004);
    case REC_LOC_DOWNLOAD_SVR: return LangText(27078);
    default: return LangText(27063);
  }
}

CString RecordTypeText(const RecFileInfo& file) {
  return LangText(file.recordType == 1 ? 27002 : 27001);
}

SYSTEMTIME FileDay(const RecFileInfo& file) {
  SYSTEMTIME day{};
  day.wYear = static_cast<WORD>(file.year);
  day.wMonth = static_cast<WORD>(file.month);
  day.wDay = static_cast<WORD>(file.day);
  return day;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgRecSearchInfo, CDialog)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_NOTIFY(NM_DBLCLK, CDlgRecSearchInfo::IDC_FILE_LIST, OnDblClkFileList)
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
      m_PlayCopy{} {
  RegisterProgramResources();
}

CDlgRecSearchInfo::~CDlgRecSearchInfo() { delete m_pTimeline; }

int CDlgRecSearchInfo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDialog::OnCreate(lpCreateStruct) == -1) return -1;
  m_pTimeline = new CWndRecordInfo();
  m_pTimeline->Create(this, CRect(0, 0, 0, 0));
  return 0;
}

int CDlgRecSearchInfo::LastFileColumn() const { return CConfigSelvoINI::GetInstance()->IsOpenDbMenu() ? 7 : 6; }

BOOL CDlgRecSearchInfo::OnInitDialog() {
  CDialog::OnInitDialog();
  m_lstFile.SubclassDlgItem(IDC_FILE_LIST, this);
  m_lstFile.SetExtendedStyle(m_lstFile.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  int column = 0;
  for (const auto& c : kFileColumns) m_lstFile.InsertColumn(column++, LangText(c.text), LVCFMT_LEFT, c.width);
  if (CConfigSelvoINI::GetInstance()->IsOpenDbMenu()) {
    m_lstFile.InsertColumn(column++, LangText(27117), LVCFMT_LEFT, 240);
  }
  m_lstFile.InsertColumn(column, L"Relation", LVCFMT_LEFT, 0);
  m_lstFile.InsertColumn(column + 1, L"Status", LVCFMT_LEFT, 0);
  m_lstFile.SetKeyStatusColumns(column, column + 1);
  const int captions[] = {27083, 27084, 27085};
  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  const CString normal = theme + L"playback_tab.jpg";
  const CString pressed = theme + L"playback_tab_over.jpg";
  CUIManager& ui = CUIManager::Instance();
  for (int i = 0; i < 3; ++i) {
    m_btnTabs[i].SubclassDlgItem(IDC_TAB_TIMELINE + i, this);
    m_btnTabs[i].SetText(LangText(captions[i]));
    m_btnTabs[i].SetHoverTextColor(ui.GetColor(L"m_RecSearchInfoRgbOver", RGB(30, 202, 255)));
    m_btnTabs[i].SetNormalTextColor(ui.GetColor(L"m_RecSearchInfoRgbNormal", RGB(255, 255, 255)));
    m_btnTabs[i].SetImages(normal, pressed);
  }
  // The download list comes with the downloads.
  m_btnTabs[2].ShowWindow(SW_HIDE);
  ShowView(VIEW_TIMELINE);
  RecalcLayout();
  return TRUE;
}

void CDlgRecSearchInfo::ShowView(int mode) {
  for (auto& button : m_btnTabs) button.SetLatched(FALSE);
  m_lstFile.ShowWindow(mode == VIEW_FILES ? SW_SHOW : SW_HIDE);
  if (m_pTimeline != nullptr) m_pTimeline->ShowWindow(mode == VIEW_TIMELINE ? SW_SHOW : SW_HIDE);
  m_btnTabs[mode == VIEW_FILES ? 1 : mode == VIEW_DOWNLOADS ? 2 : 0].SetLatched(TRUE);
  m_nViewMode = mode;
}

void CDlgRecSearchInfo::RecalcLayout() {
  if (!m_lstFile.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  CRect tab;
  m_btnTabs[0].GetWindowRect(&tab);
  int y = client.top + 1;
  for (auto& button : m_btnTabs) {
    if (!button.IsWindowVisible()) continue;
    button.MoveWindow(1, y, tab.Width(), tab.Height());
    y += tab.Height();
  }
  const CRect view(client.left + 1 + tab.Width(), client.top + 1, client.right, client.bottom);
  m_lstFile.MoveWindow(&view);
  if (m_pTimeline != nullptr) m_pTimeline->MoveWindow(&view);
  FitListLastColumn(&m_lstFile, LastFileColumn());
}

void CDlgRecSearchInfo::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  RecalcLayout();
}

BOOL CDlgRecSearchInfo::OnEraseBkgnd(CDC* pDC) {
  CUIManager::Instance().DrawRecInfoBk(pDC, this);
  return TRUE;
}

void CDlgRecSearchInfo::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != CDlgRecSearch::TIMER_RESULTS_REPAINT) return CDialog::OnTimer(nIDEvent);
  KillTimer(nIDEvent);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CDlgRecSearchInfo::OnDestroy() {
  ClearFileRows();
  CDialog::OnDestroy();
}

BOOL CDlgRecSearchInfo::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_TAB_TIMELINE: ShowView(VIEW_TIMELINE); return TRUE;
    case IDC_TAB_FILES: ShowView(VIEW_FILES); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

RecFileItem* CDlgRecSearchInfo::GetRowItem(int row) const {
  return reinterpret_cast<RecFileItem*>(m_lstFile.GetItemKey(row));
}

void CDlgRecSearchInfo::ClearFileRows() {
  if (!m_lstFile.GetSafeHwnd()) return;
  for (int row = 0; row < m_lstFile.GetItemCount(); ++row) delete GetRowItem(row);
  m_lstFile.DeleteAllItems();
}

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
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(file.devIdno);
  if (vehicle == nullptr) return names;
  const std::vector<int> channels = GetRecordChannels(file);
  const size_t named = std::min(channels.size(), static_cast<size_t>(std::max(vehicle->GetChannelCount(), 0)));
  for (size_t i = 0; i < named; ++i) {
    if (i > 0) names += L",";
    names += vehicle->GetChannelName(channels[i]);
  }
  return names;
}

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

void CDlgRecSearchInfo::AddFileRow(RecFileItem* item) {
  const RecFileInfo& file = item->info;
  const int row = m_lstFile.InsertItem(InsertionRow(file), FileTimeText(*item));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(file.devIdno);
  m_lstFile.SetItemText(row, 1, RecordTypeText(file));
  m_lstFile.SetItemText(row, 2, vehicle != nullptr ? vehicle->GetName() : CString());
  m_lstFile.SetItemText(row, 3, GetRecordChannelNames(file));
  m_lstFile.SetItemText(row, 4, LocationText(file.location));
  m_lstFile.SetItemText(row, 5, FormatMegabytes(file.fileSize));
  std::string name(file.name, strnlen(file.name, sizeof(file.name)));
  m_lstFile.SetItemText(row, 6, CString(xUtf8ToWString(name).c_str()));
  CLogWriter::GetInstance()->Log(1, L"CDlgRecSearchInfo::File---------------- FileName :%s  date :%s",
                                 m_lstFile.GetItemText(row, 6).GetString(), m_lstFile.GetItemText(row, 0).GetString());
  m_lstFile.SetItemKey(row, reinterpret_cast<intptr_t>(item));
  if (file.recordType == 1) m_lstFile.SetItemStatus(row, kAlarmRowStatus);
  if (m_pTimeline == nullptr || item->nFileType == REC_FILE_PICTURE || m_pTimeline->GetRowCount() < 1 ||
      file.beginSecond >= file.endSecond) {
    return;
  }
  auto* pane = dynamic_cast<CDlgRecSearch*>(GetParent());
  CDlgRecSearchCondition* conditions = pane != nullptr ? pane->GetCondition() : nullptr;
  if (conditions == nullptr) return;
  const SYSTEMTIME& searched = conditions->GetSearchBegin();
  if (searched.wYear != file.year || searched.wMonth != file.month || searched.wDay != file.day) return;
  for (int channel : GetRecordChannels(file)) {
    m_pTimeline->AddSegment(channel, file.beginSecond, file.endSecond, file.recordType);
  }
}

void CDlgRecSearchInfo::PlayRecord(RecFileItem* item, int channel) {
  if (item == nullptr || item->nFileType != REC_FILE_RECORDING) return;
  const RecFileInfo& file = item->info;
  if (CConfigSelvoINI::GetInstance()->IsOpenDbMenu() || file.endSecond - file.beginSecond <= kMaxDirectPlaySeconds) {
    StartRemotePlayback(item, channel, 0);
    return;
  }
  CDlgTimeRange range(this);
  range.SetFile(&file, static_cast<unsigned>(file.beginSecond), static_cast<unsigned>(file.endSecond));
  if (range.DoModal() != IDOK) return;
  m_uChosenBegin = range.GetBeginSecond();
  m_uChosenEnd = range.GetEndSecond();
  StartRemotePlayback(item, channel, static_cast<int>(m_uChosenBegin - file.beginSecond) * 1000);
}

void CDlgRecSearchInfo::StartRemotePlayback(const RecFileItem* item, int channel, int offsetMs) {
  std::memcpy(&m_PlayCopy, item, sizeof(RecFileItem));
  const std::string utf8(m_PlayCopy.info.name, strnlen(m_PlayCopy.info.name, sizeof(m_PlayCopy.info.name)));
  const std::string ansi = xWcharToAnsi(xUtf8ToWString(utf8).c_str());
  std::memset(m_PlayCopy.info.name, 0, sizeof(m_PlayCopy.info.name));
  std::strncpy(m_PlayCopy.info.name, ansi.c_str(), sizeof(m_PlayCopy.info.name) - 1);
  _tagPlaybackRecInfo* request = m_PlayPool.Get();
  if (request == nullptr) return;
  request->pFile = &m_PlayCopy;
  request->nChannel = channel;
  request->nStartMs = offsetMs;
  request->nReserved = 0;
  if (CWnd* pane = GetParent()) {
    pane->SendMessage(WM_REC_PLAY_FILE, reinterpret_cast<WPARAM>(request), static_cast<LPARAM>(m_uChosenEnd));
  }
  m_PlayPool.Release(request);
  m_uChosenBegin = 0;
  m_uChosenEnd = 0;
}

void CDlgRecSearchInfo::OnDblClkFileList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  POSITION pos = m_lstFile.GetFirstSelectedItemPosition();
  if (pos == nullptr) return;
  RecFileItem* item = GetRowItem(m_lstFile.GetNextSelectedItem(pos));
  if (item == nullptr || item->nLocation == REC_LOC_LOCAL_DISK || item->nFileType != REC_FILE_RECORDING) return;
  const std::vector<int> channels = GetRecordChannels(item->info);
  if (!channels.empty()) PlayRecord(item, channels.front());
}

LRESULT CDlgRecSearchInfo::OnSearchFile(WPARAM wParam, LPARAM) {
  if (auto* item = reinterpret_cast<RecFileItem*>(wParam)) AddFileRow(item);
  return 0;
}

// The local picture listing comes with the local pictures; the query is freed.
LRESULT CDlgRecSearchInfo::OnPictureQuery(WPARAM wParam, LPARAM) {
  delete reinterpret_cast<RecPictureQuery*>(wParam);
  return 0;
}

LRESULT CDlgRecSearchInfo::OnVehicleSelected(WPARAM wParam, LPARAM) {
  if (m_pTimeline != nullptr) m_pTimeline->SetVehicle(static_cast<int>(wParam));
  return 0;
}

LRESULT CDlgRecSearchInfo::OnSearchReset(WPARAM wParam, LPARAM) {
  ClearFileRows();
  if (m_pTimeline != nullptr) m_pTimeline->Clear();
  if (static_cast<int>(wParam) == REC_FILE_PICTURE) ShowView(VIEW_FILES);
  return 0;
}

LRESULT CDlgRecSearchInfo::OnSearchAlarmType(WPARAM wParam, LPARAM) {
  m_nAlarmType = static_cast<int>(wParam);
  return 0;
}

LRESULT CDlgRecSearchInfo::OnTimelinePick(WPARAM wParam, LPARAM lParam) {
  const int second = static_cast<int>(wParam);
  const int channel = static_cast<int>(lParam);
  for (int row = 0; row < m_lstFile.GetItemCount(); ++row) {
    const RecFileItem* item = GetRowItem(row);
    if (item == nullptr || item->info.beginSecond > second || second >= item->info.endSecond) continue;
    const std::vector<int> channels = GetRecordChannels(item->info);
    if (std::find(channels.begin(), channels.end(), channel) == channels.end()) continue;
    if (item->nLocation == REC_LOC_LOCAL_DISK) return 0;
    StartRemotePlayback(item, channel, (second - item->info.beginSecond) * 1000);
    return 0;
  }
  return 0;
}
