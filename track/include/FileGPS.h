// The operator's local track files (".gps") in the track folder of the
// logged-in user and server: a 60-byte header, then the track's points. Files
// of the old kind hold the network library's 752-byte records and are read
// and converted, never written.
#pragma once

#include <atlstr.h>

#include <cstdint>
#include <vector>

#include "ObjPool.h"

struct _VehicleTrack_S;
class CListCtrl;

#pragma pack(push, 1)
struct GpsTrackFileHeader {
  char szMarker[16];
  char szVehiName[40];  // ANSI, cut to 40 bytes without a terminating zero
  int32_t nId;
};
#pragma pack(pop)
static_assert(sizeof(GpsTrackFileHeader) == 60, "track file header");

class CFileGPS {
 public:
  static CFileGPS* GetInstance();

  // "<app data>\GPSData\<server>-<user>\", made with its parents; after login.
  void BuildFolder();
  CString GetFolder() const { return m_strFolder; }

  // Writes a new file; false for an empty list, an existing file or a write
  // failure, which leaves no file.
  bool SaveTrack(int id, const CString& vehiName, const CString& fileName,
                 const std::vector<_VehicleTrack_S*>& points);
  // Appends the file's points to `points`; 1 when its header is of a known
  // kind and the file is whole, 0 with nothing appended for a damaged one: it
  // ends inside a record, or a point's IDNO does not end within its field.
  // Points of the old kind get jump flags, good indexes and distances here;
  // those of the current kind are taken as stored.
  int LoadTrack(const CString& fileName, std::vector<_VehicleTrack_S*>& points, int& id, CString& vehiName,
                CObjPool<_VehicleTrack_S>& pool, int& gpsDistance, int& firstGood, int& lastGood);
  // The files under `folder` whose device the account knows: name, and the
  // last write time in column 1.
  void ListFiles(const CString& folder, CListCtrl* list);
  void ListCurrentFolder(CListCtrl* list);

  static CString FileTimeToText(const SYSTEMTIME& time);

 private:
  CString m_strFolder;
};
