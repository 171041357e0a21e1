/*
 * Lists the vehicles that pass a fixed filter, one row each, in a pop-up dialog. One table pairs
 * each column's heading text with the vehicle getter for its cells, so both follow the same order.
 * The rows are read once, while the dialog opens.
 */
#include "DlgAllDevInfo.h"

#include <afxcmn.h>

#include <iterator>

#include "Language.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

// Online and offline vehicles of every device type whose service is normal
// or ends within days.
constexpr int kAnyState = 0x11, kAnyType = 0x1111, kServiceNotExpired = 0x11;
constexpr int kListSide = 1;
constexpr int kListTop = 30;
constexpr int kListBottom = 10;

using Getter = CString (CVehicleBase::*)();
struct Column {
  int text;
  Getter value;
};
const Column kColumns[] = {
    {39782, &CVehicleBase::GetName},           {39783, &CVehicleBase::GetMainDevIdnoText},
    {39786, &CVehicleBase::GetVehicleBand},    {39788, &CVehicleBase::GetVehicleType},
    {39790, &CVehicleBase::GetDriverName},     {39792, &CVehicleBase::GetVehicleUse},
    {39785, &CVehicleBase::GetMainDevSimText}, {39789, &CVehicleBase::GetVehicleCompany},
    {39791, &CVehicleBase::GetDriverPhone},
};

}  // namespace

CDlgAllDevInfo::CDlgAllDevInfo(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

CDlgAllDevInfo::~CDlgAllDevInfo() = default;

void CDlgAllDevInfo::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_list);
}

BOOL CDlgAllDevInfo::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowTextW(LangText(39781));
  int column = 0;
  for (const Column& entry : kColumns) m_list.InsertColumn(column++, LangText(entry.text), LVCFMT_LEFT, kColumnWidth);
  CRect client;
  GetClientRect(&client);
  OnSizeClient(SIZE_RESTORED, client.Width(), client.Height());
  FillRows();
  return TRUE;
}

void CDlgAllDevInfo::FillRows() {
  CVMgrVehicle::VehicleMap vehicles;
  CVMgrVehicle::GetInstance()->CopyFiltered(vehicles, kAnyState, kAnyType, kServiceNotExpired);
  int row = 0;
  for (const auto& [idno, vehicle] : vehicles) {
    // A list view creates a row from its first column, so entry 0 goes in here and the other cells
    // follow by index.
    const int index = m_list.InsertItem(row, (vehicle->*kColumns[0].value)());
    // After a failed insert the row number stays put, and the next vehicle tries the same
    // position.
    if (index < 0) continue;
    for (int column = 1; column < static_cast<int>(std::size(kColumns)); ++column) {
      m_list.SetItemText(index, column, (vehicle->*kColumns[column].value)());
    }
    ++row;
  }
}

// Neither Esc nor Enter closes the list: only its close button does.
BOOL CDlgAllDevInfo::PreTranslateMessage(MSG* msg) {
  // FALSE skips the usual dialog key handling, which turns these keys into cancel or OK, yet the
  // key still reaches the focused control.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return FALSE;
  return CDlgPopupBase::PreTranslateMessage(msg);
}

void CDlgAllDevInfo::OnSizeClient(UINT, int cx, int cy) {
  if (!m_list.GetSafeHwnd()) return;
  // A client area of 400 by 300 gives a list 398 wide and 260 high.
  m_list.MoveWindow(kListSide, kListTop, cx - 2 * kListSide, cy - kListTop - kListBottom);
}
