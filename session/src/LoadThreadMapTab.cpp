// The loader's map-tab callback: the user's own map objects into the map
// object store.

#include <cstdlib>
#include <cstring>
#include <string>

#include "LoadThread.h"
#include "LogWriter.h"
#include "MyMapInfo.h"
#include "StringHelpers.h"

namespace {

enum { TAB_FAILED = 2, TAB_FINISHED = 3, TAB_SHORT = 4, TAB_LONG = 5, TAB_OBJECT = 7 };
enum { OBJECT_POINT = 1, OBJECT_LINE = 9, OBJECT_NUMBERED = 10 };

constexpr size_t kLongListSize = 110000;

#pragma pack(push, 1)
struct MapTabShortRecord {
  int32_t nHead[5];
  char szName[32];
  char szList1[256];
  char szList2[256];
  char szColor[10];
  char szText[64];
  int16_t sParam1;
  int16_t sParam2;
  uint8_t ucParam1;
  uint8_t ucParam2;
  uint8_t ucParam3[24];
  int16_t sParam3;
  uint8_t ucPad[2];
};
struct MapTabLongRecord {
  MapTabShortRecord Head;
  char szList1[kLongListSize];
  char szList2[kLongListSize];
};
#pragma pack(pop)
static_assert(sizeof(MapTabShortRecord) == 672);
static_assert(offsetof(MapTabShortRecord, szColor) == 564);
static_assert(offsetof(MapTabShortRecord, sParam1) == 638);
static_assert(offsetof(MapTabShortRecord, sParam3) == 668);
static_assert(offsetof(MapTabLongRecord, szList2) == 110672);

// A text field, bounded by its size, converted in place from UTF-8 to the
// ANSI code page when it is well-formed UTF-8.
template <size_t N>
void ToAnsiInPlace(char (&field)[N]) {
  char text[N + 1] = {};
  memcpy(text, field, N);
  if (!IsUtf8(text)) return;
  char ansi[N * 2 + 1] = {};
  Utf8ToAnsi(text, ansi, sizeof(ansi));
  memset(field, 0, N);
  memcpy(field, ansi, strnlen(ansi, N - 1));
}

template <size_t N>
std::string Bounded(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

void FromShortRecord(const MapTabShortRecord& in, _tagMyMapInfo& out) {
  memset(&out.Info, 0, sizeof(out.Info));
  memcpy(&out.Info, in.nHead, sizeof(in.nHead));
  out.Info.sParam1 = in.sParam1;
  out.Info.sParam2 = in.sParam2;
  out.Info.ucParam1 = in.ucParam1;
  out.Info.ucParam2 = in.ucParam2;
  memcpy(out.Info.ucParam3, in.ucParam3, sizeof(in.ucParam3));
  out.Info.sParam3 = in.sParam3;
  if (out.Info.nType == OBJECT_NUMBERED) {
    out.Info.nNumber = atoi(Bounded(in.szColor).c_str());
    memcpy(out.Info.szColor, "FF0000", 6);
  } else {
    memcpy(out.Info.szColor, in.szColor, sizeof(in.szColor));
  }
  memcpy(out.Info.szName, in.szName, sizeof(in.szName));
  memcpy(out.Info.szText, in.szText, sizeof(in.szText));
  out.SetPoints(Bounded(in.szList1).c_str(), Bounded(in.szList2).c_str());
}

// Points stay points; lines are lines only in the object form, the short
// form files them with the areas.
void AddByType(const _tagMyMapInfo& info, bool lineForType9) {
  CVMgrMyMapInfomation* store = CVMgrMyMapInfomation::GetInstance();
  if (info.Info.nType == OBJECT_POINT) {
    store->AddPoint(info);
  } else if (info.Info.nType == OBJECT_LINE && lineForType9) {
    store->AddLine(info);
  } else {
    store->AddArea(info);
  }
}

}  // namespace

void CLoadThread::DoMapTab(int type, const void* record) {
  CLogWriter::GetInstance()->Log(2, L"StartMapTabLoad End(%d)", type);
  if (type == TAB_FAILED) {
    PostStage(LOAD_FAILED);
  } else if (type == TAB_FINISHED) {
    PostStage(LOAD_MAY_MAP_SUC);
  } else if (record != nullptr && (type == TAB_SHORT || type == TAB_LONG)) {
    MapTabShortRecord head;
    memcpy(&head, record, sizeof(head));
    ToAnsiInPlace(head.szName);
    ToAnsiInPlace(head.szText);
    _tagMyMapInfo info;
    FromShortRecord(head, info);
    if (type == TAB_SHORT) {
      AddByType(info, false);
    } else {
      const auto* full = static_cast<const MapTabLongRecord*>(record);
      info.SetPoints(Bounded(full->szList1).c_str(), Bounded(full->szList2).c_str());
      CVMgrMyMapInfomation::GetInstance()->AddLine(info);
    }
  } else if (record != nullptr && type == TAB_OBJECT) {
    _tagMyMapInfo info;
    memcpy(&info.Info, record, sizeof(info.Info));
    ToAnsiInPlace(info.Info.szName);
    ToAnsiInPlace(info.Info.szText);
    if (info.Info.nPointCount > 0) {
      info.SetPointPairs(reinterpret_cast<const float*>(static_cast<const uint8_t*>(record) + sizeof(info.Info)),
                         info.Info.nPointCount);
    }
    AddByType(info, true);
  }
  CLogWriter::GetInstance()->Log(2, L"StartMapTabLoad End");
}
