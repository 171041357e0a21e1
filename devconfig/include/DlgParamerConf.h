// The parameters of one device, read, edited in the serving configuration
// plug-in's pages and written back: the window moves the device's parameter
// file (download, upload, write to the device) and carries the transparent
// configuration commands of plug-ins that drive their own transfers.
#pragma once

#include <string>

#include "CxLongTextButton.h"
#include "CxTextButton.h"
#include "DevCfgBuffer.h"
#include "DlgPopupBase.h"
#include "MutexLock.h"

class CDevBase;
class CDlgLoading;
class CPluginDeviceConfigEntity;
class CPluginDeviceConfigMgr;

class CDlgParamerConf : public CDlgPopupBase {
 public:
  enum {
    IDD = 214,
    IDC_MULTI_SAVE = 1004,
    IDC_CONFIGURE = 1005,
    IDC_IMPORT = 1089,
    IDC_EXPORT = 1090,
    IDC_STATUS = 1170,
    IDC_HINT = 1201,
    IDC_FRAME = 1198
  };
  enum {
    WM_DEVCFG_DOWNLOAD_MSG = 7427,
    WM_DEVCFG_UPLOAD_MSG = 7428,
    WM_DEVCFG_SET_MSG = 7429,
    WM_DEVCFG_REPLY = 7430,
    WM_DEVCFG_REPLY2 = 7431,
    WM_DEVCFG_SHOW_PAGES = 7432
  };
  enum { kTransparentWaitMs = 20000, kTransferWaitMs = 60000, kNoReplyCode = 101, kUnsupportedCode = 36 };

  CDlgParamerConf(int devId, int mode, CWnd* pParent = nullptr);
  ~CDlgParamerConf() override;

  // The registry the plug-in is chosen from; the process's one unless set.
  void SetRegistry(CPluginDeviceConfigMgr* registry) { m_pRegistry = registry; }
  int GetDevId() const { return m_nDevId; }
  int GetMode() const { return m_nMode; }
  CPluginDeviceConfigEntity* GetPlugin() const { return m_pPlugin; }
  HWND GetPageWnd() const { return m_hPageWnd; }
  CString GetTempFile1() const { return m_szTempFile1; }
  CString GetTempFile2() const { return m_szTempFile2; }
  BOOL GetResult() const { return m_bResult; }
  int GetErrorCode() const { return m_nErrorCode; }
  bool IsDownloading() const { return m_hDownload != nullptr; }
  bool IsUploading() const { return m_hUpload != nullptr; }
  bool IsWriting() const { return m_hSetCfg != nullptr; }

  // The host callbacks of plug-ins that drive their own transfers.
  static int WINAPI DoTransparentConfig(int command, const DevCfgBuffer* request, DevCfgBuffer* reply, void* user);
  static int WINAPI DoFileTransfer(int direction, const char* path, void* user);

  afx_msg void OnConfigure();
  // Asks before a running transfer is dropped; TRUE when the window may close.
  BOOL CanClose();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;

  afx_msg void OnMultiSave();
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg LRESULT OnDownloadMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUploadMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReply2(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowPages(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CDevBase* FindDevice() const;
  std::string DeviceIdno() const;
  bool LoadsConfigFile() const;
  void SetStatus(int textId);
  void SetStatusText(const CString& text);
  void EnableActions(BOOL enable);
  void EnableOtherButtons(BOOL enable);
  void SetConfigureCaption(int textId);
  void EnablePage(BOOL enable);

  void StartDownload();
  void CloseDownload();
  void StartParamFileUpload(bool ansiPath);
  void CloseUpload();
  void StartSetDevCfg();
  void CloseSetDevCfg();
  void ShowPages();
  void ShowFailure(const CString& text);
  void DeleteTempFiles();
  // Runs the window's messages until the transfer of this direction has ended.
  void WaitTransferEnd(int direction);
  int RunTransparentConfig(int command, const DevCfgBuffer* request, DevCfgBuffer* reply);
  int RunFileTransfer(int direction, const char* path);

  static void CALLBACK DownloadMsgCB(int code, int value, void* user);
  static void CALLBACK DownloadDataCB(const char* data, int length, int offset, void* user);
  static void CALLBACK UploadMsgCB(int code, int value, void* user);
  static void CALLBACK SetCfgMsgCB(int code, int value, void* user);
  static void ReplyCB(void* message, void* user);
  void WriteChunk(const char* data, int length, int offset);

  int m_nDevId;
  int m_nMode;
  CPluginDeviceConfigMgr* m_pRegistry = nullptr;
  CPluginDeviceConfigEntity* m_pPlugin = nullptr;
  HWND m_hNotify = nullptr;
  void* m_hDownload = nullptr;
  void* m_hUpload = nullptr;
  void* m_hSetCfg = nullptr;
  HANDLE m_hTarget = INVALID_HANDLE_VALUE;
  int64_t m_nTargetEnd = 0;
  WCHAR m_szTempFile1[MAX_PATH] = {};
  WCHAR m_szTempFile2[MAX_PATH] = {};
  WCHAR m_szPluginFile[MAX_PATH] = {};
  char m_szDestName[MAX_PATH] = {};
  int m_nDestValue = 0;
  HWND m_hPageWnd = nullptr;
  BOOL m_bSetPaused = FALSE;
  BOOL m_bUploadPaused = FALSE;
  void* m_hRequest = nullptr;
  DevCfgBuffer m_Reply = {};
  BOOL m_bResult = FALSE;
  int m_nErrorCode = 0;
  HANDLE m_hReplyEvent = nullptr;
  CDlgLoading* m_pLoading = nullptr;
  CMutexLock m_ReplyLock;
  bool m_bClosed = false;
  CCxLongTextButton m_btnMultiSave;
  CCxTextButton m_btnConfigure;
  CCxTextButton m_btnClose;
  CCxTextButton m_btnImport;
  CCxTextButton m_btnExport;
};

// Runs the parameter window of `device` modally in mode `value` (0 the
// parameters, 1 the encoding parameters); nothing without a device.
void ShowDevParamConfig(CDevBase* device, int value);
