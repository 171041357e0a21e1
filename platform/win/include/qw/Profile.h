// Stand-in-only controls of the profile-file functions.
#pragma once

namespace qw {

// Test hook: while set, every profile-file write fails at its final rename,
// as a crash between writing the new content and renaming it would. The file
// keeps its old content and no temporary file is left behind.
void SetProfileRenameFailsForTesting(bool fails);

}  // namespace qw
