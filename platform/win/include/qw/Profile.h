// Stand-in-only controls of the profile-file functions.
#pragma once

namespace qw {

// Test hook: while set, every profile-file write fails at its final rename,
// as a crash between writing the new content and renaming it would. The file
// keeps its old content and no temporary file is left behind.
void SetProfileRenameFailsForTesting(bool fails);

// Profile writes reach the disk on a thread of their own, shortly after the
// call (at the latest when the process exits). Whatever reads or changes a
// profile file's bytes other than through the profile functions calls this
// first: every pending write is done when it returns.
void FlushProfileFiles();

}  // namespace qw
