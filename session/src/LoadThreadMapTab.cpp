// The loader's map-tab callback: the user's own map objects into the map
// object store.

#include <algorithm>
#include <cstring>

#include "LoadThread.h"
#include "LogWriter.h"
#include "MyMapInfo.h"
#include "StringHelpers.h"

namespace {

enum { TAB_FAILED = 2, TAB_FINISHED = 3, TAB_SHORT = 4, TAB_LONG = 5, TAB_OBJECT = 7 };
enum { OBJECT_POINT = 1, OBJECT_LINE = 9 };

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
    _tagMyMapInfo info;
    if (type == TAB_SHORT) {
      info.FromServerRecord(*static_cast<const MapMarkerServerRecord*>(record));
    } else {
      info.FromLineRecord(*static_cast<const MapLineServerRecord*>(record));
    }
    ToAnsiInPlace(info.Info.szName);
    ToAnsiInPlace(info.Info.szDesc);
    if (type == TAB_SHORT) {
      AddByType(info, false);
    } else {
      CVMgrMyMapInfomation::GetInstance()->AddLine(info);
    }
  } else if (record != nullptr && type == TAB_OBJECT) {
    _tagMyMapInfo info;
    memcpy(&info.Info, record, sizeof(info.Info));
    ToAnsiInPlace(info.Info.szName);
    ToAnsiInPlace(info.Info.szDesc);
    const auto* pairs = reinterpret_cast<const float*>(static_cast<const uint8_t*>(record) + sizeof(info.Info));
    // The library sizes the record by this count; a count past what any
    // answer of the server can carry is not believed.
    const int count = std::clamp<int>(info.Info.nPointCount, 0, MAP_MAX_POINT_COUNT);
    info.SetPointPairs(pairs, count);
    AddByType(info, true);
  }
  CLogWriter::GetInstance()->Log(2, L"StartMapTabLoad End");
}
