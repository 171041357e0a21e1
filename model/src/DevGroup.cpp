#include "DevGroup.h"

#include <cstring>

#include "RecordText.h"

namespace {

constexpr size_t kNameBytes = 31;
constexpr int kMaxNameChars = 192;

}  // namespace

CDevGroup::CDevGroup() { memset(&m_Info, 0, sizeof(m_Info)); }

void CDevGroup::SetInfo(const _GPSGroupInfo* info) {
  if (info != nullptr) memcpy(&m_Info, info, sizeof(m_Info));
}

const _GPSGroupInfo* CDevGroup::GetInfo() const { return &m_Info; }

const CString& CDevGroup::GetName() {
  if (!m_strName.IsEmpty()) return m_strName;
  if (IsServerTextUtf8()) {
    char buffer[kNameBytes + 65] = {};
    memcpy(buffer, m_Info.szName, kNameBytes);
    if (m_Info.szRemark[0] != 0) memcpy(buffer + kNameBytes, m_Info.szRemark, sizeof(m_Info.szRemark));
    m_strName = DecodeUtf8Text(buffer, sizeof(buffer), kMaxNameChars);
  } else {
    m_strName = DecodeAnsiText(m_Info.szName, sizeof(m_Info.szName));
  }
  return m_strName;
}

void CDevGroup::SetUpdateState(int state) {
  if (state != 0 && m_nUpdateState == 2) return;
  m_nUpdateState = state;
}

int CDevGroup::GetUpdateState() const { return m_nUpdateState == 2 ? 0 : m_nUpdateState; }
