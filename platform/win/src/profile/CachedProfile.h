// One profile file as this process sees it: the parsed document, kept between
// calls and read again only when the file on disk is another than the one it
// was parsed from (its stamp changed, or it was written too recently for the
// stamp to tell, and its bytes differ).
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "profile/IniDocument.h"
#include "profile/ProfileFile.h"

namespace qw {

class CachedProfile {
 public:
  explicit CachedProfile(std::string nativePath);

  // Calls `read` with the document; an absent file reads as an empty one.
  // Returns a Win32 error code: ERROR_FILE_NOT_FOUND when absent.
  DWORD Read(const std::function<void(const IniDocument&)>& read);
  // Calls `edit`, which returns whether it changed the document, and writes
  // the result when it did. Returns a Win32 error code.
  DWORD Modify(const std::function<bool(IniDocument&)>& edit, const ProfileFile::NewFile& newFile);

 private:
  DWORD Refresh();
  void Adopt(std::string bytes, const ProfileFile::Stamp& stamp, const timespec& seen);
  void Remember(std::string bytes, const ProfileFile::Stamp& stamp, const timespec& seen);
  DWORD WriteNow(const ProfileFile::NewFile& newFile);

  const ProfileFile file_;
  std::mutex mutex_;
  std::optional<IniDocument> document_;
  unsigned codePage_ = 0;
  ProfileFile::Stamp stamp_;
  bool settled_ = false;
  std::string bytes_;  // of an unsettled file, to compare
};

}  // namespace qw
