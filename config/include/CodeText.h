// Display texts of the platform's numeric codes: request results, alarm
// types, network, map area and record types, and two-state flags.
#pragma once

#include <afx.h>

CString GetErrorCodeText(int code);
CString GetErrorMessage(int code);
CString GetAlarmTypeName(int type);
CString GetAlarmTypeText(int type);
CString GetNetTypeText(int netType);
CString GetAreaTypeName(int type);
CString GetRecordTypeText(int type);
CString GetRecordTypeTextOrNormal(int type);
CString GetFlagText(bool value);
CString GetFlagText2(bool value);
CString GetStatusBit17Text(unsigned status1);
