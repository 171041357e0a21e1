// The conversions a format text asks for, so that a translated format can be
// checked against the arguments its caller passes.
#pragma once

#include <afx.h>

// Fills conversions with one letter per argument the format consumes: 'd'
// integer, 'D' 64-bit integer, 'f' floating, 's' wide text, 'S' narrow text,
// 'c' character, 'p' pointer. False for a format that cannot be checked
// (a '*' width or precision, %n, an unknown or unfinished conversion).
bool GetFormatConversions(LPCTSTR format, CString& conversions);
