// One profile file on disk. Reads see the file as it is now (nothing is
// cached); edits are read-modify-write cycles under a process-wide lock per
// path, and replace the file atomically (temporary file in the same folder,
// rename), keeping the mode and owner of an existing file. A write that would
// not change the file does not touch it. As on Windows, a write ends in the
// system's file cache and is not flushed to the disk: programs write settings
// from their UI thread, and a flush takes tens of milliseconds on a busy disk.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "profile/IniDocument.h"
#include "win/base.h"

namespace qw {

class ProfileFile {
 public:
  // How a file that an edit creates is written.
  struct NewFile {
    TextEncoding encoding;
    mode_t mode;  // before the umask
  };

  explicit ProfileFile(std::string nativePath);

  // Calls `read` with the document; an absent file reads as an empty one.
  // Returns a Win32 error code: ERROR_FILE_NOT_FOUND when absent.
  DWORD Read(const std::function<void(const IniDocument&)>& read) const;
  // Calls `edit`, which returns whether it changed the document, and writes
  // the result back when it did. Returns a Win32 error code.
  DWORD Modify(const std::function<bool(IniDocument&)>& edit, const NewFile& newFile) const;

  // Test hook: while set, the final rename of every write fails.
  static void SetRenameFailsForTesting(bool fails);

 private:
  DWORD Load(std::string& bytes, bool& exists) const;
  DWORD Replace(const std::string& bytes, bool exists, const NewFile& newFile) const;
  std::string TargetPath() const;

  std::string path_;
};

}  // namespace qw
