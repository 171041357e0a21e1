// The window that sends a picture or any other file to the listed vehicles'
// devices: uploaded once to the server, then pushed to each device in turn.
#pragma once

#include "DevUpgradeFile.h"
#include "DlgDevTransferBase.h"

class CDlgSendFileToDev : public CDlgDevTransferBase {
 public:
  enum { IDD = 373 };
  enum { IDC_DEVICES = 1041, IDC_FILE_KIND = 1478, IDC_KIND_LABEL = 1477, IDC_NOTE = 1506 };
  enum { COL_NAME = 0, COL_PROGRESS = 1, COL_STATE = 2, COL_DONE = 3 };
  enum { FILE_OTHER = 0, FILE_PICTURE = 1 };
  enum { kMaxPictureWidth = 352, kMaxPictureHeight = 288 };
  explicit CDlgSendFileToDev(CWnd* pParent = nullptr);

  void AddDevices(int kind, int id) override;
  void AddVehicle(int devId);
  void Reset();
  // Takes `path` as the chosen file, as Browse does after the file dialog.
  void ChooseFile(const CString& path);
  // The check of the chosen file before a start or stop: false (after its
  // message) when the press ends there.
  bool CheckFile();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  int OpenUpload(bool restart) override;
  void ServeDevice(CDevBase* device, bool resume) override;
  void CloseDeviceSession() override;

  afx_msg void OnBrowse();
  afx_msg void OnStart();
  afx_msg HCURSOR OnQueryDragIcon();
  DECLARE_MESSAGE_MAP()

 private:
  int SelectedFileKind();

  int m_nRequiredDevType = -1;
  DevUpgradeFileInfo m_fileInfo{};
  // How the run's first start uploaded the file; a restart uploads it alike.
  bool m_bAsUpgradeFile = false;
  CComboBox m_cmbFileKind;
  HICON m_hIcon = nullptr;
};

void ResetSendFileDlg(CDlgSendFileToDev* window);
