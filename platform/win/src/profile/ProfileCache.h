// The process's profile files, one CachedProfile per path, shared by every
// profile call of every thread. Entries live as long as the process: objects
// with static lifetime write their settings from their destructors, which may
// run after this file's statics are gone.
#pragma once

#include <string>

#include "profile/CachedProfile.h"

namespace qw {

class ProfileCache {
 public:
  static CachedProfile& For(const std::string& nativePath);
  // Has every pending edit written, for the exit and before another program
  // starts that may read the files.
  static void FlushAll();
  // Has the pending edits of one file written, before the file functions open,
  // copy, move or delete it. Files the profile functions never used cost a
  // look-up.
  static void FlushFile(const std::string& nativePath);
};

}  // namespace qw
