// Asks the terminal login of one vehicle for its SMS commands, offers to
// remember it and, when the caller wants, to use it for the other vehicles.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CDlgDevUserInfo : public CDlgPopupBase {
 public:
  enum { IDD = 184, IDC_USER = 1012, IDC_PASSWORD = 1013, IDC_REMEMBER = 1111, IDC_APPLY_ALL = 1112 };
  enum { kUserChars = 10, kPasswordChars = 6, kMaxChars = 6 };
  explicit CDlgDevUserInfo(CWnd* pParent = nullptr);
  ~CDlgDevUserInfo() override;

  // An empty user name becomes "admin".
  void SetInfo(int vehicleId, const CString& user, const CString& password);
  void SetShowApplyAll(bool show) { m_bShowApplyAll = show; }
  CString GetUser() const { return m_strUser; }
  CString GetPassword() const { return m_strPassword; }
  BOOL IsApplyAll() const { return m_bApplyAll; }

  // The check of OK: 0 when the entry is accepted, else the text to show.
  static int CheckEntry(const CString& user, const CString& password);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  int m_nVehicleId = -1;
  CString m_strStoredUser;
  CString m_strStoredPassword;
  CString m_strUser;
  CString m_strPassword;
  BOOL m_bRemember = FALSE;
  BOOL m_bApplyAll = FALSE;
  bool m_bShowApplyAll = false;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};

// The stored login of a vehicle, "admin" for a missing user name.
void GetStoredDevUser(int vehicleId, CString& user, CString& password);
// Runs the prompt for a vehicle with its stored login: on IDOK `user` and
// `password` hold the entry; `applyAll` gets the tick of "use for the other
// vehicles" after any ending.
INT_PTR AskDevUser(CWnd* parent, int vehicleId, bool showApplyAll, CString& user, CString& password, BOOL& applyAll);
