// The passenger-flow and school-bus rows: device texts carried in the
// description of device-event alarms, one row per alarm at the top.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DlgPaneEvent.h"
#include "GpsRecords.h"
#include "Language.h"
#include "StringHelpers.h"
#include "TextHelpers.h"
#include "UnitText.h"
#include "xDateTime.h"

namespace {

constexpr int16_t kTypeDeviceEvent = 113;
constexpr int16_t kInfoSchoolBus = 51;

// The leading decimal digits of a part, read as 64 bits and cut to int.
int LeadingInt(const std::wstring& part) { return static_cast<int>(std::wcstoll(part.c_str(), nullptr, 10)); }

std::vector<std::wstring> DescriptionParts(const _GPSVehicleAlarm& alarm) {
  const std::string desc(alarm.szDesc, strnlen(alarm.szDesc, sizeof(alarm.szDesc)));
  std::vector<std::wstring> parts;
  if (!desc.empty()) xSplitWString(parts, AnsiToCString(desc.c_str()).GetString(), L",");
  return parts;
}

// The position in degrees from the record's millionths; a device whose first
// status word is exactly 1 reports none.
CString RowPosition(const _GPSVehicleAlarm& alarm) {
  const bool none = alarm.Gps.nStatus[0] == 1;
  CString text;
  text.Format(L"%f, %f", none ? 0.0 : alarm.Gps.nLongitude / 1000000.0, none ? 0.0 : alarm.Gps.nLatitude / 1000000.0);
  return text;
}

CString RowIdno(const _GPSVehicleAlarm& alarm) {
  return AnsiToCString(std::string(alarm.szDevIDNO, strnlen(alarm.szDevIDNO, sizeof(alarm.szDevIDNO))).c_str());
}

CString RowTime(const SYSTEMTIME& time) { return xFormatDateTime(L"yyyy-mm-dd hh:mm:ss", time).c_str(); }

// "y-m-d-h-m-s": six integers, else false.
bool ReadEventTime(const std::wstring& text, SYSTEMTIME* time) {
  std::vector<std::wstring> fields;
  xSplitWString(fields, text, L"-");
  if (fields.size() < 6) return false;
  *time = SYSTEMTIME{};
  time->wYear = static_cast<WORD>(LeadingInt(fields[0]));
  time->wMonth = static_cast<WORD>(LeadingInt(fields[1]));
  time->wDay = static_cast<WORD>(LeadingInt(fields[2]));
  time->wHour = static_cast<WORD>(LeadingInt(fields[3]));
  time->wMinute = static_cast<WORD>(LeadingInt(fields[4]));
  time->wSecond = static_cast<WORD>(LeadingInt(fields[5]));
  return true;
}

// Column 3 of a school-bus row, or false when the description is malformed.
bool SchoolBusEventText(const std::vector<std::wstring>& parts, int kind, CString* text) {
  SYSTEMTIME when;
  if (parts.size() < 3 || !ReadEventTime(parts[2], &when)) return false;
  const CString time = RowTime(when);
  if (kind != 2) {
    text->Format(L"%s: %s", LangText(kind == 0 ? 90029 : 90030).GetString(), time.GetString());
    return true;
  }
  if (parts.size() < 4) return false;
  text->Format(L"%s: %s, %s: %d%s", LangText(90029).GetString(), time.GetString(), LangText(90031).GetString(),
               LeadingInt(parts[3]) / 60, LangText(90032).GetString());
  return true;
}

}  // namespace

void CDlgPaneEvent::AddPassengerRow(const _GPSVehicleAlarm& alarm) {
  CXListCtrl& list = m_lists[LIST_PASSENGER];
  const std::vector<std::wstring> parts = DescriptionParts(alarm);
  if (!list.GetSafeHwnd() || parts.size() < 6) return;
  const SYSTEMTIME time = PackedTimeToSystemTime(alarm.AlarmTime);
  CString texts[6];
  texts[0] = RowIdno(alarm);
  texts[1].Format(L"%d", LeadingInt(parts[1]));
  texts[2].Format(L"%d", LeadingInt(parts[2]));
  texts[3].Format(L"%d", parts.size() > 6 ? LeadingInt(parts[6]) : 0);
  texts[4].Format(L"%d-%d-%d %d:%d:%d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
  texts[5] = RowPosition(alarm);
  InsertTopRow(list, texts, 6);
}

void CDlgPaneEvent::AddSchoolBusRow(const _GPSVehicleAlarm& alarm) {
  CXListCtrl& list = m_lists[LIST_SCHOOL_BUS];
  const std::vector<std::wstring> parts = DescriptionParts(alarm);
  if (!list.GetSafeHwnd() || parts.size() < 3) return;
  const int kind = LeadingInt(parts[1]);
  CString texts[6];
  if (kind < 0 || kind > 2 || !SchoolBusEventText(parts, kind, &texts[3])) return;
  texts[0] = RowIdno(alarm);
  texts[1] = parts[0].c_str();
  texts[2] = LangText(90026 + kind);
  texts[4] = RowTime(PackedTimeToSystemTime(alarm.AlarmTime));
  texts[5] = RowPosition(alarm);
  InsertTopRow(list, texts, 6);
}

// A bus reports all day: like the system events, the list keeps the newest
// rows so a long session does not grow it without end.
void CDlgPaneEvent::InsertTopRow(CXListCtrl& list, const CString* texts, int count) {
  list.InsertItem(0, texts[0]);
  for (int column = 1; column < count; ++column) list.SetItemText(0, column, texts[column]);
  while (list.GetItemCount() > kMaxRows) list.DeleteItem(list.GetItemCount() - 1);
}

bool CDlgPaneEvent::IsSchoolBusAlarm(const _GPSVehicleAlarm& alarm) {
  return alarm.sAlarmType == kTypeDeviceEvent && alarm.sAlarmInfo == kInfoSchoolBus;
}
