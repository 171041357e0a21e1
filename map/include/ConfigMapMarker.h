// Which of the user's map objects are shown on the map, kept per user in
// "MapMarker.ini" of the per-user folder.
#pragma once

#include <afx.h>

class CConfigMapMarker {
 public:
  static CConfigMapMarker* GetInstance();

  CConfigMapMarker() = default;
  virtual ~CConfigMapMarker() = default;
  CConfigMapMarker(const CConfigMapMarker&) = delete;
  CConfigMapMarker& operator=(const CConfigMapMarker&) = delete;

  // Set once after login; the program folder is not used.
  void SetFolder(const CString& userFolder, const CString& programFolder);
  // Empty until the folder is set.
  CString GetIniPath() const { return m_strIniPath; }
  // Whether the object is shown; an object never set is.
  int GetCheckState(int id) const;
  void SetCheckState(int id, int state) const;
  // The kind's English name, empty for an unknown kind.
  static CString GetKindName(int kind);

 private:
  CString m_strIniPath;
};
