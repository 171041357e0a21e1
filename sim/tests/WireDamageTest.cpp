// The damage the sim does on purpose: its rates as the flags give them, and
// what a garbled or truncated message looks like.
#include <gtest/gtest.h>

#include <string>

#include "WireDamage.h"

namespace {

using qorvisim::WireDamage;

TEST(WireDamageTest, RatesAreOneForEveryChannelOrOnePerChannel) {
  struct Case {
    const char* text;
    bool valid;
    WireDamage::Rates rates;
  } cases[] = {
      {"0.25", true, {0.25, 0.25, 0.25}},
      {"0", true, {0, 0, 0}},
      {"media=0.5", true, {0, 0.5, 0}},
      {"session=0.1,web=1", true, {0.1, 0, 1}},
      {"1.5", false, {}},
      {"-0.1", false, {}},
      {"", false, {}},
      {"0.1x", false, {}},
      {"files=0.1", false, {}},
      {"media=", false, {}},
      {"media=0.1,0.2", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WireDamage::Rates rates{};
    ASSERT_EQ(WireDamage::ParseRates(c.text, &rates), c.valid);
    if (c.valid) EXPECT_EQ(rates, c.rates);
  }
}

TEST(WireDamageTest, AMessageIsDamagedAtItsChannelsRateOnly) {
  WireDamage damage({0, 1, 0}, {0, 0, 1}, 7);
  EXPECT_FALSE(damage.Any(WireDamage::kSession));
  for (int n = 0; n < 100; ++n) {
    EXPECT_EQ(damage.Next(WireDamage::kSession), WireDamage::kWhole);
    EXPECT_EQ(damage.Next(WireDamage::kMedia), WireDamage::kGarbled);
    EXPECT_EQ(damage.Next(WireDamage::kWeb), WireDamage::kTruncated);
  }
  WireDamage half({0.5, 0, 0}, {0, 0, 0}, 7);
  int garbled = 0;
  for (int n = 0; n < 1000; ++n) garbled += half.Next(WireDamage::kSession) == WireDamage::kGarbled ? 1 : 0;
  EXPECT_GT(garbled, 400);
  EXPECT_LT(garbled, 600);
}

// A garbled message keeps its length with a few bytes changed; a truncated
// one keeps at least its first byte and loses at least its last.
TEST(WireDamageTest, GarbledKeepsTheLengthAndTruncatedCutsShort) {
  WireDamage damage({}, {}, 11);
  const std::string whole(4096, 'a');
  int changedAtAll = 0;
  for (int n = 0; n < 200; ++n) {
    std::string garbled = whole;
    damage.Apply(WireDamage::kGarbled, garbled);
    ASSERT_EQ(garbled.size(), whole.size());
    int changed = 0;
    for (char c : garbled) changed += c != 'a' ? 1 : 0;
    EXPECT_LE(changed, 8);
    changedAtAll += changed > 0 ? 1 : 0;

    std::string truncated = whole;
    damage.Apply(WireDamage::kTruncated, truncated);
    EXPECT_GE(truncated.size(), 1u);
    EXPECT_LT(truncated.size(), whole.size());
  }
  EXPECT_GT(changedAtAll, 190);
  std::string one = "x";
  damage.Apply(WireDamage::kTruncated, one);
  EXPECT_EQ(one, "x") << "nothing shorter than a byte is sent";
}

}  // namespace
