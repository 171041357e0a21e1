#include "JsonHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(JsonHelpersTest, WritesResultObjectsIntoBuffers) {
  char buffer[64];
  JsonWriteError(5, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "{\"Error\":5}\n");
  char small[8];
  JsonWriteResult(0, small, sizeof(small));
  EXPECT_STREQ(small, "{\"resul");
}

TEST(JsonHelpersTest, ReadsMembersOfOneKindOnly) {
  Json::Value value;
  ASSERT_TRUE(JsonParse("{\"i\":3,\"r\":3.0,\"s\":\"txt\",\"u\":4000000000,\"a\":[1,2]} // note", value));
  int number = -1;
  EXPECT_TRUE(JsonGetInt(value, "i", &number));
  EXPECT_EQ(number, 3);
  number = -1;
  EXPECT_FALSE(JsonGetInt(value, "r", &number));
  EXPECT_FALSE(JsonGetInt(value, "u", &number));
  EXPECT_FALSE(JsonGetInt(value, "s", &number));
  EXPECT_FALSE(JsonGetInt(value, "missing", &number));
  EXPECT_EQ(number, -1);

  char text[3];
  EXPECT_TRUE(JsonGetString(value, "s", text, sizeof(text)));
  EXPECT_STREQ(text, "tx");
  EXPECT_FALSE(JsonGetString(value, "i", text, sizeof(text)));

  Json::Value array;
  EXPECT_TRUE(JsonGetArray(value, "a", array));
  EXPECT_EQ(array.size(), 2u);
  EXPECT_FALSE(JsonGetArray(value, "s", array));
}

TEST(JsonHelpersTest, ParseRefusesEmptyAndMalformedTexts) {
  Json::Value untouched(7);
  EXPECT_FALSE(JsonParse("", untouched));
  EXPECT_FALSE(JsonParse(nullptr, untouched));
  EXPECT_EQ(untouched.asInt(), 7);
  const std::string tooDeep(200000, '[');
  const char* malformed[] = {"{", "{\"a\":}", "[1,2", "\"\\u12", "nul", tooDeep.c_str()};
  for (const char* text : malformed) {
    Json::Value value;
    EXPECT_FALSE(JsonParse(text, value)) << std::string(text).substr(0, 16);
  }
  Json::Value scalar(3);
  int number = 0;
  EXPECT_FALSE(JsonGetInt(scalar, "i", &number));
}

TEST(JsonHelpersTest, SettersStoreMembers) {
  Json::Value value;
  JsonSetInt(value, "n", -4);
  JsonSetString(value, "s", "x");
  JsonSetValue(value, "v", Json::Value(true));
  char buffer[64];
  JsonWriteToBuffer(value, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "{\"n\":-4,\"s\":\"x\",\"v\":true}\n");
}
