// Shows the text window with devices and a record of sent texts and a refused
// reply, the port-data window, the preset text list and the preset editor,
// the dispatch window with answered rows, the SMS window and the two prompts,
// in one language, and writes one screenshot per window:
// qorvi-command-windows <english|chinese> <out-prefix>
// gives <out-prefix>-text.png, -portdata.png, -presets.png, -preset-edit.png,
// -dispatch.png, -sms.png, -control.png, -period.png and -datatrans.png:
// besides, the control password prompt, the business period picker and the
// transparent data window (its channel finds no server here).
#include <afxwin.h>

#include <list>
#include <string>

#include "ConfigSelvoINI.h"
#include "DlgBusinessTime.h"
#include "DlgCmdSend.h"
#include "DlgDataTrans.h"
#include "DlgSendCMD.h"
#include "DlgSendCtrlSet.h"
#include "DlgSendSMS.h"
#include "DlgSetTtsText.h"
#include "DlgTTSText.h"
#include "Language.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/GalleryStart.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"

namespace {

void AddVehicle(int id, const char* name) {
  const std::string idno = "T" + std::to_string(5000 + id);
  const std::string sim = "1390000" + std::to_string(1000 + id);
  qt::AddFleetVehicle(
      name, {.online = 1, .channels = 4, .idno = idno.c_str(), .id = id, .module = 1 << 3, .sim = sim.c_str()});
}

bool Shot(CWnd& window, const std::string& prefix, const char* name) {
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  return qw::ScreenshotWindowPng(window.m_hWnd, (prefix + "-" + name + ".png").c_str());
}

void Place(CWnd& window, int x, int y) {
  window.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  window.ShowWindow(SW_SHOW);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string language = argv[1];
  const std::string prefix = argv[2];
  const bool chinese = language == "chinese";
  qt::StartGallery(language);
  CWinApp app(L"QorviClient");
  AfxSetThread(&app);
  CVMgrVehicle::InstallVehicleLinks();
  const char* names[] = {"B-10001", "B-10002", "B-10003", "B-10004", "B-10005"};
  for (int i = 0; i < 5; ++i) AddVehicle(i + 1, names[i]);
  CVMgrVehicle::InstallVehicleLinks();
  bool written = true;

  CDlgCmdSend text;
  text.Create(CDlgCmdSend::IDD, nullptr);
  text.SetMsgType(CDlgCmdSend::MSG_TTS_TEXT);
  for (int i = 1; i <= 5; ++i) {
    CListCtrl& list = text.GetDeviceList();
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(i);
    list.SetItemData(list.InsertItem(list.GetItemCount(), vehicle->GetName(), 15), static_cast<DWORD_PTR>(i));
  }
  text.AddRecord(chinese ? L"前方道路施工，请减速慢行。" : L"Road works ahead, please slow down.");
  text.AddRecord(chinese ? L"B-10003:(设备忙)(回复)" : L"B-10003:(device busy)(reply)");
  text.SetDlgItemText(CDlgCmdSend::IDC_SEND_TEXT, chinese ? L"请于18:00前返回车场。" : L"Please return to the depot by 18:00.");
  Place(text, 40, 40);
  written &= Shot(text, prefix, "text");
  text.ShowWindow(SW_HIDE);

  CDlgCmdSend port;
  port.Create(CDlgCmdSend::IDD, nullptr);
  port.SetMsgType(CDlgCmdSend::MSG_TRANSPARENT_SERIAL);
  port.GetDeviceList().SetItemData(port.GetDeviceList().InsertItem(0, L"B-10001", 15), 1);
  port.AddRecord(L"AT+GPS?");
  Place(port, 40, 40);
  written &= Shot(port, prefix, "portdata");
  port.ShowWindow(SW_HIDE);

  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const wchar_t* presetTexts[] = {chinese ? L"请注意安全驾驶。" : L"Please drive safely.",
                                  chinese ? L"请勿疲劳驾驶。" : L"Take a break: do not drive tired.",
                                  chinese ? L"请立即与调度中心联系。" : L"Call the dispatch centre now."};
  for (int slot = 0; slot < 3; ++slot) config->SetTtsText(slot, presetTexts[slot]);
  CDlgSetTtsText presets;
  presets.Create(CDlgSetTtsText::IDD, nullptr);
  Place(presets, 60, 60);
  written &= Shot(presets, prefix, "presets");

  CDlgTTSText editor;
  editor.SetTitle(chinese ? L"修改" : L"Edit");
  editor.SetText(presetTexts[1]);
  editor.Create(CDlgTTSText::IDD, nullptr);
  Place(editor, 80, 80);
  written &= Shot(editor, prefix, "preset-edit");
  for (int slot = 0; slot < 3; ++slot) config->SetTtsText(slot, L"");

  CDlgSendCMD dispatch;
  dispatch.Create(CDlgSendCMD::IDD, nullptr);
  std::list<VehiNameItem> items;
  for (int i = 1; i <= 4; ++i) {
    VehiNameItem item = {};
    item.nVehiId = i;
    wcsncpy(item.szName, CString(names[i - 1]).GetString(), 31);
    items.push_back(item);
  }
  dispatch.SetDevList(items);
  dispatch.GetList().SetCheck(3, FALSE);
  const int statuses[] = {69514, 69515, 69513};
  for (int row = 0; row < 3; ++row) {
    CString status;
    CLanguage::GetInstance()->GetText(status, statuses[row]);
    dispatch.GetList().SetItemText(row, CDlgSendCMD::COL_STATUS, status);
  }
  dispatch.SetDlgItemText(CDlgSendCMD::IDC_TEXT,
                          chinese ? L"请前往东门处理报警。" : L"Go to the east gate and handle the alarm.");
  Place(dispatch, 40, 40);
  written &= Shot(dispatch, prefix, "dispatch");
  dispatch.ShowWindow(SW_HIDE);

  CDlgSendSMS sms;
  sms.Create(CDlgSendSMS::IDD, nullptr);
  for (int i = 1; i <= 3; ++i) sms.AddVehicle(i);
  CString succeeded;
  sms.GetList().SetItemText(0, CDlgSendSMS::COL_STATUS, CLanguage::GetInstance()->GetText(succeeded, 69514));
  sms.SetDlgItemText(CDlgSendSMS::IDC_TEXT, chinese ? L"请回电调度中心。" : L"Please call the dispatch centre.");
  Place(sms, 40, 40);
  written &= Shot(sms, prefix, "sms");

  sms.ShowWindow(SW_HIDE);

  CDlgSendCtrlSet control;
  control.SetCommand(14, 1);
  control.SetTargetId(2);
  control.Create(CDlgSendCtrlSet::IDD, nullptr);
  Place(control, 100, 100);
  written &= Shot(control, prefix, "control");

  CDlgBusinessTime period;
  period.Create(CDlgBusinessTime::IDD, nullptr);
  Place(period, 100, 100);
  written &= Shot(period, prefix, "period");

  period.ShowWindow(SW_HIDE);

  CDlgDataTrans terminal;
  terminal.SetDevIdno(L"T5001");
  terminal.Create(CDlgDataTrans::IDD, nullptr);
  terminal.SetDlgItemText(CDlgDataTrans::IDC_SEND_TEXT, L"AT+VER?");
  terminal.OnSend();
  terminal.SetDlgItemText(CDlgDataTrans::IDC_SEND_TEXT, L"AT+GPS?");
  Place(terminal, 60, 60);
  written &= Shot(terminal, prefix, "datatrans");

  AfxSetThread(nullptr);
  terminal.DestroyWindow();
  period.DestroyWindow();
  control.DestroyWindow();
  sms.DestroyWindow();
  dispatch.DestroyWindow();
  editor.DestroyWindow();
  presets.DestroyWindow();
  port.DestroyWindow();
  text.DestroyWindow();
  qt::PumpUntilIdle();
  return written ? 0 : 1;
}
