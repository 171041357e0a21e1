/*
 * Hosts a plug-in's page in a dialog pane and drives it through the function pointers of its
 * entity. AttachPlugin runs the whole sequence: start, web address, window handle, shared
 * managers, size and finally the vehicle list. Each pointer is tested before it is called, so a
 * plug-in may leave some out. CP_OpenHandle gets m_nPage by address, and the later size and list
 * calls pass it on to say which page is meant.
 */
#include "DlgPaneReport.h"

#include <climits>
#include <memory>
#include <new>

#include "GPSAddreeParseManager.h"
#include "GpsRecords.h"
#include "PluginReportEntity.h"
#include "ProgramResources.h"
#include "UserMapConfig.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "WebUrlSession.h"

namespace {

constexpr UINT WM_PANE_REPORT_1 = 1281;
constexpr UINT WM_PANE_REPORT_2 = 1282;
// Online and offline vehicles of device types 1 to 4, whatever their fee state.
constexpr int kOnlineMask = 0x11;
constexpr int kTypeMask = 0x1111;
constexpr int kFeeMask = 0x11;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgPaneReport, CDialog)
ON_WM_SIZE()
ON_WM_PAINT()
ON_MESSAGE(WM_PANE_REPORT_1, OnPrivateMessage)
ON_MESSAGE(WM_PANE_REPORT_2, OnPrivateMessage)
END_MESSAGE_MAP()

CDlgPaneReport::CDlgPaneReport(CWnd* pParent) : CDialog(IDD, pParent), m_pEntity(nullptr), m_nPage(0) {
  RegisterProgramResources();
}

void CDlgPaneReport::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PLUGIN_FRAME, m_wndFrame);
}

void CDlgPaneReport::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  ResizePlugin();
}

// The plug-in's page covers the pane.
void CDlgPaneReport::OnPaint() { CPaintDC dc(this); }

LRESULT CDlgPaneReport::OnPrivateMessage(WPARAM, LPARAM) { return 0; }

// A null entity is stored and ends the call here. SendProviders and SendVehicleList use m_pEntity
// without a test of their own, so they may run only past this check.
void CDlgPaneReport::AttachPlugin(CPluginReportEntity* entity) {
  m_pEntity = entity;
  if (m_pEntity == nullptr) return;
  if (m_pEntity->CP_Initialize != nullptr) m_pEntity->CP_Initialize();
  if (m_pEntity->CP_SetURL != nullptr) {
    CString url;
    GetWebUrlSession(url, TRUE);
    m_pEntity->CP_SetURL(url.GetString(), 0);
  }
  if (m_pEntity->CP_OpenHandle != nullptr) m_pEntity->CP_OpenHandle(GetSafeHwnd(), &m_nPage);
  SendProviders();
  ResizePlugin();
  SendVehicleList();
}

void CDlgPaneReport::SendProviders() {
  if (m_pEntity->CP_MSG == nullptr) return;
  m_pEntity->CP_MSG(CPMSG_VEHICLE_MGR, 1, CVMgrVehicle::GetInstance());
  m_pEntity->CP_MSG(CPMSG_ADDRESS_PARSER, 1, CGPSAddreeParseManager::GetInstance());
  CUserMapConfig* mapConfig = CUserMapConfig::GetInstance();
  // Without a loaded map configuration the plug-in still gets the two managers above.
  if (!mapConfig->IsLoaded()) return;
  uint8_t copy[CUserMapConfig::kConfigSize];
  mapConfig->GetConfig(copy);
  m_pEntity->CP_MSG(CPMSG_MAP_CONFIG, 1, copy);
}

void CDlgPaneReport::SendVehicleList() {
  if (m_pEntity->CP_SetDevList == nullptr) return;
  CVMgrVehicle::VehicleMap vehicles;
  CVMgrVehicle::GetInstance()->CopyFiltered(vehicles, kOnlineMask, kTypeMask, kFeeMask);
  const size_t count = vehicles.size();
  std::unique_ptr<_GPSVehicleInfo[]> records;
  // The limit keeps the byte size of the array within an int. Beyond it, records stays null and
  // the next test returns without sending a list.
  if (count > 0 && count <= INT_MAX / sizeof(_GPSVehicleInfo)) {
    records.reset(new (std::nothrow) _GPSVehicleInfo[count]);
  }
  if (count > 0 && records == nullptr) return;
  size_t filled = 0;
  for (const auto& [idno, vehicle] : vehicles) {
    // Vehicles without info are skipped and the records stay packed: five vehicles, two of them
    // without info, send three. With no vehicles the call still goes out, with a null array and 0.
    if (const _GPSVehicleInfo* info = vehicle->GetVehicleInfo()) records[filled++] = *info;
  }
  m_pEntity->CP_SetDevList(m_nPage, records.get(), static_cast<int>(filled));
}

void CDlgPaneReport::ResizePlugin() {
  // WM_SIZE can arrive before the frame control exists or a page is open; AttachPlugin therefore
  // calls this again once the page was opened.
  if (m_wndFrame.GetSafeHwnd() == nullptr || m_nPage == 0) return;
  CRect client;
  GetClientRect(&client);
  m_wndFrame.MoveWindow(&client, TRUE);
  if (m_pEntity != nullptr && m_pEntity->CP_MoveWnd != nullptr) m_pEntity->CP_MoveWnd(m_nPage);
}
