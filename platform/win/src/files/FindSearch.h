// The kernel object behind a FindFirstFile handle: the matching entries of
// one folder, listed when the search starts and handed out one by one.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "qw/KernelObject.h"
#include "win/fileapi.h"

namespace qw {

class FindSearch : public KernelObject {
 public:
  // Lists the entries of `nativeFolder` whose names match `pattern`; with
  // `withDotEntries` the folder's "." and ".." take part as on Windows.
  // False with errno set when the folder cannot be read.
  bool List(const std::string& nativeFolder, const std::wstring& pattern, bool withDotEntries);
  bool Next(WIN32_FIND_DATAW& data);

  // Windows wildcard match: `*` and `?`, case-insensitive, "*.*" matches every name.
  static bool Matches(const std::wstring& pattern, const std::wstring& name);

 private:
  std::mutex mutex_;
  std::deque<WIN32_FIND_DATAW> entries_;
};

}  // namespace qw
