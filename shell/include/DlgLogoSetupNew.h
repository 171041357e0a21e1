// A variant of the logo settings: the chosen login picture goes through a
// copy in the theme folder, a current picture that cannot be read refuses
// every choice, and only the per-user logo position is written.
#pragma once

#include "DlgLogoSetup.h"

class CDlgLogoSetupNew : public CDlgLogoSetup {
 public:
  explicit CDlgLogoSetupNew(CWnd* pParent = nullptr);

  void ChooseLoginPicture();
  // Takes a picture already chosen, as the choose button does after asking.
  void AcceptLoginPicture(const CString& path);
  void Save();

 protected:
  afx_msg void OnChooseLogin() { ChooseLoginPicture(); }
  afx_msg void OnSave() { Save(); }
  afx_msg void OnDblClickChosen() {}
  DECLARE_MESSAGE_MAP()

 private:
  void NotifyDirect(UINT message);
  BOOL SaveLoginPicture();
  void SaveClientLogo();
};
