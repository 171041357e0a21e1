// The arguments of the demo programs: [--help] [screenshot.png].
#pragma once

namespace qw {

// The screenshot path (null: the window stays on screen until closed). False
// when the program is to end at once with `*exitCode`: 0 after --help printed
// the usage, 2 after a wrong argument was told of on stderr.
bool ParseDemoArguments(int argc, char** argv, const char* description, const char** screenshot, int* exitCode);

}  // namespace qw
