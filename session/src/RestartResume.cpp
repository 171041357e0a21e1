#include "RestartResume.h"

#include <afx.h>

#include <climits>
#include <cmath>
#include <cwchar>

namespace {

constexpr const wchar_t* kLoginVariable = L"QORVI_RESUME_LOGIN";
constexpr const wchar_t* kVehiclesVariable = L"QORVI_RESUME_VEHICLES";
constexpr const wchar_t* kSelectedVariable = L"QORVI_RESUME_SELECTED";
constexpr const wchar_t* kViewVariable = L"QORVI_RESUME_VIEW";
constexpr const wchar_t* kTrackVariable = L"QORVI_RESUME_TRACK";
constexpr int kMaxTrackText = 256;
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

// A positive int and nothing else; 0 otherwise.
int PositiveId(const CString& text) {
  wchar_t* end = nullptr;
  const long id = std::wcstol(text.GetString(), &end, 10);
  return !text.IsEmpty() && end != nullptr && *end == L'\0' && id > 0 && id <= INT_MAX ? static_cast<int>(id) : 0;
}

// A finite number of degrees within `limit`.
bool Degrees(const CString& text, double limit) {
  wchar_t* end = nullptr;
  const double value = std::wcstod(text.GetString(), &end);
  return !text.IsEmpty() && end != nullptr && *end == L'\0' && std::isfinite(value) && std::fabs(value) <= limit;
}

}  // namespace

void CRestartResume::Keep(const std::vector<int>& tickedVehicleIds, int selectedVehicleId) {
  CString ids;
  for (int id : tickedVehicleIds) {
    CString item;
    item.Format(L"%d,", id);
    if (ids.GetLength() + item.GetLength() > kMaxVehicleText) break;
    ids += item;
  }
  SetEnvironmentVariableW(kLoginVariable, L"1");
  SetEnvironmentVariableW(kVehiclesVariable, ids.IsEmpty() ? nullptr : ids.GetString());
  CString selected;
  if (selectedVehicleId > 0) selected.Format(L"%d", selectedVehicleId);
  SetEnvironmentVariableW(kSelectedVariable, selected.IsEmpty() ? nullptr : selected.GetString());
}

void CRestartResume::KeepView(const CString& longitude, const CString& latitude, int zoom) {
  CString view;
  view.Format(L"%s;%s;%d", longitude.GetString(), latitude.GetString(), zoom);
  SetEnvironmentVariableW(kViewVariable, view);
}

void CRestartResume::KeepTrackVehicle(const CString& text) {
  const CString kept = text.Left(kMaxTrackText);
  SetEnvironmentVariableW(kTrackVariable, kept.IsEmpty() ? nullptr : kept.GetString());
}

CString CRestartResume::TakeTrackVehicle() { return TakeVariable(kTrackVariable); }

int CRestartResume::TakeSelectedVehicle() { return PositiveId(TakeVariable(kSelectedVariable)); }

bool CRestartResume::TakeView(CString* longitude, CString* latitude, int* zoom) {
  const CString view = TakeVariable(kViewVariable);
  int start = 0;
  const CString lng = view.Tokenize(L";", start);
  const CString lat = view.Tokenize(L";", start);
  const int level = PositiveId(view.Tokenize(L";", start));
  if (!Degrees(lng, 180) || !Degrees(lat, 90) || level == 0) return false;
  *longitude = lng;
  *latitude = lat;
  *zoom = level;
  return true;
}

bool CRestartResume::TakeLogin() { return TakeVariable(kLoginVariable) == L"1"; }

std::vector<int> CRestartResume::TakeTickedVehicles() {
  std::vector<int> ids;
  const CString text = TakeVariable(kVehiclesVariable);
  int start = 0;
  for (CString item = text.Tokenize(L",", start); !item.IsEmpty(); item = text.Tokenize(L",", start)) {
    if (const int id = PositiveId(item)) ids.push_back(id);
  }
  return ids;
}
