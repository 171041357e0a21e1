// The replay half of the track control: timer and states, the map track and
// its markers, the sliders, the buttons and the replay commands.
#include <algorithm>

#include "CommonUtility.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DevStatusText.h"
#include "DlgGPSRecord.h"
#include "DlgPaneMap.h"
#include "DlgPaneTrackBackControl.h"
#include "FileGPS.h"
#include "Language.h"
#include "LogWriter.h"
#include "MapObjKind.h"
#include "MsgTip.h"
#include "PackedTime.h"
#include "PathManager.h"
#include "SvrVersion.h"
#include "TrakonDlg.h"
#include "WndTrackBackInfo.h"
#include "UnitText.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VehicleTip.h"
#include "vuzedar.h"

namespace {

// Bit 13 has the value 8192 (0x2000); ClassifyPoint tests it in the first status word.
constexpr int kStoppedBit = 1 << 13;

// The pattern is fetched at run time with "d" as its conversion, so the compiler cannot check it
// against the argument; seconds has to stay an int.
CString ParkingText(int seconds) {
  CString format;
  CLanguage::GetInstance()->GetFormat(format, 39634, L"d");
  CString text;
  text.Format(format, seconds);
  return text;
}

}  // namespace

// Null when no vehicle is set, as after loading a file whose vehicle was not found. ClassifyPoint
// then reports no alarms.
CDevBase* CDlgPaneTrackBackControl::MainDevice() const {
  return m_pVehicle != nullptr ? m_pVehicle->GetMainDevice() : nullptr;
}

// Stopped wins over alarm: a status word of 0x2001 gives kClassStopped before any alarm is looked
// at. Otherwise the point counts as an alarm when formatting its status yields alarm text; the
// other two texts are thrown away. 0 means an ordinary point, or one that cannot be judged without
// a device.
int CDlgPaneTrackBackControl::ClassifyPoint(const _VehicleTrack_S& point, CDevBase* device) {
  if ((point.Gps.nStatus[0] & kStoppedBit) != 0) return kClassStopped;
  if (device == nullptr) return 0;
  CString status, alarm, extra;
  FormatVehicleStatus(&point.Gps, device, status, alarm, extra, true);
  return alarm.IsEmpty() ? 0 : kClassAlarm;
}

// ---- States --------------------------------------------------------------------------------------

void CDlgPaneTrackBackControl::OnPlay() {
  if (m_nState == STATE_PAUSED) {
    StartPlay();
  } else if (m_nState == STATE_PLAYING) {
    PausePlay();
  } else {
    RestartPlay();
  }
  UpdateButtons();
}

// Makes the same choice as OnPlay but leaves the final button refresh to the caller. Despite the
// name, a playing replay is paused here, which is what OnTimer relies on when it runs out of
// points during a search.
void CDlgPaneTrackBackControl::ResumeByState() {
  if (m_nState == STATE_PAUSED) {
    StartPlay();
  } else if (m_nState == STATE_PLAYING) {
    PausePlay();
  } else {
    RestartPlay();
  }
}

// Keeps m_nReplayIndex and the map track, so a later StartPlay goes on from the same point.
void CDlgPaneTrackBackControl::PausePlay() {
  if (m_bTimerRunning) KillTimer(m_nTimerId);
  m_bTimerRunning = false;
  m_nState = STATE_PAUSED;
  UpdateButtons();
  NotifyParent(WM_TRACK_PLAY_STATE, STATE_PAUSED);
}

// Unlike StopReset alone, this also takes the track off the map. The timer is killed first so that
// no new tick is raised for a track being deleted, and the parent is told last, when m_nState is
// already STATE_STOPPED.
void CDlgPaneTrackBackControl::OnStop() {
  if (m_bTimerRunning) KillTimer(m_nTimerId);
  m_bTimerRunning = false;
  DeleteTracks();
  StopReset();
  NotifyParent(WM_TRACK_PLAY_STATE, static_cast<WPARAM>(m_nState));
}

// Serves both a fresh start and a resume. It does not touch m_nReplayIndex, so playing begins
// wherever that index stands.
void CDlgPaneTrackBackControl::StartPlay() {
  m_sldPosition.SetRange(0, m_Intake.GetTotal(), FALSE);
  // Sent before m_nState changes, so the parent receives the state being left, not STATE_PLAYING.
  NotifyParent(WM_TRACK_PLAY_STATE, static_cast<WPARAM>(m_nState));
  m_nState = STATE_PLAYING;
  UpdateButtons();
  // A zero track handle means nothing has been made on the map yet: a first start, or one after
  // DeleteTracks. A missing vehicle is reported but does not end the replay; it goes on with icon
  // -1.
  if (m_Draw.GetTrack() == 0) {
    int icon = -1;
    if (m_pVehicle == nullptr) {
      MessageBox(L"Device of selected track is not exists in current account. ", L"", MB_OK);
    } else {
      icon = m_pVehicle->GetIconType();
      CLogWriter::GetInstance()->Log(2, L"CDlgPaneTrackBackControl::FirstTrack[nImage;%d]", icon);
    }
    if (m_pMapPane != nullptr) m_Draw.SetMap(m_pMapPane->GetMapHandle());
    m_Draw.MakeTracks(icon);
  } else {
    // Gap slots left empty by an earlier pass are made again.
    m_Draw.MakeTracks(-1);
  }
  // Set the id only while no timer runs: SetReplayTimer kills by m_nTimerId, so changing it under
  // a running timer would leave the old timer ticking.
  m_nTimerId = m_nMode == MODE_FAST ? TIMER_FAST : TIMER_NORMAL;
  // A normal replay plays at the speed its slider shows, also after a pause,
  // a new search or a loaded file.
  m_nInterval = m_nMode == MODE_FAST ? kFastIntervalMs : IntervalOfSpeed(std::max(m_sldSpeed.GetPos(), 1));
  SetReplayTimer();
}

// Restarts the clock as well as the timer. With the last tick set to now and the owed time
// cleared, time spent paused or at another speed is not counted as points that fell due.
void CDlgPaneTrackBackControl::SetReplayTimer() {
  if (m_bTimerRunning) KillTimer(m_nTimerId);
  SetTimer(m_nTimerId, static_cast<UINT>(m_nInterval), nullptr);
  m_bTimerRunning = true;
  m_dwLastFrameTick = ::GetTickCount();
  m_dwOwedMs = 0;
}

// Rewinds to the first point but leaves the track on the map, so a replay that reaches its end
// stays visible until the next RestartPlay or OnStop removes it.
void CDlgPaneTrackBackControl::StopReset() {
  if (m_bTimerRunning) KillTimer(m_nTimerId);
  m_bTimerRunning = false;
  m_nState = STATE_STOPPED;
  UpdateButtons();
  m_sldPosition.SetPos(0);
  m_sldPosition.Invalidate(FALSE);
  m_nReplayIndex = 0;
  NotifyParent(WM_TRACK_STOPPED);
}

// With fewer than three points nothing happens and the state stays as it was. The index is not
// rewound here: it is the 0 left by StopReset, or the place the user dragged the position slider
// to while stopped.
void CDlgPaneTrackBackControl::RestartPlay() {
  if (m_Intake.GetPointCount() < 3) return;
  // Makes the next UpdateMarkerInfo call select its marker. DeleteTracks then forgets any open
  // tip, so CloseEarlierTip cannot use up the flag on an old marker.
  m_bSelectOnce = true;
  NotifyParent(WM_TRACK_PLAY_START, static_cast<WPARAM>(m_Intake.IsGpsDistance()));
  DeleteTracks();
  StartPlay();
}

// Drops the pane's copied point list and the remembered tip along with the map track, as both
// refer to what was drawn. A key of -1 means no tip is open.
void CDlgPaneTrackBackControl::DeleteTracks() {
  m_Draw.DeleteTracks();
  m_DrawPoints.clear();
  m_openTip = {-1, 0};
}

// With labels shown a start, parked or end marker opens its information; the
// replay closes it when it moves on, so tips of passed points never pile up.
void CDlgPaneTrackBackControl::CloseEarlierTip(int index) {
  // Copies the pair, since m_openTip is reset before the old key and kind are used to hide that
  // marker's information.
  const auto [key, kind] = m_openTip;
  if (key < 0 || key == index) return;
  m_openTip = {-1, 0};
  const _VehicleTrack_S* point = m_Intake.GetPoint(key);
  if (point != nullptr) UpdateMarkerInfo(key, *point, kind, 0);
}

// Only ever starts or resumes. A request during play is ignored, where OnPlay would pause.
LRESULT CDlgPaneTrackBackControl::OnPlayStartMsg(WPARAM, LPARAM) {
  if (m_nState == STATE_PLAYING) return 0;
  if (m_nState == STATE_PAUSED) {
    StartPlay();
  } else {
    RestartPlay();
  }
  UpdateButtons();
  return 0;
}

void CDlgPaneTrackBackControl::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != TIMER_NORMAL && nIDEvent != TIMER_STEP && nIDEvent != TIMER_FAST) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  const int count = m_Intake.GetPointCount();
  // There are points left to show. When the index has reached the count, a running search may
  // still deliver more, so the replay pauses instead of stopping. An index beyond the count, which
  // the position slider can set while not playing, pauses as well. Only an index equal to the
  // count with no search running is the real end.
  if (m_nReplayIndex < count) {
    PassOverDuePoints();
    TrackPlay();
  } else if (m_Search.IsSearching() || m_nReplayIndex != count) {
    ResumeByState();
    UpdateButtons();
  } else {
    StopReset();
  }
}

// ---- One step ------------------------------------------------------------------------------------

void CDlgPaneTrackBackControl::TrackPlay() {
  PushTrackPoints();
  const int index = m_nReplayIndex;
  _VehicleTrack_S* point = m_Intake.GetPoint(index);
  if (point != nullptr && IsTrackPointValid(*point)) PlacePointMarkers(index, *point, true);
  NotifyParent(WM_TRACK_POINT_SELECTED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(point));
  m_nSelectedIndex = index;
  m_sldPosition.SetPos(index);
  m_sldPosition.Invalidate(FALSE);
  ++m_nReplayIndex;
}

// Start, parking and end points get their own markers; any other point its
// label and, when it is the one shown, the vehicle.
void CDlgPaneTrackBackControl::PlacePointMarkers(int index, const _VehicleTrack_S& point, bool moveVehicle) {
  int kind = 0;
  int pointClass = 0;
  // Start is tested before end, so a track with a single good point gets a start marker. Neither
  // end is classified, so a stop or an alarm there does not change its marker.
  if (index == m_Intake.GetFirstGood()) {
    kind = kMarkerStart;
  } else if (index == m_Intake.GetLastGood()) {
    kind = kMarkerEnd;
  } else {
    pointClass = ClassifyPoint(point, MainDevice());
    kind = pointClass == kClassStopped ? kMarkerParked : pointClass;
  }
  // Has to run before m_openTip is set below, or the earlier tip would be forgotten while still
  // open.
  CloseEarlierTip(index);
  if (kind == kMarkerParked || kind == kMarkerStart || kind == kMarkerEnd) {
    DebugTrace(L"CDlgPaneTrackBackControl::TrackPlay[nImage;%d]", kind);
    MAP_TKInsertMarker(m_Draw.GetTrack(), index, kind);
    const int show = m_chkLabels.GetCheck() != 0 ? 1 : 0;
    UpdateMarkerInfo(index, point, kind, show);
    if (show != 0) m_openTip = {index, kind};
  } else {
    DrawMarker(index, point, pointClass);
    // kVehicleKey addresses the moving vehicle instead of a point's own marker. Points that are
    // passed over skip this, so the vehicle goes straight to the point shown.
    if (moveVehicle) UpdateMarkerInfo(CTrackMapDraw::kVehicleKey, point, pointClass, 1);
  }
}

// Each tick shows one point; a tick that comes later than the replay's
// interval (a step shorter than a frame, or a busy window) first passes over
// the points that fell due meanwhile. Passed points keep their markers but do
// not move the vehicle, so frames drop points and the replay keeps its pace.
void CDlgPaneTrackBackControl::PassOverDuePoints() {
  const DWORD now = ::GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps to 0.
  m_dwOwedMs += now - m_dwLastFrameTick;
  m_dwLastFrameTick = now;
  const DWORD interval = static_cast<DWORD>(std::max(m_nInterval, 1));
  // With a 10 ms interval and 35 ms owed, 3 points are due and 5 ms are carried over. With 7 ms
  // owed, due is raised to 1 so that each tick still shows a point, and the min below stops the
  // unsigned remainder from wrapping: it becomes 0.
  const DWORD due = std::max<DWORD>(m_dwOwedMs / interval, 1);
  m_dwOwedMs -= std::min(m_dwOwedMs, due * interval);
  const int count = m_Intake.GetPointCount();
  // Passes over due - 1 points, as TrackPlay shows the last one due. In the example above two are
  // passed and the third is shown. The index + 1 test keeps the final point for TrackPlay, so the
  // vehicle reaches the end of the track.
  for (DWORD passed = 1; passed < due && m_nReplayIndex + 1 < count; ++passed) {
    PushTrackPoints();
    _VehicleTrack_S* point = m_Intake.GetPoint(m_nReplayIndex);
    if (point != nullptr && IsTrackPointValid(*point)) PlacePointMarkers(m_nReplayIndex, *point, false);
    ++m_nReplayIndex;
  }
}

void CDlgPaneTrackBackControl::PushTrackPoints() {
  const int total = m_Intake.GetTotal();
  const int drawn = m_Draw.GetDrawnIndex();
  // Nothing is pushed before the first good point, when the drawn line is already ahead of the
  // index (drawn up to 50, slider moved back to 10), or when the whole track is drawn. This also
  // avoids copying the list on every tick.
  if (m_nReplayIndex < m_Intake.GetFirstGood() || drawn > m_nReplayIndex || drawn >= total) return;
  m_DrawPoints = m_Intake.CopyPoints();
  const std::vector<TrackDevicePoint> devPoints =
      CSvrVersion::IsVersion2() ? m_Intake.CopyDevicePoints() : std::vector<TrackDevicePoint>();
  m_Draw.PushTrackPoints(m_DrawPoints, devPoints, m_nReplayIndex, m_Intake.GetFirstGood(), total);
}

CString CDlgPaneTrackBackControl::StatusText(const _GPSVehicleState& state, float km) {
  CString status;
  FormatRecorderStatusText(status, &state, MainDevice(), true, km, m_Intake.IsGpsDistance() != 0);
  return status;
}

// The key is either a point index or kVehicleKey, and show is 1 to open the information, 0 to keep
// it closed. The distance is divided by 1000 for the status text, so 1500 becomes 1.5. Parking
// time is added only for kMarkerParked.
void CDlgPaneTrackBackControl::UpdateMarkerInfo(int key, const _VehicleTrack_S& point, int kind, int show) {
  const _GPSVehicleState state = TrackPointState(point);
  CString status = StatusText(state, static_cast<float>(point.uDistance / 1000.0));
  if (kind == kMarkerParked) AppendTipItem(status, LangText(63024), ParkingText(point.Gps.nParkTime));
  const CString name = m_pVehicle != nullptr ? m_pVehicle->GetName() : CString();
  MAP_TKUpdateMarker(m_Draw.GetTrack(), key, name, GetLongitudeText(state), GetLatitudeText(state),
                     GetDirectionSector(static_cast<int>(point.Gps.uHeading & 0x1FF)), kind, L"", status,
                     show, GetSpeedDirectionText(state),
                     FormatSystemTime(PackedTimeToSystemTime(point.Gps.Time)));
  // The flag is used up by the first marker updated after RestartPlay, so later points do not take
  // the selection again.
  if (m_bSelectOnce) {
    m_bSelectOnce = false;
    MAP_TKSelectMarker(m_Draw.GetTrack(), key);
  }
}

void CDlgPaneTrackBackControl::DrawMarker(int index, const _VehicleTrack_S& point, int pointClass) {
  // Ordinary points leave no marker of their own unless labels or speed are ticked; the vehicle is
  // still moved by the caller.
  if (m_chkLabels.GetCheck() == 0 && m_chkSpeed.GetCheck() == 0) return;
  const int icon = m_pVehicle != nullptr ? m_pVehicle->GetIconType() : 0;
  MAP_TKInsertMarker(m_Draw.GetTrack(), index, icon);
  const _VehicleTrack_S* first = m_Intake.GetPoint(0);
  // Distance here is the mileage gained since the first point, not uDistance as in
  // UpdateMarkerInfo: readings of 12500 and 10000 give 2.5. Converting to double before
  // subtracting lets a reading below the first one come out negative.
  const double km = first != nullptr ? (static_cast<double>(point.Gps.uMileage) - first->Gps.uMileage) / 1000.0 : 0;
  const _GPSVehicleState state = TrackPointState(point);
  const int kind = pointClass == kClassStopped ? kMarkerParked : pointClass;
  const CString name = m_pVehicle != nullptr ? m_pVehicle->GetName() : CString();
  const int heading = static_cast<int>(point.Gps.uHeading & 0x1FF);
  MAP_TKUpdateMarker(m_Draw.GetTrack(), index, name, GetLongitudeText(state), GetLatitudeText(state),
                     GetDirectionSector(heading), kind, L"", StatusText(state, static_cast<float>(km)), 0,
                     GetSpeedText(state), FormatSystemTime(PackedTimeToSystemTime(point.Gps.Time)));
  CLogWriter::GetInstance()->Log(2, L"CDlgPaneTrackBackControl::DrawMarker[%d][%d][%s][%d][%d]", kind, m_nDevId,
                                 name.GetString(), pointClass, heading);
}

// Moves the vehicle to a point without touching m_nReplayIndex, so a paused replay resumes from
// where it was, not from the point selected. The step buttons are set before the validity test, so
// the user can step past a jump or an invalid point, for which the vehicle stays put.
void CDlgPaneTrackBackControl::SelectPoint(int index) {
  if (index < 0 || index >= m_Intake.GetPointCount()) return;
  m_nSelectedIndex = index;
  const int last = m_Intake.GetPointCount() - 1;
  EnableButton(IDC_PREV, index != 0);
  EnableButton(IDC_NEXT, index != last);
  const _VehicleTrack_S* point = m_Intake.GetPoint(index);
  if (point == nullptr || point->nJump != 0 || !IsTrackPointValid(*point)) return;
  const int pointClass = ClassifyPoint(*point, MainDevice());
  UpdateMarkerInfo(CTrackMapDraw::kVehicleKey, *point, pointClass == kClassStopped ? kMarkerParked : pointClass, 1);
  MAP_TKSelectMarker(m_Draw.GetTrack(), -1);
}

LRESULT CDlgPaneTrackBackControl::OnSelectPointMsg(WPARAM wParam, LPARAM) {
  SelectPoint(static_cast<int>(wParam));
  return 0;
}

// The parent is told first and the vehicle moved after. At index 0, or with nothing selected,
// there is no earlier point.
void CDlgPaneTrackBackControl::OnPrevPoint() {
  if (m_nSelectedIndex < 1) return;
  const int index = m_nSelectedIndex - 1;
  NotifyParent(WM_TRACK_POINT_SELECTED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(m_Intake.GetPoint(index)));
  SelectPoint(index);
}

void CDlgPaneTrackBackControl::OnNextPoint() {
  if (m_nSelectedIndex >= m_Intake.GetPointCount() - 1) return;
  const int index = m_nSelectedIndex + 1;
  NotifyParent(WM_TRACK_POINT_SELECTED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(m_Intake.GetPoint(index)));
  SelectPoint(index);
}

// The question is asked once and a No unticks the box again. The answer is remembered until both
// the speed and label boxes are off; after that, ticking speed asks anew.
void CDlgPaneTrackBackControl::OnSpeedCheck() {
  if (!m_bConfirmed && m_chkSpeed.GetCheck() != 0) {
    const bool yes = ShowTip(LangText(31126), 3) == IDYES;
    m_chkSpeed.SetCheck(yes ? 1 : 0);
    if (yes) m_bConfirmed = true;
  }
  if (m_chkSpeed.GetCheck() == 0 && m_chkLabels.GetCheck() == 0) m_bConfirmed = false;
}

void CDlgPaneTrackBackControl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
  const HWND slider = pScrollBar != nullptr ? pScrollBar->GetSafeHwnd() : nullptr;
  if (slider == m_sldSpeed.GetSafeHwnd()) {
    const int interval = IntervalOfSpeed(std::max(m_sldSpeed.GetPos(), 1));
    if (interval != m_nInterval) {
      m_nInterval = interval;
      // Only a playing replay needs its timer restarted; otherwise StartPlay works out the
      // interval when play begins.
      if (m_nState == STATE_PLAYING) SetReplayTimer();
    }
  } else if (slider == m_sldPosition.GetSafeHwnd()) {
    const int position = m_sldPosition.GetPos();
    // While not playing, the position is just noted for the next start.
    if (m_nState != STATE_PLAYING) {
      m_nReplayIndex = position;
      return;
    }
    if (m_bTimerRunning) KillTimer(m_nTimerId);
    m_bTimerRunning = false;
    const int count = m_Intake.GetPointCount();
    // The slider runs to the expected total, which can exceed the points received so far. With 100
    // points in and the slider at 140, play goes on from 99; with no points the index is 0.
    m_nReplayIndex = position >= count ? std::max(count - 1, 0) : position;
    SetReplayTimer();
  }
}

// ---- Buttons -------------------------------------------------------------------------------------

void CDlgPaneTrackBackControl::EnableButton(UINT id, BOOL enable) {
  // An id without a control in the dialog is ignored.
  if (CWnd* button = GetDlgItem(id)) button->EnableWindow(enable);
}

void CDlgPaneTrackBackControl::UpdateButtons() {
  // Can be reached before the window exists, when there are no controls to update.
  if (!GetSafeHwnd()) return;
  const bool searching = m_Search.IsSearching();
  const BOOL points = m_Intake.GetPointCount() > 0;
  const int caption = searching ? 25031 : 27009;
  m_btnSearch.SetWindowText(LangText(caption));
  m_tip.UpdateTipText(LangText(caption), &m_btnSearch);
  EnableButton(IDC_SEARCH, TRUE);
  const bool playing = m_nState == STATE_PLAYING;
  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  m_btnPlay.SetImages(theme + (playing ? L"track_control_pause.jpg" : L"track_control_play.jpg"),
                      theme + (playing ? L"track_control_pause_over.jpg" : L"track_control_play_over.jpg"));
  m_tip.UpdateTipText(LangText(playing ? 39606 : 39605), &m_btnPlay);
  EnableButton(IDC_PLAY, m_nState == STATE_STOPPED ? points : TRUE);
  EnableButton(IDC_STOP, m_nState != STATE_STOPPED);
  // With no search running, a stopped pane offers these commands only if it has points, a playing
  // one allows only delete, and a paused one allows all of them. keepStep leaves the previous and
  // next buttons as they are during play.
  BOOL remove = FALSE, exportList = FALSE, saveLine = FALSE, step = FALSE, keepStep = FALSE;
  if (!searching) {
    if (m_nState == STATE_STOPPED) {
      remove = exportList = saveLine = step = points;
    } else if (playing) {
      remove = TRUE;
      keepStep = TRUE;
    } else {
      remove = exportList = saveLine = step = TRUE;
    }
  } else if (playing) {
    exportList = TRUE;
  }
  EnableButton(IDC_DELETE, remove);
  EnableButton(IDC_EXPORT, exportList);
  EnableButton(IDC_SAVE_LINE, saveLine);
  if (!keepStep) {
    EnableButton(IDC_PREV, step);
    EnableButton(IDC_NEXT, step);
  }
  EnableButton(IDC_OPEN_FILE, !searching && !playing);
  const BOOL modes = !searching && m_nState == STATE_STOPPED;
  EnableButton(IDC_MODE_NORMAL, modes);
  EnableButton(IDC_MODE_FAST, modes);
  EnableButton(IDC_SPEED, !searching);
  EnableButton(IDC_POSITION, !searching);
  EnableButton(IDC_SHOW_SPEED, !searching);
}

void CDlgPaneTrackBackControl::OnDelete() {
  if (m_Intake.GetPointCount() < 1) return;
  if (ShowTip(LangText(39622), 1) == IDOK) ClearAll();
}

void CDlgPaneTrackBackControl::OnExport() {
  if (m_Intake.GetPointCount() < 1) {
    ShowTip(LangText(39669), 0);
    return;
  }
  // Locked before the message goes out, so the buttons are already off when the parent begins the
  // export.
  EnableExportLockedButtons(FALSE);
  NotifyParent(WM_TRACK_EXPORT);
}

void CDlgPaneTrackBackControl::OnSaveAsLine() {
  if (m_Intake.GetPointCount() < 2) {
    ShowTip(LangText(39669), 0);
    return;
  }
  CString longitudes, latitudes;
  // Builds two parallel comma lists, such as "113.1,113.2" and "22.5,22.6". A point lacking either
  // text is skipped in both, so the nth longitude belongs to the nth latitude. That is also why
  // testing one list for the separator is enough.
  for (const _VehicleTrack_S* point : m_Intake.CopyPoints()) {
    if (!IsTrackPointValid(*point)) continue;
    const _GPSVehicleState state = TrackPointState(*point);
    const CString lng = GetLongitudeText(state);
    const CString lat = GetLatitudeText(state);
    if (lng.IsEmpty() || lat.IsEmpty()) continue;
    if (!longitudes.IsEmpty()) {
      longitudes += L",";
      latitudes += L",";
    }
    longitudes += lng;
    latitudes += lat;
  }
  OpenLineEditor(longitudes, latitudes);
}

void CDlgPaneTrackBackControl::OnLoadFile() {
  CString fileName;
  if (RunFileChooser(&fileName) != IDOK || fileName.IsEmpty()) {
    UpdateButtons();
    return;
  }
  // The order matters: the timer is stopped first, then SendMessage returns only after the parent
  // has handled the clearing, then the drawn track and its copied list go, and only then are the
  // points themselves cleared. A load that fails after this leaves the pane empty, as the former
  // track is gone.
  StopReset();
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_TRACK_CLEARED);
  DeleteTracks();
  ClearPoints();
  int fileId = 0;
  CString vehicleName;
  const bool loaded = m_Intake.LoadWith([&](std::vector<_VehicleTrack_S*>& list, TrackPointPool& pool, int& gps,
                                            int& first, int& last) {
    return CFileGPS::GetInstance()->LoadTrack(fileName, list, fileId, vehicleName, pool, gps, first, last) != 0;
  });
  if (!loaded) ShowTip(LangText(39623), 0);
  const int count = m_Intake.GetPointCount();
  if (loaded && count > 0) {
    // Must come before RestartPlay, since StartPlay takes the icon from m_pVehicle and complains
    // when it is null.
    FindLoadedVehicle(fileId, *m_Intake.GetPoint(0));
    SetDlgItemText(IDC_VEHICLE_NAME, vehicleName);
    m_strFileName = fileName;
    m_strTrackVehicle = vehicleName;
    m_Draw.ResetDeviceFilter();
    CopyPointsToCharts();
    NotifyParent(WM_TRACK_TOTAL, static_cast<WPARAM>(count));
    NotifyParent(WM_TRACK_PROGRESS, static_cast<WPARAM>(count));
    // StartPlay uses the total as the slider's range and PushTrackPoints as its end, so it has to
    // be set before the replay starts.
    m_Intake.SetTotal(count);
    RestartPlay();
  }
  UpdateButtons();
}

// Tries the id stored in the file first, then falls back to the numbers carried by the first
// point; the device number is tried only on servers other than version 2. If nothing matches,
// m_pVehicle becomes null and the track can still be replayed without a name or alarms.
void CDlgPaneTrackBackControl::FindLoadedVehicle(int fileId, const _VehicleTrack_S& first) {
  CVMgrVehicle* vehicles = CVMgrVehicle::GetInstance();
  CVehicleBase* vehicle = nullptr;
  if (CSvrVersion::IsVersion2()) {
    vehicle = vehicles->FindByDevId(fileId);
    if (vehicle == nullptr) vehicle = vehicles->FindByIdno(first.szVehiIDNO);
  } else {
    vehicle = vehicles->FindOwner(&fileId);
    if (vehicle == nullptr) vehicle = vehicles->FindByIdno(first.szVehiIDNO);
    if (vehicle == nullptr) vehicle = vehicles->FindByDevIdno(first.szDevIDNO);
  }
  m_pVehicle = vehicle;
  if (vehicle != nullptr) m_nDevId = fileId;
}

// The name is written even when the dialog is cancelled, so the caller has to check the result as
// well. fileName must not be null.
INT_PTR CDlgPaneTrackBackControl::RunFileChooser(CString* fileName) {
  CDlgGPSRecord chooser(this);
  const INT_PTR result = chooser.DoModal();
  *fileName = chooser.GetFileName();
  return result;
}

void CDlgPaneTrackBackControl::CopyPointsToCharts() {
  m_Intake.CopyPointsToCharts();
}

// Does nothing when the main dialog or its map pane does not exist.
void CDlgPaneTrackBackControl::OpenLineEditor(const CString& longitudes, const CString& latitudes) {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgPaneMap* map = main != nullptr ? main->GetMainMapPane() : nullptr;
  if (map != nullptr) map->EditDrawnObject(MAP_OBJ_LINE, longitudes, latitudes, L"FF0000");
}
