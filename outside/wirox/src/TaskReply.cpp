/*
 * Turns reply bodies into records, ids and text, checking sizes with arithmetic before bytes are
 * split or copied.
 */
#include "TaskReply.h"

#include <cstdio>
#include <cstring>

#include "wirox.h"

namespace wirox {

bool TaskReply::Records(std::string_view body, size_t size, std::vector<std::string_view>* records) {
  records->clear();
  if (size == 0 || body.size() % size != 0) return false;
  // The views point into `body`, so its bytes must outlive them. An empty body passes and yields
  // no records.
  for (size_t at = 0; at < body.size(); at += size) records->push_back(body.substr(at, size));
  return true;
}

bool TaskReply::FtpList(std::string_view body) {
  if (body.size() < WIROX_FTP_TASK_LIST_HEADER) return false;
  // Without the cast to uint8_t, a count byte above 127 would turn negative where char is signed,
  // and then huge as a size_t.
  const size_t count = static_cast<uint8_t>(body[WIROX_FTP_TASK_LIST_HEADER - 1]);
  return body.size() == WIROX_FTP_TASK_LIST_HEADER + count * WIROX_FTP_TASK_RECORD_SIZE;
}

bool TaskReply::Ids(std::string_view body, size_t expected, std::vector<int32_t>* ids) {
  ids->clear();
  if (body.size() != expected * sizeof(int32_t)) return false;
  ids->resize(expected);
  if (expected > 0) std::memcpy(ids->data(), body.data(), body.size());
  return true;
}

std::string TaskReply::Text(std::string_view body) { return std::string(body.substr(0, body.find('\0'))); }

std::string TaskReply::TimeText(const void* systemTime) {
  if (systemTime == nullptr) return {};
  uint16_t f[8];
  std::memcpy(f, systemTime, sizeof(f));
  char text[64];
  // f[2] is skipped because a SYSTEMTIME holds the day of the week there, between month and day.
  std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", f[0], f[1], f[3], f[4], f[5], f[6]);
  return text;
}

}  // namespace wirox
