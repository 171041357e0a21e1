// Writes one configuration to many devices: the configuration plug-in saves
// the changed or all parameters to a file, which is uploaded once and then
// written to each listed vehicle's main device in turn. Rows already written
// are passed over when the run is repeated.
#pragma once

#include <afxcmn.h>

#include <list>
#include <memory>
#include <vector>

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CPluginDeviceConfigEntity;
class CVehicleBase;

class CDlgParamerMutConf : public CDlgPopupBase {
 public:
  enum {
    IDD = 215, IDC_DEVICES = 1104, IDC_CONFIGURE = 1199, IDC_DELETE = 1161, IDC_CLEAR = 1090,
    IDC_SELECT = 1092, IDC_CHANGED = 1202, IDC_ALL = 1203, IDC_MODE_GROUP = 1204, IDC_STATUS = 1170
  };
  enum { COL_NAME, COL_KIND, COL_PROGRESS, COL_STATE, COL_RESULT };
  enum { WM_MUTCONF_UPLOAD_MSG = 7428, WM_MUTCONF_SET_MSG = 7429, WM_DEVCFG_REPLY = 7430 };
  // A write failure with this code ends the run.
  enum { kRunEndingCode = 2 };

  CDlgParamerMutConf(const std::list<int>& devIds, CPluginDeviceConfigEntity* plugin, const CString& workingFile,
                     const CString& changedFile, CWnd* pParent = nullptr);
  ~CDlgParamerMutConf() override;

  // Rows for the devices of `devIds` not listed yet.
  void AddDevices(const std::list<int>& devIds);
  void OnConfigure();
  void OnDeleteRows();
  void OnClear();
  void OnSelectDevices();

  CListCtrl& GetDeviceList() { return m_lstDevices; }
  bool IsRunning() const { return m_hUpload != nullptr || m_hSetCfg != nullptr; }
  CString GetStatusText();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnUploadMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPickerReply(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static void CALLBACK UploadMsgCB(int code, int value, void* user);
  static void CALLBACK SetMsgCB(int code, int value, void* user);
  void StartUpload();
  void CloseUpload();
  void CloseSetCfg();
  // Writes to the first row from `from` not yet marked done; false when
  // none is left.
  bool WriteNextRow(int from);
  void EndRun(bool finished);
  void SetStatus(const CString& text);

  CPluginDeviceConfigEntity* m_pPlugin;
  CString m_strWorkingFile;
  CString m_strChangedFile;
  std::list<int> m_lstDevIds;
  CListCtrl m_lstDevices;
  CImageList m_Images;
  std::vector<std::unique_ptr<CCxTextButton>> m_Buttons;
  void* m_hUpload = nullptr;
  void* m_hSetCfg = nullptr;
  int m_nRow = -1;  // the row being written
  int m_nMode = -1;  // the radio button of the last run
  bool m_bUploaded = false;
  bool m_bPaused = false;
  char m_szDestName[MAX_PATH] = {};
  int m_nDestValue = 0;
};
