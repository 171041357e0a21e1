#pragma once

#include "Time.h"

struct CFileStatus {
  CTime m_ctime;
  CTime m_mtime;
  CTime m_atime;
  ULONGLONG m_size = 0;
  BYTE m_attribute = 0;
  TCHAR m_szFullName[MAX_PATH] = {};
};
