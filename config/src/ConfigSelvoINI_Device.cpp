// Device commands, IO names, hot keys, preset texts, login and talk-back.
#include <cwchar>

#include "ConfigNames.h"
#include "ConfigSelvoINI.h"
#include "LogUtility.h"
#include "SecretCipher.h"

namespace {

constexpr wchar_t kSectionFunction[] = L"FUNCTION";
constexpr wchar_t kSectionIoName[] = L"IONAME";
constexpr wchar_t kSectionTalkBack[] = L"ZephTALKBACK";
constexpr wchar_t kSectionKqrt[] = L"KQRT";
// Returned as text when a site has given no position for a control, so code that parses the
// coordinates has to expect four times -1.
constexpr wchar_t kUnsetCoordinates[] = L"-1,-1,-1,-1";
// Joined to the data folder by SecretKeyPath; under another name, the key file already in use
// would no longer be found.
constexpr wchar_t kSecretKeyFile[] = L"config.key";
// The talk-back service of this machine, until the site names its own.
constexpr wchar_t kDefaultTalkBackServer[] = L"127.0.0.1";

// Shared by GetHotKey and SetHotKey so that both address the same entry: command 5 is stored under
// "HOTKEY_5".
CString HotKeyName(int command) {
  CString key;
  key.Format(L"HOTKEY_%d", command);
  return key;
}

// Gives each index its own key, so index 2 is stored under "tts2"; the reader and the writer of
// these texts both rely on it.
CString TtsKey(int index) {
  CString key;
  key.Format(L"tts%d", index);
  return key;
}

}  // namespace

// Off unless the file enables it, whereas the four commands below are on when their key is
// missing.
int CConfigSelvoINI::GetFormatHdd() { return ConfigInt(kSectionFunction, L"FORMATHDD", 0); }
int CConfigSelvoINI::GetMileageClear() { return ConfigInt(kSectionFunction, L"MileageClear", 1); }
int CConfigSelvoINI::GetRemoveAlarm() { return ConfigInt(kSectionFunction, L"RemoveAlarm", 1); }
int CConfigSelvoINI::GetRestartDev() { return ConfigInt(kSectionFunction, L"RestartDev", 1); }
int CConfigSelvoINI::GetRestoreFactory() { return ConfigInt(kSectionFunction, L"RestoreFactory", 1); }

// Remembered after the first call, unlike its neighbours, so a later change in the file is not
// noticed while the program runs.
int CConfigSelvoINI::GetDisableFenceAlarm() {
  return ConfigIntOnce(m_onceDisableFenceAlarm, kSectionFunction, L"DisableFenceAlarm", 0);
}

int CConfigSelvoINI::GetIoNameEnable() { return ConfigInt(kSectionIoName, L"ENABLE", 0); }
void CConfigSelvoINI::SetIoNameEnable(int value) { SetConfigInt(kSectionIoName, L"ENABLE", value); }
CString CConfigSelvoINI::GetIoNameText() { return ConfigText(kSectionIoName, L"TEXT", L""); }
void CConfigSelvoINI::SetIoNameText(const wchar_t* value) { SetConfigText(kSectionIoName, L"TEXT", value); }
int CConfigSelvoINI::GetIoNameShow() { return ConfigInt(kSectionIoName, L"SHOW", 1); }
void CConfigSelvoINI::SetIoNameShow(int value) { SetConfigInt(kSectionIoName, L"SHOW", value); }

// "flag1_flag2_key_modifiers"; the outputs are written only when all four numbers are there.
bool CConfigSelvoINI::GetHotKey(int command, int* flag1, int* flag2, WORD* virtualKey, WORD* modifiers) {
  // "1_0_65_2" gives the flags 1 and 0, virtual key 65 and modifiers 2. A missing entry is read as
  // an empty text and reported as false.
  const CString text = ConfigText(SECTION_HOTKEY, HotKeyName(command), L"");
  // Scanning into local numbers keeps the caller's variables untouched when the text breaks off
  // early: "1_0_65" fills three of them and the call fails.
  int values[4] = {};
  if (text.IsEmpty() ||
      std::swscanf(text, L"%d_%d_%d_%d", &values[0], &values[1], &values[2], &values[3]) != 4) {
    return false;
  }
  *flag1 = values[0];
  *flag2 = values[1];
  *virtualKey = static_cast<WORD>(values[2]);
  *modifiers = static_cast<WORD>(values[3]);
  return true;
}

void CConfigSelvoINI::SetHotKey(int command, int flag1, int flag2, WORD virtualKey, WORD modifiers) {
  CString text;
  // Any non-zero flag is stored as 1, so flags 7 and 0 with key 65 and modifiers 2 become
  // "1_0_65_2". The order of the numbers must stay the one GetHotKey scans.
  text.Format(L"%d_%d_%d_%d", flag1 ? 1 : 0, flag2 ? 1 : 0, virtualKey, modifiers);
  SetConfigText(SECTION_HOTKEY, HotKeyName(command), text);
}

CString CConfigSelvoINI::GetTtsText(int index) { return ConfigText(L"TTS", TtsKey(index), L""); }
void CConfigSelvoINI::SetTtsText(int index, const wchar_t* value) { SetConfigText(L"TTS", TtsKey(index), value); }
CString CConfigSelvoINI::GetUpgradeNoticeUser() { return ConfigText(L"UPGRADE", L"NOTICE_USER", L"admin"); }
CString CConfigSelvoINI::GetUpgradeNoticePassword() { return ConfigText(L"UPGRADE", L"NOTICE_PWD", L"wernu"); }
int CConfigSelvoINI::GetAllOnline() { return ConfigInt(L"SELECT", L"ALL_ONLINE", 0); }
void CConfigSelvoINI::SetAllOnline(int value) { SetConfigInt(L"SELECT", L"ALL_ONLINE", value); }
int CConfigSelvoINI::GetAutoLogin() { return ConfigInt(L"LOGIN", L"AUTO_LOGIN", 0); }
void CConfigSelvoINI::SetAutoLogin(int value) { SetConfigInt(L"LOGIN", L"AUTO_LOGIN", value); }
int CConfigSelvoINI::GetOpenDevLog() { return ConfigInt(L"DEV_LOG", L"OPEN_LOG", 0); }

// This getter and the ones below differ only in their key. They pass the text on unparsed, so a
// malformed entry reaches the caller as it stands in the file.
CString CConfigSelvoINI::GetCtrlCoordLoginBtnClose() {
  return ConfigText(SECTION_CTRL_COORDINATE, L"LOGIN_BTN_CLOSE", kUnsetCoordinates);
}

CString CConfigSelvoINI::GetCtrlCoordLoginBtnExit() {
  return ConfigText(SECTION_CTRL_COORDINATE, L"LOGIN_BTN_EXIT", kUnsetCoordinates);
}

CString CConfigSelvoINI::GetCtrlCoordLoginBtnMin() {
  return ConfigText(SECTION_CTRL_COORDINATE, L"LOGIN_BTN_MIN", kUnsetCoordinates);
}

CString CConfigSelvoINI::GetCtrlCoordLoginBtnOk() {
  return ConfigText(SECTION_CTRL_COORDINATE, L"LOGIN_BTN_OK", kUnsetCoordinates);
}

CString CConfigSelvoINI::GetCtrlCoordLoginBtnSet() {
  return ConfigText(SECTION_CTRL_COORDINATE, L"LOGIN_BTN_SET", kUnsetCoordinates);
}

CString CConfigSelvoINI::GetCtrlCoordLoginCheckAutologin() {
  return ConfigText(SECTION_CTRL_COORDINATE, L"LOGIN_CHECK_AUTOLOGIN", kUnsetCoordinates);
}

CString CConfigSelvoINI::GetCtrlCoordLoginCheckKeeppsw() {
  return ConfigText(SECTION_CTRL_COORDINATE, L"LOGIN_CHECK_KEEPPSW", kUnsetCoordinates);
}

CString CConfigSelvoINI::GetCtrlCoordLoginCmbPwd() {
  return ConfigText(SECTION_CTRL_COORDINATE, L"LOGIN_CMB_PWD", kUnsetCoordinates);
}

CString CConfigSelvoINI::GetCtrlCoordLoginCmbSrvip() {
  return ConfigText(SECTION_CTRL_COORDINATE, L"LOGIN_CMB_SRVIP", kUnsetCoordinates);
}

CString CConfigSelvoINI::GetCtrlCoordLoginCmbUser() {
  return ConfigText(SECTION_CTRL_COORDINATE, L"LOGIN_CMB_USER", kUnsetCoordinates);
}

CString CConfigSelvoINI::GetCtrlCoordLoginStaticPwd() {
  return ConfigText(SECTION_CTRL_COORDINATE, L"LOGIN_STATIC_PWD", kUnsetCoordinates);
}

CString CConfigSelvoINI::GetCtrlCoordLoginStaticSrvip() {
  return ConfigText(SECTION_CTRL_COORDINATE, L"LOGIN_STATIC_SRVIP", kUnsetCoordinates);
}

CString CConfigSelvoINI::GetCtrlCoordLoginStaticUser() {
  return ConfigText(SECTION_CTRL_COORDINATE, L"LOGIN_STATIC_USER", kUnsetCoordinates);
}

CString CConfigSelvoINI::GetZephTalkBackIp() { return ConfigText(kSectionTalkBack, L"IP", kDefaultTalkBackServer); }
void CConfigSelvoINI::SetZephTalkBackIp(const wchar_t* value) { SetConfigText(kSectionTalkBack, L"IP", value); }
// Kept as text, as are the baud rate and the ids, so whatever the file holds is returned without a
// check that it is a number.
CString CConfigSelvoINI::GetZephTalkBackPort() { return ConfigText(kSectionTalkBack, L"Port", L"12030"); }
void CConfigSelvoINI::SetZephTalkBackPort(const wchar_t* value) { SetConfigText(kSectionTalkBack, L"Port", value); }
CString CConfigSelvoINI::GetZephTalkBackMsid() { return ConfigText(kSectionTalkBack, L"MSID", L""); }
void CConfigSelvoINI::SetZephTalkBackMsid(const wchar_t* value) { SetConfigText(kSectionTalkBack, L"MSID", value); }
CString CConfigSelvoINI::GetZephTalkBackMSName() { return ConfigText(kSectionTalkBack, L"MSName", L""); }

void CConfigSelvoINI::SetZephTalkBackMSName(const wchar_t* value) {
  SetConfigText(kSectionTalkBack, L"MSName", value);
}

// Handles three kinds of stored text. A sealed one is opened, and gives an empty result if that
// fails; an empty one is returned as empty; any other is taken as the plain password and returned
// after an attempt to seal it in the file.
CString CConfigSelvoINI::GetZephTalkBackMSPsw() {
  const std::wstring stored = ConfigText(kSectionTalkBack, L"MSPsw", L"").GetString();
  if (CSecretCipher::IsSealed(stored)) {
    std::wstring plain;
    return CSecretCipher(SecretKeyPath().GetString()).Open(stored, plain) ? CString(plain) : CString();
  }
  // Replaces the plain text by its sealed form, so later reads take the branch above. If sealing
  // fails nothing is written, the old text stays, and the next read tries again.
  if (!stored.empty()) SetZephTalkBackMSPsw(stored.c_str());
  return CString(stored);
}

// Nothing is written when the password cannot be sealed: it never lands in the file in the clear.
bool CConfigSelvoINI::SetZephTalkBackMSPsw(const wchar_t* value) {
  CString sealed;
  // A null or empty value skips the sealing and stores an empty text, which is how the password is
  // cleared. False can mean a failed sealing as well as a failed write.
  if (value && *value && !ProtectText(value, sealed)) return false;
  return SetConfigText(kSectionTalkBack, L"MSPsw", sealed);
}

CString CConfigSelvoINI::GetZephTalkBackGroupID() { return ConfigText(kSectionTalkBack, L"GroupID", L""); }

void CConfigSelvoINI::SetZephTalkBackGroupID(const wchar_t* value) {
  SetConfigText(kSectionTalkBack, L"GroupID", value);
}

int CConfigSelvoINI::GetZephTalkBackCom() { return ConfigInt(kSectionTalkBack, L"COM", 0); }
void CConfigSelvoINI::SetZephTalkBackCom(int value) { SetConfigInt(kSectionTalkBack, L"COM", value); }
CString CConfigSelvoINI::GetZephTalkBackBaudRate() { return ConfigText(kSectionTalkBack, L"BaudRate", L"115200"); }

void CConfigSelvoINI::SetZephTalkBackBaudRate(const wchar_t* value) {
  SetConfigText(kSectionTalkBack, L"BaudRate", value);
}

// Uses the same default address as the talk-back service, so a change of that constant affects
// both.
CString CConfigSelvoINI::GetKqrtIp() { return ConfigText(kSectionKqrt, L"IP", kDefaultTalkBackServer); }
int CConfigSelvoINI::GetKqrtPort() { return ConfigInt(kSectionKqrt, L"PORT", 8000); }

// The key lies in the user's data folder even when the settings live in the program folder.
CString CConfigSelvoINI::SecretKeyPath() const {
  return m_strDataFolder.IsEmpty() ? CString() : m_strDataFolder + kSecretKeyFile;
}

// Refuses to work without a data folder, since there would be no place for the key. The output is
// assigned only after success, so on failure the caller's text is unchanged.
bool CConfigSelvoINI::ProtectText(const wchar_t* plain, CString& sealed) {
  const CString keyPath = SecretKeyPath();
  if (keyPath.IsEmpty()) return false;
  // When the settings live in the program folder, nothing before this need have created the data
  // folder, and the key file has to lie in it.
  CreateDirectoryTree(m_strDataFolder);
  std::wstring text;
  if (!CSecretCipher(keyPath.GetString()).Seal(plain, text)) return false;
  sealed = CString(text);
  return true;
}

bool CConfigSelvoINI::SealSecret(const wchar_t* plain, CString& sealed) { return ProtectText(plain, sealed); }

// The reverse of SealSecret. The text is opened into a local string first, so "plain" keeps its
// old content when the call returns false.
bool CConfigSelvoINI::OpenSecret(const CString& sealed, CString& plain) {
  std::wstring text;
  if (!CSecretCipher(SecretKeyPath().GetString()).Open(sealed.GetString(), text)) return false;
  plain = CString(text.c_str());
  return true;
}

// Looks at the text alone and needs no key path, so it can be asked before SetFolder has run. A
// true result does not promise that OpenSecret will succeed.
bool CConfigSelvoINI::IsSealedSecret(const CString& text) { return CSecretCipher::IsSealed(text.GetString()); }
