// The user's own map objects (points, lines and areas) and their store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "MutexLock.h"

#pragma pack(push, 1)
struct tagMyMapRecord {
  int32_t nId;
  int32_t nType;
  int32_t nParam[3];
  char szName[32];
  char szColor[10];
  char szText[64];
  int16_t sParam1;
  int16_t sParam2;
  uint8_t ucParam1;
  uint8_t ucParam2;
  uint8_t ucParam3[24];
  int16_t sParam3;
  uint8_t ucObjectPart[42];
  int32_t nNumber;      // objects of type 10: the number from the colour field
  int32_t nPointCount;
};
#pragma pack(pop)
static_assert(sizeof(tagMyMapRecord) == 208);
static_assert(offsetof(tagMyMapRecord, szColor) == 52);
static_assert(offsetof(tagMyMapRecord, szText) == 62);
static_assert(offsetof(tagMyMapRecord, sParam1) == 126);
static_assert(offsetof(tagMyMapRecord, ucParam3) == 132);
static_assert(offsetof(tagMyMapRecord, sParam3) == 156);
static_assert(offsetof(tagMyMapRecord, nNumber) == 200);

struct _tagMyMapInfo {
  tagMyMapRecord Info;
  std::vector<std::pair<float, float>> Points;

  // Pairs entry i of each comma-separated list; false (and no points) when
  // the lists differ in length.
  bool SetPoints(const char* first, const char* second);
  void SetPointPairs(const float* pairs, int count);
};

class CVMgrMyMapInfomation {
 public:
  static CVMgrMyMapInfomation* GetInstance();

  void AddArea(const _tagMyMapInfo& info);
  void AddLine(const _tagMyMapInfo& info);
  void AddPoint(const _tagMyMapInfo& info);
  std::vector<_tagMyMapInfo> CopyAreas();
  std::vector<_tagMyMapInfo> CopyLines();
  std::vector<_tagMyMapInfo> CopyPoints();

 private:
  struct List {
    CMutexLock Lock;
    std::vector<_tagMyMapInfo> Items;
  };
  CVMgrMyMapInfomation() = default;
  static void Add(List& list, const _tagMyMapInfo& info);
  static std::vector<_tagMyMapInfo> Copy(List& list);

  List m_Areas;
  List m_Lines;
  List m_Points;
};
