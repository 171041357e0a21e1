/*
 * Hosts a push-to-talk ActiveX control in a popup dialog and lets the operator enter its serial
 * port, server and account settings. OnInitDialog registers and creates the control, fills the
 * port list and then loads the stored settings. OnOK checks the fields, opens the port, logs in,
 * starts the audio and saves the settings; after that the group button can join or leave a group.
 * Neither OK nor Cancel closes the dialog, so the control stays alive behind a hidden window.
 * Without the control the OK button stays disabled.
 */
#include "DlgZephTalkBack.h"

#include <afxdisp.h>
#include <combaseapi.h>
#include <cwchar>

#include "ConfigSelvoINI.h"
#include "LangMgr.h"
#include "LogUtility.h"
#include "MsgTip.h"
#include "Language.h"
#include "ZephPttX.h"

namespace {
constexpr wchar_t kPttControlFile[] = L"plugin/ZephTalkBack/ZephPttX.ocx";
constexpr int kPttPorts = 32;
constexpr long kPttTalkSeconds = 120;
const CRect kPttControlRect(1, 27, 600, 100);

// Reads the leading decimal digits: "9600" gives 9600, and text that does not start with a number
// gives 0 without an error.
int PttNumber(const CString& text) { return static_cast<int>(wcstol(text.GetString(), nullptr, 10)); }
}  // namespace

IMPLEMENT_DYNAMIC(CDlgZephTalkBack, CDlgPopupBase)

BEGIN_MESSAGE_MAP(CDlgZephTalkBack, CDlgPopupBase)
ON_BN_CLICKED(CDlgZephTalkBack::IDC_PTT_GROUP, OnBtnGroup)
END_MESSAGE_MAP()

CDlgZephTalkBack::CDlgZephTalkBack(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

CDlgZephTalkBack::~CDlgZephTalkBack() = default;

void CDlgZephTalkBack::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  // The port combo is bound as a control and can be used directly, while the text fields reach
  // their members only through UpdateData.
  DDX_Control(pDX, IDC_PTT_COM, m_cbCom);
  DDX_Text(pDX, IDC_PTT_BAUD_RATE, m_strBaudRate);
  DDX_Text(pDX, IDC_PTT_GROUP_ID, m_strGroupId);
  DDX_Text(pDX, IDC_PTT_IP, m_strIp);
  DDX_Text(pDX, IDC_PTT_DEVICE_ID, m_strDeviceId);
  DDX_Text(pDX, IDC_PTT_ALIAS, m_strAlias);
  DDX_Text(pDX, IDC_PTT_PASSWORD, m_strPassword);
  DDX_Text(pDX, IDC_PTT_PORT, m_strPort);
}

// Loads the control's library and calls its own registration entry point; a nonzero flag
// registers, zero unregisters. Returns 1 on success and 0 when the library cannot be loaded, lacks
// either entry point or reports a failure.
int CDlgZephTalkBack::RegisterControl(const CString& path, int registerFlag) {
  HMODULE library = LoadLibraryW(path);
  if (library == nullptr) return 0;
  auto registerServer = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(library, "DllRegisterServer"));
  auto unregisterServer = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(library, "DllUnregisterServer"));
  if (registerServer == nullptr || unregisterServer == nullptr) {
    FreeLibrary(library);
    return 0;
  }
  HRESULT result;
  if (registerFlag) {
    // COM is initialised on registering and released on unregistering, so the two calls balance
    // only when each registration is followed by one unregistration on the same thread.
    CoInitialize(nullptr);
    result = registerServer();
  } else {
    result = unregisterServer();
    CoUninitialize();
  }
  if (FAILED(result)) return 0;
  // Registration is kept in the registry and COM loads the library itself when the control is
  // created, so this handle is no longer needed.
  FreeLibrary(library);
  return 1;
}

BOOL CDlgZephTalkBack::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetTexts();
  CreatePttControl();
  for (int port = 1; port <= kPttPorts; ++port) {
    CString name;
    name.Format(L"COM%d", port);
    // The port number is kept as item data, which OnOK reads: COM3 carries 3 whatever its position
    // in the list. The settings store the list position instead.
    m_cbCom.SetItemData(m_cbCom.AddString(name), static_cast<DWORD_PTR>(port));
  }
  if (!m_bControlCreated) SetDlgItemText(IDC_PTT_STATUS, LangText(69221));
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(m_bControlCreated);
  // Joining a group makes sense only after a login, so OnOK enables this button.
  if (CWnd* group = GetDlgItem(IDC_PTT_GROUP)) group->EnableWindow(FALSE);
  // Comes after the port list is filled, because the stored position can be selected only in a
  // filled combo.
  LoadSettings();
  return TRUE;
}

void CDlgZephTalkBack::SetTexts() {
  SetWindowText(LangText(69220));
  SetDlgItemText(1460, L"COM");
  SetDlgItemText(1461, LangText(70163));
  SetDlgItemText(1462, LangText(61026));
  CString deviceId;
  deviceId.Format(L"%sID", LangText(16109).GetString());
  SetDlgItemText(1464, deviceId);
  SetDlgItemText(1465, LangText(10102));
  SetDlgItemText(1466, LangText(39907));
  SetDlgItemText(1467, LangText(21006));
  SetDlgItemText(IDOK, LangText(10001));
  SetDlgItemText(IDC_PTT_GROUP, LangText(69223));
}

void CDlgZephTalkBack::CreatePttControl() {
  // The control can be created only once its class is registered. On failure here or in Create,
  // m_pControl is null, which OnOK and OnBtnGroup test before using it.
  if (!RegisterControl(CString(GetModuleFolder()) + kPttControlFile, 1)) return;
  m_pControl = std::make_unique<CZephPttX>();
  if (!m_pControl->Create(L"", WS_CHILD | WS_VISIBLE, kPttControlRect, this, IDC_PTT_CONTROL)) {
    m_pControl.reset();
    return;
  }
  // Set before the options are passed on, so a control that rejects one of them still counts as
  // created.
  m_bControlCreated = TRUE;
  try {
    m_pControl->SetLanguage(CLangMgr::GetInstance()->GetCurLang() != 0 ? 1 : 0);
    m_pControl->SetTalkSeconds(kPttTalkSeconds);
  } catch (COleDispatchException* e) {
    // MFC exceptions caught by pointer have to be freed with Delete.
    e->Delete();
  }
}

void CDlgZephTalkBack::LoadSettings() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  m_cbCom.SetCurSel(config->GetZephTalkBackCom());
  m_strBaudRate = config->GetZephTalkBackBaudRate();
  m_strIp = config->GetZephTalkBackIp();
  m_strPort = config->GetZephTalkBackPort();
  m_strDeviceId = config->GetZephTalkBackMsid();
  m_strPassword = config->GetZephTalkBackMSPsw();
  m_strAlias = config->GetZephTalkBackMSName();
  m_strGroupId = config->GetZephTalkBackGroupID();
  UpdateData(FALSE);
}

void CDlgZephTalkBack::SaveSettings() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  config->SetZephTalkBackCom(m_cbCom.GetCurSel());
  config->SetZephTalkBackIp(m_strIp);
  config->SetZephTalkBackPort(m_strPort);
  config->SetZephTalkBackBaudRate(m_strBaudRate);
  config->SetZephTalkBackGroupID(m_strGroupId);
  config->SetZephTalkBackMsid(m_strDeviceId);
  config->SetZephTalkBackMSName(m_strAlias);
  config->SetZephTalkBackMSPsw(m_strPassword);
}

// Returns the id of the first empty field in table order, after telling the operator and moving
// the focus there, or 0 when all are filled. It reads the members, so UpdateData(TRUE) must run
// first.
UINT CDlgZephTalkBack::FindEmptyField() {
  const struct {
    UINT id;
    bool empty;
  } fields[] = {
      {IDC_PTT_COM, m_cbCom.GetCurSel() == CB_ERR},  {IDC_PTT_BAUD_RATE, m_strBaudRate.IsEmpty()},
      {IDC_PTT_IP, m_strIp.IsEmpty()},                {IDC_PTT_PORT, m_strPort.IsEmpty()},
      {IDC_PTT_DEVICE_ID, m_strDeviceId.IsEmpty()},   {IDC_PTT_PASSWORD, m_strPassword.IsEmpty()},
      {IDC_PTT_ALIAS, m_strAlias.IsEmpty()},          {IDC_PTT_GROUP_ID, m_strGroupId.IsEmpty()},
  };
  for (const auto& field : fields) {
    if (!field.empty) continue;
    ShowMsgTip(LangText(10528), L"", 0);
    if (CWnd* control = GetDlgItem(field.id)) control->SetFocus();
    return field.id;
  }
  return 0;
}

// The base class is not called, so the dialog stays open after a login.
void CDlgZephTalkBack::OnOK() {
  UpdateData(TRUE);
  if (m_pControl == nullptr || FindEmptyField() != 0) return;
  const long port = static_cast<long>(m_cbCom.GetItemData(m_cbCom.GetCurSel()));
  // The control's answers are not used: its events tell the operator.
  try {
    // The steps build on one another: port, login, audio, talk key. An exception in one skips
    // those after it.
    m_pControl->OpenPort(port, PttNumber(m_strBaudRate));
    m_pControl->Login(m_strIp, PttNumber(m_strPort), m_strDeviceId, m_strPassword, m_strAlias, m_strGroupId);
    m_pControl->StartAudio();
    m_pControl->EnableTalkKey();
  } catch (COleDispatchException* e) {
    e->Delete();
  }
  if (CWnd* group = GetDlgItem(IDC_PTT_GROUP)) group->EnableWindow(TRUE);
  SaveSettings();
}

// Hides the window instead of ending the dialog, so the control is kept and the dialog can be
// shown again.
void CDlgZephTalkBack::OnCancel() { ShowWindow(SW_HIDE); }

void CDlgZephTalkBack::OnBtnGroup() {
  if (m_pControl == nullptr) return;
  try {
    // One button serves both directions: m_bGroupJoined chooses between leaving and joining, and
    // the caption changes with it.
    if (m_bGroupJoined) {
      m_pControl->LeaveGroup(m_strDeviceId);
    } else {
      m_pControl->JoinGroup(L"", m_strDeviceId);
    }
  } catch (COleDispatchException* e) {
    e->Delete();
  }
  m_bGroupJoined = !m_bGroupJoined;
  SetDlgItemText(IDC_PTT_GROUP, LangText(m_bGroupJoined ? 69224 : 69223));
}
