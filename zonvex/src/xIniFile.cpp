/*
 * Reads an INI integer through the Windows profile API, casting its unsigned result back to int.
 */
#include "xIniFile.h"

#include <windows.h>

int xIniFile::ReadInt(const wchar_t* section, const wchar_t* key, int defaultValue) const {
  return static_cast<int>(GetPrivateProfileIntW(section, key, defaultValue, m_path.c_str()));
}
