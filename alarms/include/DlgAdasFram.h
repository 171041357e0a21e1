// One frame of the ADAS pane: the alarm's vehicle, device, time, texts and
// position, with the picture of its attachment.
#pragma once

#include <afxwin.h>

class CDlgAdasFram : public CDialog {
 public:
  enum { IDD = 471 };
  enum {
    IDC_VEHICLE = 1558,
    IDC_IDNO = 1616,
    IDC_TIME = 1256,
    IDC_ALARM = 1505,
    IDC_DESC = 1617,
    IDC_POSITION = 1618,
    IDC_PICTURE = 1614,
    IDC_NUMBER = 1353,
  };
  explicit CDlgAdasFram(CWnd* pParent = nullptr);
  ~CDlgAdasFram() override;

  // Shows the image file in the picture control, over the lower half of the
  // number label; false when the file is no picture.
  bool ShowPicture(const wchar_t* path);
  // Sets label `id` to its caption, ":" and the value.
  void SetValue(int id, const CString& value);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  static int CaptionOf(int id);
  HBITMAP m_hPicture = nullptr;
};
