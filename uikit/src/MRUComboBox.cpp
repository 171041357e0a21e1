#include "MRUComboBox.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "LogUtility.h"

IMPLEMENT_DYNAMIC(CMRUComboBox, CSkinComboBox)

CMRUComboBox::CMRUComboBox() = default;

CMRUComboBox::~CMRUComboBox() {
  if (m_bSaveOnDestroy) SaveMRU();
}

void CMRUComboBox::SetSection(const CString& section) {
  m_strSection = section;
  m_bRebuild = TRUE;
}

BOOL CMRUComboBox::SetEntryFormat(const CString& format) {
  if (format.Find(L"%d") < 0) return FALSE;
  m_strEntryFormat = format;
  m_bRebuild = TRUE;
  return TRUE;
}

int CMRUComboBox::SetMaxEntries(int entries) {
  if (entries <= 0) return -1;
  const int previous = m_pList ? m_nSize : 0;
  m_nSize = entries;
  return AllocateMRU() ? previous : -1;
}

BOOL CMRUComboBox::SetAutoRefreshAfterAdd(BOOL flag) { return std::exchange(m_bRefreshAfterAdd, flag); }
BOOL CMRUComboBox::SetAutoSaveAfterAdd(BOOL flag) { return std::exchange(m_bSaveAfterAdd, flag); }
BOOL CMRUComboBox::SetAutoSaveOnDestroy(BOOL flag) { return std::exchange(m_bSaveOnDestroy, flag); }

BOOL CMRUComboBox::VerifyParams() const {
  return !m_strSection.IsEmpty() && m_strEntryFormat.Find(L"%d") >= 0 && m_nSize > 0;
}

CString CMRUComboBox::ProfileSection() const { return ProfileSectionOf(m_strSection); }

CString CMRUComboBox::ProfileSectionOf(const CString& section) {
  CString profileSection = CString(GetModuleFolder()) + section;
  profileSection.Replace(L'\\', L'#');
  return profileSection;
}

BOOL CMRUComboBox::AllocateMRU() {
  if (!VerifyParams()) return FALSE;
  std::vector<CString> kept;
  if (m_pList) {
    const int count = std::min(m_nSize, GetMRUCount());
    for (int i = 0; i < count; ++i) kept.push_back((*m_pList)[i]);
    m_pList.reset();
  }
  auto list = std::make_unique<CRecentFileList>(1, ProfileSection(), m_strEntryFormat, m_nSize, 30);
  for (auto entry = kept.rbegin(); entry != kept.rend(); ++entry) list->Add(*entry);
  m_pList = std::move(list);
  m_bRebuild = FALSE;
  return TRUE;
}

BOOL CMRUComboBox::LoadMRU() {
  if (!AllocateMRU()) return FALSE;
  m_pList->ReadList();
  return TRUE;
}

BOOL CMRUComboBox::SaveMRU() {
  if (!m_pList || !VerifyParams()) return FALSE;
  if (m_bRebuild && !AllocateMRU()) return FALSE;
  m_pList->WriteList();
  return TRUE;
}

BOOL CMRUComboBox::AddToMRU(LPCTSTR text) {
  if (!m_pList && !AllocateMRU()) return FALSE;
  m_pList->Add(text);
  if (m_bRefreshAfterAdd) RefreshCtrl();
  if (m_bSaveAfterAdd) SaveMRU();
  return TRUE;
}

int CMRUComboBox::GetMRUCount() const {
  if (!m_pList) return 0;
  int count = 0;
  while (count < m_pList->GetSize() && !(*m_pList)[count].IsEmpty()) ++count;
  return count;
}

CString CMRUComboBox::GetMRUEntry(int index) const {
  return (m_pList && index >= 0 && index < m_pList->GetSize()) ? (*m_pList)[index] : CString();
}

CString CMRUComboBox::ShownText(const CString& entry) {
  const int slash = entry.ReverseFind(L'\\');
  return slash < 0 ? entry : entry.Mid(slash + 1);
}

void CMRUComboBox::RemoveFromMRU(int index) {
  if (m_pList && index >= 0 && index < GetMRUCount()) m_pList->Remove(index);
}

void CMRUComboBox::RemoveTextFromMRU(LPCTSTR text) {
  for (int i = 0; i < GetMRUCount(); ++i) {
    if (ShownText((*m_pList)[i]) == text) {
      m_pList->Remove(i);
      return;
    }
  }
}

void CMRUComboBox::EmptyMRU() {
  for (int i = GetMRUCount() - 1; i >= 0; --i) m_pList->Remove(i);
}

int CMRUComboBox::FindInMRU(LPCTSTR text, BOOL exact) const {
  for (int i = 0; i < GetMRUCount(); ++i) {
    const CString shown = ShownText((*m_pList)[i]);
    if (exact ? shown == text : shown.Find(text) >= 0) return i;
  }
  return -1;
}

void CMRUComboBox::RefreshCtrl() {
  CString text;
  GetWindowText(text);
  ResetContent();
  for (int i = 0; i < GetMRUCount(); ++i) {
    const CString shown = ShownText((*m_pList)[i]);
    if (shown.IsEmpty()) continue;
    bool covered = false;
    for (int item = 0; item < GetCount() && !covered; ++item) {
      CString existing;
      GetLBText(item, existing);
      covered = existing.GetLength() >= shown.GetLength() && existing.Left(shown.GetLength()).CompareNoCase(shown) == 0;
    }
    if (!covered) AddString(shown);
  }
  SetWindowText(text);
}
