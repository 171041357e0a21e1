// Today's files of one type on the sim's device "42001" (channel 0, or -1 for all), as a search on the
// device finds them (empty when the search does not end).
#pragma once

#include <ctime>
#include <memory>
#include <vector>

#include "RecFileItem.h"
#include "Search.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"

inline std::vector<RecFileInfo> SearchTodaysFiles(int fileType, int channel = 0) {
  qt::MessageRecorder finder;
  std::unique_ptr<CSearch> search(CreateRecSearch(REC_LOC_DEVICE, fileType));
  search->SetOwner(finder.hwnd());
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  search->Search(L"42001", channel, -1, today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, 0, 86399, 0);
  qt::PumpUntil([&] { return finder.Count(WM_REC_SEARCH_MSG) > 0; });
  std::vector<RecFileInfo> files;
  for (const auto& message : finder.MessagesOf(WM_REC_SEARCH_FILE)) {
    auto* file = reinterpret_cast<RecFileInfo*>(message.wParam);
    files.push_back(*file);
    delete file;
  }
  return files;
}
