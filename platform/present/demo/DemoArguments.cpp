/*
 * Turns a demo's command line into a screenshot path or an exit code. getopt_long takes the
 * options first, and whatever it finds ends the run; after that at most one argument may remain,
 * and it must be a .png name.
 */
#include "DemoArguments.h"

#include <getopt.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace qw {
namespace {

bool IsPngName(std::string_view path) {
  constexpr std::string_view kExtension = ".png";
  // The strict comparison refuses a bare ".png" and keeps the subtraction from wrapping on shorter
  // names.
  return path.size() > kExtension.size() && path.substr(path.size() - kExtension.size()) == kExtension;
}

}  // namespace

bool ParseDemoArguments(int argc, char** argv, const char* description, const char** screenshot, int* exitCode) {
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
  const std::string program = argc > 0 ? argv[0] : "demo";
  // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  const std::string name = program.substr(program.find_last_of('/') + 1);
  const std::string usage = "usage: " + name + " [--help] [screenshot.png]\n" + description;
  // Silences getopt's own messages in favour of those below, and restarts its global scan at the
  // first argument.
  opterr = 0;
  optind = 1;
  if (const int choice = getopt_long(argc, argv, "h", kOptions, nullptr); choice != -1) {
    if (choice == 'h') {
      std::printf("%s", usage.c_str());
      *exitCode = 0;
    } else {
      std::fprintf(stderr, "%s: unknown option %s\n%s", name.c_str(), argv[optind - 1], usage.c_str());
      *exitCode = 2;
    }
    return false;
  }
  const int left = argc - optind;
  if (left > 1 || (left == 1 && !IsPngName(argv[optind]))) {
    std::fprintf(stderr, "%s: the one argument is a screenshot file ending in .png\n%s", name.c_str(),
                 usage.c_str());
    *exitCode = 2;
    return false;
  }
  *screenshot = left == 1 ? argv[optind] : nullptr;
  return true;
}

}  // namespace qw
