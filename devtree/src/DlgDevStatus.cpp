/*
 * Shows one vehicle as a list of fixed rows, a label on the left and its current value on the
 * right. SetVehicle stores the vehicle's id, refreshes the values and starts the timer;
 * RefreshStatus looks the vehicle up by that id each time, so no pointer is kept between calls.
 * The timer asks UpdateVehicleViews for an update once the configured period has passed. Other
 * code reaches the dialog through GetInstance, whose pointer the constructor sets and the
 * destructor clears.
 */
#include "DlgDevStatus.h"

#include <afxcmn.h>

#include <atomic>
#include <cstdlib>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DevGroup.h"
#include "DeviceTypeName.h"
#include "Language.h"
#include "ProgramResources.h"
#include "SvrVersion.h"
#include "UnitText.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VehicleViews.h"

namespace {

std::atomic<CDlgDevStatus*> g_pStatus{nullptr};

// Text ids of the labels, matched to the ROW_ values below by position alone: a row added or moved
// in one must be added or moved in the other.
constexpr int kRowLabels[CDlgDevStatus::ROW_COUNT] = {39780, 39782, 39783, 39789, 21006,
                                                      27035, 20010, 27020, 20007, 10084};
enum {
  ROW_KIND,
  ROW_NAME,
  ROW_DEVICES,
  ROW_COMPANY,
  ROW_GROUP,
  ROW_STATE,
  ROW_GPS_TIME,
  ROW_POSITION,
  ROW_SPEED,
  ROW_SERVICE
};
constexpr int kPayExpired = 256;
constexpr int kPayEnding = 16;

// Joins the ids with commas: two devices A1 and A2 read "A1,A2", and a vehicle without devices
// gives empty text.
CString DeviceIdnos(CVehicleBase* vehicle) {
  CVehicleBase::DeviceList devices;
  vehicle->CopyDeviceList(devices);
  CString text;
  for (CDevBase* device : devices) {
    if (!text.IsEmpty()) text += L",";
    text += device->GetIdnoText();
  }
  return text;
}

// A group that is not found falls back to text 11003, the caption the device trees give their
// root.
CString GroupName(CVehicleBase* vehicle) {
  CDevGroup* group = CVMgrGroup::GetInstance()->FindGroup(vehicle->GetGroupId());
  return group != nullptr ? CString(group->GetName()) : LangText(11003);
}

// An alarm outranks the online state, so a vehicle with an alarm shows the alarm text whether it
// is online or not.
CString StateText(CVehicleBase* vehicle) {
  if (vehicle->HasAlarm()) return LangText(19993);
  return LangText(vehicle->IsOnline() ? 20012 : 19994);
}

CString SpeedText(CVehicleBase* vehicle) {
  const _GPSVehicleState* state = vehicle->GetGpsState();
  if (!vehicle->HasGpsTime() || state == nullptr) return CString();
  return GetSpeedDirectionText(*state);
}

// The service period of the vehicle that owns the main device.
CString PayStateText(CVehicleBase* vehicle) {
  if (CSvrVersion::IsVersion2()) return CString();
  CDevBase* main = vehicle->GetMainDevice();
  if (main == nullptr) return CString();
  const int devId = main->GetDevId();
  CVehicleBase* owner = CVMgrVehicle::GetInstance()->FindOwner(&devId);
  if (owner == nullptr) return CString();
  int state = 0;
  int days = 0;
  owner->GetPayStateDays(&state, &days);
  CString text;
  // Only these two states produce a text; for the rest it stays empty and RowValue shows text
  // 10087. The sign of the days is dropped, so -12 and 12 both read 12.
  if (state == kPayExpired) {
    text.Format(L"%s %d %s", LangText(10082).GetString(), std::abs(days), LangText(68029).GetString());
  } else if (state == kPayEnding) {
    text.Format(L"%s%d%s", LangText(10085).GetString(), std::abs(days), LangText(68029).GetString());
  }
  return text;
}

// The value of one row.
CString RowValue(CVehicleBase* vehicle, int row) {
  switch (row) {
    case ROW_KIND:
      return VehicleDeviceTypeName(vehicle);
    case ROW_NAME:
      return vehicle->GetName();
    case ROW_DEVICES:
      return DeviceIdnos(vehicle);
    case ROW_COMPANY:
      // Every vehicle's own, never the one shown before.
      return vehicle->GetVehicleCompany();
    case ROW_GROUP:
      return GroupName(vehicle);
    case ROW_STATE:
      return StateText(vehicle);
    case ROW_GPS_TIME:
      return vehicle->GetGpsTimeText();
    case ROW_POSITION:
      return vehicle->HasGpsTime() ? vehicle->GetPositionText() : CString();
    case ROW_SPEED:
      return SpeedText(vehicle);
    // ROW_SERVICE lands here, as would a new row that was given no case of its own.
    default: {
      const CString pay = PayStateText(vehicle);
      return pay.IsEmpty() ? LangText(10087) : pay;
    }
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDevStatus, CDialog)
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgDevStatus::CDlgDevStatus(CWnd* pParent) : CDialog(IDD, pParent) {
  RegisterProgramResources();
  g_pStatus.store(this);
}

// Clears the shared pointer only while it still names this dialog; if another was constructed
// since, that one stays registered. The exchange overwrites its first argument on a mismatch,
// hence the local copy of this.
CDlgDevStatus::~CDlgDevStatus() {
  CDlgDevStatus* self = this;
  g_pStatus.compare_exchange_strong(self, nullptr);
}

CDlgDevStatus* CDlgDevStatus::GetInstance() { return g_pStatus.load(); }

void CDlgDevStatus::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_list);
}

BOOL CDlgDevStatus::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_list.InsertColumn(0, LangText(20034), LVCFMT_LEFT, 0);
  // Headed "Content": the time text would name the whole column after one row.
  m_list.InsertColumn(1, LangText(20017), LVCFMT_LEFT, 0);
  // Columns 2 and 3 stay at width 0, since Relayout gives a width to the first two only.
  m_list.InsertColumn(2, L"Relation", LVCFMT_LEFT, 0);
  m_list.InsertColumn(3, L"Status", LVCFMT_LEFT, 0);
  m_list.SetKeyStatusColumns(2, 3);
  // Rows are inserted once, in label order; RefreshStatus relies on row n staying at index n.
  for (int row = 0; row < ROW_COUNT; ++row) m_list.InsertItem(row, LangText(kRowLabels[row]));
  m_list.SetToolTipsEnabled(TRUE);
  m_dwLastUpdate = GetTickCount();
  Relayout();
  return TRUE;
}

void CDlgDevStatus::Relayout() {
  // WM_SIZE can arrive before DoDataExchange has attached the list.
  if (!m_list.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  m_list.MoveWindow(&client);
  // Columns out of the way first: a horizontal bar from the old widths would
  // take rows from the page and keep a vertical bar the new size does not need.
  m_list.SetColumnWidth(0, 0);
  m_list.SetColumnWidth(1, 0);
  int width = client.Width();
  // The style is read after the columns were shrunk, when it tells whether the rows alone need the
  // bar. A client 300 wide with a bar of 17 leaves 283, so each column gets 141.
  if (m_list.GetStyle() & WS_VSCROLL) width -= GetSystemMetrics(SM_CXVSCROLL);
  m_list.SetColumnWidth(0, width / 2);
  m_list.SetColumnWidth(1, width / 2);
}

void CDlgDevStatus::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  Relayout();
}

// An id of -1 keeps the present vehicle and just refreshes it. Setting a timer whose id is already
// running restarts it, so repeated calls do not pile up timers.
void CDlgDevStatus::SetVehicle(int vehicleId) {
  if (vehicleId != -1) m_nVehicleId = vehicleId;
  RefreshStatus();
  if (GetSafeHwnd()) SetTimer(TIMER_UPDATE, kUpdatePeriodMs, nullptr);
}

void CDlgDevStatus::RefreshStatus() {
  if (!m_list.GetSafeHwnd()) return;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(m_nVehicleId);
  if (vehicle == nullptr) return;
  for (int row = 0; row < ROW_COUNT; ++row) {
    const CString value = RowValue(vehicle, row);
    // Unchanged cells are not written, which spares the list their repaint.
    if (m_list.GetItemText(row, COLUMN_VALUE) != value) m_list.SetItemText(row, COLUMN_VALUE, value);
  }
}

void CDlgDevStatus::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != TIMER_UPDATE) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  const DWORD now = GetTickCount();
  const int period = CConfigSelvoINI::GetInstance()->GetGpsUpdateTime();
  // A period of 0 turns the update off. The unsigned subtraction stays right when GetTickCount
  // wraps to zero: from 0xFFFFFFFB to 5 it gives 10.
  if (period == 0 || now - m_dwLastUpdate <= static_cast<DWORD>(period)) return;
  KillTimer(TIMER_UPDATE);
  UpdateVehicleViews(CVMgrVehicle::GetInstance()->FindById(m_nVehicleId));
  m_dwLastUpdate = now;
  SetTimer(TIMER_UPDATE, kUpdatePeriodMs, nullptr);
}

void CDlgDevStatus::OnDestroy() {
  KillTimer(TIMER_UPDATE);
  CDialog::OnDestroy();
}
