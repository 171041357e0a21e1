// The notice that the administrator changed the user's vehicle groups.
#pragma once

#include <afxwin.h>

class CNotifyGroupChange : public CDialog {
 public:
  enum { IDD = 463, IDC_TEXT = 1593 };

  explicit CNotifyGroupChange(CWnd* pParent = nullptr);

 protected:
  BOOL OnInitDialog() override;
};
