// The thread that writes edited profile files to the disk, one file at a time,
// in the order they were first edited. It starts with the first edit left to
// it. When the process exits, every pending write is done before the exit goes
// on, and later writes (from static destructors) are done by their callers.
#pragma once

namespace qw {

class CachedProfile;

class ProfileWriter {
 public:
  // Whether an edit may be left to the writer: not once the process exits.
  static bool WritesBehind();
  // Has the file's pending edit written soon.
  static void Schedule(CachedProfile* file);
};

}  // namespace qw
