/*
 * Downloads the data a client session needs from the server, in separate loads: app info, user
 * info, devices, alarm shields, attributes, map tabs, drive status and vehicle status. A start
 * method opens a library handle, registers a plain callback with this object as user pointer and
 * starts it; the callback passes records to the matching Do method, which stores them or hands
 * them to the shared managers. Progress goes to the notify window as posted stages, so SetNotify
 * must come before the first load. App info should be loaded first, because its server build
 * selects the protocol of the device, map tab and status loads.
 */
#include "LoadThread.h"

#include <cstring>
#include <string>

#include "AutoLock.h"
#include "ConfigSelvoINI.h"
#include "DevListPieces.h"
#include "LayoutMgr.h"
#include "LogWriter.h"
#include "LoginInfo.h"
#include "FieldText.h"
#include "SvrConfig.h"
#include "TextHelpers.h"
#include "TomtomMapPage.h"
#include "UserMapConfig.h"
#include "UserPrivilegeManger.h"
#include "VMgrVehicle.h"
#include "VekClientApp.h"
#include "vuzedar.h"
#include "wirox.h"

namespace {

// A plain function around the manager's method, so that CLayoutMgr can be given it as its
// privilege check.
int UserHasPrivilege(int right) { return CUserPrivilegeManger::GetInstance()->HasPrivilege(right); }

// The kind of a callback: one data record, a failed load or the end of the load. Only data
// callbacks have their record read.
enum { CB_DATA = 1, CB_FAILED = 2, CB_FINISHED = 3 };

// Selects how DoUserInfo reads a record. A part without a name here, such as 3, falls to the
// default case and is ignored.
enum {
  USER_PART_SVR_CONFIG = 0,
  USER_PART_PRIVILEGE = 1,
  USER_PART_MAP_CONFIG = 2,
  USER_PART_ACCOUNT_TYPE = 4,
  USER_PART_CLIENT_FUNC = 5,
};

// The user pointer must be exactly the CLoadThread pointer given at registration, since the cast
// back from void* is unchecked.
CLoadThread* Loader(void* user) { return static_cast<CLoadThread*>(user); }

// The library calls plain functions, so this one and those below only find the object again and
// forward to its method.
void CALLBACK AppInfoCB(int type, const void* record, void* user) {
  if (user != nullptr) Loader(user)->DoAppInfo(type, record);
}
void CALLBACK UserInfoCB(int type, unsigned part, const void* record, void* user) {
  if (user != nullptr) Loader(user)->DoUserInfo(type, part, record);
}
void CALLBACK DevDownCB(int type, const void* record, void* user) {
  if (user != nullptr) Loader(user)->DoDownDevice(type, record);
}
void CALLBACK DevDownJsonCB(int type, const char* text, int length, void* user) {
  if (user != nullptr) Loader(user)->DoDownDevJson(type, text, length);
}
void CALLBACK ArmShieldCB(int type, const void* record, void* user) {
  if (user != nullptr) Loader(user)->DoArmShield(type, record);
}
void CALLBACK DevAttrJsonCB(int type, const char* text, int length, void* user) {
  if (user != nullptr) Loader(user)->DoDevAttrJson(type, text, length);
}
void CALLBACK MapTabCB(int type, const void* record, void* user) {
  if (user != nullptr) Loader(user)->DoMapTab(type, record);
}
void CALLBACK DriveStatusCB(int type, const void* record, void* user) {
  if (user != nullptr) Loader(user)->DoDriveStatus(type, record);
}
void CALLBACK StatusCB(int type, const void* record, void* user) {
  if (user != nullptr) Loader(user)->DoDownStatus(type, record);
}
void CALLBACK StatusJsonCB(int type, const char* text, int length, void* user) {
  if (user != nullptr) Loader(user)->DoDownDevStatusJsonCB(type, text, length);
}

// The text is passed as an argument and not as the format, so a percent sign in it is logged as it
// stands.
void Log(const wchar_t* text) { CLogWriter::GetInstance()->Log(2, L"%s", text); }

}  // namespace

// Until app info arrives the record is all zero, so GetSvrBuild returns 0.
CLoadThread::CLoadThread() { memset(&m_AppInfo, 0, sizeof(m_AppInfo)); }

// Downloads hold this object as their user pointer, so they are closed before its members go.
// Devices and attributes are closed only when open, as their close methods also drop the pieces or
// finish the attribute texts.
CLoadThread::~CLoadThread() {
  if (m_hDevDown != nullptr) CloseDeviceDown();
  CloseStatusDown();
  CloseAppInfoDown();
  CloseArmShieldDown();
  CloseMapTabDown();
  CloseDriveStatusDown();
  if (m_hDevAttrDown != nullptr) CloseDevAttrDown();
  CloseUserInfoDown();
}

// The message is stored before the window. PostStage reads the window first, so once it sees the
// new window it also sees the message that belongs to it.
void CLoadThread::SetNotify(HWND wnd, UINT message) {
  m_uNotifyMsg.store(message);
  m_hNotifyWnd.store(wnd);
}

int CLoadThread::GetSvrBuild() {
  CAutoLock guard(&m_AppInfoLock);
  return m_AppInfo.nSvrBuild;
}

// Posts and returns without waiting for the window, with the stage in wParam and its data in
// lParam. With no window set the stage is dropped.
void CLoadThread::PostStage(int stage, LPARAM data) {
  const HWND wnd = m_hNotifyWnd.load();
  if (wnd != nullptr) PostMessageW(wnd, m_uNotifyMsg.load(), static_cast<WPARAM>(stage), data);
}

// Looks in the set that DoArmShield fills; the lock is needed because a load may be inserting at
// that moment.
bool CLoadThread::IsArmShielded(int alarmType) {
  CAutoLock guard(&m_ShieldLock);
  return m_setShieldType.count(alarmType) != 0;
}

// Closing: every download is stopped and closed with its current handle, even
// a null one, which the library accepts.

void CLoadThread::CloseAppInfoDown() {
  WIROX_DOWNStopAppInfo(m_hAppInfoDown);
  WIROX_DOWNCloseAppInfo(m_hAppInfoDown);
  m_hAppInfoDown = nullptr;
}

void CLoadThread::CloseUserInfoDown() {
  WIROX_DEVStopUserInfoDown(m_hUserInfoDown);
  WIROX_DEVCloseUserInfoDown(m_hUserInfoDown);
  m_hUserInfoDown = nullptr;
}

void CLoadThread::CloseDeviceDown() {
  // The two protocols have separate close calls. The flag records which one opened the handle, so
  // StartDeviceLoad must close the old download before it changes the flag.
  if (m_bDevDownJson) {
    WIROX_JsonStopDown(m_hDevDown);
    WIROX_JsonCloseDown(m_hDevDown);
  } else {
    WIROX_DEVStopDevDownEx(m_hDevDown);
    WIROX_DEVCloseDevDownEx(m_hDevDown);
  }
  m_hDevDown = nullptr;
  // Closed, the download calls back no more.
  m_pDevListPieces.reset();
}

void CLoadThread::CloseStatusDown() {
  // An open handle is closed by the protocol that opened it, even if the server build has changed
  // since. Only a null handle, which has no protocol of its own, goes by the current build.
  if (m_hStatusDown != nullptr ? m_bStatusDownJson : GetSvrBuild() >= SVR_BUILD_JSON_STATUS) {
    WIROX_JsonStopDown(m_hStatusDown);
    WIROX_JsonCloseDown(m_hStatusDown);
  } else {
    WIROX_DEVStopDevStatusDown(m_hStatusDown);
    WIROX_DEVCloseDevStatusDown(m_hStatusDown);
  }
  m_hStatusDown = nullptr;
}

void CLoadThread::CloseArmShieldDown() {
  WIROX_DEVStopArmShieldDown(m_hArmShieldDown);
  WIROX_DEVCloseArmShieldDown(m_hArmShieldDown);
  m_hArmShieldDown = nullptr;
}

void CLoadThread::CloseMapTabDown() {
  WIROX_DEVStopMapTabDown(m_hMapTabDown);
  WIROX_DEVCloseMapTabDown(m_hMapTabDown);
  m_hMapTabDown = nullptr;
}

void CLoadThread::CloseDriveStatusDown() {
  WIROX_USRStopVehiDirveStatus(m_hDriveStatusDown);
  WIROX_USRCloseVehiDirveStatus(m_hDriveStatusDown);
  m_hDriveStatusDown = nullptr;
}

void CLoadThread::CloseDevAttrDown() {
  WIROX_JsonStopDown(m_hDevAttrDown);
  WIROX_JsonCloseDown(m_hDevAttrDown);
  m_hDevAttrDown = nullptr;
  // Runs after the close, when the download can add no more texts.
  m_DevAttrTexts.Finish();
}

// The order matters: the old handle is closed before the open call overwrites it, and the callback
// is registered before the start so that no record is missed. The result is that of the library's
// start call.
int CLoadThread::StartAppInfoLoad() {
  Log(L"StartAppInfoLoad Start");
  CloseAppInfoDown();
  PostStage(LOAD_START);
  WIROX_DOWNOpenAppInfo(&m_hAppInfoDown);
  WIROX_DOWNRegAppInfoCB(m_hAppInfoDown, this, AppInfoCB);
  return WIROX_DOWNStartAppInfo(m_hAppInfoDown);
}

int CLoadThread::StartUserInfo() {
  Log(L"StartUserInfo Start");
  CloseUserInfoDown();
  PostStage(LOAD_START);
  WIROX_DEVOpenUserInfoDown(&m_hUserInfoDown);
  WIROX_DEVRegUserInfoDownCB(m_hUserInfoDown, this, UserInfoCB);
  WIROX_DEVSetUserInfoConfigDown(m_hUserInfoDown, m_nUserInfoMask);
  return WIROX_DEVStartUserInfoDown(m_hUserInfoDown);
}

int CLoadThread::StartDeviceLoad() {
  Log(L"StartDeviceLoad Start");
  if (m_hDevDown != nullptr) CloseDeviceDown();
  PostStage(LOAD_START);
  _GPSAppInfo appInfo;
  {
    // Copies the whole record so that build and text flag belong together, and so that the lock
    // isn't held during library calls.
    CAutoLock guard(&m_AppInfoLock);
    appInfo = m_AppInfo;
  }
  // Older servers send binary records to DevDownCB; from this build on the list comes as JSON to
  // DevDownJsonCB. Each branch sets the flag that CloseDeviceDown relies on.
  if (appInfo.nSvrBuild < SVR_BUILD_JSON_DEVICE_LIST) {
    m_bDevDownJson = false;
    WIROX_DEVOpenDevDownEx(&m_hDevDown);
    // The byte is read as signed, so 1 to 127 switch the setting on, while 0 and 128 to 255 do
    // not: 255 becomes -1.
    if (static_cast<int8_t>(appInfo.ucUtf8Text) > 0) WIROX_DEVSetCharEx(m_hDevDown, 1);
    WIROX_DEVRegDevDownCBEx(m_hDevDown, this, DevDownCB);
    return WIROX_DEVStartDevDownEx(m_hDevDown, 0, 0);
  }
  m_bDevDownJson = true;
  WIROX_JsonOpenDown(&m_hDevDown, 2, 86, 87);
  WIROX_JsonSetDownPieces(m_hDevDown, 1);
  WIROX_JsonRegDownExCB(m_hDevDown, this, DevDownJsonCB);
  return WIROX_JsonStartDown(m_hDevDown);
}

int CLoadThread::StartArmShieldLoad() {
  CloseArmShieldDown();
  PostStage(LOAD_START);
  WIROX_DEVOpenArmShieldDown(&m_hArmShieldDown);
  WIROX_DEVRegArmShieldDownCB(m_hArmShieldDown, this, ArmShieldCB);
  return WIROX_DEVStartArmShieldDown(m_hArmShieldDown);
}

int CLoadThread::StartDevAttrLoad() {
  // Unlike the loads that restart, this one returns 0 while a handle exists and leaves it alone.
  // StopDevAttrLoad must close it before a new load can start. No LOAD_START is posted.
  if (m_hDevAttrDown != nullptr) return 0;
  WIROX_JsonOpenDown(&m_hDevAttrDown, 2, 82, 83);
  WIROX_JsonRegDownExCB(m_hDevAttrDown, this, DevAttrJsonCB);
  return WIROX_JsonStartDown(m_hDevAttrDown);
}

int CLoadThread::StartMapTabLoad() {
  Log(L"StartMapTabLoad Start");
  CloseMapTabDown();
  PostStage(LOAD_START);
  // Only the open call depends on the build; callback, start and close are the same for both.
  if (GetSvrBuild() < SVR_BUILD_MAP_TAB_EX) {
    WIROX_DEVOpenMapTabDown(&m_hMapTabDown);
  } else {
    WIROX_DEVOpenMapTabDownEx(&m_hMapTabDown);
  }
  WIROX_DEVRegMapTabDownCB(m_hMapTabDown, this, MapTabCB);
  return WIROX_DEVStartMapTabDown(m_hMapTabDown);
}

int CLoadThread::StartDriveStatusLoad() {
  // A second start is ignored until StopDriveStatusLoad has cleared the handle.
  if (m_hDriveStatusDown != nullptr) return 0;
  WIROX_USROpenVehiDirveStatus(&m_hDriveStatusDown);
  WIROX_USRSetVehiDirveStatus(m_hDriveStatusDown, this, DriveStatusCB);
  return WIROX_USRStartVehiDirveStatus(m_hDriveStatusDown);
}

// Returns 1 once a download has been set going and 0 when there are no devices to ask for; the
// library's start result isn't passed on.
int CLoadThread::StartStatusLoad() {
  Log(L"CLoadThread::StartStatusLoad Start");
  CloseStatusDown();
  if (GetSvrBuild() >= SVR_BUILD_JSON_STATUS) {
    m_bStatusDownJson = true;
    WIROX_JsonOpenDown(&m_hStatusDown, 2, 96, 97);
    WIROX_JsonRegDownExCB(m_hStatusDown, this, StatusJsonCB);
    WIROX_JsonStartDown(m_hStatusDown);
    return 1;
  }
  // The older protocol must be told which devices to report, so the vehicle list has to be loaded
  // before this call.
  std::vector<IdnoEntry> idnos;
  CVMgrVehicle::GetInstance()->ListIdnos(idnos);
  if (idnos.empty()) {
    Log(L"CLoadThread::StartStatusLoad: failed(No Devices)");
    // The load ends here: the attributes are set first, as after a status.
    m_DevAttrTexts.Finish();
    return 0;
  }
  m_bStatusDownJson = false;
  WIROX_DEVOpenDevStatusDown(&m_hStatusDown);
  WIROX_DEVRegDevStatusCB(m_hStatusDown, this, StatusCB);
  // The entries are passed as one continuous block and the size counts entries, not bytes, so
  // IdnoEntry must keep the layout the library reads.
  WIROX_DEVSetStatusDevice(m_hStatusDown, reinterpret_cast<const char*>(idnos.data()), static_cast<int>(idnos.size()));
  WIROX_DEVStartDevStatusDown(m_hStatusDown);
  return 1;
}

void CLoadThread::StopAppInfoLoad() { CloseAppInfoDown(); }
void CLoadThread::StopUserInfo() { CloseUserInfoDown(); }
void CLoadThread::StopDeviceLoad() { CloseDeviceDown(); }
void CLoadThread::StopArmShieldLoad() { CloseArmShieldDown(); }
void CLoadThread::StopMapTabLoad() { CloseMapTabDown(); }
void CLoadThread::StopDriveStatusLoad() { CloseDriveStatusDown(); }
void CLoadThread::StopStatusLoad() { CloseStatusDown(); }
// Without an open download nothing is done, so the attribute texts aren't finished by a mere stop.
void CLoadThread::StopDevAttrLoad() {
  if (m_hDevAttrDown != nullptr) CloseDevAttrDown();
}

// Data only replaces the stored record; it takes effect in OnAppInfoEnd when the load finishes. A
// data call must supply a full _GPSAppInfo, as that many bytes are copied.
void CLoadThread::DoAppInfo(int type, const void* record) {
  if (type == CB_DATA && record != nullptr) {
    CAutoLock guard(&m_AppInfoLock);
    memcpy(&m_AppInfo, record, sizeof(m_AppInfo));
  } else if (type == CB_FAILED) {
    PostStage(LOAD_FAILED);
  } else if (type == CB_FINISHED) {
    OnAppInfoEnd();
  }
}

// Works on a copy, so the lock is free while the other managers are called.
void CLoadThread::OnAppInfoEnd() {
  _GPSAppInfo appInfo;
  {
    CAutoLock guard(&m_AppInfoLock);
    appInfo = m_AppInfo;
  }
  CLoginInfo::GetInstance()->SetAppInfo(&appInfo);
  CVekClientApp::GetInstance()->SetAppInfo(&appInfo);
  const CString serverAddr = CLoginInfo::GetInstance()->GetServerAddr();
  MAP_SetMapIPPort(serverAddr, appInfo.nWebPort);
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  config->SetWebPort(appInfo.nWebPort);
  CLogWriter::GetInstance()->Log(2, L"StartAppInfoLoad %s,%d", serverAddr.GetString(), appInfo.nWebPort);
  // A nonzero setting selects the server as map source. Otherwise the local page is used, and for
  // map types 11 to 13 it is written here first.
  if (config->GetMapLoadPos() != 0) {
    MAP_SetMapLoadPos(1);
    Log(L"StartAppInfoLoad MAP_LOAD_POS_SERVER");
  } else {
    MAP_SetMapLoadPos(0);
    const int mapType = config->GetMapType();
    if (mapType >= 11 && mapType <= 13) WriteTomtomMapPage();
  }
  Log(L"StartAppInfoLoad End");
  // Posted last, so the window hears of success only after address, port and map settings are in
  // place. The client version travels as the data.
  PostStage(LOAD_APP_INFO_SUC, appInfo.nClientVersion);
}

// Failure and end are handled first because they don't depend on the part; after them only data
// with a record goes on to the switch.
void CLoadThread::DoUserInfo(int type, unsigned part, const void* record) {
  if (type == CB_FAILED) {
    PostStage(LOAD_FAILED);
    return;
  }
  if (type == CB_FINISHED) {
    // If no map part came during the load, the config is set without a record here, before the
    // window is told that user info is complete.
    if (!CUserMapConfig::GetInstance()->IsLoaded()) CUserMapConfig::GetInstance()->SetConfig(0, nullptr);
    Log(L"StartUserInfo End");
    PostStage(LOAD_USER_INFO_SUC);
    return;
  }
  if (type != CB_DATA || record == nullptr) return;
  switch (part) {
    case USER_PART_SVR_CONFIG:
      CSvrConfig::GetInstance()->SetFlags(static_cast<const int*>(record));
      break;
    case USER_PART_PRIVILEGE: {
      int restricted = 0;
      // The record is an int followed directly by a zero-terminated list of rights. A list "12,15"
      // is handed on as "12,15,662,", with commas keeping the added right apart from the last one.
      memcpy(&restricted, record, sizeof(restricted));
      // Every restricted account may set its alarm shields.
      const std::string rights = std::string(static_cast<const char*>(record) + sizeof(restricted)) + ",662,";
      CUserPrivilegeManger::GetInstance()->SetPrivilege(restricted, rights.c_str());
      // Set after the rights, so a check made from here on sees the new ones.
      CLayoutMgr::GetInstance()->SetPrivilegeCheck(UserHasPrivilege);
      break;
    }
    case USER_PART_MAP_CONFIG:
      CUserMapConfig::GetInstance()->SetConfig(1, record);
      break;
    case USER_PART_ACCOUNT_TYPE: {
      int accountType = 0;
      memcpy(&accountType, record, sizeof(accountType));
      CVekClientApp::GetInstance()->SetAccountType(accountType);
      break;
    }
    case USER_PART_CLIENT_FUNC:
      CLayoutMgr::GetInstance()->SetClientFuncFlags(*static_cast<const tagClientFuncFlags*>(record));
      break;
    default:
      break;
  }
}

// Each data record begins with one alarm type. The set absorbs repeats, so a type sent twice is
// held once.
void CLoadThread::DoArmShield(int type, const void* record) {
  if (type == CB_DATA && record != nullptr) {
    int alarmType = 0;
    memcpy(&alarmType, record, sizeof(alarmType));
    CAutoLock guard(&m_ShieldLock);
    m_setShieldType.insert(alarmType);
  } else if (type == CB_FAILED) {
    PostStage(LOAD_FAILED);
  } else if (type == CB_FINISHED) {
    PostStage(LOAD_DOWN_ARMSHILED_SUC);
  }
}

void CLoadThread::DoDriveStatus(int type, const void* record) {
  if (type == CB_FAILED) {
    PostStage(LOAD_FAILED);
    return;
  }
  if (type == CB_FINISHED) {
    PostStage(LOAD_DRIVE_STATUS_SUC);
    return;
  }
  if (type != CB_DATA || record == nullptr) return;
  const auto* status = static_cast<const DriveStatusRecord*>(record);
  // One byte longer than the field and zeroed, so an IDNO that fills the whole field still ends in
  // a zero.
  char idno[sizeof(status->szVehiIDNO) + 1] = {};
  memcpy(idno, status->szVehiIDNO, sizeof(status->szVehiIDNO));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByIdno(idno);
  // A status for a vehicle that isn't in the list is dropped.
  if (vehicle == nullptr) return;
  // The field size is a parameter because an array passed as a pointer loses it; each call must
  // give the size of its own field.
  auto text = [](const char* field, size_t size) { return Utf8FieldText(field, size, 259); };
  vehicle->SetText2(text(status->szText2, sizeof(status->szText2)));
  vehicle->SetText3(text(status->szText3, sizeof(status->szText3)));
  vehicle->SetText4(text(status->szText4, sizeof(status->szText4)));
  vehicle->SetText5(text(status->szText5, sizeof(status->szText5)));
  vehicle->SetText1(text(status->szText1, sizeof(status->szText1)));
}
