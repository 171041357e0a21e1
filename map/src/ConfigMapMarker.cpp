#include "ConfigMapMarker.h"

CConfigMapMarker* CConfigMapMarker::GetInstance() {
  static CConfigMapMarker instance;
  return &instance;
}

void CConfigMapMarker::SetFolder(const CString& userFolder, const CString& /*programFolder*/) {
  m_strIniPath.Format(L"%s\\%s", userFolder.GetString(), L"MapMarker.ini");
}
