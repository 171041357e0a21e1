#include "RestartResume.h"

#include <afx.h>

#include <climits>
#include <cwchar>

namespace {

constexpr const wchar_t* kLoginVariable = L"QORVI_RESUME_LOGIN";
constexpr const wchar_t* kVehiclesVariable = L"QORVI_RESUME_VEHICLES";
// The environment block of a process is bounded; a larger fleet ticked all at
// once keeps the first vehicles.
constexpr int kMaxVehicleText = 30000;

CString TakeVariable(const wchar_t* name) {
  CString value;
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return value;
  GetEnvironmentVariableW(name, value.GetBuffer(static_cast<int>(size)), size);
  value.ReleaseBuffer();
  SetEnvironmentVariableW(name, nullptr);
  return value;
}

}  // namespace

void CRestartResume::Keep(const std::vector<int>& tickedVehicleIds) {
  CString ids;
  for (int id : tickedVehicleIds) {
    CString item;
    item.Format(L"%d,", id);
    if (ids.GetLength() + item.GetLength() > kMaxVehicleText) break;
    ids += item;
  }
  SetEnvironmentVariableW(kLoginVariable, L"1");
  SetEnvironmentVariableW(kVehiclesVariable, ids.IsEmpty() ? nullptr : ids.GetString());
}

bool CRestartResume::TakeLogin() { return TakeVariable(kLoginVariable) == L"1"; }

std::vector<int> CRestartResume::TakeTickedVehicles() {
  std::vector<int> ids;
  const CString text = TakeVariable(kVehiclesVariable);
  int start = 0;
  for (CString item = text.Tokenize(L",", start); !item.IsEmpty(); item = text.Tokenize(L",", start)) {
    wchar_t* end = nullptr;
    const long id = std::wcstol(item.GetString(), &end, 10);
    if (end != nullptr && *end == L'\0' && id > 0 && id <= INT_MAX) ids.push_back(static_cast<int>(id));
  }
  return ids;
}
