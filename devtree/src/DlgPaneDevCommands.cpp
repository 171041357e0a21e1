// The device tree pane's commands that hand the selected vehicle, group or
// the whole fleet to the device command windows of the main window.
#include <afxwin.h>

#include "CmdWindowHelpers.h"
#include "DevBase.h"
#include "DevGroup.h"
#include "DlgBusinessTime.h"
#include "DlgCmdSend.h"
#include "DlgDataTrans.h"
#include "DlgPaneDev.h"
#include "JT809Request.h"
#include "TrakonDlg.h"
#include "VehicleBase.h"

namespace {

void ShowCommandWindow(CWnd* window) {
  if (window->IsWindowVisible()) return;
  window->CenterWindow();
  window->ShowWindow(SW_SHOW);
  window->SetActiveWindow();
}

}  // namespace

void CDlgPaneDev::FillCmdSendDlg(CDlgCmdSend* dialog) {
  if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) return;
  ShowCommandWindow(dialog);
  int channel = -1;
  if (CVehicleBase* vehicle = GetSelectedVehicle(&channel)) {
    CDevBase* device = vehicle->GetDeviceAt(GetMenuDeviceIndex() + 1);
    if (device != nullptr) dialog->AddDevices(CmdWindow::KIND_DEVICE, device->GetDevId());
    return;
  }
  const HTREEITEM item = m_Tree.GetSelectedItem();
  int image = -1, selected = -1;
  if (item != nullptr) m_Tree.GetItemImage(item, image, selected);
  auto* group = item != nullptr && image == 1 && selected == 1 ? reinterpret_cast<CDevGroup*>(m_Tree.GetItemData(item))
                                                               : nullptr;
  if (group != nullptr) {
    dialog->AddDevices(CmdWindow::KIND_GROUP, group->GetInfo()->nID);
  } else {
    dialog->AddDevices(CmdWindow::KIND_ALL, 0);
  }
}

void CDlgPaneDev::OnSendMessage() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr) return;
  main->CreateCmdSendDlg();
  FillCmdSendDlg(main->GetCmdSendDlg());
}

void CDlgPaneDev::OnTransData() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr) return;
  main->CreateTransDataSendDlg();
  FillCmdSendDlg(main->GetTransDataSendDlg());
}

void CDlgPaneDev::SendDevState(int kind) {
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  CDevBase* device = vehicle != nullptr ? vehicle->GetDeviceAt(GetMenuDeviceIndex() + 1) : nullptr;
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (device == nullptr || main == nullptr) return;
  main->ShowDoDevStatusDlg(device->GetDevId(), kind);
}

void CDlgPaneDev::OnDevStateNormal() { SendDevState(0); }

void CDlgPaneDev::OnDevStateRepair() { SendDevState(1); }

// Kinds 1, 2 and 4 ask the period first; kind 3 goes at once.
void CDlgPaneDev::SendJT809Request(int kind) {
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  CDevBase* device = vehicle != nullptr ? vehicle->GetGpsDevice() : nullptr;
  if (device == nullptr || !m_pJT809) return;
  m_pJT809->SetNotify(GetSafeHwnd());
  m_pJT809->SetPeriodPrompt([this](SYSTEMTIME* start, SYSTEMTIME* end) {
    CDlgBusinessTime period(this);
    if (period.DoModal() != IDOK) return false;
    period.GetStartTime(start);
    period.GetEndTime(end);
    return true;
  });
  m_pJT809->Send(kind, device->GetIdno());
}

void CDlgPaneDev::OnJT809Request1() { SendJT809Request(CJT809Request::KIND_RESEND_POSITION); }

void CDlgPaneDev::OnJT809Request2() { SendJT809Request(CJT809Request::KIND_APPLY_EXCHANGE); }

void CDlgPaneDev::OnJT809Request3() { SendJT809Request(CJT809Request::KIND_CANCEL_EXCHANGE); }

void CDlgPaneDev::OnJT809Request4() { SendJT809Request(CJT809Request::KIND_RESEND_DYNAMIC); }

void CDlgPaneDev::OnDataTrans() {
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  if (vehicle == nullptr) return;
  CDlgDataTrans terminal(this);
  terminal.SetDevIdno(vehicle->GetMainDevIdnoText());
  terminal.DoModal();
}
