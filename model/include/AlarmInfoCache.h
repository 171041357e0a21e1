// The latest data of the two alarm types that carry data for other displays
// (35 and 39), per device IDNO, shown for three minutes after they arrive.
#pragma once

#include <atlstr.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "xCriticalSection.h"

struct AlarmInfo35Entry {
  std::string strRaw;
  DWORD dwTick = 0;
  CString strIdno;
  float fValue1 = 0;
  float fValue2 = 0;
  int nNumber = 0;
};

struct AlarmInfo39Entry {
  std::string strRaw;
  DWORD dwTick = 0;
  CString strIdno;
  std::string strText1;
  std::string strText2;
  int nFlag = 0;
};

class CAlarmInfoCache {
 public:
  enum { KIND_35 = 35, KIND_39 = 39 };

  static CAlarmInfoCache* GetInstance();

  CAlarmInfoCache();
  ~CAlarmInfoCache();
  CAlarmInfoCache(const CAlarmInfoCache&) = delete;
  CAlarmInfoCache& operator=(const CAlarmInfoCache&) = delete;

  void Update(const CString& idno, const std::string& data, int kind);
  CString& GetText(CString& out, const CString& idno, int kind);
  void Clear();

 private:
  std::map<CString, std::unique_ptr<AlarmInfo35Entry>> m_map35;
  std::map<CString, std::unique_ptr<AlarmInfo39Entry>> m_map39;
  xCriticalSection m_Lock;
};
