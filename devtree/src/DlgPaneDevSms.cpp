// The device tree pane's SMS command items: each asks the terminal login of
// the vehicle (unless the pane remembers one for every vehicle) before the
// SMS command windows get the vehicle.
#include <afxwin.h>

#include "CmdWindowHelpers.h"
#include "DlgDevSendMessage.h"
#include "DlgDevSendMsgModNum.h"
#include "DlgDevUserInfo.h"
#include "DlgPaneDev.h"
#include "Language.h"
#include "MsgTip.h"
#include "TrakonDlg.h"
#include "VehicleBase.h"
#include "WipeText.h"

// Wipes the old password before the assignment, because assigning a new string does not by itself
// clear the characters the old buffer held.
void CDlgPaneDev::SetDevLogin(const CString& user, const CString& password) {
  m_strDevLoginUser = user;
  WipeText(m_strDevLoginPassword);
  m_strDevLoginPassword = password;
}

// Resets the remember flag together with the login, so the next TakeDevLogin asks again instead of
// going on with empty strings.
void CDlgPaneDev::ClearDevLogin() {
  m_strDevLoginUser.Empty();
  WipeText(m_strDevLoginPassword);
  m_bDevLoginForAll = FALSE;
}

// On true the caller reads the login from m_strDevLoginUser and m_strDevLoginPassword. Once
// m_bDevLoginForAll is set, no question is asked and those members keep the login given earlier.
bool CDlgPaneDev::TakeDevLogin(int vehicleId) {
  if (m_bDevLoginForAll) return true;
  CString user, password;
  BOOL forAll = FALSE;
  const INT_PTR result = AskDevUser(this, vehicleId, true, user, password, forAll);
  m_bDevLoginForAll = forAll;
  if (result != IDOK) return false;
  SetDevLogin(user, password);
  WipeText(password);
  return true;
}

// A single vehicle already listed is told; a group's listed vehicles are skipped.
void CDlgPaneDev::OpenSmsCommand(int index) {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr) return;
  int channel = -1;
  CVehicleBase* selected = GetSelectedVehicle(&channel);
  // A group counts only when no vehicle is selected; with neither, the method ends before the
  // window is shown.
  const int groupId = selected == nullptr ? GetSelectedGroupId() : -1;
  if (selected == nullptr && groupId < 0) return;
  main->ShowDevSendMessageDlg();
  CDlgDevSendMessage* dialog = main->GetDevSendMessageDlg();
  dialog->SetTreePane(this);
  dialog->SelectCommand(index);
  if (selected != nullptr) {
    // The window's list is keyed by the main device id, while the login question takes the vehicle
    // id, so the two must not be swapped.
    if (dialog->IsInList(selected->GetMainDevId())) {
      CString text;
      ShowMsgTip(CLanguage::GetInstance()->GetText(text, 61021), L"", 0);
      return;
    }
    if (!TakeDevLogin(selected->GetId())) return;
    // The login is set before AddVehicle, here and in the group loop, so it is in place when the
    // vehicle joins the list.
    dialog->SetDevUser(m_strDevLoginUser, m_strDevLoginPassword);
    dialog->AddVehicle(selected->GetMainDevId());
    return;
  }
  std::map<std::string, CVehicleBase*> vehicles;
  CmdWindow::CollectVehicles(CmdWindow::KIND_GROUP, groupId, vehicles);
  for (const auto& entry : vehicles) {
    const int devId = entry.second->GetMainDevId();
    // A refused login skips just this vehicle and the loop asks for the next one. If the user
    // ticks "for all" at the first of three unlisted vehicles, the other two are added without a
    // question.
    if (dialog->IsInList(devId) || !TakeDevLogin(entry.second->GetId())) continue;
    dialog->SetDevUser(m_strDevLoginUser, m_strDevLoginPassword);
    dialog->AddVehicle(devId);
  }
}

void CDlgPaneDev::OpenSmsModNum(int index) {
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  if (vehicle == nullptr) return;
  // The login stays in locals: this path neither uses nor changes the one the pane remembers, so
  // it asks each time.
  CString user, password;
  BOOL forAll = FALSE;
  if (AskDevUser(this, vehicle->GetId(), false, user, password, forAll) != IDOK) return;
  CDlgDevSendMsgModNum dialog(this);
  dialog.SetDevUser(vehicle->GetId(), user, password);
  dialog.SetCommand(index);
  WipeText(password);
  dialog.DoModal();
}

void CDlgPaneDev::OnSmsRestart() { OpenSmsCommand(CDlgDevSendMessage::CMD_REBOOT); }

void CDlgPaneDev::OnSmsSetIp() { OpenSmsCommand(CDlgDevSendMessage::CMD_SET_IP); }

void CDlgPaneDev::OnSmsSet3g() { OpenSmsCommand(CDlgDevSendMessage::CMD_SET_3G); }

void CDlgPaneDev::OnSmsSetNumber() { OpenSmsModNum(CDlgDevSendMsgModNum::CMD_SET_NUMBER); }

void CDlgPaneDev::OnSmsGetState() { OpenSmsModNum(CDlgDevSendMsgModNum::CMD_GET_STATE); }
