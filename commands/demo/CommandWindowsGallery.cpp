// Shows the text window with devices and a record of sent texts and a refused
// reply, the port-data window, the preset text list and the preset editor,
// the dispatch window with answered rows, the SMS window and the two prompts,
// in one language, and writes one screenshot per window:
// qorvi-command-windows <english|chinese> <out-prefix>
// gives <out-prefix>-text.png, -portdata.png, -presets.png, -preset-edit.png,
// -dispatch.png, -sms.png, -control.png, -period.png, -datatrans.png,
// -promote.png, -sendfile.png, -notice.png, -smscommand.png, -modnum.png and
// -taskevent.png: besides, the control password prompt, the business period
// picker, the transparent data window (its channel finds no server here),
// the firmware, file and notice upgrade windows in the middle of a run, the
// SMS command windows and the task event window.
#include <afxwin.h>

#include <cstring>
#include <initializer_list>
#include <list>
#include <utility>
#include <string>

#include "ConfigSelvoINI.h"
#include "DlgBusinessTime.h"
#include "DlgCmdSend.h"
#include "DlgDataTrans.h"
#include "DlgDevSendMessage.h"
#include "DlgDevSendMsgModNum.h"
#include "DlgDevUpgrade.h"
#include "DlgEquipmentPromote.h"
#include "DlgSendCMD.h"
#include "DlgSendCtrlSet.h"
#include "DlgSendFileToDev.h"
#include "DlgSendSMS.h"
#include "DlgSetTtsText.h"
#include "DlgTTSText.h"
#include "DlgTaskEventInfo.h"
#include "FactoryDevice.h"
#include "FactoryVehicle.h"
#include "Language.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/GalleryStart.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"

namespace {

// Fills a made-up fleet, then takes one dialog after another through the same path: create it, put
// sample data into it, place it and save its picture. The dialogs look vehicles up by the ids 1 to
// 5 given out here, so the fleet must exist before the first window is filled. States that
// normally come from devices are written straight into the list cells. The result of each shot is
// gathered in one flag that decides the exit code, and the windows stay alive, mostly hidden,
// until they are destroyed in reverse order.
void AddVehicle(int id, const char* name) {
  // For id 1 this gives T5001, the number that the transparent data window is opened with in main,
  // and the SIM 13900001001. Both strings are named locals because the call below receives only
  // pointers into them.
  const std::string idno = "T" + std::to_string(5000 + id);
  const std::string sim = "1390000" + std::to_string(1000 + id);
  qt::AddFleetVehicle(
      name, {.online = 1, .channels = 4, .idno = idno.c_str(), .id = id, .module = 1 << 3, .sim = sim.c_str()});
}

// Pumps the messages in ten rounds before the capture, so that the window has painted its latest
// contents. With the prefix out/en and the name text the picture goes to out/en-text.png.
bool Shot(CWnd& window, const std::string& prefix, const char* name) {
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  return qw::ScreenshotWindowPng(window.m_hWnd, (prefix + "-" + name + ".png").c_str());
}

void Place(CWnd& window, int x, int y) {
  // SWP_NOSIZE makes the two zeros count for nothing, so the dialog keeps its own size, and
  // SWP_NOZORDER does the same for the null window. Moving before showing makes it appear in its
  // final place.
  window.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  window.ShowWindow(SW_SHOW);
}

// Each pair is a column and its text. Columns that are not named keep what they hold, and the row
// must have been inserted before, since SetItemText does not create one.
void SetRow(CListCtrl& list, int row, std::initializer_list<std::pair<int, CString>> cells) {
  for (const auto& cell : cells) list.SetItemText(row, cell.first, cell.second);
}

// Shows the upgrade and transfer windows as if a run were under way: the dialogs add their own
// device rows, and progress, state and result are then written over the cells, so nothing is sent.
// Column numbers differ between the dialogs; the percentage is in column 2 of the first list but
// column 1 of the second. Returns false if one of the shots failed.
bool ShootTransferWindows(const std::string& prefix, bool chinese) {
  bool written = true;
  CDlgEquipmentPromote promote;
  promote.Create(CDlgEquipmentPromote::IDD, nullptr);
  // The ids 1 to 4 are vehicles of the fleet made in main, and the rows filled below count from 0
  // in the order of these calls.
  for (int i = 1; i <= 4; ++i) promote.AddDevice(i);
  CListCtrl& promoteList = promote.GetList();
  SetRow(promoteList, 0, {{2, L"100%"}, {3, LangText(39935)}, {4, L"SUCCESS"}});
  SetRow(promoteList, 1, {{2, L"40%"}, {3, LangText(39934)}});
  SetRow(promoteList, 2, {{3, LangText(39906)}});
  SetRow(promoteList, 3, {{3, LangText(39906)}});
  promote.SetDlgItemText(CDlgEquipmentPromote::IDC_FILE_PATH, L"/srv/firmware/MDVR_V3.1.4.bin");
  promote.SetDlgItemText(CDlgEquipmentPromote::IDC_FILE_DESC, LangText(39903) + L"V3.1.4," + LangText(39904) + L":MDVR");
  promote.SetDlgItemText(CDlgEquipmentPromote::IDC_UPLOAD_STATUS, LangText(39920) + L"100%");
  Place(promote, 40, 40);
  // The &= does not short-circuit, so a failed picture is remembered while the remaining ones are
  // still taken.
  written &= Shot(promote, prefix, "promote");
  promote.ShowWindow(SW_HIDE);

  CDlgSendFileToDev sendFile;
  sendFile.Create(CDlgSendFileToDev::IDD, nullptr);
  for (int i = 1; i <= 3; ++i) sendFile.AddDevices(3, i);
  CListCtrl& sendList = sendFile.GetList();
  SetRow(sendList, 0, {{1, L"100%"}, {2, LangText(40058)}, {3, L"SUCCESS"}});
  SetRow(sendList, 1, {{1, L"65%"}, {2, LangText(39934)}});
  SetRow(sendList, 2, {{2, LangText(10544)}});
  sendFile.SetDlgItemText(CDlgSendFileToDev::IDC_FILE_PATH, L"/srv/pictures/route-map.jpg");
  sendFile.SetDlgItemText(CDlgSendFileToDev::IDC_UPLOAD_STATUS, LangText(40052) + L"100%");
  Place(sendFile, 40, 40);
  written &= Shot(sendFile, prefix, "sendfile");
  sendFile.ShowWindow(SW_HIDE);

  CDlgDevUpgrade notice;
  notice.Create(CDlgDevUpgrade::IDD, nullptr);
  for (int i = 1; i <= 3; ++i) notice.AddDevice(i);
  SetRow(notice.GetDeviceList(), 0, {{1, LangText(40056)}});
  SetRow(notice.GetDeviceList(), 1, {{1, LangText(40051)}});
  CListCtrl& files = notice.GetFileList();
  // This list is empty until a row is inserted by hand, unlike the device list, whose rows come
  // from AddDevice.
  files.InsertItem(0, L"cam_V2.1_b.bin");
  SetRow(files, 0, {{1, L"V2.1"}, {2, LangText(40056)}, {3, L"/srv/firmware/cam_V2.1_b.bin"}});
  notice.SetDlgItemText(CDlgDevUpgrade::IDC_FILE_PATH, L"/srv/firmware/cam_V2.1_b.bin");
  notice.SetDlgItemText(CDlgDevUpgrade::IDC_UPLOAD_STATUS, LangText(40052) + L"100%");
  Place(notice, 40, 40);
  written &= Shot(notice, prefix, "notice");
  notice.ShowWindow(SW_HIDE);

  CDlgDevSendMessage smsCommand;
  smsCommand.Create(CDlgDevSendMessage::IDD, nullptr);
  for (int i = 1; i <= 3; ++i) smsCommand.AddVehicle(i);
  smsCommand.SelectCommand(CDlgDevSendMessage::CMD_SET_IP);
  Place(smsCommand, 60, 60);
  written &= Shot(smsCommand, prefix, "smscommand");
  smsCommand.ShowWindow(SW_HIDE);

  CDlgDevSendMsgModNum modNum;
  // User and command are handed over before Create here, while the dialogs above get theirs
  // through calls on the existing window.
  modNum.SetDevUser(2, L"admin", L"");
  modNum.SetCommand(CDlgDevSendMsgModNum::CMD_SET_NUMBER);
  modNum.Create(CDlgDevSendMsgModNum::IDD, nullptr);
  Place(modNum, 80, 80);
  written &= Shot(modNum, prefix, "modnum");
  modNum.ShowWindow(SW_HIDE);

  CDlgTaskEventInfo taskEvent;
  // Title, content and place follow the language; the two times are the same in both.
  taskEvent.SetTexts(chinese ? L"货物配送" : L"Delivery", chinese ? L"将20箱货物送到东区仓库" : L"Take 20 boxes to the east depot",
                     L"2026-12-14 08:00:00", L"2026-12-14 12:00:00", chinese ? L"东区仓库" : L"East depot");
  taskEvent.SetRemark(chinese ? L"预计10:30到达" : L"Arriving about 10:30");
  taskEvent.Create(CDlgTaskEventInfo::IDD, nullptr);
  Place(taskEvent, 80, 80);
  written &= Shot(taskEvent, prefix, "taskevent");

  // The dialogs are locals, so their windows are destroyed here while the objects still exist, the
  // last one created going first. Until now they were at most hidden.
  for (CWnd* window : std::initializer_list<CWnd*>{&taskEvent, &modNum, &smsCommand, &notice, &sendFile, &promote}) {
    window->DestroyWindow();
  }
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string language = argv[1];
  const std::string prefix = argv[2];
  // Only this exact word selects the Chinese sample texts; any other argument gets the English
  // ones, though it is still passed to StartGallery as it is.
  const bool chinese = language == "chinese";
  qt::StartGallery(language);
  CWinApp app(L"QorviClient");
  // The app object is a local of main, so this registration is taken back near the end, before the
  // object goes out of scope.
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
    // Appends a row and attaches the device id to the index that InsertItem returns, since the
    // visible text is only the name. The vehicle pointer is used unchecked because ids 1 to 5 were
    // all added above.
    list.SetItemData(list.InsertItem(list.GetItemCount(), vehicle->GetName(), 15), static_cast<DWORD_PTR>(i));
  }
  text.AddRecord(chinese ? L"前方道路施工，请减速慢行。" : L"Road works ahead, please slow down.");
  text.AddRecord(chinese ? L"B-10003:(设备忙)(回复)" : L"B-10003:(device busy)(reply)");
  text.SetDlgItemText(CDlgCmdSend::IDC_SEND_TEXT, chinese ? L"请于18:00前返回车场。" : L"Please return to the depot by 18:00.");
  Place(text, 40, 40);
  written &= Shot(text, prefix, "text");
  text.ShowWindow(SW_HIDE);

  // A second window of the same class; only the message type makes it the port-data window instead
  // of the text window.
  CDlgCmdSend port;
  port.Create(CDlgCmdSend::IDD, nullptr);
  port.SetMsgType(CDlgCmdSend::MSG_TRANSPARENT_SERIAL);
  // The inner call runs first and supplies the row index; the final 1 is the id of B-10001.
  port.GetDeviceList().SetItemData(port.GetDeviceList().InsertItem(0, L"B-10001", 15), 1);
  port.AddRecord(L"AT+GPS?");
  Place(port, 40, 40);
  written &= Shot(port, prefix, "portdata");
  port.ShowWindow(SW_HIDE);

  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const wchar_t* presetTexts[] = {chinese ? L"请注意安全驾驶。" : L"Please drive safely.",
                                  chinese ? L"请勿疲劳驾驶。" : L"Take a break: do not drive tired.",
                                  chinese ? L"请立即与调度中心联系。" : L"Call the dispatch centre now."};
  // The texts go into the shared config before the preset list is created, so they are there when
  // the window opens.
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
  // Sets every slot written above once more after both shots, so the sample texts do not stay
  // behind in the shared config.
  for (int slot = 0; slot < 3; ++slot) config->SetTtsText(slot, L"");

  CDlgSendCMD dispatch;
  dispatch.Create(CDlgSendCMD::IDD, nullptr);
  std::list<VehiNameItem> items;
  for (int i = 1; i <= 4; ++i) {
    VehiNameItem item = {};
    item.nVehiId = i;
    // The item is zeroed and at most 31 characters are copied, so in an array of 32 or more the
    // name stays terminated. Ids start at 1 and the names at 0, hence i - 1.
    wcsncpy(item.szName, CString(names[i - 1]).GetString(), 31);
    items.push_back(item);
  }
  dispatch.SetDevList(items);
  // Row 3 is the fourth and last vehicle. It is unticked and gets no status below, so the picture
  // shows an unselected row beside the three answered ones.
  dispatch.GetList().SetCheck(3, FALSE);
  const int statuses[] = {69514, 69515, 69513};
  for (int row = 0; row < 3; ++row) {
    CString status;
    // Looks the status up by its text id, so the column follows the language chosen at the start.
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
  // Calls the send handler directly, with no click needed. The next line then puts a second
  // command into the box, so the picture is taken with one command sent and one still waiting.
  terminal.OnSend();
  terminal.SetDlgItemText(CDlgDataTrans::IDC_SEND_TEXT, L"AT+GPS?");
  Place(terminal, 60, 60);
  written &= Shot(terminal, prefix, "datatrans");
  terminal.ShowWindow(SW_HIDE);
  written &= ShootTransferWindows(prefix, chinese);

  // Undoes the registration made at the start before the windows go. They are then destroyed in
  // the reverse order of their creation, with the app object still in scope.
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
  // Handles the messages left over from destroying the windows before the dialog objects
  // themselves go.
  qt::PumpUntilIdle();
  // 1 means that at least one picture failed, although the others may have been written; a wrong
  // number of arguments gives 2.
  return written ? 0 : 1;
}
