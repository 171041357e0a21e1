// One profile file on disk: read whole, or replaced atomically (temporary
// file in the same folder, then rename), keeping the mode and owner of an
// existing file. As on Windows, a write ends in the system's file cache and is
// not flushed to the disk: programs write settings from their UI thread, and a
// flush takes tens of milliseconds on a busy disk. Callers serialise the reads
// and writes of one path (see CachedProfile).
#pragma once

#include <sys/types.h>
#include <time.h>

#include <string>

#include "profile/TextCodec.h"
#include "win/base.h"

namespace qw {

class ProfileFile {
 public:
  // How a file that an edit creates is written.
  struct NewFile {
    TextEncoding encoding;
    mode_t mode;  // before the umask
  };

  // What tells one state of a file from another: any write changes the change
  // time, a replace the inode.
  struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const Stamp& other) const;
    // Whether a later write would surely change the stamp: file times have a
    // coarse grain, so a write within a grain of `seen` may keep them.
    bool SettledBefore(const timespec& seen) const;
  };

  explicit ProfileFile(std::string nativePath);

  const std::string& Path() const { return path_; }

  // The stamp of the file as it is now; an absent file has a stamp too.
  DWORD CurrentStamp(Stamp& stamp) const;
  // The file's bytes and the stamp they belong to. An absent file is not an
  // error: it has no bytes and a stamp that says so. `started` is when the
  // read began, on the clock of file times.
  DWORD Load(std::string& bytes, Stamp& stamp, timespec& started) const;
  // Writes `bytes` in place of the file, or creates it with `newFile`. `written`
  // is the stamp of the new file.
  DWORD Replace(const std::string& bytes, const NewFile& newFile, Stamp& written) const;

  static timespec Now();

  // Test hook: while set, the final rename of every write fails.
  static void SetRenameFailsForTesting(bool fails);

 private:
  std::string TargetPath() const;

  std::string path_;
};

}  // namespace qw
