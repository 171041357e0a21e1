/*
 * Holds the rules the FTP task windows share: which alarm bits can be chosen, how a mask is
 * gathered and shown, and how a time range is checked and stored. FillAlarmBitRows builds a list
 * from the bit table and leaves the bit number in each row, where TickedAlarmBits later finds it.
 * Date and time come from separate pickers, so the time functions take the day from one value and
 * the clock time from the other.
 */
#include "FtpTaskRecord1078.h"

#include <afxcmn.h>

#include "ATLComTime.h"

// Indexed by mask bit; the first number is the alarm type, and -1 there marks a bit that gets no
// row. Moving an entry changes which bit a choice sets.
const int AlarmBitTypes1078[64][2] = {
    {2, -1},   {11, -1},  {-1, -1},  {201, -1}, {202, -1}, {203, -1}, {204, -1}, {205, -1}, {206, -1}, {207, -1},
    {208, -1}, {209, -1}, {220, -1}, {221, -1}, {222, -1}, {-1, -1},  {-1, -1},  {-1, -1},  {210, -1}, {14, -1},
    {211, -1}, {212, -1}, {213, -1}, {214, -1}, {215, -1}, {216, -1}, {217, -1}, {8, -1},   {218, -1}, {223, -1},
    {219, -1}, {6, -1},   {4, -1},   {5, -1},   {10, -1},  {230, -1}, {228, -1}, {49, -1},  {229, -1}, {-1, -1},
    {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},
    {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},
    {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},
};

const wchar_t kFtpRangeRefusal[] = L"开始时间必须大于结束时间，请重新输入";

void FillAlarmBitRows(CListCtrl& list, CString (*name)(int type)) {
  for (int bit = 0; bit < 64; ++bit) {
    if (AlarmBitTypes1078[bit][0] < 0) continue;
    CString number;
    number.Format(L"%d", bit);
    const int row = list.InsertItem(list.GetItemCount(), number);
    list.SetItemText(row, 1, name(AlarmBitTypes1078[bit][0]));
    // Rows and bits drift apart where bits are skipped: bit 2 has no type, so row 2 stands for bit
    // 3. The bit is therefore kept with the row.
    list.SetItemData(row, static_cast<DWORD_PTR>(bit));
  }
}

uint64_t TickedAlarmBits(CListCtrl& list) {
  uint64_t mask = 0;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    // The 64-bit one matters: the table goes up to bit 38, beyond what a 32-bit shift can hold.
    if (list.GetCheck(row)) mask |= uint64_t{1} << list.GetItemData(row);
  }
  return mask;
}

CString FtpAlarmMaskText(uint64_t mask) {
  CString text;
  bool started = false;
  for (int bit = 63; bit >= 0; --bit) {
    const bool set = ((mask >> bit) & 1) != 0;
    // Leading zeros are left out: 5 gives "101", and 0 gives an empty text, not "0".
    if (set) started = true;
    if (started) text += set ? L'1' : L'0';
  }
  return text;
}

namespace {

long FtpTimeOfDay(const COleDateTime& time) {
  // Packs the digits so that a plain comparison orders times: 08:30:00 becomes 83000 and 23:59:59
  // becomes 235959.
  return time.GetHour() * 10000L + time.GetMinute() * 100L + time.GetSecond();
}

long FtpDateNumber(const COleDateTime& date) {
  return date.GetYear() * 10000L + date.GetMonth() * 100L + date.GetDay();
}

}  // namespace

bool IsFtpTimeRangeValid(const COleDateTime& beginDate, const COleDateTime& beginTime, const COleDateTime& endDate,
                         const COleDateTime& endTime) {
  const long begin = FtpDateNumber(beginDate), end = FtpDateNumber(endDate);
  // Different dates decide alone, so 23:00 on one day to 01:00 on the next is valid. On the same
  // day the start must be strictly earlier; equal times fail.
  if (begin != end) return begin < end;
  return FtpTimeOfDay(beginTime) < FtpTimeOfDay(endTime);
}

SYSTEMTIME FtpTaskTime(const COleDateTime& date, const COleDateTime& time) {
  // Zeroed first, because the weekday and the milliseconds are not set below and stay 0.
  SYSTEMTIME out = {};
  out.wYear = static_cast<WORD>(date.GetYear());
  out.wMonth = static_cast<WORD>(date.GetMonth());
  out.wDay = static_cast<WORD>(date.GetDay());
  out.wHour = static_cast<WORD>(time.GetHour());
  out.wMinute = static_cast<WORD>(time.GetMinute());
  out.wSecond = static_cast<WORD>(time.GetSecond());
  return out;
}

CString FtpTaskTimeText(const SYSTEMTIME& time) {
  CString text;
  text.Format(L"%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
              time.wSecond);
  return text;
}
