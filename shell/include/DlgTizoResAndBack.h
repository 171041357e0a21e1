// A panel of two buttons that bring the track tab or the record tab forward
// through the top bar. The track and record search panes each keep one,
// hidden; the mode names the button of the pane's own tab.
#pragma once

#include "CxButton.h"

class CDlgTizoResAndBack : public CDialog {
 public:
  enum { IDD = 400, IDC_TRACK = 1004, IDC_RECORD = 1005 };
  enum { MODE_TRACK = 4, MODE_RECORD = 5 };

  explicit CDlgTizoResAndBack(int mode, CWnd* pParent = nullptr);

  BOOL IsTrackSelected() const { return m_btnTrack.IsLatched(); }
  BOOL IsRecordSelected() const { return m_btnRecord.IsLatched(); }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTrack();
  afx_msg void OnRecord();
  DECLARE_MESSAGE_MAP()

 private:
  void SelectByMode();
  void SwitchTo(int tab);

  CCxButton m_btnTrack;
  CCxButton m_btnRecord;
  int m_nMode;
};
