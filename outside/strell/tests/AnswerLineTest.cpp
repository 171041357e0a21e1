// The media server's answer lines as the library reads them.
#include <gtest/gtest.h>

#include <string>

#include "AnswerLine.h"

namespace {

TEST(AnswerLine, OnlyObjectsAreAnswersAndNoNestingOverflowsTheStack) {
  constexpr size_t kDepth = 400000;
  const std::string nested = std::string(kDepth, '[') + std::string(kDepth, ']');
  struct Case {
    std::string line;
    bool answer;
  } cases[] = {
      {R"({"result":0,"size":12})", true},
      {R"({"result":0,)", false},
      {"[1,2]", false},
      {"", false},
      {nested, false},
      {R"({"result":0,"pad":)" + nested + "}", true},
  };
  for (const Case& c : cases) {
    rapidjson::Document doc;
    EXPECT_EQ(strell::ParseAnswerLine(c.line, &doc), c.answer) << c.line.substr(0, 40);
  }
}

}  // namespace
