#include <gtest/gtest.h>

#include <string>

#include "JsonRepair.h"

namespace {

bool Parse(const std::string& text, rapidjson::Document& document) {
  return ParseJsonWithRepair(text.data(), text.size(), document);
}

TEST(JsonRepairTest, ParsesOnceOrAfterOneDeviceNameRepair) {
  struct Case {
    const char* text;
    bool parses;
    const char* devName;  // expected value after parsing, null when not checked
  } cases[] = {
      {"{\"devName\":\"ok\",\"n\":1}", true, "ok"},
      {"\xEF\xBB\xBF{\"devName\":\"bom\",\"n\":1}", true, "bom"},
      {"{\"devName\":\"bus \"7\"\",\"n\":1}", true, "bus  7 "},
      {"{\"devName\":\"tab\there\",\"n\":1}", true, "tab?here"},
      {"{\"devName\":\"\xE8\xBD\xA6\"\",\"n\":1}", true, "??? "},
      {"{\"devName\":\"a\"b\",\"n\":1", false, nullptr},       // broken elsewhere too: one retry only
      {"{\"name\":\"a\"b\",\"n\":1}", false, nullptr},         // nothing to repair
      {"{\"devName\":\"a\"b\"}", false, nullptr},              // no comma after the name
      {"{\"devName\" \"a\"b\",\"n\":1}", false, nullptr},      // no colon after the name
      {"", false, nullptr},
      {"{} trailing", false, nullptr},
  };
  for (const Case& c : cases) {
    rapidjson::Document document;
    ASSERT_EQ(c.parses, Parse(c.text, document)) << c.text;
    if (c.devName != nullptr) {
      EXPECT_STREQ(c.devName, document["devName"].GetString()) << c.text;
    }
  }
}

TEST(JsonRepairTest, ReadsOnlyTheGivenLength) {
  const char text[] = "{\"n\":1}garbage";
  rapidjson::Document document;
  ASSERT_TRUE(ParseJsonWithRepair(text, 7, document));
  EXPECT_EQ(1, document["n"].GetInt());
  EXPECT_FALSE(ParseJsonWithRepair(nullptr, 0, document));
}

TEST(JsonRepairTest, DeeplyNestedTextIsRefusedWithoutExhaustingTheStack) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  rapidjson::Document document;
  EXPECT_TRUE(Parse(deep, document));
  EXPECT_FALSE(Parse(std::string(200000, '['), document));
}

TEST(JsonRepairTest, RepairChangesOnlyTheFirstDeviceName) {
  std::string text = "{\"devName\":\"x\"y\",\"devName\":\"p\"q\"}";
  ASSERT_TRUE(RepairJsonDevName(text));
  EXPECT_EQ("{\"devName\":\"x y\",\"devName\":\"p\"q\"}", text);
}

}  // namespace
