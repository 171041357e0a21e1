// Reading the server's replies to the task families (docs/wire.md): records
// back to back, the FTP task list, the ids of a bulk map request. Each check
// refuses a body that its sizes do not cover exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wirox {

class TaskReply {
 public:
  // `body` split into records of `size` bytes; false when it is not whole records.
  static bool Records(std::string_view body, size_t size, std::vector<std::string_view>* records);
  // An FtpTaskList1078: the header, whose last byte counts the 168-byte records that follow.
  static bool FtpList(std::string_view body);
  // The new ids of a bulk map request, one int32 per object.
  static bool Ids(std::string_view body, size_t expected, std::vector<int32_t>* ids);
  // The zero-terminated text at the start of `body`.
  static std::string Text(std::string_view body);
  // A SYSTEMTIME record as "YYYY-MM-DD HH:MM:SS"; empty for null.
  static std::string TimeText(const void* systemTime);
};

}  // namespace wirox
