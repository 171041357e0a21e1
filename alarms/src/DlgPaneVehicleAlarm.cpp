/*
 * Lists vehicle alarms in a popup with three columns: device number, time and alarm text. The text
 * comes from an alarm plug-in, which is given a blank record carrying just the alarm type. The
 * latest pane built is reachable through GetInstance until it is destroyed. Rows can be added once
 * the dialog has created its list; before that, adding, clearing and resizing do nothing.
 */
#include "DlgPaneVehicleAlarm.h"

#include <atomic>

#include "DevBase.h"
#include "GpsRecords.h"
#include "Language.h"
#include "PluginAlarmMgr.h"
#include "VMgrDevice.h"

namespace {

std::atomic<CDlgPaneVehicleAlarm*> g_pPane{nullptr};

// The list sits below the title bar and above the bottom bar, one pixel in
// from the sides.
constexpr int kListSide = 1;
constexpr int kListTop = 30;
constexpr int kListBottom = 10;
// The alarm plug-ins read an alarm from the record's byte 32 on.
constexpr size_t kAlarmInfoOffset = 32;

struct Column {
  int text;
  int width;
};
constexpr Column kColumns[] = {{20006, 80}, {20001, 130}, {20002, 200}};

}  // namespace

CDlgPaneVehicleAlarm::CDlgPaneVehicleAlarm(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { g_pPane.store(this); }

CDlgPaneVehicleAlarm::~CDlgPaneVehicleAlarm() {
  // Clears the pointer only if it still names this pane, so a pane built later stays registered.
  // The exchange overwrites its first argument on failure, hence the local copy.
  CDlgPaneVehicleAlarm* self = this;
  g_pPane.compare_exchange_strong(self, nullptr);
}

CDlgPaneVehicleAlarm* CDlgPaneVehicleAlarm::GetInstance() { return g_pPane.load(); }

void CDlgPaneVehicleAlarm::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_list);
}

BOOL CDlgPaneVehicleAlarm::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowTextW(LangText(84607));
  InitList();
  return TRUE;
}

void CDlgPaneVehicleAlarm::InitList() {
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  CRect client;
  GetClientRect(&client);
  // Places the list from the current client size, as earlier size calls were ignored while it had
  // no window.
  OnSizeClient(SIZE_RESTORED, client.Width(), client.Height());
  int column = 0;
  for (const Column& entry : kColumns) m_list.InsertColumn(column++, LangText(entry.text), LVCFMT_LEFT, entry.width);
}

void CDlgPaneVehicleAlarm::OnSizeClient(UINT, int cx, int cy) {
  if (!m_list.GetSafeHwnd()) return;
  // A client area of 400 by 300 gives a list 398 wide and 260 high.
  m_list.MoveWindow(kListSide, kListTop, cx - 2 * kListSide, cy - kListTop - kListBottom);
}

void CDlgPaneVehicleAlarm::ClearList() {
  if (m_list.GetSafeHwnd()) m_list.SendMessage(LVM_DELETEALLITEMS);
}

// Returns an empty string when no plug-in takes the alarm or it has no formatter. An unknown
// device is passed on as id 0.
CString CDlgPaneVehicleAlarm::AlarmText(const CString& devIdno, int alarmType) {
  _GPSVehicleAlarm record = {};
  record.sAlarmType = static_cast<int16_t>(alarmType);
  const void* alarmInfo = reinterpret_cast<const char*>(&record) + kAlarmInfoOffset;
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdnoW(devIdno);
  const int devId = device != nullptr ? device->GetDevId() : 0;
  CPluginAlarmEntity* plugin = CPluginAlarmMgr::GetInstance()->FindShowingPlugin(alarmInfo);
  if (plugin == nullptr || plugin->PA_FormatAlarmString == nullptr) return CString();
  wchar_t typeText[kTextBufferChars] = {};
  wchar_t description[kDescriptionBufferChars] = {};
  plugin->PA_FormatAlarmString(alarmInfo, devId, typeText, description, kDescriptionBufferChars);
  typeText[kTextBufferChars - 1] = L'\0';
  return CString(typeText);
}

// The row is both input and output: it moves on by one after a successful insert, so a caller can
// pass the same variable for a run of alarms. An alarm without text adds no row and leaves it
// unchanged.
void CDlgPaneVehicleAlarm::AddAlarmItem(int* row, const CString& devIdno, const CString& timeText, int alarmType) {
  if (row == nullptr || !m_list.GetSafeHwnd()) return;
  const CString text = AlarmText(devIdno, alarmType);
  if (text.IsEmpty()) return;
  const int index = m_list.InsertItem(*row, devIdno);
  if (index < 0) return;
  m_list.SetItemText(index, 1, timeText);
  m_list.SetItemText(index, 2, text);
  ++*row;
}
