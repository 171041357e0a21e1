// Colours of the skin's INI files: "r,g,b" texts read into COLORREF values.
#pragma once

#include <afxwin.h>

// Splits at every ","; each piece is a decimal number whose low 8 bits count
// (a fraction is dropped; anything else, or a number past 64-bit integers,
// reads 0); red, green and blue are the first three pieces, missing ones are
// 0, further ones are ignored.
COLORREF ParseSkinColor(LPCTSTR text);

// Reads `key` of section "COLOR" in `iniPath`; a missing key gives `defaultColor` exactly.
COLORREF ReadSkinColor(LPCTSTR iniPath, LPCTSTR key, COLORREF defaultColor);
