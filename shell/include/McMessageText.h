// The system-event rows of the command channel's messages that nobody asked
// for: failed device commands, server results, device control results and
// device notices.
#pragma once

#include <atlstr.h>

struct McEventRow {
  int nType = 0;
  int nAlarm = 0;
  CString strText;
};

// The text of a device control command's result; empty for commands without one.
CString McDevControlText(unsigned commandWord, bool success, bool doorOption);
// The device as control results name it: "vehicle(IDNO)" on version-2
// servers, else the vehicle's name; empty when no vehicle owns it.
CString McDeviceLabel(const char* idno);
// The command text of a device control result (a message of type 4) of a
// known device; false for any other message.
bool McDevControlCommandText(const void* message, CString* text);
// Fills the row for a message of the kinds the main window reports; false
// when the message writes none.
bool MakeMcEventRow(const void* message, McEventRow* row);
// The passing notice of a failed device command (type 1) of a vehicle's
// device and of a device notice (type 7); false for any other message.
bool MakeMcNoticeTip(const void* message, CString* title, CString* text);
