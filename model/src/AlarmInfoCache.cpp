#include "AlarmInfoCache.h"

#include <vector>

#include "Language.h"
#include "RecordText.h"
#include "StringHelpers.h"
#include "xAutoLock.h"

namespace {

constexpr DWORD kFreshMs = 180000;
constexpr int kTextFormat35 = 86000;
constexpr int kText39Clear = 62047;
constexpr int kText39Set = 62048;
constexpr size_t kPieces = 3;

const CString& Format35() {
  static const CString format = LangText(kTextFormat35);
  return format;
}

template <class Entry>
Entry* FindOrNull(const std::map<CString, std::unique_ptr<Entry>>& map, const CString& idno) {
  auto found = map.find(idno);
  return found != map.end() ? found->second.get() : nullptr;
}

bool IsStale(DWORD tick) { return GetTickCount() - tick > kFreshMs; }

}  // namespace

CAlarmInfoCache* CAlarmInfoCache::GetInstance() {
  static CAlarmInfoCache instance;
  return &instance;
}

CAlarmInfoCache::CAlarmInfoCache() = default;

CAlarmInfoCache::~CAlarmInfoCache() { Clear(); }

void CAlarmInfoCache::Update(const CString& idno, const std::string& data, int kind) {
  if (kind != KIND_35 && kind != KIND_39) return;
  std::vector<std::string> pieces;
  xSplitString(pieces, data, ",");
  if (pieces.size() != kPieces) return;
  xAutoLock lock(&m_Lock);
  if (kind == KIND_35) {
    auto& entry = m_map35[idno];
    if (!entry) entry = std::make_unique<AlarmInfo35Entry>();
    entry->strIdno = idno;
    entry->fValue1 = static_cast<float>(xStrToDouble(pieces[0], 0));
    entry->fValue2 = static_cast<float>(xStrToDouble(pieces[1], 0));
    entry->nNumber = xStrToInt64(pieces[2], 0);
    entry->dwTick = GetTickCount();
  } else {
    auto& entry = m_map39[idno];
    if (!entry) entry = std::make_unique<AlarmInfo39Entry>();
    entry->strIdno = idno;
    entry->strText1 = pieces[0];
    entry->strText2 = pieces[1];
    entry->nFlag = xStrToInt64(pieces[2], 0);
    entry->dwTick = GetTickCount();
  }
}

CString& CAlarmInfoCache::GetText(CString& out, const CString& idno, int kind) {
  out.Empty();
  xAutoLock lock(&m_Lock);
  if (kind == KIND_35) {
    const AlarmInfo35Entry* entry = FindOrNull(m_map35, idno);
    if (entry != nullptr && !IsStale(entry->dwTick)) {
      out.Format(Format35(), static_cast<double>(entry->fValue1), static_cast<double>(entry->fValue2),
                 entry->nNumber);
    }
  } else if (kind == KIND_39) {
    const AlarmInfo39Entry* entry = FindOrNull(m_map39, idno);
    if (entry != nullptr && !IsStale(entry->dwTick)) out = LangText(entry->nFlag != 0 ? kText39Set : kText39Clear);
  }
  return out;
}

void CAlarmInfoCache::Clear() {
  xAutoLock lock(&m_Lock);
  m_map35.clear();
  m_map39.clear();
}
