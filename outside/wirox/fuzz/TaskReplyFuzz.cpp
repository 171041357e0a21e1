// Replies of the task families as the library reads them: the records of a
// session, the FTP task list, the ids of a bulk map request, reply texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "TaskReply.h"
#include "wirox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  static const size_t kSizes[] = {WIROX_OFL_FILE_RECORD_SIZE, WIROX_OFL_TASK_RECORD_SIZE, WIROX_DEV_FENCE_RECORD_SIZE,
                                  WIROX_OIL_RECORD_SIZE, WIROX_DLOAD_TASK_RECORD_SIZE};
  std::vector<std::string_view> records;
  for (size_t recordSize : kSizes) {
    if (!wirox::TaskReply::Records(body, recordSize, &records)) continue;
    // Every record lies inside the body.
    for (std::string_view record : records) {
      if (record.data() < body.data() || record.data() + record.size() > body.data() + body.size()) __builtin_trap();
    }
  }
  if (wirox::TaskReply::FtpList(body) && size < WIROX_FTP_TASK_LIST_HEADER) __builtin_trap();
  std::vector<int32_t> ids;
  wirox::TaskReply::Ids(body, body.size() / 4, &ids);
  if (wirox::TaskReply::Text(body).size() > size) __builtin_trap();
  if (size >= 16) wirox::TaskReply::TimeText(data);
  return 0;
}
