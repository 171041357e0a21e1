// Asks the login password before a device control command; the title names
// the command and the vehicle.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CDlgSendCtrlSet : public CDlgPopupBase {
 public:
  enum { IDD = 250, IDC_PASSWORD = 1013 };
  enum { kMaxPassword = 128 };
  explicit CDlgSendCtrlSet(CWnd* pParent = nullptr);
  ~CDlgSendCtrlSet() override;

  void SetCommand(int kind, int parameter) {
    m_nKind = kind;
    m_nParameter = parameter;
  }
  void SetTargetId(int id) { m_nTargetId = id; }
  CString GetPassword() const { return m_strPassword; }
  // After OK: sends the control code to the device with the password typed,
  // which leaves no copy behind; the library's result.
  int SendControl(const char* devIdno, int code) const;
  // The title of a command kind for the target id.
  CString BuildTitle() const;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;

 private:
  CString m_strPassword;
  int m_nTargetId = -1;
  int m_nKind = -1;
  int m_nParameter = 0;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
