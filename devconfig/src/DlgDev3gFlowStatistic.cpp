/*
 * Fills a list with data-usage figures and limits read from the main devices of a set of vehicles,
 * and exports that list to Excel. OnInitDialog creates one read object per entry of m_mapVehicles
 * and starts it when the vehicle has a main device. The answers come back as WM_READ_REPLY
 * messages, and OnReadReply turns a good one into a row, so rows stand in the order of the
 * answers, not of the vehicles. The read objects belong to m_lstReads and are deleted when the
 * window is destroyed.
 */
#include "DlgDev3gFlowStatistic.h"

#include <cstring>

#include "DevBase.h"
#include "DevGet3gInfo.h"
#include "ExcelExport.h"
#include "Language.h"
#include "MgrDevIcon.h"
#include "MsgTip.h"
#include "NetFlowParam.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

// Two decimals are kept even for round values: 3.5 becomes "3.50".
CString FlowMb(float value) {
  CString text;
  text.Format(L"%0.2f", static_cast<double>(value));
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDev3gFlowStatistic, CDlgPopupBase)
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgDev3gFlowStatistic::IDC_EXPORT, OnExport)
ON_MESSAGE(CDlgDev3gFlowStatistic::WM_READ_REPLY, OnReadReply)
END_MESSAGE_MAP()

CDlgDev3gFlowStatistic::CDlgDev3gFlowStatistic(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {
  RegisterProgramResources();
}

CDlgDev3gFlowStatistic::~CDlgDev3gFlowStatistic() { ReleaseReads(); }

void CDlgDev3gFlowStatistic::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_lstFlow);
  DDX_Control(pDX, IDC_EXPORT, m_btnExport);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDlgDev3gFlowStatistic::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(68000));
  SetDlgItemText(1287, LangText(68002));
  m_btnCancel.SetWindowText(LangText(10002));
  m_btnExport.SetWindowText(LangText(35016));
  m_btnCancel.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_btnExport.SetImages(nullptr, nullptr, nullptr, nullptr);
  if (CWnd* ok = GetDlgItem(IDOK)) ok->ShowWindow(SW_HIDE);
  m_imgList.Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  CMgrDevIcon::LoadTreeImages(&m_imgList, CPathManager::GetInstance()->GetCommonFolder());
  m_lstFlow.SetImageList(&m_imgList, LVSIL_SMALL);
  m_lstFlow.SetExtendedStyle(m_lstFlow.GetExtendedStyle() | LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT |
                             LVS_EX_SUBITEMIMAGES | LVS_EX_GRIDLINES);
  const struct {
    int text;
    int width;
  } columns[] = {{39782, 100}, {68003, 130}, {68004, 130}, {68005, 110}, {68006, 90}};
  int column = 0;
  for (const auto& c : columns) m_lstFlow.InsertColumn(column++, LangText(c.text), LVCFMT_LEFT, c.width);
  // The table above fills columns 0 to 4, so these two become columns 5 and 6. Their width of 0
  // keeps them out of sight.
  m_lstFlow.InsertColumn(column++, L"0", LVCFMT_LEFT, 0);
  m_lstFlow.InsertColumn(column, L"0", LVCFMT_LEFT, 0);
  FitListLastColumn(&m_lstFlow, 4);
  for (const auto& entry : m_mapVehicles) {
    m_btnExport.EnableWindow(FALSE);
    auto* read = new CDevGet3gInfo;
    // The object is listed before it is started, so ReleaseReads also frees the one of a vehicle
    // without a main device.
    m_lstReads.push_back(read);
    if (CDevBase* device = entry.second->GetMainDevice()) read->Start(device, this);
  }
  m_btnExport.EnableWindow(TRUE);
  return TRUE;
}

// Clearing the list after the deletes lets OnDestroy and the destructor both call this: the second
// call finds nothing to delete.
void CDlgDev3gFlowStatistic::ReleaseReads() {
  for (CDevGet3gInfo* read : m_lstReads) delete read;
  m_lstReads.clear();
}

void CDlgDev3gFlowStatistic::OnDestroy() {
  ReleaseReads();
  CDlgPopupBase::OnDestroy();
}

// Rows only for devices online when their answer comes; failures add nothing.
LRESULT CDlgDev3gFlowStatistic::OnReadReply(WPARAM wParam, LPARAM lParam) {
  void* message = reinterpret_cast<void*>(wParam);
  if (message == nullptr) return 0;
  const auto* read = reinterpret_cast<const CDevGet3gInfo*>(lParam);
  int length = 0;
  const void* data = WIROX_MCMsgGetData(message, &length);
  CDevBase* device = read != nullptr ? read->GetDevice() : nullptr;
  // The length is tested before the copy below, so a short answer is never read past its end. A
  // reply without a read object has a null device and also adds no row.
  if (WIROX_MCMsgGetResult(message) == 0 && data != nullptr && length >= static_cast<int>(sizeof(NetFlowParam)) &&
      device != nullptr && device->IsOnline()) {
    NetFlowParam param;
    std::memcpy(&param, data, sizeof(param));
    const int devId = device->GetDevId();
    CVehicleBase* owner = CVMgrVehicle::GetInstance()->FindOwner(&devId);
    // A device without an owning vehicle still gets its row, with an empty name and image 0.
    const int row = m_lstFlow.InsertItem(m_lstFlow.GetItemCount(), owner != nullptr ? owner->GetName() : CString(),
                                         owner != nullptr ? CMgrDevIcon::GetVehicleImage(owner) : 0);
    m_lstFlow.SetItemText(row, 1, FlowMb(param.fDayUsed));
    m_lstFlow.SetItemText(row, 2, FlowMb(param.fMonthUsed));
    m_lstFlow.SetItemText(row, 3, FlowMb(param.fDayLimit));
    m_lstFlow.SetItemText(row, 4, FlowMb(param.fMonthLimit));
  }
  // Reached by good and failed answers alike. The figures were copied into param first, so nothing
  // here uses the message data after the release.
  WIROX_MCReleaseMsg(message);
  return 0;
}

void CDlgDev3gFlowStatistic::OnExport() { CExcelExport().ExportListToExcel(&m_lstFlow, LangText(35017)); }
