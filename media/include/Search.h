// One running record search. The owner window gets the library's status as
// WM_REC_SEARCH_MSG and every found file as WM_REC_SEARCH_FILE (a heap copy
// the handler frees); both are set before the search starts.
#pragma once

#include <windows.h>

class CSearch {
 public:
  CSearch(int location, int fileType);
  virtual ~CSearch();
  CSearch(const CSearch&) = delete;
  CSearch& operator=(const CSearch&) = delete;

  // Channel -1 all; record type -1 all, 0 normal, 1 alarm; seconds from
  // midnight of the day; alarm type 0 all. The library's result (0 started).
  virtual int Search(const wchar_t* devIdno, int channel, int recordType, int year, int month, int day,
                     int beginSecond, int endSecond, int alarmType) = 0;
  virtual int Search1078(const wchar_t* devIdno, int channel, int recordType, int year, int month, int day,
                         int beginSecond, int endSecond, unsigned alarmMaskLow, unsigned alarmMaskHigh,
                         BYTE resourceType, BYTE streamType, BYTE storageType, int alarmType) = 0;
  // Stops and closes an open search; a second call does nothing.
  virtual void Stop() = 0;

  void SetOwner(HWND owner) { m_hOwner = owner; }
  void SetMessages(UINT statusMsg, UINT fileMsg) {
    m_uStatusMsg = statusMsg;
    m_uFileMsg = fileMsg;
  }
  int GetLocation() const { return m_nLocation; }
  int GetFileType() const { return m_nFileType; }
  bool IsOpen() const { return m_hSearch != 0; }

 protected:
  void PostStatus(int code, int param) const;
  // Posts a heap copy of the file, or frees it when the owner is gone.
  void PostFile(const struct RecFileInfo& file) const;

  int m_hSearch;
  int m_nLocation;
  HWND m_hOwner;
  UINT m_uStatusMsg;
  UINT m_uFileMsg;
  int m_nFileType;
};

// A search of the location: over the media library for the device and the
// servers (1, 2, 4), over the local recording library for the disk (3); null
// for any other location.
CSearch* CreateRecSearch(int location, int fileType);
