// A search of a device, the storage server or the download server.
#pragma once

#include <string>

#include "Search.h"

struct RecFileInfo;

class CNetSearch : public CSearch {
 public:
  CNetSearch(int location, int fileType);
  ~CNetSearch() override;

  int Search(const wchar_t* devIdno, int channel, int recordType, int year, int month, int day, int beginSecond,
             int endSecond, int alarmType) override;
  int Search1078(const wchar_t* devIdno, int channel, int recordType, int year, int month, int day, int beginSecond,
                 int endSecond, unsigned alarmMaskLow, unsigned alarmMaskHigh, BYTE resourceType, BYTE streamType,
                 BYTE storageType, int alarmType) override;
  void Stop() override;

  // The IDNO the search is opened with: on a version-2 server a server
  // location is searched by the IDNO of the device's vehicle.
  std::string SearchedIdno(const wchar_t* devIdno) const;

 private:
  int Open(const wchar_t* devIdno);
  static void OnNetSearchMsg(int code, int param, void* user);
  static void OnNetSearchFile(const RecFileInfo* file, void* user);
};
