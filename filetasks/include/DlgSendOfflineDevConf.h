// Sends the parameters just configured for one device to many vehicles as an
// offline task: the configuration plug-in writes the changed or all
// parameters to a local file, which is uploaded and assigned to every ticked
// vehicle's main device.
#pragma once

#include "DlgOflSendBase.h"

class CPluginDeviceConfigEntity;

class CDlgSendOfflineDevConf : public CDlgOflSendBase {
 public:
  enum { IDD = 453, IDC_PARAM_GROUP = 1204, IDC_CHANGED = 1202, IDC_ALL = 1203 };

  CDlgSendOfflineDevConf(CPluginDeviceConfigEntity* plugin, const CString& changedFile, const CString& allFile,
                         CWnd* pParent = nullptr);

  void OnOK() override;
  // The path of the file the last send wrote.
  const CString& GetSentPath() const { return m_strSentPath; }

 protected:
  BOOL OnInitDialog() override;

 private:
  // The plug-in writes the changed or all parameters; false (told) when it wrote none.
  bool WriteParamFile(bool changedOnly, const char* ansiPath);

  CPluginDeviceConfigEntity* m_pPlugin;
  CString m_strChangedFile;
  CString m_strAllFile;
  CString m_strSentPath;
};
