// The firmware upgrade window: one upgrade file, checked for the listed
// devices' kind, is uploaded once to the server and then installed on the
// listed devices one after another, with stop, resume and each device's
// progress in its row.
#pragma once

#include "DevUpgradeFile.h"
#include "DlgDevTransferBase.h"

class CDlgEquipmentPromote : public CDlgDevTransferBase {
 public:
  enum { IDD = 212 };
  enum { IDC_DEVICES = 1157, IDC_START = 1014, IDC_MODULE = 1597, IDC_MODULE_LABEL = 1606 };
  enum { IDC_FILE_DESC = 1162, IDC_EXTRA = 1539, IDC_FILE_LABEL = 1049 };
  enum { COL_NAME = 0, COL_KIND = 1, COL_PROGRESS = 2, COL_STATE = 3, COL_DONE = 4 };
  // Files whose names are this long or longer carry the extended header.
  enum { kExtendedNameLength = 48 };
  explicit CDlgEquipmentPromote(CWnd* pParent = nullptr);

  void AddDevices(int kind, int id) override;
  void AddDevice(int devId);
  // Empties the file, the version and the list, and makes the window idle.
  void Reset();
  int GetFileDevType() const { return m_nFileDevType; }
  bool IsExtended() const { return m_bExtended != 0; }
  const CString& GetVersionNumber() const { return m_strVersionNumber; }
  // Takes `path` as the chosen file, as Browse does after the file dialog.
  void ChooseFile(const CString& path);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  int OpenUpload(bool restart) override;
  void ServeDevice(CDevBase* device, bool resume) override;
  void CloseDeviceSession() override;
  bool SuitsDevice(CDevBase* device) override;
  void ShowUploadProgress(int percent) override;
  void BeforeClose() override;

  afx_msg void OnBrowse();
  afx_msg void OnStart();
  DECLARE_MESSAGE_MAP()

 private:
  void ForgetFile();
  void UpdateRowsForFile(const CString& typeName);

  CString m_strFileDesc;
  CString m_strExtra;
  int m_nFileDevType = -1;
  CString m_strVersionNumber;
  CString m_strTypeName;
  CString m_strPrevVersionNumber;
  CString m_strPrevTypeName;
  int m_bExtended = 0;
  DevUpgradeFileRecord m_fileInfo{};
  CComboBox m_cmbModule;
};

void ResetEquipmentPromoteDlg(CDlgEquipmentPromote* window);
