// A window that sends one local file on to the listed devices in two phases:
// the file is uploaded once to the server, then the devices are served one
// after another, each with a device session that names the server's copy.
// Rows already done are skipped, offline devices are marked and skipped, and
// the operator can stop and resume either phase.
#pragma once

#include <afxcmn.h>

#include "CxTextButton.h"
#include "DlgDevDropBase.h"

class CDevBase;
class CVehicleBase;

// Posted by the session callbacks: wParam the code (3 progress, 2 finished,
// 1 failed), lParam the percentage or the failure code.
#define WM_UPLOAD_MSG 7424
#define WM_DEVICE_UPLOAD_MSG 7425

class CDlgDevTransferBase : public CDlgDevDropBase {
 public:
  enum { IDC_FILE_PATH = 1000, IDC_BROWSE = 1004, IDC_UPLOAD_STATUS = 1163 };
  // The language texts that tell the two windows apart.
  struct Texts {
    int idleCaption;
    int runningCaption;
    int waiting;
    int serving;
    int done;
    int uploadLabel;
    int uploadStopped;
    int uploadFailed;
    int finished;
    int askStopDevice;
    int askStopUpload;
    int noFile;
    int noDevices;
  };
  // The list's columns of the transfer progress, the row state and the
  // hidden "SUCCESS" mark.
  struct Columns {
    int progress;
    int state;
    int done;
  };

  CDlgDevTransferBase(UINT nIDTemplate, CWnd* pParent, const Texts& texts, const Columns& columns, UINT listId,
                      UINT startId);
  ~CDlgDevTransferBase() override;

  // One of the two phases runs.
  bool IsUploading() const { return m_hUpload != nullptr; }
  bool IsServingDevice() const { return m_hDevice != nullptr; }
  CListCtrl& GetList() { return m_lstDevice; }
  const CString& GetFilePath() const { return m_strFilePath; }
  int GetCurrentRow() const { return m_nCurRow; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnCancel() override;

  // The first-phase upload: opens m_hUpload and returns the open call's
  // result; `restart` after the operator stopped it.
  virtual int OpenUpload(bool restart) = 0;
  // Opens, hooks and starts m_hDevice for the device of m_nCurRow.
  virtual void ServeDevice(CDevBase* device, bool resume) = 0;
  virtual void CloseDeviceSession() = 0;
  // Whether the file may go to `device`: a row whose device it does not suit
  // is marked and skipped.
  virtual bool SuitsDevice(CDevBase*) { return true; }
  virtual void ShowUploadProgress(int percent);
  // What the close button does before it asks.
  virtual void BeforeClose() {}

  // Start or stop: the rows not done are marked waiting, then the first case
  // that applies of stop the device phase, stop the upload, resume, restart
  // the upload, refuse without file or rows, or start.
  void StartOrStop();
  void NextDevice(bool resume);
  // Opens the upload, hooks and starts it; false when it could not be opened.
  bool BeginUpload(bool restart);
  // A device whose session could not be opened: its row says why, and the
  // next device follows.
  void SkipDevice(int result);
  void CloseUpload();
  // Empties the file and the list and makes the window idle. It also forgets
  // a stopped run: its server copy belongs to the file chosen before.
  void ResetTransfer();
  void SetCaption(int textId);
  void EnableBrowse(BOOL enable);
  void SetUploadStatus(const CString& text);
  bool IsRowDone(int row);
  void MarkUndoneRowsWaiting();
  // A new last row for the device, with the vehicle's icon; -1 when listed.
  int AppendRow(CVehicleBase* vehicle, const CString& name, int devId);
  bool IsListed(int devId);
  void ShowTip(int textId, const CString& suffix = CString());
  static CString Text(int id);

  afx_msg void OnDestroy();
  afx_msg LRESULT OnUploadMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeviceUploadMsg(WPARAM wParam, LPARAM lParam);
  afx_msg void OnRClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDeleteSelected();
  afx_msg void OnDeleteAll();
  DECLARE_MESSAGE_MAP()

  // The callbacks of both sessions: post the code and parameter to the window.
  static void OnUploadMsgCB(int code, int parameter, void* user);
  static void OnDeviceMsgCB(int code, int parameter, void* user);

  const Texts m_texts;
  const Columns m_columns;
  const UINT m_nListId;
  const UINT m_nStartId;
  CString m_strFilePath;
  void* m_hUpload = nullptr;
  void* m_hDevice = nullptr;
  int m_nDestFileId = 0;
  CString m_strDestFileName;
  int m_nCurRow = -1;
  BOOL m_bResume = FALSE;
  BOOL m_bServerStopped = FALSE;
  CListCtrl m_lstDevice;
  CCxTextButton m_btnStart;
  CCxTextButton m_btnBrowse;
  CCxTextButton m_btnClose;

 private:
  void FinishDevicePhase(bool resume);
  void ReadDestFile();
  CImageList m_imgList;
  HWND m_hNotify = nullptr;
};
