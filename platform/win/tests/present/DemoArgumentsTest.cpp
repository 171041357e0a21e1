/*
 * Feeds a table of command lines to qw::ParseDemoArguments and checks whether the program would
 * run, the screenshot path or exit code it gets, and which stream the usage text went to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoArguments.h"

namespace {

// A case that runs is judged by its screenshot, where null means no path; one that does not run is
// judged by its exit code.
struct ArgumentsCase {
  const char* name;
  std::vector<std::string> arguments;
  bool runs;
  int exitCode;  // when it does not run
  const char* screenshot;
};

class DemoArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(DemoArgumentsTest, OnlyAPngPathIsTakenForTheScreenshot) {
  const ArgumentsCase& c = GetParam();
  std::vector<std::string> words{"/build/bin/qorvi-gallery"};
  words.insert(words.end(), c.arguments.begin(), c.arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change from here on. The closing null
  // matches what main receives and is not counted in the length passed.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Start values that no case expects: without arguments the parser has to replace "unchanged", or
  // the comparison with an empty path fails.
  const char* screenshot = "unchanged";
  int exitCode = -1;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const bool runs = qw::ParseDemoArguments(static_cast<int>(words.size()), argv.data(), "Shows.\n", &screenshot,
                                           &exitCode);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(runs, c.runs);
  if (runs) {
    EXPECT_EQ(screenshot ? std::string(screenshot) : std::string(), c.screenshot ? c.screenshot : "");
    EXPECT_TRUE(out.empty() && err.empty());
    return;
  }
  EXPECT_EQ(exitCode, c.exitCode);
  // Help that was asked for ends with 0 and goes to standard output; a wrong command line ends
  // with 2 and goes to standard error.
  const std::string& told = exitCode == 0 ? out : err;
  EXPECT_NE(told.find("usage: qorvi-gallery [--help] [screenshot.png]"), std::string::npos) << told;
}

INSTANTIATE_TEST_SUITE_P(
    Demos, DemoArgumentsTest,
    ::testing::Values(ArgumentsCase{"Nothing", {}, true, 0, nullptr},
                      ArgumentsCase{"Screenshot", {"out/shot.png"}, true, 0, "out/shot.png"},
                      ArgumentsCase{"Help", {"--help"}, false, 0, nullptr},
                      ArgumentsCase{"ShortHelp", {"-h"}, false, 0, nullptr},
                      ArgumentsCase{"UnknownOption", {"--shot"}, false, 2, nullptr},
                      ArgumentsCase{"NotAPng", {"help"}, false, 2, nullptr},
                      ArgumentsCase{"TwoPaths", {"a.png", "b.png"}, false, 2, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
