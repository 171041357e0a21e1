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
};

}  // namespace qw
