// One profile file as this process sees it: the parsed document, kept between
// calls and read again only when the file on disk is another than the one it
// was parsed from (its stamp changed, or it was written too recently for the
// stamp to tell, and its bytes differ).
//
// An edit changes the document at once and leaves the disk write to the
// profile writer's thread: every later call in the process sees the new value,
// and the caller does not wait for the disk (replacing a file waits for the
// new file's data on some file systems). Edits that come while a write is
// pending go out with it. Until the write is done the document is the truth
// for this process, whatever the disk holds. A file that does not exist yet is
// created by the caller itself, so that a missing folder or a denied access is
// its answer; so is every write once the process exits.
#pragma once

#include <condition_variable>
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
  // Calls `edit`, which returns whether it changed the document, and has the
  // result written when it did. Returns a Win32 error code.
  DWORD Modify(const std::function<bool(IniDocument&)>& edit, const ProfileFile::NewFile& newFile);
  // Writes a pending edit now, or waits for the write under way. Returns the
  // error of a write left to the writer that failed since the last flush.
  DWORD Flush();
  // The writer thread's turn: writes the document if an edit is pending.
  void WriteBehind();

 private:
  DWORD Refresh();
  void Adopt(std::string bytes, const ProfileFile::Stamp& stamp, const timespec& seen);
  void Remember(std::string bytes, const ProfileFile::Stamp& stamp, const timespec& seen);
  DWORD WriteOut(std::unique_lock<std::mutex>& lock);
  void Report(DWORD error) const;

  const ProfileFile file_;
  std::mutex mutex_;
  std::condition_variable written_;
  std::optional<IniDocument> document_;
  unsigned codePage_ = 0;
  ProfileFile::Stamp stamp_;
  bool settled_ = false;
  std::string bytes_;  // of an unsettled file, to compare
  ProfileFile::NewFile newFile_{};
  bool pending_ = false;  // an edit not yet handed to a write
  bool writing_ = false;  // a write under way, the lock released
  DWORD failure_ = ERROR_SUCCESS;
};

}  // namespace qw
