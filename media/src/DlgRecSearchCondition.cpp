/*
 * Collects the search conditions, runs one search at a time and hands the files it finds to the
 * pane. A click goes through OnCommand to a Choose method, which keeps buttons and members in
 * step, or to an action such as OnSearch. StartSearch creates the search object, which answers by
 * messages: OnSearchFile filters and forwards a found file, and OnSearchMsg ends the search
 * through StopSearch. A non-null m_pSearch means that a search is running, and the search button
 * then offers to stop it. The searched vehicle is copied at the start, apart from the one
 * currently chosen.
 */
#include "DlgRecSearchCondition.h"

#include <cstring>
#include <iterator>

#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DlgDevList.h"
#include "DlgFtpTaskAdd.h"
#include "DlgFtpTaskSetUp.h"
#include "DlgRecSearchSubDB.h"
#include "GpsRecords.h"
#include "Language.h"
#include "MsgTip.h"
#include "RecFileItem.h"
#include "RecSearchMsg.h"
#include "Search.h"
#include "StringHelpers.h"
#include "UIManager.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

// Each of these three lists is one group of buttons with a single choice. OnCommand picks the
// handler by the list that holds the clicked id. A new button needs an entry here and a case in
// its Choose method, which takes an unknown id as its last case.
constexpr UINT kLocationIds[] = {CDlgRecSearchCondition::IDC_LOC_DEVICE, CDlgRecSearchCondition::IDC_LOC_DISK,
                                 CDlgRecSearchCondition::IDC_LOC_STORAGE, CDlgRecSearchCondition::IDC_LOC_DOWNLOAD};
constexpr UINT kFileTypeIds[] = {CDlgRecSearchCondition::IDC_TYPE_RECORDING, CDlgRecSearchCondition::IDC_TYPE_PICTURE,
                                 CDlgRecSearchCondition::IDC_TYPE_LOG, CDlgRecSearchCondition::IDC_TYPE_AUDIO};
constexpr UINT kRecordTypeIds[] = {CDlgRecSearchCondition::IDC_REC_NORMAL, CDlgRecSearchCondition::IDC_REC_ALARM,
                                   CDlgRecSearchCondition::IDC_REC_ALL};

// Captions from the language file: control, text.
constexpr struct {
  UINT id;
  int text;
} kCaptions[] = {
    {1249, 39602}, {1015, 39602}, {1250, 27030}, {1328, 20001}, {1323, 35005}, {1070, 35006}, {1247, 27098},
    {1043, 27003}, {1044, 27063}, {1045, 27004}, {1046, 27075}, {1240, 27064}, {1047, 27066}, {1048, 27065},
    {1049, 33023}, {1053, 84257}, {1248, 27032}, {1050, 27001}, {1051, 27002}, {1052, 27005}, {1252, 27097},
    {1127, 27009},
};

// The index here is also the index into m_grpFrames, so that array needs at least as many elements
// as this list.
constexpr UINT kFrameIds[] = {1249, 1250, 1247, 1240, 1248, 1252};

// The controls that a running search disables.
constexpr UINT kInputIds[] = {1015, 1326, 1325, 1324, 1242, 1243, 1241, 1244, 1238,
                              1239, 1251, 1253, 1245, 1246, 1203, 1545, 1128, 1129};

// Alarm-type entries offered with a vehicle: text, type.
constexpr struct {
  // The text is a language file number, and the type is what the combo box keeps as item data and
  // AlarmTypeMatches tests. Two entries share type 11, so they filter device files alike.
  int text;
  int type;
} kInsertedAlarms[] = {{31013, 11}, {31000, 11}, {30999, 164}, {31011, 9},
                       {31024, 15}, {31142, 155}, {31143, 157}, {31022, 66}};
// Offered for a vehicle with a recorder device when the inserted list is switched off. Its first
// entry has type 19, the type that the first input gets in the other list.
constexpr struct {
  int text;
  int type;
} kRecorderAlarms[] = {{16127, 19}, {31013, 11}, {31000, 11}, {30999, 164}, {31011, 9}, {31024, 15}, {31142, 155}};

// Eight inputs counted from type 19 give 19 to 26, exactly the range that AlarmTypeMatches maps to
// bits. With a higher limit a ninth input would get type 27, which matches no file there.
constexpr int kMaxIoAlarms = 8;
constexpr int kFirstIoAlarmType = 19;
constexpr int kPositionOnlyNet = 9;
constexpr int kAllAlarmTypes = 0;

// The search takes its times as seconds since midnight: 13:30:15 is 48615 and 23:59:59 is 86399.
int SecondOfDay(const COleDateTime& time) { return time.GetHour() * 3600 + time.GetMinute() * 60 + time.GetSecond(); }

// A time picker's value carries a date of its own. The day is taken from the date picker alone,
// and the date inside the time value is dropped.
COleDateTime Moment(const COleDateTime& date, const COleDateTime& time) {
  return COleDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(), time.GetMinute(),
                      time.GetSecond());
}

}  // namespace

// WM_REC_SEARCH_FILE has two payloads. It arrives here with a RecFileInfo and leaves for the pane
// with a RecFileItem, so the type behind wParam depends on the window that receives it.
BEGIN_MESSAGE_MAP(CDlgRecSearchCondition, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
ON_MESSAGE(WM_REC_SEARCH_MSG, OnSearchMsg)
ON_MESSAGE(WM_REC_SEARCH_FILE, OnSearchFile)
ON_MESSAGE(WM_REC_PLAY_OPTIONS_1078, OnPlayOptions1078)
ON_MESSAGE(WM_REC_ADD_FTP_TASK, OnAddFtpTask)
END_MESSAGE_MAP()

CDlgRecSearchCondition::CDlgRecSearchCondition(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_pSearch(nullptr),
      m_nDevId(-1),
      m_nChannel(-1),
      m_nSearchDevId(-1),
      m_nSearchChannel(-1),
      m_nLocation(REC_LOC_DEVICE),
      m_nFileType(REC_FILE_RECORDING),
      m_nRecordType(-1),
      m_stSearchBegin{},
      m_Options1078{},
      m_PlayOptions1078{},
      m_pOptions1078(nullptr),
      m_pFtpTaskAdd(nullptr),
      m_pFtpTasks(nullptr) {}

// The dialogs opened on demand are deleted here, after OnDestroy has closed their windows. Those
// never opened are still null, which delete accepts.
CDlgRecSearchCondition::~CDlgRecSearchCondition() {
  delete m_pSearch;
  delete m_pOptions1078;
  delete m_pFtpTaskAdd;
  delete m_pFtpTasks;
}

BOOL CDlgRecSearchCondition::OnInitDialog() {
  CDialog::OnInitDialog();
  // OnCtlColor hands this brush to the controls again and again, so it is a member that lives as
  // long as the dialog.
  m_brBack.CreateSolidBrush(CUIManager::Instance().GetRecSearchBkColor());
  // Subclassing ties the members to the template's controls. It has to come before the formats,
  // the day and the alarm types are set through them.
  m_dtDate.SubclassDlgItem(IDC_DATE, this);
  m_dtBegin.SubclassDlgItem(IDC_BEGIN, this);
  m_dtEnd.SubclassDlgItem(IDC_END, this);
  m_cbAlarmType.SubclassDlgItem(IDC_ALARM_TYPE, this);
  CUIManager& ui = CUIManager::Instance();
  for (size_t i = 0; i < std::size(kFrameIds); ++i) {
    m_grpFrames[i].SubclassDlgItem(kFrameIds[i], this);
    m_grpFrames[i].SetBackgroundColor(ui.GetRecSearchBkColor());
    m_grpFrames[i].SetCaptionColor(ui.GetColor(L"m_dwRGBHeadCtrlTextColor", RGB(255, 255, 255)));
    // Under the controls they frame.
    ::SetWindowPos(m_grpFrames[i].GetSafeHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  for (const auto& caption : kCaptions) SetDlgItemText(caption.id, LangText(caption.text));
  SetDlgItemText(IDC_OPTIONS_1078, L"部标选项");
  SetDlgItemText(IDC_FTP_TASKS, L"FTP任务配置");
  m_dtBegin.SetFormat(L"HH':'mm':'ss'");
  m_dtEnd.SetFormat(L"HH':'mm':'ss'");
  // For recordings ChooseFileType enables the record type buttons but checks none, so
  // ChooseRecordType follows it.
  ChooseFileType(IDC_TYPE_RECORDING);
  ChooseRecordType(IDC_REC_ALL);
  const COleDateTime today = COleDateTime::GetCurrentTime();
  // The default range is the whole of today, from 0:00:00 to 23:59:59.
  SetDay(today, COleDateTime(today.GetYear(), today.GetMonth(), today.GetDay(), 0, 0, 0),
         COleDateTime(today.GetYear(), today.GetMonth(), today.GetDay(), 23, 59, 59));
  ChooseLocation(IDC_LOC_DEVICE);
  FillAlarmTypes();
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // The same setting makes StartSearch use Search1078, the call that takes the choices made behind
  // the first of these buttons.
  const int dbMenu = config->IsOpenDbMenu() ? SW_SHOW : SW_HIDE;
  GetDlgItem(IDC_OPTIONS_1078)->ShowWindow(dbMenu);
  GetDlgItem(IDC_FTP_TASKS)->ShowWindow(dbMenu);
  // Hiding the list does not empty it. It is still filled, and SelectedAlarmType still reads it.
  const int alarmTypes = config->IsShowRecAlarmTypeSearch() ? SW_SHOW : SW_HIDE;
  GetDlgItem(IDC_ALARM_GROUP)->ShowWindow(alarmTypes);
  GetDlgItem(IDC_ALARM_TYPE)->ShowWindow(alarmTypes);
  return TRUE;
}

// The members are set even without a window; the pickers follow only if there is one. ReadTimes
// later reads the pickers back, so they decide what is searched.
void CDlgRecSearchCondition::SetDay(const COleDateTime& date, const COleDateTime& begin, const COleDateTime& end) {
  m_Date = date;
  m_BeginTime = begin;
  m_EndTime = end;
  if (!GetSafeHwnd()) return;
  m_dtDate.SetTime(date);
  m_dtBegin.SetTime(begin);
  m_dtEnd.SetTime(end);
}

// The column paints under its controls (the frames copy that background), so
// each erase has the controls draw again on top.
BOOL CDlgRecSearchCondition::OnEraseBkgnd(CDC* pDC) {
  CUIManager::Instance().DrawRecSearchBk(pDC, this);
  for (CWnd* child = GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
    child->Invalidate(FALSE);
  }
  return TRUE;
}

// The vehicle box is black on white whatever the style. Labels and buttons get transparent text
// over the column's brush, and the style's text colour only with UI style 1. Neither brush
// returned here is the caller's to delete.
HBRUSH CDlgRecSearchCondition::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (pWnd->GetDlgCtrlID() == IDC_VEHICLE) {
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  }
  if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_BTN) {
    pDC->SetBkMode(TRANSPARENT);
    if (CConfigSelvoINI::GetInstance()->GetUIStyle() == 1) {
      pDC->SetTextColor(CUIManager::Instance().GetColor(L"m_dwRGBHeadCtrlTextColor", RGB(255, 255, 255)));
    }
    return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CDlgRecSearchCondition::OnDestroy() {
  // Comes first because it still needs the form: WM_DESTROY arrives before the child controls are
  // gone, so the caption and the inputs can be reset, and the pane can take down its waiting
  // window.
  StopSearch();
  if (m_pOptions1078 != nullptr && m_pOptions1078->GetSafeHwnd()) m_pOptions1078->DestroyWindow();
  for (CWnd* window : {static_cast<CWnd*>(m_pFtpTaskAdd), static_cast<CWnd*>(m_pFtpTasks)}) {
    if (window != nullptr && window->GetSafeHwnd()) window->DestroyWindow();
  }
  CDialog::OnDestroy();
}

// Handles clicks only; other notifications and unknown ids go to CDialog. TRUE marks a click as
// dealt with.
BOOL CDlgRecSearchCondition::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  if (std::find(std::begin(kFileTypeIds), std::end(kFileTypeIds), id) != std::end(kFileTypeIds)) {
    ChooseFileType(id);
  } else if (std::find(std::begin(kLocationIds), std::end(kLocationIds), id) != std::end(kLocationIds)) {
    ChooseLocation(id);
  } else if (std::find(std::begin(kRecordTypeIds), std::end(kRecordTypeIds), id) != std::end(kRecordTypeIds)) {
    ChooseRecordType(id);
  } else if (id == IDC_CHOOSE_VEHICLE) {
    OnChooseVehicle();
  } else if (id == IDC_SEARCH) {
    OnSearch();
  } else if (id == IDC_OPTIONS_1078) {
    OnOptions1078();
  } else if (id == IDC_FTP_TASKS) {
    OnFtpTasks();
  } else {
    return CDialog::OnCommand(wParam, lParam);
  }
  return TRUE;
}

// Checks the one button and clears the rest of its group. Setting a check this way sends no click,
// so the Choose methods can call each other without coming back through OnCommand.
void CDlgRecSearchCondition::CheckOnly(const UINT* ids, size_t count, UINT id) {
  for (size_t i = 0; i < count; ++i) CheckDlgButton(ids[i], ids[i] == id ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgRecSearchCondition::ChooseLocation(UINT id) {
  CheckOnly(kLocationIds, std::size(kLocationIds), id);
  m_nLocation = id == IDC_LOC_DEVICE    ? REC_LOC_DEVICE
                : id == IDC_LOC_STORAGE ? REC_LOC_STORAGE_SVR
                : id == IDC_LOC_DISK    ? REC_LOC_LOCAL_DISK
                                        : REC_LOC_DOWNLOAD_SVR;
}

void CDlgRecSearchCondition::ChooseRecordType(UINT id) {
  CheckOnly(kRecordTypeIds, std::size(kRecordTypeIds), id);
  // 0 and 1 are compared with a found file's recordType in OnSearchFile; -1 lets both through.
  m_nRecordType = id == IDC_REC_NORMAL ? 0 : id == IDC_REC_ALARM ? 1 : -1;
}

// Applies the limits that a file type puts on the other choices. All locations are enabled again
// first, except for logs, which come from the device only, and the cases below then take away what
// does not fit. That lets a switch from pictures back to recordings free the disk button.
void CDlgRecSearchCondition::ChooseFileType(UINT id) {
  CheckOnly(kFileTypeIds, std::size(kFileTypeIds), id);
  const bool recording = id == IDC_TYPE_RECORDING;
  const bool log = id == IDC_TYPE_LOG;
  for (UINT location : kLocationIds) GetDlgItem(location)->EnableWindow(!log || location == IDC_LOC_DEVICE);
  GetDlgItem(IDC_REC_NORMAL)->EnableWindow(recording);
  GetDlgItem(IDC_REC_ALARM)->EnableWindow(recording);
  GetDlgItem(IDC_REC_ALL)->EnableWindow(recording);
  // The record type has no meaning for other files. Left at normal or alarm, it would make
  // OnSearchFile drop files by a choice the user can no longer change.
  if (!recording) ChooseRecordType(IDC_REC_ALL);
  switch (id) {
    case IDC_TYPE_PICTURE:
      SetDlgItemText(IDC_RECTYPE_GROUP, LangText(27067));
      m_nFileType = REC_FILE_PICTURE;
      // Choosing pictures moves the location from the local disk to the device. While IsOpenDbMenu
      // is true the disk button stays enabled, and picking it afterwards makes OnSearch send a
      // picture query instead of starting a search.
      if (m_nLocation == REC_LOC_LOCAL_DISK) ChooseLocation(IDC_LOC_DEVICE);
      if (!CConfigSelvoINI::GetInstance()->IsOpenDbMenu()) GetDlgItem(IDC_LOC_DISK)->EnableWindow(FALSE);
      break;
    case IDC_TYPE_AUDIO:
      SetDlgItemText(IDC_RECTYPE_GROUP, LangText(27116));
      m_nFileType = REC_FILE_AUDIO;
      break;
    case IDC_TYPE_LOG:
      SetDlgItemText(IDC_RECTYPE_GROUP, LangText(64107));
      m_nFileType = REC_FILE_LOG;
      ChooseLocation(IDC_LOC_DEVICE);
      break;
    default:
      SetDlgItemText(IDC_RECTYPE_GROUP, LangText(27032));
      m_nFileType = REC_FILE_RECORDING;
      break;
  }
}

// Stores the choice before anything else, because the text and the alarm list are both built from
// the members. SendMessage waits for its answer, so the results have been told of the vehicle
// before they are reset.
void CDlgRecSearchCondition::SelectVehicle(int devId, int channel) {
  m_nDevId = devId;
  m_nChannel = channel;
  ShowVehicleText();
  if (CWnd* pane = Pane()) {
    pane->SendMessage(WM_REC_VEHICLE_SELECTED, static_cast<WPARAM>(devId), 0);
    pane->SendMessage(WM_REC_SEARCH_RESET, 0, 0);
  }
  FillAlarmTypes();
}

// An unknown vehicle leaves the box and m_strIdno as they were. A channel of -1 stands for the
// whole vehicle and shows the name alone, as in Bus 7; otherwise the channel's name follows in
// brackets, as in Bus 7(CH2).
void CDlgRecSearchCondition::ShowVehicleText() {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nDevId);
  if (vehicle == nullptr) return;
  CString text;
  if (m_nChannel >= 0) {
    text.Format(L"%s(%s)", vehicle->GetName().GetString(), vehicle->GetChannelName(m_nChannel).GetString());
  } else {
    text.Format(L"%s", vehicle->GetName().GetString());
  }
  SetDlgItemText(IDC_VEHICLE, text);
  if (CDevBase* device = vehicle->GetMainDevice()) m_strIdno = device->GetIdnoText();
}

// Cancelling leaves the old choice in place. StartSearch calls this too when it has no vehicle,
// and reads the members again afterwards.
void CDlgRecSearchCondition::OnChooseVehicle() {
  CDlgDevList picker(this);
  picker.SetCheckBox(0);
  picker.SetShowChannels(1);
  if (picker.DoModal() != IDOK) return;
  // The picker answers the vehicle's own id; the search keeps its main device's.
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(picker.GetChosenId());
  if (vehicle != nullptr) SelectVehicle(vehicle->GetMainDevId(), picker.GetChosenChannel());
}

// The window is made on first use and then kept, so its state lasts between openings. It gets
// pointers to the two option members, which therefore have to outlive it, and gets them before
// Create so that they are there while it is set up.
void CDlgRecSearchCondition::OnOptions1078() {
  if (m_pOptions1078 == nullptr) {
    m_pOptions1078 = new CDlgRecSearchSubDB(this);
    m_pOptions1078->SetOptions(&m_Options1078, &m_PlayOptions1078, this);
    m_pOptions1078->Create(CDlgRecSearchSubDB::IDD, this);
    m_pOptions1078->CenterWindow();
  }
  m_pOptions1078->ShowWindow(SW_SHOW);
}

// The pane hands the playback choices on to the playback.
LRESULT CDlgRecSearchCondition::OnPlayOptions1078(WPARAM, LPARAM) {
  if (CWnd* pane = Pane()) {
    // The address of a member is passed, so the receiver may read it during the call but must not
    // free it.
    pane->SendMessage(WM_REC_PLAY_OPTIONS_1078, reinterpret_cast<WPARAM>(&m_PlayOptions1078), 0);
  }
  return 0;
}

// The editor takes the searched device, day, times, channel and 1078 choices;
// the alarm text is shown only, the mask sent stays the editor's own.
LRESULT CDlgRecSearchCondition::OnAddFtpTask(WPARAM, LPARAM) {
  if (m_pFtpTaskAdd == nullptr) {
    m_pFtpTaskAdd = new CDlgFtpTaskAdd(this);
    m_pFtpTaskAdd->Create(CDlgFtpTaskAdd::IDD, this);
    m_pFtpTaskAdd->CenterWindow(this);
  }
  // The device is the one now chosen, not the copy made for the search. The day and times are
  // those last set by SetDay or read by ReadTimes, so later changes in the pickers are not in
  // them.
  m_pFtpTaskAdd->m_strIdno = m_strIdno;
  m_pFtpTaskAdd->m_BeginDate = m_Date;
  m_pFtpTaskAdd->m_EndDate = m_Date;
  m_pFtpTaskAdd->m_BeginTime = m_BeginTime;
  m_pFtpTaskAdd->m_EndTime = m_EndTime;
  // Channels count from 0 here and from 1 in the editor, so the first channel becomes 1 and -1,
  // the whole vehicle, becomes 0.
  m_pFtpTaskAdd->m_nChannel = m_nChannel + 1;
  m_pFtpTaskAdd->m_nType = m_Options1078.ucResourceType;
  m_pFtpTaskAdd->m_nStream = m_Options1078.ucStreamType;
  m_pFtpTaskAdd->m_nStorage = m_Options1078.ucStorageType;
  m_pFtpTaskAdd->m_strAlarmText =
      FtpAlarmMaskText(uint64_t{m_Options1078.uAlarmMaskHigh} << 32 | m_Options1078.uAlarmMaskLow);
  // The fields above are plain members; this call brings them into the editor's controls, so it
  // has to follow them.
  m_pFtpTaskAdd->UpdateControls();
  m_pFtpTaskAdd->ShowWindow(SW_SHOW);
  return 0;
}

void CDlgRecSearchCondition::OnFtpTasks() {
  if (m_pFtpTasks == nullptr) {
    m_pFtpTasks = new CDlgFtpTaskSetUp(this);
    m_pFtpTasks->Create(CDlgFtpTaskSetUp::IDD, this);
    m_pFtpTasks->CenterWindow(this);
  }
  m_pFtpTasks->ShowWindow(SW_SHOW);
}

// Rebuilds the list for the current vehicle and keeps the selected type if the new list still has
// it. The inserted list goes before the recorder's, and without a vehicle only the entry for all
// types remains.
void CDlgRecSearchCondition::FillAlarmTypes() {
  if (!m_cbAlarmType.GetSafeHwnd()) return;
  // Read before ResetContent, which clears the selection too.
  const int previous = SelectedAlarmType();
  m_cbAlarmType.ResetContent();
  auto add = [this](const CString& text, int type) {
    const int index = m_cbAlarmType.AddString(text);
    // The type is stored at the index that AddString returns, so text and type stay together even
    // if the box sorts its entries.
    m_cbAlarmType.SetItemData(index, static_cast<DWORD_PTR>(type));
  };
  add(LangText(35008), kAllAlarmTypes);
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nDevId);
  if (vehicle != nullptr && CConfigSelvoINI::GetInstance()->IsInsertAlarm()) {
    for (const auto& alarm : kInsertedAlarms) add(LangText(alarm.text), alarm.type);
    // A vehicle with 10 inputs gets 8 entries, with types 19 to 26.
    const int inputs = std::min(vehicle->GetIoCount(), kMaxIoAlarms);
    for (int i = 0; i < inputs; ++i) add(vehicle->GetIoName(i), kFirstIoAlarmType + i);
  } else if (vehicle != nullptr && vehicle->HasRecorderDevice()) {
    for (const auto& alarm : kRecorderAlarms) add(LangText(alarm.text), alarm.type);
  }
  // Entry 0 is the fallback when the former type is not in the new list.
  int selected = 0;
  for (int i = 0; i < m_cbAlarmType.GetCount(); ++i) {
    if (static_cast<int>(m_cbAlarmType.GetItemData(i)) == previous) {
      selected = i;
      break;
    }
  }
  m_cbAlarmType.SetCurSel(selected);
}

// Without a window or a selection the answer is the type for all alarms, so callers need no check
// of their own.
int CDlgRecSearchCondition::SelectedAlarmType() {
  const int index = m_cbAlarmType.GetSafeHwnd() ? m_cbAlarmType.GetCurSel() : CB_ERR;
  return index == CB_ERR ? kAllAlarmTypes : static_cast<int>(m_cbAlarmType.GetItemData(index));
}

// Reads the pickers into the members and builds both moments on the one chosen day. The begin must
// lie before the end: 08:00:00 to 08:00:00 is refused with a message, and the focus goes to the
// end time.
bool CDlgRecSearchCondition::ReadTimes(COleDateTime* begin, COleDateTime* end) {
  if (!m_dtDate.GetTime(m_Date) || !m_dtBegin.GetTime(m_BeginTime) || !m_dtEnd.GetTime(m_EndTime)) return false;
  *begin = Moment(m_Date, m_BeginTime);
  *end = Moment(m_Date, m_EndTime);
  // Set before the comparison, so a refused range changes it as well.
  begin->GetAsSystemTime(m_stSearchBegin);
  if (*begin < *end) return true;
  ShowMsgTip(LangText(27029), L"", 0);
  m_dtEnd.SetFocus();
  return false;
}

void CDlgRecSearchCondition::OnSearch() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  if (config->IsOpenDbMenu() && m_nFileType == REC_FILE_PICTURE && m_nLocation == REC_LOC_LOCAL_DISK) {
    COleDateTime begin, end;
    if (!ReadTimes(&begin, &end)) return;
    // The query is on the heap because its ownership travels with the message: the pane passes it
    // to the results or deletes it. Without a pane it is deleted here.
    auto* query = new RecPictureQuery{};
    begin.GetAsSystemTime(query->stBegin);
    end.GetAsSystemTime(query->stEnd);
    query->nDevId = m_nDevId;
    query->nChannel = m_nChannel;
    if (CWnd* pane = Pane()) {
      pane->SendMessage(WM_REC_PICTURE_QUERY, reinterpret_cast<WPARAM>(query), 0);
    } else {
      delete query;
    }
    return;
  }
  // While a search runs, the button only offers to stop it; starting another takes a second click.
  // Should the search end by itself while the question is open, StopSearch finds m_pSearch null
  // and just resets the form.
  if (m_pSearch != nullptr) {
    if (ShowMsgTip(LangText(27025), L"", 1) == IDOK) StopSearch();
    return;
  }
  StartSearch();
}

// Checks and reads everything before it creates the search, so an early return leaves the form
// unlocked and m_pSearch null. The form is locked only once the search has really started.
void CDlgRecSearchCondition::StartSearch() {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nDevId);
  if (m_nLocation == REC_LOC_DEVICE && vehicle != nullptr) {
    static_assert(offsetof(_GPSVehicleState, Gps.uHeading) == 44, "state word of the GPS state");
    const _GPSVehicleState* state = vehicle->GetGpsState();
    // Bits 12 to 15 of the state word are compared, so 0x9123 yields 9 and the search is refused.
    // This matters only for files on the device; the other locations are searched regardless.
    if (state != nullptr && ((state->Gps.uHeading >> 12) & 0xF) == kPositionOnlyNet) {
      ShowMsgTip(LangText(10577), L"", 0);
      return;
    }
  }
  m_nSearchDevId = m_nDevId;
  m_nSearchChannel = m_nChannel;
  m_strSearchIdno = m_strIdno;
  CWaitCursor wait;
  COleDateTime begin, end;
  if (!ReadTimes(&begin, &end)) return;
  // The picker may have changed the members, so the copies made above are taken again. If the user
  // cancels, no device is found and the search ends quietly below.
  if (vehicle == nullptr) {
    OnChooseVehicle();
    m_nSearchDevId = m_nDevId;
    m_nSearchChannel = m_nChannel;
    vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nSearchDevId);
  }
  CDevBase* device = vehicle != nullptr ? vehicle->GetMainDevice() : nullptr;
  if (device == nullptr) return;
  m_strSearchIdno = device->GetIdnoText();
  m_pSearch = CreateRecSearch(m_nLocation, m_nFileType);
  if (m_pSearch == nullptr) return;
  // The window and its message numbers are set before the search starts, so that its first answer
  // already has somewhere to go.
  m_pSearch->SetOwner(GetSafeHwnd());
  m_pSearch->SetMessages(WM_REC_SEARCH_MSG, WM_REC_SEARCH_FILE);
  // The alarm type counts only when alarm recordings are chosen; otherwise a type left in the list
  // is ignored.
  const int alarmType = m_nRecordType == 1 ? SelectedAlarmType() : kAllAlarmTypes;
  int result = 0;
  // The local disk is searched with the plain call even when the 1078 choices are open to the
  // user.
  if (CConfigSelvoINI::GetInstance()->IsOpenDbMenu() && m_nLocation != REC_LOC_LOCAL_DISK) {
    result = m_pSearch->Search1078(m_strSearchIdno, m_nSearchChannel, m_nRecordType, m_Date.GetYear(),
                                   m_Date.GetMonth(), m_Date.GetDay(), SecondOfDay(m_BeginTime),
                                   SecondOfDay(m_EndTime), m_Options1078.uAlarmMaskLow, m_Options1078.uAlarmMaskHigh,
                                   m_Options1078.ucResourceType, m_Options1078.ucStreamType,
                                   m_Options1078.ucStorageType, alarmType);
  } else {
    result = m_pSearch->Search(m_strSearchIdno, m_nSearchChannel, m_nRecordType, m_Date.GetYear(), m_Date.GetMonth(),
                               m_Date.GetDay(), SecondOfDay(m_BeginTime), SecondOfDay(m_EndTime), alarmType);
  }
  if (result != 0) {
    // Nothing started: say so as a failed search would.
    delete m_pSearch;
    // StopSearch is not needed here, as the caption, the inputs and the waiting window have not
    // been changed yet.
    m_pSearch = nullptr;
    ShowMsgTip(LangText(27033) + GetErrorCodeText(result), L"", 0);
    return;
  }
  SetDlgItemText(IDC_SEARCH, LangText(27026));
  EnableInputs(FALSE);
  if (CWnd* pane = Pane()) {
    // The results are cleared first. The pane drops the alarm type from this message, so it
    // follows in one of its own.
    pane->SendMessage(WM_REC_SEARCH_RESET, static_cast<WPARAM>(m_nFileType), alarmType);
    pane->SendMessage(WM_REC_SEARCH_ALARM_TYPE, static_cast<WPARAM>(alarmType), 0);
    pane->SendMessage(WM_REC_SEARCH_BUSY, 1, 0);
  }
}

// Ends a search for whatever reason: stopped by the user, finished, failed, or the window closing.
// It may be called with no search running and then only resets the button and the inputs.
void CDlgRecSearchCondition::StopSearch() {
  if (m_pSearch != nullptr) {
    if (CWnd* pane = Pane(); pane != nullptr && pane->GetSafeHwnd()) pane->SendMessage(WM_REC_SEARCH_BUSY, 0, 0);
    m_pSearch->Stop();
    delete m_pSearch;
    // Null makes OnSearchMsg ignore messages that still arrive from this search.
    m_pSearch = nullptr;
  }
  if (!GetSafeHwnd()) return;
  SetDlgItemText(IDC_SEARCH, LangText(27009));
  EnableInputs(TRUE);
}

// Locks or frees the inputs around a search. Each id in the list is used without a check, so it
// must belong to a control in the dialog's template.
void CDlgRecSearchCondition::EnableInputs(BOOL enable) {
  for (UINT id : kInputIds) GetDlgItem(id)->EnableWindow(enable);
  if (!enable) return;
  // The file type's own limits stay.
  const UINT fileType = m_nFileType == REC_FILE_PICTURE ? IDC_TYPE_PICTURE
                        : m_nFileType == REC_FILE_AUDIO ? IDC_TYPE_AUDIO
                        : m_nFileType == REC_FILE_LOG   ? IDC_TYPE_LOG
                                                        : IDC_TYPE_RECORDING;
  // Kept in locals because ChooseFileType, called to bring back the type's limits, can change both
  // members.
  const int location = m_nLocation;
  const int recordType = m_nRecordType;
  ChooseFileType(fileType);
  if (location != m_nLocation) return;
  ChooseRecordType(recordType == 0 ? IDC_REC_NORMAL : recordType == 1 ? IDC_REC_ALARM : IDC_REC_ALL);
}

LRESULT CDlgRecSearchCondition::OnSearchMsg(WPARAM wParam, LPARAM lParam) {
  if (m_pSearch == nullptr || !m_pSearch->IsOpen()) return 0;
  if (wParam == STRELL_FILE_MSG_FAILED) {
    // The search is ended before the message is shown, so the waiting window is gone and the form
    // usable while the user reads it. The error code is in lParam and does not depend on the
    // deleted search.
    StopSearch();
    ShowMsgTip(LangText(27033) + GetErrorCodeText(static_cast<int>(lParam)), L"", 0);
  } else if (wParam == STRELL_FILE_MSG_FINISHED) {
    StopSearch();
  }
  return 0;
}

// Tests a file's alarm bits against the chosen type; a type not listed matches nothing.
bool CDlgRecSearchCondition::AlarmTypeMatches(int alarmType, int alarmBits) {
  if (alarmType == kAllAlarmTypes) return true;
  // Inputs use bits 16 to 23: type 19 tests bit 16, type 21 bit 18 and type 26 bit 23.
  if (alarmType >= 19 && alarmType <= 26) return (alarmBits & (1 << (alarmType - 19 + 16))) != 0;
  switch (alarmType) {
    // The mask 0x6 covers bits 1 and 2, and either one is enough.
    case 11: return (alarmBits & 0x6) != 0;
    case 164: return (alarmBits & (1 << 3)) != 0;
    case 9: return (alarmBits & (1 << 4)) != 0;
    case 15: return (alarmBits & (1 << 5)) != 0;
    case 155: return (alarmBits & (1 << 6)) != 0;
    case 157: return (alarmBits & (1 << 7)) != 0;
    case 66: return (alarmBits & (1 << 8)) != 0;
    default: return false;
  }
}

// Takes ownership of the found record, copies it into a new item and frees it. The item goes to
// the pane if it passes the filters and is deleted otherwise, so nothing is left over on either
// path.
LRESULT CDlgRecSearchCondition::OnSearchFile(WPARAM wParam, LPARAM lParam) {
  auto* found = reinterpret_cast<RecFileInfo*>(wParam);
  if (found == nullptr) return 0;
  auto* item = new RecFileItem{};
  std::memcpy(&item->info, found, sizeof(RecFileInfo));
  delete found;
  item->nFileType = m_nFileType;
  item->nLocation = m_nLocation;
  std::memset(item->info.devIdno, 0, sizeof(item->info.devIdno));
  // The record's device number is replaced by that of the searched device. Copying one byte less
  // than the cleared buffer holds keeps the final zero, even if a long number is cut.
  std::strncpy(item->info.devIdno, xWcharToAnsi(m_strSearchIdno).c_str(), sizeof(item->info.devIdno) - 1);
  bool passes = m_nRecordType == -1 || item->info.recordType == m_nRecordType;
  // Alarm bits are checked here for device files only; for other locations the alarm type has gone
  // into the search call alone.
  if (passes && m_nRecordType == 1 && m_nLocation == REC_LOC_DEVICE) {
    passes = AlarmTypeMatches(SelectedAlarmType(), item->info.alarmBits);
  }
  CWnd* pane = Pane();
  if (passes && pane != nullptr) {
    pane->SendMessage(WM_REC_SEARCH_FILE, reinterpret_cast<WPARAM>(item), lParam);
  } else {
    delete item;
  }
  return 0;
}

// Starts a search for a whole vehicle over a track's time span, filling in the form as if the user
// had done so. An unknown name still changes the day and the text but starts nothing.
void CDlgRecSearchCondition::SearchFromTrack(const COleDateTime& begin, const COleDateTime& end,
                                             const CString& vehicleName) {
  // Packs the time of day into one number that can be compared: 22:15:00 becomes 221500.
  const long beginHms = begin.GetHour() * 10000 + begin.GetMinute() * 100 + begin.GetSecond();
  const long endHms = end.GetHour() * 10000 + end.GetMinute() * 100 + end.GetSecond();
  const COleDateTime endTime =
      endHms > beginHms ? end : COleDateTime(begin.GetYear(), begin.GetMonth(), begin.GetDay(), 23, 59, 59);
  SetDay(begin, begin, endTime);
  SetDlgItemText(IDC_VEHICLE, vehicleName);
  if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByName(vehicleName)) {
    m_nDevId = vehicle->GetMainDevId();
    m_nChannel = -1;
    ShowVehicleText();
    FillAlarmTypes();
    // The usual rules apply: if a search is already running, the user is asked about stopping it
    // and no new one starts.
    OnSearch();
  }
}
