/*
 * Runs the search for a vehicle's past track and holds what the replay needs. OnSearch checks the
 * vehicle and the time range, SearchTrack clears the old track and starts m_Search, and the points
 * collect in m_Intake. When the query reports its end, OnQueryMsg saves the track to a file and
 * posts the message that starts the replay. The point list, m_DrawPoints, m_nReplayIndex and
 * m_nState belong together and are reset together by ClearPoints. The parent window learns of
 * progress through posted messages.
 */
#include "DlgPaneTrackBackControl.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "DlgDevCombobox.h"
#include "DlgWaiting.h"
#include "FileGPS.h"
#include "ImgBase.h"
#include "Language.h"
#include "LogWriter.h"
#include "MgrConfig.h"
#include "MsgTip.h"
#include "PackedTime.h"
#include "PathManager.h"
#include "RestartResume.h"
#include "SvrVersion.h"
#include "UIManager.h"
#include "UnitText.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

// Captions from the language file: control, text.
constexpr struct {
  UINT id;
  int text;
} kControlCaptions[] = {
    {1249, 39686}, {1250, 20001}, {1323, 35005}, {1070, 35006}, {1251, 39670}, {1312, 39663}, {1316, 39661},
    {1319, 39662}, {1322, 39631}, {1014, 27009}, {1089, 27015}, {1043, 20006}, {1328, 35025}, {1329, 35026},
    {1015, 39602}, {1368, 39511}, {1317, 39646}, {1320, 39647}, {1369, 39671}, {1410, 82000}, {1298, 20007},
    {1364, 20007}, {1330, 27109},
};

// InitControls attaches m_grpFrames[i] to the i-th id here, so that array needs at least as many
// elements.
constexpr UINT kFrameIds[] = {1249, 1250, 1251, 1368, 1369};
constexpr int kChooseVehicleText = 39675;
constexpr UINT kHiddenIds[] = {1133, 1043, 1328, 1329, 1015, 1091, 1090, 1408, 1409, 1537, 1298, 1140};
// Controls whose background stays their own.
constexpr UINT kOpaqueIds[] = {1133, 1003, 1406, 1407};

bool IsDarkColor(COLORREF colour) {
  // The weights add up to 1000, which is why the limit is 128 * 1000. The fallback column colour
  // RGB(160, 156, 156) gives 157196 and counts as light.
  return GetRValue(colour) * 299 + GetGValue(colour) * 587 + GetBValue(colour) * 114 < 128 * 1000;
}

// Amounts in the unit shown beside the box; DistanceInterval parses and converts them. The first
// entry, 0, means no distance interval.
constexpr const wchar_t* kDistanceItems[] = {L"0", L"0.01", L"0.05", L"0.1", L"0.5", L"1",
                                             L"3", L"5",    L"10",   L"30",  L"50"};
constexpr int kComboHeight = 24;
// A search that ends with fewer points is treated as having found no track.
constexpr int kMinTrackPoints = 3;
// Keeps a track file name, with its times, within what a file system takes
// even for characters of four bytes.
constexpr int kMaxNameInFileName = 48;

// Joins the date of one picker with the time of day of another. Day of week and milliseconds stay
// 0.
SYSTEMTIME MomentOf(const COleDateTime& date, const COleDateTime& time) {
  SYSTEMTIME moment = {};
  moment.wYear = static_cast<WORD>(date.GetYear());
  moment.wMonth = static_cast<WORD>(date.GetMonth());
  moment.wDay = static_cast<WORD>(date.GetDay());
  moment.wHour = static_cast<WORD>(time.GetHour());
  moment.wMinute = static_cast<WORD>(time.GetMinute());
  moment.wSecond = static_cast<WORD>(time.GetSecond());
  return moment;
}

int CompareMoments(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  // Ordered from year to second, so the first field that differs decides. Day of week and
  // milliseconds are left out and cannot make two equal moments differ.
  const WORD SYSTEMTIME::*fields[] = {&SYSTEMTIME::wYear, &SYSTEMTIME::wMonth,  &SYSTEMTIME::wDay,
                                      &SYSTEMTIME::wHour, &SYSTEMTIME::wMinute, &SYSTEMTIME::wSecond};
  for (auto field : fields) {
    if (a.*field != b.*field) return a.*field < b.*field ? -1 : 1;
  }
  return 0;
}

// Whole days between the dates, half a second away from zero then cut.
int DaysBetween(const COleDateTime& start, const COleDateTime& end) {
  // The time of day is dropped, so 23:00 on one day to 01:00 on the next counts as 1 day. The half
  // second covers a difference stored as slightly less than a whole number, which the cast would
  // cut to the day below.
  const COleDateTime a(start.GetYear(), start.GetMonth(), start.GetDay(), 0, 0, 0);
  const COleDateTime b(end.GetYear(), end.GetMonth(), end.GetDay(), 0, 0, 0);
  const double days = (b - a).GetTotalDays();
  const double half = 0.5 / 86400.0;
  return static_cast<int>(days >= 0 ? days + half : days - half);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgPaneTrackBackControl, CDialog)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_HSCROLL()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_TRACK_QUERY_MSG, OnQueryMsg)
ON_MESSAGE(WM_TRACK_QUERY_COUNT, OnQueryCount)
ON_MESSAGE(WM_DEVCOMBO_LOCATE, OnDevComboLocate)
ON_MESSAGE(WM_TRACK_LOAD_PERCENT, OnLoadPercent)
ON_MESSAGE(WM_TRACK_STOP_QUERY, OnStopQuery)
ON_MESSAGE(WM_TRACK_POINT, OnTrackPoint)
ON_MESSAGE(WM_TRACK_SELECT_POINT, OnSelectPointMsg)
ON_MESSAGE(WM_TRACK_PLAY_START, OnPlayStartMsg)
END_MESSAGE_MAP()

CDlgPaneTrackBackControl::CDlgPaneTrackBackControl(CWnd* pParent) : CDialog(IDD, pParent) {
  const COleDateTime now = COleDateTime::GetCurrentTime();
  m_StartDate = now;
  m_EndDate = now;
  m_StartTime = now;
  m_EndTime = now;
}

// OnDestroy has already destroyed the combo's window; what remains is the C++ object and the
// slider image.
CDlgPaneTrackBackControl::~CDlgPaneTrackBackControl() {
  delete m_pDevCombo;
  ReleaseImage(m_pSliderBack);
}

void CDlgPaneTrackBackControl::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_DateTimeCtrl(pDX, IDC_START_DATE, m_StartDate);
  DDX_DateTimeCtrl(pDX, IDC_END_DATE, m_EndDate);
  DDX_DateTimeCtrl(pDX, IDC_START_TIME, m_StartTime);
  DDX_DateTimeCtrl(pDX, IDC_END_TIME, m_EndTime);
  DDX_Text(pDX, IDC_PARKING, m_strParking);
  DDV_MaxChars(pDX, m_strParking, 4);
  DDX_Text(pDX, IDC_MILEAGE, m_strMileage);
}

int CDlgPaneTrackBackControl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDialog::OnCreate(lpCreateStruct) == -1) return -1;
  m_pDevCombo = new CDlgDevCombobox(this);
  // Creation may fail, which is why later uses of the combo also test its window handle.
  m_pDevCombo->Create(CDlgDevCombobox::IDD, this);
  m_pDevCombo->ShowWindow(SW_SHOW);
  return 0;
}

BOOL CDlgPaneTrackBackControl::OnInitDialog() {
  // Set before the base class call, which transfers the members into the pickers. The range
  // offered is the whole of today.
  m_StartTime.SetTime(0, 0, 0);
  m_EndTime.SetTime(23, 59, 59);
  CDialog::OnInitDialog();
  InitControls();
  m_Intake.SetWindows(GetSafeHwnd(), GetParent() != nullptr ? GetParent()->GetSafeHwnd() : nullptr);
  m_Draw.SetGapTracksEnabled(CConfigSelvoINI::GetInstance()->IsEnableTrackbackInvalidPoint() != 0);
  SetMileageUnit(CConfigSelvoINI::GetInstance()->GetSpeedUnit());
  UpdateButtons();
  PlaceCombo();
  // A restart the operator asked for comes back to the vehicle it searched.
  const CString resumed = CRestartResume::TakeTrackVehicle();
  if (!resumed.IsEmpty()) SetVehicleText(resumed);
  return TRUE;
}

void CDlgPaneTrackBackControl::InitControls() {
  CUIManager& ui = CUIManager::Instance();
  const COLORREF back = ui.GetColor(L"m_dwRGBHeadCtrlBKColor", RGB(160, 156, 156));
  const COLORREF text = ui.GetColor(L"m_dwRGBHeadCtrlTextColor", RGB(255, 255, 255));
  m_brBack.CreateSolidBrush(back);
  m_clrBack = back;
  for (size_t i = 0; i < std::size(kFrameIds); ++i) {
    m_grpFrames[i].SubclassDlgItem(kFrameIds[i], this);
    m_grpFrames[i].SetBackgroundColor(back);
    m_grpFrames[i].SetCaptionColor(text);
    ::SetWindowPos(m_grpFrames[i].GetSafeHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  m_dtStartDate.SubclassDlgItem(IDC_START_DATE, this);
  m_dtEndDate.SubclassDlgItem(IDC_END_DATE, this);
  m_dtStartTime.SubclassDlgItem(IDC_START_TIME, this);
  m_dtEndTime.SubclassDlgItem(IDC_END_TIME, this);
  m_dtStartTime.SetFormat(L"HH':'mm':'ss'");
  m_dtEndTime.SetFormat(L"HH':'mm':'ss'");
  m_cbDistance.SubclassDlgItem(IDC_DISTANCE, this);
  for (const wchar_t* item : kDistanceItems) m_cbDistance.AddString(item);
  m_cbDistance.SetCurSel(0);
  for (const auto& caption : kControlCaptions) SetDlgItemText(caption.id, LangText(caption.text));
  m_btnSearch.SubclassDlgItem(IDC_SEARCH, this);
  m_btnOpenFile.SubclassDlgItem(IDC_OPEN_FILE, this);
  m_chkLabels.SubclassDlgItem(IDC_SHOW_LABELS, this);
  m_chkSpeed.SubclassDlgItem(IDC_SHOW_SPEED, this);
  m_chkLabels.SetLabelColor(text);
  m_chkSpeed.SetLabelColor(text);
  m_sldSpeed.SubclassDlgItem(IDC_SPEED, this);
  m_sldSpeed.SetRange(1, 10);
  m_sldSpeed.SetPos(5);
  m_sldPosition.SubclassDlgItem(IDC_POSITION, this);
  m_sldPosition.SetRange(0, 100);
  m_sldPosition.SetProgressRange(0, 100);
  m_sldPosition.SetBackColor(ui.GetColor(L"m_dwRGBSliderBkColor", back));
  m_sldPosition.SetProgressColor(ui.GetColor(L"m_dwRGBSliderProgressColor", RGB(48, 48, 49)));
  m_sldPosition.SetChannelColor(ui.GetColor(L"m_dwRGBSliderChannelColor", RGB(111, 111, 111)));
  CheckRadioButton(IDC_MODE_NORMAL, IDC_MODE_FAST, IDC_MODE_NORMAL);
  // The tooltip has to exist before InitImageButton runs, because that adds each button to it.
  m_tip.Create(this, FALSE);
  m_tip.AddTool(&m_btnSearch, LangText(27009));
  InitImageButton(m_btnPlay, IDC_PLAY, L"track_control_play.jpg", L"track_control_play_over.jpg", 39605);
  InitImageButton(m_btnPause, IDC_PAUSE, L"track_control_pause.jpg", L"track_control_pause_over.jpg", 39606);
  InitImageButton(m_btnStop, IDC_STOP, L"track_control_stop.jpg", L"track_control_stop_over.jpg", 39608);
  InitImageButton(m_btnDelete, IDC_DELETE, L"Track_control_del.jpg", L"Track_control_del_over.jpg", 39609);
  InitImageButton(m_btnExport, IDC_EXPORT, L"Track_control_export.jpg", L"Track_control_export_over.jpg", 35016);
  InitImageButton(m_btnSaveLine, IDC_SAVE_LINE, L"Track_control_save.jpg", L"Track_control_save_over.jpg", 69414);
  InitImageButton(m_btnPrev, IDC_PREV, L"Track_control_back.jpg", L"Track_control_back_over.jpg", 39687);
  InitImageButton(m_btnNext, IDC_NEXT, L"Track_control_next.jpg", L"Track_control_next_over.jpg", 39688);
  for (UINT id : kHiddenIds) {
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  }
  const int step = CConfigSelvoINI::GetInstance()->IsShowTrackStep() != 0 ? SW_SHOW : SW_HIDE;
  m_btnPrev.ShowWindow(step);
  m_btnNext.ShowWindow(step);
  m_pSliderBack = CreateImage(IMAGE_KIND_GDIPLUS);
  // The image is optional: OnEraseBkgnd skips it when it is null or not valid.
  if (m_pSliderBack != nullptr) {
    m_pSliderBack->LoadFromFile(CPathManager::GetInstance()->GetThemeFolder() + L"track_control_bk.png");
  }
}

void CDlgPaneTrackBackControl::InitImageButton(CCxButton& button, UINT id, LPCTSTR normal, LPCTSTR over, int tip) {
  button.SubclassDlgItem(id, this);
  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  button.SetImages(theme + normal, theme + over);
  m_tip.AddTool(&button, LangText(tip));
}

// Works from the users of the points down to the points. The timer stops, the intake lets go of
// the charts and the search is closed before tracks and points are removed, because the charts
// hold plain pointers to the points. The base class comes last, while the members above are
// already at rest.
void CDlgPaneTrackBackControl::OnDestroy() {
  if (m_bTimerRunning) KillTimer(m_nTimerId);
  m_bTimerRunning = false;
  m_Intake.SetCharts(nullptr, nullptr);
  m_Search.Stop();
  m_Search.Close();
  m_nState = STATE_STOPPED;
  m_nReplayIndex = 0;
  DeleteTracks();
  m_Intake.ClearPoints();
  if (m_pDevCombo != nullptr && m_pDevCombo->GetSafeHwnd()) m_pDevCombo->DestroyWindow();
  m_brBack.DeleteObject();
  CDialog::OnDestroy();
}

void CDlgPaneTrackBackControl::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  PlaceCombo();
}

void CDlgPaneTrackBackControl::PlaceCombo() {
  CWnd* group = GetDlgItem(IDC_VEHICLE_GROUP);
  // A size message can come before the dialog's controls exist, so each window is tested.
  if (m_pDevCombo == nullptr || !m_pDevCombo->GetSafeHwnd() || group == nullptr) return;
  CRect rect;
  group->GetWindowRect(&rect);
  // The group's rectangle is in screen coordinates, while MoveWindow on a child expects the
  // parent's client coordinates.
  ScreenToClient(&rect);
  m_pDevCombo->MoveWindow(rect.left + 10, rect.top + 20, rect.Width() - 20, kComboHeight);
}

BOOL CDlgPaneTrackBackControl::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillRect(&client, &m_brBack);
  if (m_pSliderBack != nullptr && m_pSliderBack->IsValid() && m_sldPosition.GetSafeHwnd()) {
    CRect slider;
    m_sldPosition.GetWindowRect(&slider);
    ScreenToClient(&slider);
    m_pSliderBack->DrawStretch(pDC->GetSafeHdc(), slider);
  }
  // The frames copy the column's background from under themselves, so the
  // column does not clip its children: they draw again on top of each erase.
  for (CWnd* child = GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
    // FALSE leaves out the child's own erase; it only has to paint again over the new background.
    child->Invalidate(FALSE);
  }
  return TRUE;
}

HBRUSH CDlgPaneTrackBackControl::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  const UINT id = static_cast<UINT>(pWnd->GetDlgCtrlID());
  // The order of the tests matters. The two text fields are white whatever the skin, the ids in
  // kOpaqueIds keep the default look, and only then do the other statics and buttons become
  // transparent over the column's brush.
  if (id == IDC_MILEAGE || id == IDC_VEHICLE_NAME) {
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  }
  if (std::find(std::begin(kOpaqueIds), std::end(kOpaqueIds), id) != std::end(kOpaqueIds)) {
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  }
  if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_BTN) {
    pDC->SetBkMode(TRANSPARENT);
    if (CConfigSelvoINI::GetInstance()->GetUIStyle() == 1) {
      pDC->SetTextColor(CUIManager::Instance().GetColor(L"m_dwRGBHeadCtrlTextColor", RGB(255, 255, 255)));
    } else if (IsDarkColor(m_clrBack)) {
      // A skin whose column is dark keeps the labels readable in any style.
      pDC->SetTextColor(RGB(255, 255, 255));
    }
    return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

BOOL CDlgPaneTrackBackControl::PreTranslateMessage(MSG* pMsg) {
  m_tip.RelayEvent(pMsg);
  // Returning here keeps Enter and Escape from the dialog's default handling, which would turn
  // them into OK and Cancel. The message is still dispatched to the control with the focus.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return FALSE;
  // Marks the end of an export and unlocks the buttons. Only queued messages pass through
  // PreTranslateMessage, so this one must be posted, not sent.
  if (pMsg->message == WM_USER && pMsg->wParam == kExportDoneCode) {
    EnableExportLockedButtons(TRUE);
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// The commands that would change or export the point list while an export
// reads it.
void CDlgPaneTrackBackControl::EnableExportLockedButtons(BOOL enable) {
  for (UINT id : {IDC_EXPORT, IDC_DELETE, IDC_SEARCH, IDC_OPEN_FILE, IDC_SAVE_LINE}) EnableButton(id, enable);
}

BOOL CDlgPaneTrackBackControl::OnCommand(WPARAM wParam, LPARAM lParam) {
  // BN_CLICKED is 0, and so is the high word of a menu command; a menu item with one of these ids
  // would be handled here too.
  if (HIWORD(wParam) != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_SEARCH: OnSearch(); return TRUE;
    case IDC_PLAY: OnPlay(); return TRUE;
    case IDC_PAUSE: PausePlay(); return TRUE;
    case IDC_STOP: OnStop(); return TRUE;
    case IDC_PREV: OnPrevPoint(); return TRUE;
    case IDC_NEXT: OnNextPoint(); return TRUE;
    case IDC_MODE_NORMAL:
      m_nMode = m_nRadioMode = MODE_NORMAL;
      UpdateButtons();
      return TRUE;
    case IDC_MODE_FAST:
      // OnQueryMsg looks at this mode when a query ends and then copies the points to the charts
      // in one go.
      m_nMode = m_nRadioMode = MODE_FAST;
      UpdateButtons();
      return TRUE;
    // The flag is flipped here, not read from the check box, so the two must start out in
    // agreement.
    case IDC_SHOW_LABELS: m_bConfirmed = !m_bConfirmed; return TRUE;
    case IDC_SHOW_SPEED: OnSpeedCheck(); return TRUE;
    case IDC_DELETE: OnDelete(); return TRUE;
    case IDC_EXPORT: OnExport(); return TRUE;
    case IDC_SAVE_LINE: OnSaveAsLine(); return TRUE;
    case IDC_OPEN_FILE: OnLoadFile(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

void CDlgPaneTrackBackControl::SetMileageUnit(int unit) {
  static constexpr int kUnitTexts[] = {39037, 39036, 39074};
  // An unknown unit leaves the current one and its label unchanged. The stored value also decides
  // how DistanceInterval converts.
  if (unit >= 0 && unit < 3) {
    m_nSpeedUnit = unit;
    SetDlgItemText(IDC_DISTANCE_UNIT, LangText(kUnitTexts[unit]));
  }
  if (GetSafeHwnd()) Invalidate();
}

CString CDlgPaneTrackBackControl::GetVehicleText() const {
  CString text;
  if (m_pDevCombo != nullptr && m_pDevCombo->GetSafeHwnd()) m_pDevCombo->GetCombo().GetWindowText(text);
  return text;
}

void CDlgPaneTrackBackControl::SetVehicleText(const CString& text) {
  if (m_pDevCombo != nullptr && m_pDevCombo->GetSafeHwnd()) m_pDevCombo->GetCombo().SetWindowText(text);
}

// Each moment fills both a date and a time member. The members are set even without a window, but
// OnInitDialog later replaces the times, not the dates, with its whole-day range.
void CDlgPaneTrackBackControl::SetRange(const COleDateTime& begin, const COleDateTime& end) {
  m_StartDate = begin;
  m_StartTime = begin;
  m_EndDate = end;
  m_EndTime = end;
  if (GetSafeHwnd()) UpdateData(FALSE);
}

void CDlgPaneTrackBackControl::GetRange(COleDateTime* begin, COleDateTime* end) const {
  // Reads the members, not the pickers, so the result is as fresh as the last UpdateData(TRUE) or
  // SetRange.
  const SYSTEMTIME a = MomentOf(m_StartDate, m_StartTime);
  const SYSTEMTIME b = MomentOf(m_EndDate, m_EndTime);
  *begin = COleDateTime(a);
  *end = COleDateTime(b);
}

int CDlgPaneTrackBackControl::ShowTip(const CString& text, int type) { return ShowMsgTip(text, L"", type); }

// ---- Search --------------------------------------------------------------------------------------

void CDlgPaneTrackBackControl::OnSearch() {
  // Brings the pickers' current values into the members that the range checks below read.
  UpdateData(TRUE);
  // The search button doubles as the cancel button while a query runs.
  if (m_Search.IsSearching()) {
    CancelSearch();
    return;
  }
  CString name;
  if (m_pDevCombo != nullptr) m_pDevCombo->GetSelectedName(&name);
  if (name.IsEmpty()) {
    ShowTip(LangText(kChooseVehicleText), 0);
    return;
  }
  // The box offers vehicles by their own id; the replay keeps their main device's.
  const int vehicleId = m_pDevCombo->GetSelectedId();
  CVehicleBase* vehicle = vehicleId == -1 ? nullptr : CVMgrVehicle::GetInstance()->FindById(vehicleId);
  if (vehicle == nullptr) {
    ShowTip(LangText(27094), 0);
    return;
  }
  SetDlgItemText(IDC_VEHICLE_NAME, vehicle->GetName());
  m_nDevId = vehicle->GetMainDevId();
  NotifyParent(WM_TRACK_VEHICLE, static_cast<WPARAM>(m_nDevId));
  m_pVehicle = vehicle;
  const SYSTEMTIME begin = MomentOf(m_StartDate, m_StartTime);
  const SYSTEMTIME end = MomentOf(m_EndDate, m_EndTime);
  // An end equal to the start is refused as well, since the range would be empty.
  if (CompareMoments(begin, end) >= 0) {
    ShowTip(LangText(27029), 0);
    m_dtEndTime.SetFocus();
    return;
  }
  // Counts calendar dates, not hours: with the setting on, 1 March to 3 March passes as 2 days,
  // while 1 March to 4 March makes 3 and is refused.
  if (DaysBetween(m_StartDate, m_EndDate) >= 3 && CConfigSelvoINI::GetInstance()->IsTrackbackMoreThanThreeDays()) {
    ShowTip(LangText(26021), 0);
    return;
  }
  SearchTrack(vehicle, begin, end);
}

int CDlgPaneTrackBackControl::DistanceInterval(const CString& text, int speedUnit) {
  const double value = text.IsEmpty() ? 0.0 : _wtof(text);
  if (value == 0.0) return 0;
  // Turns the chosen unit into metres and cuts the fraction: "0.5" with unit 1 is 0.5 * 1.6093 *
  // 1000 = 804.65, so 804. Empty or unreadable text gives 0.
  const double factor = speedUnit == 1 ? 1.6093 : speedUnit == 2 ? 1.852 : 1.0;
  return static_cast<int>(value * factor * 1000);
}

void CDlgPaneTrackBackControl::SearchTrack(CVehicleBase* vehicle, const SYSTEMTIME& begin, const SYSTEMTIME& end) {
  CString parkingText;
  GetDlgItemText(IDC_PARKING, parkingText);
  // An entry of 5 becomes 300; an empty field becomes 0.
  const int parking = _wtoi(parkingText) * 60;
  CString distanceText;
  if (m_cbDistance.GetCurSel() >= 0) m_cbDistance.GetLBText(m_cbDistance.GetCurSel(), distanceText);
  const int distance = DistanceInterval(distanceText, m_nSpeedUnit);
  const CString idno = CSvrVersion::IsVersion2() ? vehicle->GetName() : vehicle->GetMainDevIdnoText();
  // The old track has to be gone before Start, since the new query's points go into the same
  // intake.
  ClearAll();
  m_bCancelled = false;
  m_Draw.ResetDeviceFilter();
  m_strTrackVehicle = vehicle->GetName();
  // Kept as a member because the file is written only later, when OnQueryMsg sees the end of the
  // query.
  m_strFileName = TrackTitle(m_strTrackVehicle, begin, end) + L".gps";
  // Stays up until OnQueryMsg receives a failure or end report, or CancelSearch hides it.
  CDlgWaiting::GetInstance()->ShowWaitingWindow(static_cast<DWORD>(-1), FALSE);
  m_Search.SetParam(idno, begin, end, distance, parking, 1);
  m_Search.Start();
  UpdateButtons();
}

CString CDlgPaneTrackBackControl::TrackTitle(const CString& vehicleName, const SYSTEMTIME& begin,
                                             const SYSTEMTIME& end) {
  // The times use dashes because Windows allows no colon in a file name. A whole day reads "name
  // 2024-03-05 00-00-00~2024-03-05 23-59-59".
  const CString namePart = CMgrConfig::ToFolderComponent(vehicleName).Left(kMaxNameInFileName);
  CString title;
  title.Format(L"%s %d-%02d-%02d %02d-%02d-%02d~%d-%02d-%02d %02d-%02d-%02d", namePart.GetString(), begin.wYear,
               begin.wMonth, begin.wDay, begin.wHour, begin.wMinute, begin.wSecond, end.wYear, end.wMonth, end.wDay,
               end.wHour, end.wMinute, end.wSecond);
  return title;
}

// The searched range may run far past the last point: the title of an export
// names the time its points really span.
CString CDlgPaneTrackBackControl::GetDataSpanTitle() {
  const std::vector<_VehicleTrack_S*> points = m_Intake.CopyPoints();
  if (points.empty()) return CString();
  // Compares the decoded times, so the points need not be in order. The copied vector holds
  // pointers only; the points themselves are not duplicated.
  const auto [first, last] = std::minmax_element(points.begin(), points.end(), [](const auto* a, const auto* b) {
    return PackedTimeToTime(a->Gps.Time) < PackedTimeToTime(b->Gps.Time);
  });
  return TrackTitle(m_strTrackVehicle, PackedTimeToSystemTime((*first)->Gps.Time),
                    PackedTimeToSystemTime((*last)->Gps.Time));
}

void CDlgPaneTrackBackControl::CancelSearch() {
  if (!m_Search.IsSearching()) return;
  // Set before Stop, so that a failure report arriving afterwards shows no error tip.
  m_bCancelled = true;
  m_Search.Stop();
  UpdateButtons();
  ClearAll();
  CDlgWaiting::GetInstance()->Show(FALSE);
}

void CDlgPaneTrackBackControl::ClearAll() {
  // With no points none of the resets below run, and the parent gets no message.
  if (m_Intake.GetPointCount() == 0) return;
  // The replay stops and the drawn tracks go before the points they were made from are cleared.
  StopReset();
  NotifyParent(WM_TRACK_CLEARED);
  DeleteTracks();
  ClearPoints();
  UpdateButtons();
  SetReceivedPercent(0);
  m_nReplayIndex = 0;
  // The points are gone by now, so the count sent is 0.
  NotifyParent(WM_TRACK_PROGRESS, static_cast<WPARAM>(m_Intake.GetPointCount()));
}

void CDlgPaneTrackBackControl::ClearPoints() {
  m_Intake.ClearPoints();
  m_DrawPoints.clear();
  // clear() alone would keep the memory of a long track allocated.
  m_DrawPoints.shrink_to_fit();
  m_nReplayIndex = 0;
  m_nState = STATE_STOPPED;
}

void CDlgPaneTrackBackControl::SetReceivedPercent(int percent) {
  // This is the received part drawn on the slider, from 0 to 100. It is separate from the slider's
  // own position.
  m_sldPosition.SetProgressPos(percent);
  m_sldPosition.Invalidate(FALSE);
}

void CDlgPaneTrackBackControl::NotifyParent(UINT message, WPARAM wParam, LPARAM lParam) {
  // Posted, so the parent handles it after the current handler has returned. Without a parent
  // nothing is sent.
  if (CWnd* parent = GetParent()) parent->PostMessage(message, wParam, lParam);
}

LRESULT CDlgPaneTrackBackControl::OnQueryCount(WPARAM wParam, LPARAM) {
  NotifyParent(WM_TRACK_TOTAL, wParam);
  return 0;
}

LRESULT CDlgPaneTrackBackControl::OnDevComboLocate(WPARAM wParam, LPARAM) {
  if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(static_cast<int>(wParam))) {
    // As in OnSearch, the id from the box is the vehicle's own and is exchanged for that of its
    // main device.
    m_nDevId = vehicle->GetMainDevId();
  }
  return 0;
}

LRESULT CDlgPaneTrackBackControl::OnLoadPercent(WPARAM wParam, LPARAM) {
  SetReceivedPercent(static_cast<int>(wParam));
  return 0;
}

LRESULT CDlgPaneTrackBackControl::OnStopQuery(WPARAM, LPARAM) {
  m_Search.Stop();
  UpdateButtons();
  return 0;
}

LRESULT CDlgPaneTrackBackControl::OnTrackPoint(WPARAM wParam, LPARAM) {
  if (auto* point = reinterpret_cast<_VehicleTrack_S*>(wParam)) m_Intake.OnSearchGPSData(point);
  return 0;
}

LRESULT CDlgPaneTrackBackControl::OnQueryMsg(WPARAM wParam, LPARAM lParam) {
  const int code = static_cast<int>(wParam);
  if (code == 1) {
    CDlgWaiting::GetInstance()->Show(FALSE);
    // After a cancel by the user the failure is not reported; the waiting window is hidden and the
    // slider enabled in either case.
    if (!m_bCancelled) {
      m_Search.Stop();
      CString text;
      text.Format(L"%s:%s", LangText(39620).GetString(), GetErrorMessage(static_cast<int>(lParam)).GetString());
      ShowTip(text, 0);
      m_bCancelled = false;
      UpdateButtons();
    }
    m_sldPosition.EnableWindow(TRUE);
    return 0;
  }
  if (code != 3) return 0;
  CDlgWaiting::GetInstance()->Show(FALSE);
  m_Search.Stop();
  const int count = m_Intake.GetPointCount();
  // Two points or fewer are discarded, and the slider and its progress go back to 0. Nothing is
  // saved and no replay starts.
  if (count < kMinTrackPoints) {
    ClearPoints();
    UpdateButtons();
    m_sldPosition.SetPos(0);
    SetReceivedPercent(0);
    ShowTip(LangText(39621), 0);
    return 0;
  }
  // Asked before SetTotal stores the count, so it tells whether a total was known earlier. Only if
  // not is the parent sent the count below.
  const bool totalKnown = m_Intake.IsTotalKnown();
  m_Intake.SetTotal(count);
  if (m_nMode == MODE_FAST) CopyPointsToCharts();
  if (!totalKnown) NotifyParent(WM_TRACK_TOTAL, static_cast<WPARAM>(count));
  const CString vehicleName = m_pVehicle != nullptr ? m_pVehicle->GetName() : CString();
  // A failed save is only logged; the replay starts all the same, since the points are in memory.
  if (!CFileGPS::GetInstance()->SaveTrack(m_nDevId, vehicleName, m_strFileName, m_Intake.CopyPoints())) {
    CLogWriter::GetInstance()->Log(1, L"CDlgPaneTrackBackControl::SaveTrack not saved [%s]", m_strFileName.GetString());
  }
  // Posted, so the replay begins only after this handler has finished.
  PostMessage(WM_TRACK_PLAY_START);
  UpdateButtons();
  NotifyParent(WM_TRACK_PROGRESS, static_cast<WPARAM>(count));
  ShowMileage();
  return 0;
}

void CDlgPaneTrackBackControl::ShowMileage() {
  const int first = m_Intake.GetFirstGood();
  const int last = m_Intake.GetLastGood();
  // No good point at all gives a negative `last`, and a single one gives equal indexes; the
  // mileage field is then left as it is.
  if (last < 0 || last == first) return;
  const _VehicleTrack_S* point = m_Intake.GetPoint(last);
  if (point == nullptr) return;
  // Uses the last good point's own uDistance, not its difference from the first: 12345 is passed
  // on as 12.345.
  SetDlgItemText(IDC_MILEAGE, FormatDistance(point->uDistance / 1000.0, true));
}
