// A search of the recordings on the local disk.
#pragma once

#include "Search.h"

struct LocalRecFileRecord;
struct RecFileInfo;

class CLocalRecSearch : public CSearch {
 public:
  CLocalRecSearch();
  ~CLocalRecSearch() override;

  // The alarm type is not searched for on the disk, and the disk has no
  // JT/T 1078 search: nothing starts.
  int Search(const wchar_t* devIdno, int channel, int recordType, int year, int month, int day, int beginSecond,
             int endSecond, int alarmType) override;
  int Search1078(const wchar_t*, int, int, int, int, int, int, int, unsigned, unsigned, BYTE, BYTE, BYTE,
                 int) override {
    return -1;
  }
  void Stop() override;

  static void ConvertLocalRecFile(const LocalRecFileRecord& record, RecFileInfo* file);

 private:
  static void OnLocalSearchMsg(int code, int param, void* user);
  static void OnLocalSearchData(const LocalRecFileRecord* record, void* user);
};
