// The motion-detection settings of one camera channel: the area is dragged
// as a block of grid cells over a fresh snapshot of the channel; detection
// and sensitivity are chosen in two lists; read from and written to the
// device.
#pragma once

#include <memory>

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "MotionParam.h"
#include "StPictureEx.h"

class CDownObject;

class CDlgDevChnMotionDetectConfig : public CDlgPopupBase {
 public:
  enum {
    IDD = 251,
    IDC_PICTURE = 1003,
    IDC_HINT = 1278,
    IDC_DETECT_LABEL = 1274,
    IDC_DETECT = 1276,
    IDC_SENSITIVITY_LABEL = 1275,
    IDC_SENSITIVITY = 1053,
    IDC_STATUS = 1277,
    IDC_CLEAR = 3
  };
  enum { WM_MOTION_READ = 9473, WM_MOTION_SET = 9474, WM_MOTION_SNAPSHOT = 9475 };
  enum { kLayoutTimer = 1, kPictureTop = 60, kUnsupportedCode = 36 };

  // `snapshot` fetches the channel's picture; the window owns it from now on.
  CDlgDevChnMotionDetectConfig(int devId, int channel, CDownObject* snapshot, CWnd* pParent = nullptr);
  ~CDlgDevChnMotionDetectConfig() override;

  // Words 1 to 7 of `param` become the dragged block of cells (top row,
  // left column, bottom row, right column); nothing changes without a drag.
  static void ApplyDraggedArea(MotionParam& param, int top, int left, int bottom, int right);

  const MotionParam& GetParam() const { return m_Param; }
  bool IsParamRead() const { return m_bParamRead; }
  bool IsSaving() const { return m_hSetRequest != nullptr; }
  CStPictureEx& GetPicture() { return m_Picture; }

  void OnOK() override;
  afx_msg void OnClearArea();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnReadReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSnapshot(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void EnableArea(BOOL enable);
  void SetStatus(const CString& text) { SetDlgItemText(IDC_STATUS, text); }
  void SetOkCaption(int textId);
  void LayOutPicture();
  void ReleaseRequest(void*& request);
  static void ReadCB(void* message, void* user);
  static void SetCB(void* message, void* user);

  int m_nDevId;
  int m_nChannel;
  std::unique_ptr<CDownObject> m_pSnapshot;
  MotionParam m_Param{};
  void* m_hReadRequest = nullptr;
  void* m_hSetRequest = nullptr;
  bool m_bParamRead = false;
  bool m_bPictureReady = false;
  HWND m_hNotify = nullptr;
  CStPictureEx m_Picture;
  CComboBox m_Detect;
  CComboBox m_Sensitivity;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
  CCxTextButton m_btnClear;
};
