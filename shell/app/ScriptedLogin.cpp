#include "ScriptedLogin.h"

#include <string>

#include "ConfigSelvoINI.h"

CScriptedLogin::CScriptedLogin(uint16_t port, const char* password) : m_port(port), m_password(password) {}

BOOL CScriptedLogin::OnInitDialog() {
  CConfigSelvoINI::GetInstance()->SetDirPort(m_port);
  const BOOL result = CDlgLogin::OnInitDialog();
  SetDlgItemTextW(1096, L"127.0.0.1");
  SetDlgItemTextW(1014, std::to_wstring(m_port).c_str());
  SetDlgItemTextW(1384, L"admin");
  SetDlgItemTextW(1013, m_password);
  PostMessage(WM_COMMAND, IDOK);
  return result;
}
