#include "McMessageText.h"

#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "Language.h"
#include "SvrVersion.h"
#include "TextHelpers.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

enum McType { MC_COMMAND_FAILED = 1, MC_SERVER_RESULT = 3, MC_DEV_CONTROL = 4, MC_RESULT6 = 6, MC_NOTICE7 = 7 };

struct ControlText {
  unsigned command;
  int success;
  int failure;
  int doorSuccess;
  int doorFailure;
};

constexpr ControlText kControlTexts[] = {
    {1, 16084, 16090, 17003, 17005}, {2, 16085, 16091, 17002, 17004}, {3, 16086, 16092, 0, 0},
    {4, 16087, 16093, 0, 0},         {5, 16088, 16094, 0, 0},         {6, 16089, 16095, 0, 0},
    {18, 16134, 16135, 0, 0},
};

constexpr int kCommandTextShown = 24;

CString LabelLine(int label, const CString& value) { return LangText(label) + L":" + value; }

CString MessageText(const void* message, int index) {
  const char* text = WIROX_MCMsgGetText(message, index);
  return AnsiToCString(text != nullptr ? text : "");
}

CString CommandFailedTip(const void* message, CVehicleBase& vehicle, int result) {
  return LabelLine(39782, vehicle.GetName()) + L"\r\n" + LangText(61018) + MessageText(message, 0).Left(kCommandTextShown) +
         L"\r\n" + LangText(61017) + MessageText(message, 1) + L"\r\n" + LabelLine(39629, GetErrorCodeText(result));
}

CString Notice7Tip(const void* message, CVehicleBase& vehicle, int result) {
  CString text = LabelLine(64004, LangText(result == 0 ? 64006 : 64005)) + L"\r\n" +
                 LabelLine(39782, vehicle.GetName()) + L"\r\n";
  CString count;
  count.Format(L"%d", WIROX_MCMsgGetValue(message, 1));
  text += LabelLine(64007, count) + LangText(64008);
  if (result != 0) text += L"\r\n" + LabelLine(39629, GetErrorCodeText(result));
  return text;
}

CString TwoTexts(int first, int second) {
  CString text;
  text.Format(L"%s %s", LangText(first).GetString(), LangText(second).GetString());
  return text;
}

}  // namespace

CString McDeviceLabel(const char* idno) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno);
  if (vehicle == nullptr) return CString();
  CString label;
  if (CSvrVersion::IsVersion2()) {
    label.Format(L"%s(%s)", vehicle->GetName().GetString(), CString(idno).GetString());
  } else {
    label = vehicle->GetName();
  }
  return label;
}

CString McDevControlText(unsigned commandWord, bool success, bool doorOption) {
  for (const ControlText& entry : kControlTexts) {
    if (entry.command != commandWord) continue;
    if (doorOption && entry.doorSuccess != 0) return LangText(success ? entry.doorSuccess : entry.doorFailure);
    return LangText(success ? entry.success : entry.failure);
  }
  if (commandWord == 15) return TwoTexts(64109, success ? 69514 : 69515);
  if ((commandWord & 0xFFFF) == 13) return TwoTexts((commandWord >> 16) != 0 ? 64104 : 64105, success ? 69514 : 69515);
  return CString();
}

bool McDevControlCommandText(const void* message, CString* text) {
  const char* idno = WIROX_MCMsgGetIdno(message);
  if (WIROX_MCMsgGetType(message) != MC_DEV_CONTROL || idno == nullptr) return false;
  if (CVMgrDevice::GetInstance()->FindByIdno(idno) == nullptr) return false;
  const unsigned command = static_cast<unsigned>(WIROX_MCMsgGetValue(message, 0));
  const bool door = CConfigSelvoINI::GetInstance()->IsShowOpenDoor() != 0;
  *text = McDevControlText(command, WIROX_MCMsgGetResult(message) == 0, door);
  return true;
}

bool MakeMcEventRow(const void* message, McEventRow* row) {
  const int result = WIROX_MCMsgGetResult(message);
  const char* idno = WIROX_MCMsgGetIdno(message);
  if (idno == nullptr) idno = "";
  switch (WIROX_MCMsgGetType(message)) {
    case MC_COMMAND_FAILED:
      if (result == 0 || CVMgrVehicle::GetInstance()->FindByDevIdno(idno) == nullptr) return false;
      *row = {106, 0, LangText(61020)};
      return true;
    case MC_SERVER_RESULT:
      if (result == 0 || CVMgrVehicle::GetInstance()->FindByIdno(idno) == nullptr) return false;
      *row = {104, 0, LangText(31059) + GetErrorCodeText(result)};
      return true;
    case MC_DEV_CONTROL: {
      CString command;
      if (!McDevControlCommandText(message, &command)) return false;
      CString text;
      text.Format(L"%s,%s", McDeviceLabel(idno).GetString(), command.GetString());
      *row = {104, result == 0 ? 0 : 1, text};
      return true;
    }
    case MC_RESULT6:
      *row = {104, 0, result == 0 ? LangText(33036) : LangText(33042) + GetErrorCodeText(result)};
      return true;
    case MC_NOTICE7: {
      CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno);
      if (vehicle == nullptr) return false;
      CString text;
      text.Format(L"%s,%s", vehicle->GetName().GetString(), LangText(result == 2 ? 39743 : 31066).GetString());
      *row = {104, 1, text};
      return true;
    }
    default:
      return false;
  }
}

bool MakeMcNoticeTip(const void* message, CString* title, CString* text) {
  const int result = WIROX_MCMsgGetResult(message);
  const char* idno = WIROX_MCMsgGetIdno(message);
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno != nullptr ? idno : "");
  if (vehicle == nullptr) return false;
  switch (WIROX_MCMsgGetType(message)) {
    case MC_COMMAND_FAILED:
      if (result == 0) return false;
      *title = LangText(61020);
      *text = CommandFailedTip(message, *vehicle, result);
      return true;
    case MC_NOTICE7:
      *title = LangText(result == 2 ? 39743 : 31066);
      *text = Notice7Tip(message, *vehicle, result);
      return true;
    default:
      return false;
  }
}
