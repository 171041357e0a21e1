// The operator at the login window, scripted: types the local server, its
// port, the user and the password, and presses Login.
#pragma once

#include <cstdint>

#include "DlgLogin.h"

class CScriptedLogin : public CDlgLogin {
 public:
  CScriptedLogin(uint16_t port, const char* password);

 protected:
  BOOL OnInitDialog() override;

 private:
  uint16_t m_port;
  CString m_password;
};
