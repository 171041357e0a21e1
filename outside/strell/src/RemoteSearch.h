// One remote file search: a thread that asks the media server for a day's
// files and hands each to the file callback as a RecFileInfo, then reports
// the end (or the failure) to the message callback.
#pragma once

#include <string>
#include <thread>

#include "CallbackSlot.h"
#include "MediaConnection.h"
#include "strell.h"

namespace strell {

struct SearchQuery {
  int year = 0, month = 0, day = 0;
  int recordType = -1;
  int channel = -1;
  int beginSecond = 0, endSecond = 86399;
  int alarmType = 0;
  // The JT/T 1078 options; all zero for an ordinary search.
  unsigned alarmMaskLow = 0, alarmMaskHigh = 0;
  int resourceType = 0, streamType = 0, storageType = 0;
};

class RemoteSearch {
 public:
  RemoteSearch(std::string idno, int location, int fileType);
  ~RemoteSearch();
  RemoteSearch(const RemoteSearch&) = delete;
  RemoteSearch& operator=(const RemoteSearch&) = delete;

  void SetMessageCallback(STRELL_FileMsgCB callback, void* user) { message_.Set(callback, user); }
  void SetFileCallback(STRELL_SearchFileCB callback, void* user) { file_.Set(callback, user); }
  bool Start(const SearchQuery& query);
  void Stop();

 private:
  void Run(SearchQuery query);
  // The result code; 0 when every file was handed on.
  int Search(const SearchQuery& query);

  const std::string idno_;
  const int location_;
  const int fileType_;
  CallbackSlot<STRELL_FileMsgCB> message_;
  CallbackSlot<STRELL_SearchFileCB> file_;
  MediaConnection connection_;
  std::thread worker_;
};

// A file line of the media server as a RecFileInfo; false when it is not one.
bool ParseFileLine(const std::string& line, const std::string& idno, int location, RecFileInfo* file);

}  // namespace strell
