// The HTML tip of a recorder's vehicle on the map and in the track replay.
#pragma once

#include <afxcoll.h>
#include <atlstr.h>

#include "GpsRecords.h"

class CDevBase;
class CVehicleBase;

// Empty unless the device is a recorder.
void FormatRecorderStatusText(CString& out, const _GPSVehicleState* state, CDevBase* device, bool trackMode,
                              float travelledKm, bool totalMileageOnly);
void FormatVehicleTip(CString& out, const _GPSVehicleState* state, CDevBase* device, bool trackMode,
                      float travelledKm, bool totalMileageOnly);
// The shorter tip of a device that is not a recorder; the position of the
// state is shown when asked or when the device has no position text.
CString FormatDeviceTip(const _GPSVehicleState* state, CDevBase* device, bool useStatePosition);
void AppendTipItem(CString& tip, const CString& label, const CString& value);
void InsertTipLineBreak(CString& text);
void FormatDriverInfoText(CDevBase* device, CString& text);
void SplitAtBlanks(const CString& text, CStringArray& out);
// Text of the server or of a record made safe for the tip's HTML.
CString EscapeTipHtml(const CString& text);
