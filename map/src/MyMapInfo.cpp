/*
 * Converts map objects to and from fixed-size server records and holds them in separate lists for
 * areas, lines and points. The setters rebuild Points and store its size in nPointCount, so the
 * two agree. Coordinates travel as two comma-separated texts, which SetPoints parses and pairs
 * again on arrival. Each list has its own lock, and lookups hand out copies that stay usable once
 * the lock is released.
 */
#include "MyMapInfo.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AreaPointsText.h"
#include "AutoLock.h"
#include "MapObjKind.h"
#include "TextHelpers.h"

namespace {

// Splits at every ","; an empty last piece (and so an empty text) is no piece.
std::vector<float> SplitNumberList(const char* text) {
  std::vector<float> values;
  if (text == nullptr) return values;
  const std::string list(text);
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    // strtod gives 0 for an empty piece, so "1,,3" yields 1, 0, 3 and later values keep their
    // positions. For "1,2," the start after the last comma equals the size, which ends the loop
    // with two values.
    values.push_back(static_cast<float>(strtod(list.substr(start, end - start).c_str(), nullptr)));
    start = end + 1;
  }
  return values;
}

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Copies at most N - 1 bytes, so the field keeps its terminator.
template <size_t N>
void PutText(char (&field)[N], const char* text) {
  memset(field, 0, N);
  memcpy(field, text, strnlen(text, N - 1));
}

}  // namespace

// Texts with different piece counts leave the object without points and return false; two empty
// texts also leave none but return true.
bool _tagMyMapInfo::SetPoints(const char* longitudes, const char* latitudes) {
  Points.clear();
  const std::vector<float> a = SplitNumberList(longitudes);
  const std::vector<float> b = SplitNumberList(latitudes);
  if (a.size() == b.size()) {
    for (size_t i = 0; i < a.size(); ++i) Points.emplace_back(a[i], b[i]);
  }
  Info.nPointCount = static_cast<int32_t>(Points.size());
  return a.size() == b.size();
}

// count is the number of pairs, so pairs must hold 2 * count floats; with count 0 it is not read.
void _tagMyMapInfo::SetPointPairs(const float* pairs, int count) {
  Points.clear();
  for (int i = 0; i < count; ++i) Points.emplace_back(pairs[2 * i], pairs[2 * i + 1]);
  Info.nPointCount = static_cast<int32_t>(Points.size());
}

CString _tagMyMapInfo::GetName() const { return AnsiToCString(FieldText(Info.szName).c_str()); }

CString _tagMyMapInfo::GetDesc() const { return AnsiToCString(FieldText(Info.szDesc).c_str()); }

void _tagMyMapInfo::ToServerRecord(MapMarkerServerRecord& record) const {
  memset(&record, 0, sizeof(record));
  // One block copy takes the fields ahead of szName, which relies on both structs laying them out
  // alike.
  memcpy(&record, &Info, offsetof(tagMyMapRecord, szName));
  memcpy(record.szName, Info.szName, sizeof(record.szName));
  CStringA longitudes, latitudes;
  AreaPointsToText(*this, longitudes, latitudes);
  // A list too long for these fields is cut, possibly inside a number; ToLineRecord has room for
  // longer lists.
  PutText(record.szLongitudes, longitudes);
  PutText(record.szLatitudes, latitudes);
  // A circle sends its radius as decimal text in the colour field, 1500 as "1500", and its own
  // colour is not sent.
  if (Info.nType == MAP_OBJ_CIRCLE) {
    snprintf(record.szColor, sizeof(record.szColor), "%u", static_cast<unsigned>(Info.nCircleRadius));
  } else {
    memcpy(record.szColor, Info.szColor, sizeof(record.szColor));
  }
  memcpy(record.szDesc, Info.szDesc, sizeof(record.szDesc));
  record.wRadius = Info.wRadius;
  record.wCoordType = Info.wCoordType;
  record.byModify = Info.byModify;
  record.byWifiAttr = Info.byWifiAttr;
  memcpy(record.szParam, Info.szParam, sizeof(record.szParam));
  record.sParam = Info.sParam;
}

void _tagMyMapInfo::ToLineRecord(MapLineServerRecord& record) const {
  ToServerRecord(record.Head);
  // ToServerRecord has just filled the head's short texts, so clearing them must follow that call.
  memset(record.Head.szLongitudes, 0, sizeof(record.Head.szLongitudes));
  memset(record.Head.szLatitudes, 0, sizeof(record.Head.szLatitudes));
  CStringA longitudes, latitudes;
  AreaPointsToText(*this, longitudes, latitudes);
  PutText(record.szLongitudes, longitudes);
  PutText(record.szLatitudes, latitudes);
}

void _tagMyMapInfo::FromServerRecord(const MapMarkerServerRecord& record) {
  memset(&Info, 0, sizeof(Info));
  memcpy(&Info, &record, offsetof(tagMyMapRecord, szName));
  memcpy(Info.szName, record.szName, sizeof(Info.szName));
  // A name that fills the whole field arrives without a terminator, so the last byte is forced to
  // zero.
  Info.szName[sizeof(Info.szName) - 1] = 0;
  memcpy(Info.szDesc, record.szDesc, sizeof(Info.szDesc));
  Info.szDesc[sizeof(Info.szDesc) - 1] = 0;
  Info.wRadius = record.wRadius;
  Info.wCoordType = record.wCoordType;
  Info.byModify = record.byModify;
  Info.byWifiAttr = record.byWifiAttr;
  memcpy(Info.szParam, record.szParam, sizeof(Info.szParam));
  Info.sParam = record.sParam;
  if (Info.nType == MAP_OBJ_CIRCLE) {
    const long long radius = strtoll(FieldText(record.szColor).c_str(), nullptr, 10);
    // Ten digits can exceed 32 bits: "9999999999" is clamped to 2147483647 instead of wrapping in
    // the cast. Text without a leading number gives 0.
    Info.nCircleRadius = static_cast<int32_t>(std::clamp<long long>(radius, INT32_MIN, INT32_MAX));
    // The colour field held the radius, so a received circle gets this fixed colour.
    PutText(Info.szColor, "FF0000");
  } else {
    memcpy(Info.szColor, record.szColor, sizeof(Info.szColor));
    Info.szColor[sizeof(Info.szColor) - 1] = 0;
  }
  // Runs after the block copies, so nPointCount ends up as the number of points parsed here.
  SetPoints(FieldText(record.szLongitudes).c_str(), FieldText(record.szLatitudes).c_str());
}

void _tagMyMapInfo::FromLineRecord(const MapLineServerRecord& record) {
  FromServerRecord(record.Head);
  // Replaces whatever points the head's short texts gave, since SetPoints clears the list first.
  SetPoints(FieldText(record.szLongitudes).c_str(), FieldText(record.szLatitudes).c_str());
}

CVMgrMyMapInfomation* CVMgrMyMapInfomation::GetInstance() {
  static CVMgrMyMapInfomation instance;
  return &instance;
}

// Keeps at most one item per id in a list: the older one is erased and the new one goes to the
// end, both under one lock.
void CVMgrMyMapInfomation::Add(List& list, const _tagMyMapInfo& info) {
  CAutoLock guard(&list.Lock);
  const auto same = std::find_if(list.Items.begin(), list.Items.end(),
                                 [&](const _tagMyMapInfo& item) { return item.Info.nId == info.Info.nId; });
  if (same != list.Items.end()) list.Items.erase(same);
  list.Items.push_back(info);
}

std::vector<_tagMyMapInfo> CVMgrMyMapInfomation::Copy(List& list) {
  CAutoLock guard(&list.Lock);
  return list.Items;
}

BOOL CVMgrMyMapInfomation::Find(List& list, int id, _tagMyMapInfo& out) {
  CAutoLock guard(&list.Lock);
  for (const _tagMyMapInfo& item : list.Items) {
    if (item.Info.nId != id) continue;
    out = item;
    return TRUE;
  }
  return FALSE;
}

BOOL CVMgrMyMapInfomation::Remove(List& list, int id) {
  CAutoLock guard(&list.Lock);
  const auto found = std::find_if(list.Items.begin(), list.Items.end(),
                                  [id](const _tagMyMapInfo& item) { return item.Info.nId == id; });
  if (found == list.Items.end()) return FALSE;
  list.Items.erase(found);
  return TRUE;
}

void CVMgrMyMapInfomation::AddArea(const _tagMyMapInfo& info) { Add(m_Areas, info); }
void CVMgrMyMapInfomation::AddLine(const _tagMyMapInfo& info) { Add(m_Lines, info); }
void CVMgrMyMapInfomation::AddPoint(const _tagMyMapInfo& info) { Add(m_Points, info); }

// Stops at the first list that held the id, so one call removes at most one object even if two
// lists share an id.
BOOL CVMgrMyMapInfomation::RemoveObject(int id) {
  return Remove(m_Areas, id) || Remove(m_Points, id) || Remove(m_Lines, id);
}

BOOL CVMgrMyMapInfomation::FindArea(int id, _tagMyMapInfo& out) { return Find(m_Areas, id, out); }
BOOL CVMgrMyMapInfomation::FindLine(int id, _tagMyMapInfo& out) { return Find(m_Lines, id, out); }
BOOL CVMgrMyMapInfomation::FindPoint(int id, _tagMyMapInfo& out) { return Find(m_Points, id, out); }
void CVMgrMyMapInfomation::GetAreaList(std::vector<_tagMyMapInfo>& out) { out = Copy(m_Areas); }
void CVMgrMyMapInfomation::GetLineList(std::vector<_tagMyMapInfo>& out) { out = Copy(m_Lines); }
void CVMgrMyMapInfomation::GetPointList(std::vector<_tagMyMapInfo>& out) { out = Copy(m_Points); }
std::vector<_tagMyMapInfo> CVMgrMyMapInfomation::CopyAreas() { return Copy(m_Areas); }
std::vector<_tagMyMapInfo> CVMgrMyMapInfomation::CopyLines() { return Copy(m_Lines); }
std::vector<_tagMyMapInfo> CVMgrMyMapInfomation::CopyPoints() { return Copy(m_Points); }

CString CVMgrMyMapInfomation::GetObjectName(int id) {
  _tagMyMapInfo found;
  if (FindArea(id, found) || FindPoint(id, found) || FindLine(id, found)) return found.GetName();
  return CString();
}
