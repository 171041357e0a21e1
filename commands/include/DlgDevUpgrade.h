// Upgrade by notice: a chosen file is uploaded once to the server, then each
// listed device's vehicle is sent a text notice (XML) that names the file and
// the address to download it from; the devices fetch and apply it themselves.
#pragma once

#include <afxcmn.h>

#include <string>

#include "CxTextButton.h"
#include "DlgDevDropBase.h"

// The window sends it to itself to start the upload of the chosen file.
#define WM_START_UPLOAD_MSG 7426
// A device answered the notice awaited; wParam: the notice's serial.
#define WM_NOTICE_REPLY_MSG 7427

class CDevBase;

class CDlgDevUpgrade : public CDlgDevDropBase {
 public:
  enum { IDD = 392 };
  enum { IDC_FILE_PATH = 1000, IDC_BROWSE = 1004, IDC_UPLOAD_STATUS = 1163, IDC_DEVICES = 1041, IDC_FILES = 1414 };
  enum { IDC_FILE_KIND = 1478, IDC_KIND_LABEL = 1477, IDC_NOTE = 1506 };
  enum { DEV_COL_NAME = 0, DEV_COL_STATE = 1, DEV_COL_MARK = 2 };
  enum { FILE_COL_NAME = 0, FILE_COL_VERSION = 1, FILE_COL_STATE = 2, FILE_COL_PATH = 3 };
  enum { FILE_UPLOADED = 2 };
  enum { kReplyWaitMs = 10000, kNoticeTimer = 1 };
  explicit CDlgDevUpgrade(CWnd* pParent = nullptr);
  ~CDlgDevUpgrade() override;

  void AddDevices(int kind, int id) override;
  void AddDevice(int devId);
  void Reset();
  // Takes `path` as the chosen file, as Browse does after the file dialog.
  void ChooseFile(const CString& path);
  // Sends the notices of the selected uploaded file to every listed device,
  // one after the other as each device replies or its wait runs out.
  void SendNotices();
  bool IsSendingNotices();
  // The notice for the file row: what the devices are sent.
  CString BuildNotice(int fileRow);
  bool IsUploading() const { return m_hUpload != nullptr; }
  CListCtrl& GetDeviceList() { return m_lstDevice; }
  CListCtrl& GetFileList() { return m_lstFile; }

  // "V1.2" of "tool_V1.2_x.bin": from the first "_V" (without the "_") up to
  // the next "_"; empty without either.
  static CString VersionOfFileName(const CString& name);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override { SendNotices(); }
  void OnCancel() override;

  afx_msg void OnDestroy();
  afx_msg void OnBrowse();
  afx_msg LRESULT OnStartUpload(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUploadMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNoticeReply(WPARAM serial, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnClickFileList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnRClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDeleteSelected();
  afx_msg void OnDeleteAll();
  DECLARE_MESSAGE_MAP()

 private:
  static void OnUploadMsgCB(int code, int parameter, void* user);
  static void OnNoticeReplyCB(void* message, void* user);
  void SendNextNotice();
  bool StartNotice(CDevBase* device);
  void EndNotice(bool delivered);
  void StopAwaiting();
  void CloseUpload();
  void EnableButtons(BOOL enable);
  void FinishNotices();
  CString Text(int id);

  CString m_strFilePath;
  int m_nRequiredDevType = -1;
  void* m_hUpload = nullptr;
  int m_nCurFileRow = -1;
  int m_nCurDevRow = -1;
  int m_nNoticeFileRow = -1;
  unsigned m_nNoticeSerial = 0;
  // The device whose reply the window waits for; a late reply of an
  // earlier notice is not taken for this one's.
  std::string m_awaitedIdno;
  HWND m_hNotify = nullptr;
  CListCtrl m_lstDevice;
  CListCtrl m_lstFile;
  CImageList m_imgList;
  CComboBox m_cmbFileKind;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
  CCxTextButton m_btnBrowse;
};

void ResetDevUpgradeDlg(CDlgDevUpgrade* window);
