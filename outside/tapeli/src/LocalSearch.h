// A search of the recordings under the root folder, run on its own thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "tapeli.h"

namespace tapeli {

struct SearchQuery {
  std::string idno;
  int channel = -1;
  int recordType = -1;
  int year = 0, month = 0, day = 0;
  int beginSecond = 0, endSecond = 86399;
};

class LocalSearch {
 public:
  ~LocalSearch();
  void SetMessageCallback(TAPELI_SearchMsgCB callback, void* user);
  void SetDataCallback(TAPELI_SearchDataCB callback, void* user);
  bool Start(const SearchQuery& query);
  void Stop();

 private:
  void Run(SearchQuery query);

  std::recursive_mutex callbackLock_;
  TAPELI_SearchMsgCB message_ = nullptr;
  void* messageUser_ = nullptr;
  TAPELI_SearchDataCB data_ = nullptr;
  void* dataUser_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace tapeli
