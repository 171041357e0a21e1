// The address look-up of an export against a fake geocoder on the manual
// clock: each position asked once, a few at a time; answers, refusals,
// silence and a cancel each end a position's look-up.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "ExportAddressLookup.h"
#include "qt/TestClock.h"

namespace {

// Keeps every question; the test answers them when it likes.
class FakeGeocoder {
 public:
  struct Question {
    int longitude, latitude;
    GPSAddressResultCB callback;
    void* user;
    void* context;
  };
  CExportAddressLookup::AskFn Ask() {
    return [this](int longitude, int latitude, GPSAddressResultCB callback, void* user, void* context) {
      if (refuse) return false;
      questions.push_back({longitude, latitude, callback, user, context});
      return true;
    };
  }
  void Answer(size_t question, const wchar_t* address) {
    const Question& q = questions.at(question);
    q.callback(address != nullptr ? 1 : 0, address, 0, q.user, q.context);
  }
  std::vector<Question> questions;
  bool refuse = false;
};

TEST(ExportAddressLookupTest, EachPositionIsAskedOnceAndAnswersArriveWithTheNextStep) {
  qt::ManualClock clock;
  FakeGeocoder geocoder;
  CExportAddressLookup lookup(geocoder.Ask());
  lookup.Add(114000000, 22500000);
  lookup.Add(114000100, 22500050);
  lookup.Add(114000000, 22500000);
  EXPECT_EQ(lookup.GetTotal(), 2);
  EXPECT_TRUE(lookup.Step());
  ASSERT_EQ(geocoder.questions.size(), 2u);
  geocoder.Answer(0, L"1 Harbour Road");
  geocoder.Answer(1, nullptr);
  EXPECT_FALSE(lookup.Step());
  EXPECT_EQ(lookup.GetDone(), 2);
  CString address;
  EXPECT_TRUE(lookup.Find(114000000, 22500000, &address));
  EXPECT_EQ(address, L"1 Harbour Road");
  EXPECT_FALSE(lookup.Find(114000100, 22500050, &address)) << "not found";
  EXPECT_FALSE(lookup.Find(1, 1, &address)) << "never added";
  EXPECT_EQ(geocoder.questions.size(), 2u) << "nothing asked twice";
}

TEST(ExportAddressLookupTest, OnlyAFewQuestionsWaitAtOnce) {
  qt::ManualClock clock;
  FakeGeocoder geocoder;
  CExportAddressLookup lookup(geocoder.Ask());
  const int total = CExportAddressLookup::kInFlight * 2 + 3;
  for (int i = 0; i < total; ++i) lookup.Add(114000000 + i, 22500000);
  lookup.Step();
  ASSERT_EQ(geocoder.questions.size(), static_cast<size_t>(CExportAddressLookup::kInFlight));
  for (size_t i = 0; i < 5; ++i) geocoder.Answer(i, L"Road");
  lookup.Step();
  EXPECT_EQ(geocoder.questions.size(), static_cast<size_t>(CExportAddressLookup::kInFlight + 5));
  EXPECT_EQ(lookup.GetDone(), 5);
}

// A geocoder that never answers, one that refuses, and an operator's cancel:
// each leaves its positions without an address, and the look-up ends.
TEST(ExportAddressLookupTest, SilenceRefusalAndCancelEndWithoutAnAddress) {
  struct Case {
    const char* what;
    bool refuse;
    uint64_t waitMs;
    bool cancel;
    bool ended;
  } cases[] = {
      {"an answer not yet late", false, CExportAddressLookup::kAnswerMs - 1, false, false},
      {"no answer in time", false, CExportAddressLookup::kAnswerMs, false, true},
      {"the geocoder refuses", true, 0, false, true},
      {"the operator cancels", false, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qt::ManualClock clock;
    FakeGeocoder geocoder;
    geocoder.refuse = c.refuse;
    CExportAddressLookup lookup(geocoder.Ask());
    for (int i = 0; i < 10; ++i) lookup.Add(114000000 + i, 22500000);
    lookup.Step();
    clock.Advance(c.waitMs);
    if (c.cancel) lookup.Cancel();
    const bool ended = !lookup.Step() && !lookup.Step();
    EXPECT_EQ(ended, c.ended);
    if (!c.ended) continue;
    EXPECT_EQ(lookup.GetDone(), 10);
    CString address;
    EXPECT_FALSE(lookup.Find(114000000, 22500000, &address));
    // An answer that comes after its question was given up is dropped.
    if (!geocoder.questions.empty()) geocoder.Answer(0, L"Late Road");
    lookup.Step();
    EXPECT_FALSE(lookup.Find(114000000, 22500000, &address));
  }
}

}  // namespace
