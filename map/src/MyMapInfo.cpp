#include "MyMapInfo.h"

#include <cstdlib>
#include <string>

#include "AutoLock.h"

namespace {

std::vector<float> ParseList(const char* text) {
  std::vector<float> values;
  if (text == nullptr || *text == 0) return values;
  const std::string list(text);
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    values.push_back(strtof(list.substr(start, end - start).c_str(), nullptr));
    start = end + 1;
  }
  return values;
}

}  // namespace

bool _tagMyMapInfo::SetPoints(const char* first, const char* second) {
  Points.clear();
  const std::vector<float> a = ParseList(first);
  const std::vector<float> b = ParseList(second);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) Points.emplace_back(a[i], b[i]);
  return true;
}

void _tagMyMapInfo::SetPointPairs(const float* pairs, int count) {
  Points.clear();
  for (int i = 0; i < count; ++i) Points.emplace_back(pairs[2 * i], pairs[2 * i + 1]);
}

CVMgrMyMapInfomation* CVMgrMyMapInfomation::GetInstance() {
  static CVMgrMyMapInfomation instance;
  return &instance;
}

void CVMgrMyMapInfomation::Add(List& list, const _tagMyMapInfo& info) {
  CAutoLock guard(&list.Lock);
  list.Items.push_back(info);
}

std::vector<_tagMyMapInfo> CVMgrMyMapInfomation::Copy(List& list) {
  CAutoLock guard(&list.Lock);
  return list.Items;
}

void CVMgrMyMapInfomation::AddArea(const _tagMyMapInfo& info) { Add(m_Areas, info); }
void CVMgrMyMapInfomation::AddLine(const _tagMyMapInfo& info) { Add(m_Lines, info); }
void CVMgrMyMapInfomation::AddPoint(const _tagMyMapInfo& info) { Add(m_Points, info); }
std::vector<_tagMyMapInfo> CVMgrMyMapInfomation::CopyAreas() { return Copy(m_Areas); }
std::vector<_tagMyMapInfo> CVMgrMyMapInfomation::CopyLines() { return Copy(m_Lines); }
std::vector<_tagMyMapInfo> CVMgrMyMapInfomation::CopyPoints() { return Copy(m_Points); }
