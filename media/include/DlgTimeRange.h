// Narrows one found file to a begin and an end time inside it, with the
// output format of a partial download and, when asked, the JT/T 1078
// playback mode and speed.
#pragma once

#include <afxcmn.h>

#include "ATLComTime.h"
#include "CxTextButton.h"
#include "DlgPopupBase.h"

struct RecFileInfo;

class CDlgTimeRange : public CDlgPopupBase {
 public:
  enum { IDD = 391 };
  enum {
    IDC_BEGIN = 1481, IDC_END = 1482, IDC_BEGIN_LIMIT = 1531, IDC_END_LIMIT = 1532, IDC_FORMAT = 1684,
    IDC_FORMAT_LABEL = 1685, IDC_MODE = 1680, IDC_MODE_LABEL = 1681, IDC_SPEED = 1682, IDC_SPEED_LABEL = 1683,
    IDC_CONFIRM = 1014, IDC_CANCEL_RANGE = 1089,
  };

  explicit CDlgTimeRange(CWnd* pParent = nullptr);

  void SetFile(const RecFileInfo* file, unsigned beginSecond, unsigned endSecond);
  void SetTimesEditable(BOOL editable) { m_bTimesEditable = editable; }
  void SetPlaybackOptions(int* mode, int* speed);
  // An audio download keeps its own format.
  void SetFormatEnabled(BOOL enabled) { m_bFormatEnabled = enabled; }

  unsigned GetBeginSecond() const { return m_uBeginSecond; }
  unsigned GetEndSecond() const { return m_uEndSecond; }
  const CString& GetFormat() const { return m_strFormat; }
  // Seconds of the day from the pickers; false (and, with report, the
  // reason shown) when they do not lie inside the span in order.
  bool CheckRange(unsigned* begin, unsigned* end, bool report);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnTimeChange(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  void OnConfirm();
  unsigned SpanEnd() const;

  unsigned m_uBeginSecond;
  unsigned m_uEndSecond;
  COleDateTime m_Begin;
  COleDateTime m_End;
  const RecFileInfo* m_pFile;
  BOOL m_bTimesEditable;
  CString m_strFormat;
  BOOL m_bFormatEnabled;
  BOOL m_bPlaybackOptions;
  int* m_pMode;
  int* m_pSpeed;
  CDateTimeCtrl m_dtBegin;
  CDateTimeCtrl m_dtEnd;
  CComboBox m_cbFormat;
  CComboBox m_cbMode;
  CComboBox m_cbSpeed;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
