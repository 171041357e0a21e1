// The user's own map objects (points, lines and areas), their two server
// forms and their store.
#pragma once

#include <atlstr.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "MutexLock.h"

#pragma pack(push, 1)
// The fixed part of an object; it travels to and from the server as it is.
struct tagMyMapRecord {
  int32_t nId;
  int32_t nType;
  int32_t nAreaType;
  int32_t nParam;
  int32_t bShare;
  char szName[32];
  char szColor[10];  // "RRGGBB"
  char szDesc[64];
  uint16_t wRadius;     // as entered in the marker dialog
  uint16_t wCoordType;  // 0 WGS-84, 1 GCJ-02, 2 BD-09
  uint8_t byModify;
  uint8_t byWifiAttr;
  uint8_t szParam[24];
  int16_t sParam;
  uint8_t reserved[42];
  int32_t nCircleRadius;  // as drawn on the map or stored by the server
  int32_t nPointCount;
};

// The marker request of the command channel and the loader's point and area form.
struct MapMarkerServerRecord {
  int32_t nId;
  int32_t nType;
  int32_t nAreaType;
  int32_t nParam;
  int32_t bShare;
  char szName[32];
  char szLongitudes[256];
  char szLatitudes[256];
  char szColor[10];  // a circle's radius as decimal text
  char szDesc[64];
  uint16_t wRadius;
  uint16_t wCoordType;
  uint8_t byModify;
  uint8_t byWifiAttr;
  uint8_t szParam[24];
  int16_t sParam;
  uint8_t reserved[2];
};

enum { MAP_LINE_TEXT_SIZE = 110000 };
// The most coordinates a line text holds ("0,0,..."): no object of the server
// has more points.
enum { MAP_MAX_POINT_COUNT = MAP_LINE_TEXT_SIZE / 2 };
// The line request and the loader's line form: the marker record with its
// short coordinate texts empty, then the long ones.
struct MapLineServerRecord {
  MapMarkerServerRecord Head;
  char szLongitudes[MAP_LINE_TEXT_SIZE];
  char szLatitudes[MAP_LINE_TEXT_SIZE];
};
#pragma pack(pop)

static_assert(sizeof(tagMyMapRecord) == 208);
static_assert(offsetof(tagMyMapRecord, nAreaType) == 8);
static_assert(offsetof(tagMyMapRecord, bShare) == 16);
static_assert(offsetof(tagMyMapRecord, szName) == 20);
static_assert(offsetof(tagMyMapRecord, szColor) == 52);
static_assert(offsetof(tagMyMapRecord, szDesc) == 62);
static_assert(offsetof(tagMyMapRecord, wRadius) == 126);
static_assert(offsetof(tagMyMapRecord, wCoordType) == 128);
static_assert(offsetof(tagMyMapRecord, byModify) == 130);
static_assert(offsetof(tagMyMapRecord, byWifiAttr) == 131);
static_assert(offsetof(tagMyMapRecord, szParam) == 132);
static_assert(offsetof(tagMyMapRecord, sParam) == 156);
static_assert(offsetof(tagMyMapRecord, reserved) == 158);
static_assert(offsetof(tagMyMapRecord, nCircleRadius) == 200);
static_assert(offsetof(tagMyMapRecord, nPointCount) == 204);

static_assert(sizeof(MapMarkerServerRecord) == 672);
static_assert(offsetof(MapMarkerServerRecord, szName) == 20);
static_assert(offsetof(MapMarkerServerRecord, szLongitudes) == 52);
static_assert(offsetof(MapMarkerServerRecord, szLatitudes) == 308);
static_assert(offsetof(MapMarkerServerRecord, szColor) == 564);
static_assert(offsetof(MapMarkerServerRecord, szDesc) == 574);
static_assert(offsetof(MapMarkerServerRecord, wRadius) == 638);
static_assert(offsetof(MapMarkerServerRecord, wCoordType) == 640);
static_assert(offsetof(MapMarkerServerRecord, byModify) == 642);
static_assert(offsetof(MapMarkerServerRecord, byWifiAttr) == 643);
static_assert(offsetof(MapMarkerServerRecord, szParam) == 644);
static_assert(offsetof(MapMarkerServerRecord, sParam) == 668);
static_assert(offsetof(MapMarkerServerRecord, reserved) == 670);

static_assert(sizeof(MapLineServerRecord) == 220672);
static_assert(offsetof(MapLineServerRecord, szLongitudes) == 672);
static_assert(offsetof(MapLineServerRecord, szLatitudes) == 110672);

struct _tagMyMapInfo {
  tagMyMapRecord Info{};
  // (longitude, latitude) pairs; Info.nPointCount follows their number.
  std::vector<std::pair<float, float>> Points;

  // Pairs entry i of each comma-separated list; no points (and false) when
  // the lists differ in length.
  bool SetPoints(const char* longitudes, const char* latitudes);
  void SetPointPairs(const float* pairs, int count);
  // Name and description, from the ANSI code page.
  CString GetName() const;
  CString GetDesc() const;
  void ToServerRecord(MapMarkerServerRecord& record) const;
  // `record` is large: callers keep it on the heap.
  void ToLineRecord(MapLineServerRecord& record) const;
  // Back from the server forms, as the loader receives them.
  void FromServerRecord(const MapMarkerServerRecord& record);
  void FromLineRecord(const MapLineServerRecord& record);
};

class CVMgrMyMapInfomation {
 public:
  static CVMgrMyMapInfomation* GetInstance();

  void AddArea(const _tagMyMapInfo& info);
  void AddLine(const _tagMyMapInfo& info);
  void AddPoint(const _tagMyMapInfo& info);
  BOOL RemoveObject(int id);
  BOOL FindArea(int id, _tagMyMapInfo& out);
  BOOL FindLine(int id, _tagMyMapInfo& out);
  BOOL FindPoint(int id, _tagMyMapInfo& out);
  void GetAreaList(std::vector<_tagMyMapInfo>& out);
  void GetLineList(std::vector<_tagMyMapInfo>& out);
  void GetPointList(std::vector<_tagMyMapInfo>& out);
  std::vector<_tagMyMapInfo> CopyAreas();
  std::vector<_tagMyMapInfo> CopyLines();
  std::vector<_tagMyMapInfo> CopyPoints();
  CString GetObjectName(int id);

 private:
  struct List {
    CMutexLock Lock;
    std::vector<_tagMyMapInfo> Items;
  };
  CVMgrMyMapInfomation() = default;
  static void Add(List& list, const _tagMyMapInfo& info);
  static std::vector<_tagMyMapInfo> Copy(List& list);
  static BOOL Find(List& list, int id, _tagMyMapInfo& out);
  static BOOL Remove(List& list, int id);

  List m_Areas;
  List m_Lines;
  List m_Points;
};
