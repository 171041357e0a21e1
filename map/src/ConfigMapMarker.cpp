/*
 * Keeps a check state per marker id in the user's MapMarker.ini and names the kinds of map object.
 * SetFolder has to run before a state is read or written, since it builds the path both use.
 */
#include "ConfigMapMarker.h"

#include <windows.h>

#include "MapObjKind.h"

namespace {

constexpr wchar_t kCheckStateSection[] = L"MarkerID=CheckState";

CString MarkerKey(int id) {
  CString key;
  key.Format(L"%d", id);
  return key;
}

}  // namespace

CConfigMapMarker* CConfigMapMarker::GetInstance() {
  static CConfigMapMarker instance;
  return &instance;
}

void CConfigMapMarker::SetFolder(const CString& userFolder, const CString& /*programFolder*/) {
  m_strIniPath.Format(L"%s\\%s", userFolder.GetString(), L"MapMarker.ini");
}

int CConfigMapMarker::GetCheckState(int id) const {
  // An id without an entry, or a file that does not exist yet, gives 1.
  return static_cast<int>(GetPrivateProfileIntW(kCheckStateSection, MarkerKey(id), 1, m_strIniPath));
}

void CConfigMapMarker::SetCheckState(int id, int state) const {
  CString value;
  value.Format(L"%d", state);
  WritePrivateProfileStringW(kCheckStateSection, MarkerKey(id), value, m_strIniPath);
}

CString CConfigMapMarker::GetKindName(int kind) {
  switch (kind) {
    case MAP_OBJ_POINT: return L"Point";
    case MAP_OBJ_RECTANGLE: return L"Rectangle";
    case MAP_OBJ_POLYGON: return L"Polygon";
    case MAP_OBJ_LINE: return L"Line";
    case MAP_OBJ_CIRCLE: return L"Circle";
    // An unknown kind gives an empty name.
    default: return CString();
  }
}
