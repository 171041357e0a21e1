// Texts, folders and lookups around the fleet objects for the media, alarm
// and download windows.
#pragma once

#include <afx.h>
#include <atlstr.h>
#include <windows.h>

#include "RecordedFileInfo.h"

CStringA GetTextAnsi(int id);

// base + "name(IDNO)\yyyy-mm-dd\", created with its missing parents. The
// vehicle is the owner of the file's device; without one the IDNO names it.
CString MakeVehicleDateFolder(const CString& base, const RecordedFileInfo& file);

// 1 with the owner's channel name and main-device IDNO; 0 when no vehicle
// owns the device.
int GetVehicleChannelName(const wchar_t* devIdno, int channel, CString& devIdnoText, CString& channelName);

// The names of the device's channels whose bit is set (bit n = channel n),
// joined with ",".
CString GetChannelMaskNames(int devId, unsigned mask);

// The alarm column of a recorded file.
CString GetRecordAlarmText(const RecordedFileInfo& file);

// Index of the first combo item carrying the data, selected when asked; -1
// when there is none.
int FindComboItemByData(HWND combo, int data, bool select);
