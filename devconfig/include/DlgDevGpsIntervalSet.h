// Edits the interval, in seconds, at which a terminal reports its position;
// the opener sends it.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CDlgDevGpsIntervalSet : public CDlgPopupBase {
 public:
  enum { IDD = 242, IDC_INTERVAL = 1196 };
  enum { kMinInterval = 1, kMaxInterval = 3600 };
  explicit CDlgDevGpsIntervalSet(int interval = 10, CWnd* pParent = nullptr);

  int GetInterval() const { return m_nInterval; }
  // 0 when the edit's text is accepted, else the text to show.
  static int CheckInterval(const CString& text);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  int m_nInterval;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
