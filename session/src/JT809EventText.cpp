// Event-pane lines of the business that the superior platform starts.

#include <cstring>
#include <string>

#include "DlgPaneEvent.h"
#include "GpsRecords.h"
#include "JT809Request.h"
#include "Language.h"
#include "FieldText.h"
#include "VMgrVehicle.h"

namespace {

// Reads a field of the alarm record by its byte offset, for values that this business keeps where
// the struct declares other members. Copying with memcpy avoids an unaligned or wrongly typed
// pointer read. Nothing checks the range: offset plus sizeof(T) must stay inside the record, and T
// must have the width the sub-type uses there.
template <class T>
T At(const _GPSVehicleAlarm* alarm, size_t offset) {
  T value;
  memcpy(&value, reinterpret_cast<const uint8_t*>(alarm) + offset, sizeof(value));
  return value;
}


// Views the 32-bit value through tagPackedTime's accessors and pads each part but the year to two
// digits, so month 3 prints as 03.
CString PackedText(uint32_t packed) {
  tagPackedTime time = {packed};
  CString text;
  text.Format(L"%d-%02d-%02d %02d:%02d:%02d", time.YearField(), time.Month(), time.Day(), time.Hour(), time.Minute(),
              time.Second());
  return text;
}

// Maps a data kind to a language text id. The ids don't follow the kinds in order (1 gives 84265,
// 2 gives 84264), hence a table rather than an offset. Kinds outside 0 to 4 share the text of kind
// 0.
int DataKindText(int kind) {
  static const int kTexts[] = {84263, 84265, 84264, 84266, 84268};
  return kind >= 0 && kind <= 4 ? kTexts[kind] : 84263;
}

// Codes 1 to 3 give ids 33242 to 33244; other codes give the fallback 84263.
int ResultText(int code) { return code >= 1 && code <= 3 ? 33241 + code : 84263; }

// Code 1 has an id outside the run; codes 2 to 13 give 33245 to 33256, and the rest the fallback
// 84263.
int ReasonText(int code) {
  if (code == 1) return 31013;
  return code >= 2 && code <= 13 ? 33243 + code : 84263;
}

// Each sub-type has its own run of state ids and its own upper limit. Sub-type 23 with state 2
// gives 33215, while state 3 is out of its range and gives the shared fallback 33211.
int StateText(int subType, int state) {
  switch (subType) {
    case 22: return state >= 0 && state <= 2 ? 33208 + state : 33211;
    case 23: return state >= 0 && state <= 2 ? 33213 + state : 33211;
    case 24: return state >= 0 && state <= 2 ? 33216 + state : 33211;
    case 25: return state >= 0 && state <= 1 ? 33219 + state : 33211;
    default: return state >= 0 && state <= 3 ? 33221 + state : 33211;
  }
}

struct SplitText {
  CString part1;
  CString part2;
  CString part3;
};

// Cuts at the first two semicolons only, so "a;b;c;d" gives "a", "b" and "c;d". Parts without a
// semicolon before them stay empty.
SplitText JT809SplitText(const CString& text) {
  SplitText parts;
  const int first = text.Find(L';');
  if (first < 0) {
    parts.part1 = text;
    return parts;
  }
  parts.part1 = text.Left(first);
  const CString rest = text.Mid(first + 1);
  const int second = rest.Find(L';');
  if (second < 0) {
    parts.part2 = rest;
  } else {
    parts.part2 = rest.Left(second);
    parts.part3 = rest.Mid(second + 1);
  }
  return parts;
}

CString VehicleName(const _GPSVehicleAlarm* alarm) {
  // The device field may be filled to its last byte without a terminating zero, so the zeroed copy
  // is one byte longer.
  char idno[sizeof(alarm->szDevIDNO) + 1] = {};
  memcpy(idno, alarm->szDevIDNO, sizeof(alarm->szDevIDNO));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno);
  return vehicle != nullptr ? vehicle->GetName() : CString();
}

// Builds the line for one sub-type from its own field layout. It writes alarmFlag only for 29, 30
// and 31, so the caller must set it beforehand. An unlisted sub-type returns an empty text.
CString BuildText(int subType, const _GPSVehicleAlarm* alarm, int* alarmFlag) {
  CString text;
  const CString desc = AnsiFieldText(alarm->szDesc, sizeof(alarm->szDesc), 259);
  const CString image = AnsiFieldText(alarm->szImgFile, sizeof(alarm->szImgFile), 259);
  if (subType >= 22 && subType <= 27) {
    static const int kTitles[] = {33200, 33201, 33202, 33203, 33204, 33205};
    static const int kLabels[] = {33207, 33212, 33226, 33226, 33226, 33227};
    // Sub-type 27 shows the image field instead of a state. The tables are indexed by subType -
    // 22, so the range test above must match their six entries.
    const CString value = subType == 27 ? image : LangText(StateText(subType, At<int32_t>(alarm, 156)));
    // Format takes variable arguments, so each string is cast to a plain pointer. The temporary
    // strings behind the pointers live until the whole statement ends.
    text.Format(L"%s: %s=%s, %s=%s, %s: %s", static_cast<const wchar_t*>(LangText(kTitles[subType - 22])),
                static_cast<const wchar_t*>(LangText(1001)), static_cast<const wchar_t*>(VehicleName(alarm)),
                static_cast<const wchar_t*>(LangText(33225)),
                static_cast<const wchar_t*>(LangText(DataKindText(At<int32_t>(alarm, 148)))),
                static_cast<const wchar_t*>(LangText(kLabels[subType - 22])), static_cast<const wchar_t*>(value));
  } else if (subType == 28) {
    text.Format(L"%s: %s=%d, %s=%d, %s=%s, %s=%s", static_cast<const wchar_t*>(LangText(33206)),
                static_cast<const wchar_t*>(LangText(33228)), At<int32_t>(alarm, 152),
                static_cast<const wchar_t*>(LangText(33229)), At<int32_t>(alarm, 156),
                static_cast<const wchar_t*>(LangText(33230)), static_cast<const wchar_t*>(desc),
                static_cast<const wchar_t*>(LangText(33231)), static_cast<const wchar_t*>(image));
  } else if (subType == 29) {
    // Here the description carries up to three values joined by semicolons, shown under separate
    // labels.
    const SplitText parts = JT809SplitText(desc);
    text.Format(L"%s: %s=%s, %s=%d, %s=%s, %s=%s, %s=%s, %s=%s, %s=%s, %s=%s, %s=%s",
                static_cast<const wchar_t*>(LangText(33232)), static_cast<const wchar_t*>(LangText(1001)),
                static_cast<const wchar_t*>(VehicleName(alarm)), static_cast<const wchar_t*>(LangText(33229)),
                At<int32_t>(alarm, 160), static_cast<const wchar_t*>(LangText(33233)),
                static_cast<const wchar_t*>(LangText(ResultText(At<int32_t>(alarm, 152)))),
                static_cast<const wchar_t*>(LangText(27097)),
                static_cast<const wchar_t*>(LangText(ReasonText(At<int32_t>(alarm, 156)))),
                static_cast<const wchar_t*>(LangText(31083)),
                static_cast<const wchar_t*>(PackedText(At<uint32_t>(alarm, 424))),
                static_cast<const wchar_t*>(LangText(33235)),
                static_cast<const wchar_t*>(PackedText(At<uint32_t>(alarm, 68))),
                static_cast<const wchar_t*>(LangText(33236)), static_cast<const wchar_t*>(parts.part1),
                static_cast<const wchar_t*>(LangText(33237)), static_cast<const wchar_t*>(parts.part2),
                static_cast<const wchar_t*>(LangText(33238)), static_cast<const wchar_t*>(parts.part3));
    *alarmFlag = 1;
  } else if (subType == 30 || subType == 31) {
    // Result and reason are 16-bit values at 152 and 154 here, not the 32-bit ones at 152 and 156
    // of sub-type 29. Reading 32 bits at 152 would mix the two.
    text.Format(L"%s: %s=%s, %s=%s, %s=%s, %s=%s, %s=%s",
                static_cast<const wchar_t*>(LangText(subType == 30 ? 33240 : 33241)),
                static_cast<const wchar_t*>(LangText(1001)), static_cast<const wchar_t*>(VehicleName(alarm)),
                static_cast<const wchar_t*>(LangText(33225)),
                static_cast<const wchar_t*>(LangText(DataKindText(At<int32_t>(alarm, 148)))),
                static_cast<const wchar_t*>(LangText(33233)),
                static_cast<const wchar_t*>(LangText(ResultText(At<uint16_t>(alarm, 152)))),
                static_cast<const wchar_t*>(LangText(27097)),
                static_cast<const wchar_t*>(LangText(ReasonText(At<int16_t>(alarm, 154)))),
                static_cast<const wchar_t*>(LangText(31083)),
                static_cast<const wchar_t*>(PackedText(At<uint32_t>(alarm, 424))));
    if (!image.IsEmpty()) {
      CString tail;
      tail.Format(L" ,%s=%s", static_cast<const wchar_t*>(LangText(33239)), static_cast<const wchar_t*>(image));
      text += tail;
    }
    *alarmFlag = 1;
  } else if (subType == 32) {
    text = image;
  }
  return text;
}

}  // namespace

// Takes a pooled record, fills it and hands it to the pane. Without an alarm or a free record
// nothing is shown.
void AddJT809ReplyEvent(int subType, const _GPSVehicleAlarm* alarm) {
  if (alarm == nullptr) return;
  _tagEventInfo* event = CDlgPaneEvent::EventPool().Get();
  if (event == nullptr) return;
  // Cleared first, since the record is reused and BuildText sets the flag only for some sub-types.
  event->nAlarm = 0;
  event->nType = 0;
  GetLocalTime(&event->Time);
  // Sub-types without a layout leave an empty text, never a pooled record's old one.
  event->strText = BuildText(subType, alarm, &event->nAlarm);
  CDlgPaneEvent* pane = CDlgPaneEvent::GetInstance();
  if (pane != nullptr) {
    pane->AddEventInfo(event);
  } else {
    // With no pane to take the record, it goes back to the pool, or it would be lost to later
    // events.
    CDlgPaneEvent::EventPool().Release(event);
  }
}
