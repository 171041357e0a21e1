// Time texts, C time values and tick tests over SYSTEMTIME.
#pragma once

#include <windows.h>

#include <cstdint>

#include "AnsiString.h"

CAnsiString SystemTimeToText(const SYSTEMTIME& time);
CAnsiString DateToText(const SYSTEMTIME& time);
CAnsiString NowToText();

int64_t SystemTimeToTime(const SYSTEMTIME& time);
void TimeToSystemTime(SYSTEMTIME& out, int64_t time);
void AddSecondsToSystemTime(SYSTEMTIME& out, const SYSTEMTIME& in, int seconds);

bool IsTickElapsed(const DWORD* stamp, DWORD ms);
bool IsTickElapsedAt(const DWORD* stamp, DWORD now, DWORD ms);
