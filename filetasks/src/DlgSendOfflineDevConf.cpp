/*
 * Sends a device parameter file to the ticked vehicles as an offline task. The user chooses
 * between changed parameters and all parameters, and each choice has its own path given at
 * construction. On OK the plug-in is asked to write the file, then the file's name and version
 * text are filled in and the base class sends it. A failed write stops the process before anything
 * is sent.
 */
#include "DlgSendOfflineDevConf.h"

#include <cstring>

#include "Language.h"
#include "OflFileRecords.h"
#include "PluginDeviceConfigEntity.h"
#include "VehicleBase.h"
#include "xUtility.h"

namespace {

constexpr int kTextNothingModified = 60036;
constexpr int kTextWriteFailed = 60006;

}  // namespace

// The window argument is not used; the base class is given no parent.
CDlgSendOfflineDevConf::CDlgSendOfflineDevConf(CPluginDeviceConfigEntity* plugin, const CString& changedFile,
                                               const CString& allFile, CWnd*)
    : CDlgOflSendBase(IDD, OFL_FILE_DEV_PARAM, nullptr),
      m_pPlugin(plugin),
      m_strChangedFile(changedFile),
      m_strAllFile(allFile) {}

BOOL CDlgSendOfflineDevConf::OnInitDialog() {
  CDlgOflSendBase::OnInitDialog();
  SetWindowText(LangText(60014));
  SetDlgItemText(IDC_PARAM_GROUP, LangText(60028));
  SetDlgItemText(IDC_CHANGED, LangText(60029));
  SetDlgItemText(IDC_ALL, LangText(60030));
  CheckDlgButton(IDC_CHANGED, BST_CHECKED);
  return TRUE;
}

// A plug-in that wrote nothing (no parameter changed, or the file could not be
// made) leaves an empty file: sending it would be assigned as if the devices
// got new parameters.
bool CDlgSendOfflineDevConf::WriteParamFile(bool changedOnly, const char* ansiPath) {
  // Without a plug-in, or without the matching save function, nothing is written here and the
  // caller goes on with the file at that path. A non-zero result from the save function counts as
  // success.
  if (m_pPlugin == nullptr) return true;
  auto save = changedOnly ? m_pPlugin->MDVR_SaveLocalCfgFile : m_pPlugin->MDVR_SaveLocalCfgFileAll;
  if (save == nullptr || save(ansiPath, 1) != 0) return true;
  // A zero result is explained by mode: for changed parameters it is reported as nothing modified,
  // for all parameters as a failed write.
  ShowTip(LangText(changedOnly ? kTextNothingModified : kTextWriteFailed));
  return false;
}

// The vehicle check comes before the write, so no file is produced when nobody would receive it.
void CDlgSendOfflineDevConf::OnOK() {
  if (!CheckStop()) return;
  const std::vector<CVehicleBase*> vehicles = TickedVehicles();
  if (vehicles.empty()) {
    ShowTip(LangText(40202));
    return;
  }
  const bool changedOnly = IsDlgButtonChecked(IDC_CHANGED) == BST_CHECKED;
  m_strSentPath = changedOnly ? m_strChangedFile : m_strAllFile;
  const CStringA ansiPath(m_strSentPath);
  if (!WriteParamFile(changedOnly, ansiPath)) return;
  // Zero-filled, so the strncpy calls below, which stop one byte short of each field, leave
  // terminated text even when they cut it.
  OflFileInfo info{};
  CVehicleBase* first = vehicles.front();
  // Falls back to an empty string because a null pointer must not reach the %s in Format. With
  // version name V1 and number 1001 the text becomes "V1,1001".
  const char* firstIdno = first != nullptr && first->GetMainDevIdno() != nullptr ? first->GetMainDevIdno() : "";
  CStringA version;
  version.Format("%s,%s", CStringA(VersionName()).GetString(), firstIdno);
  std::strncpy(info.szVersion, version, sizeof(info.szVersion) - 1);
  const CStringA name(xGetFileName(std::wstring(m_strSentPath.GetString())).c_str());
  std::strncpy(info.szName, name, sizeof(info.szName) - 1);
  SendFile(m_strSentPath, &info, first);
}
