#include <gtest/gtest.h>

#include <qt/TestClock.h>

#include "AlarmInfoCache.h"
#include "Language.h"
#include "ModelTestSupport.h"

namespace {

CString Lang(int id) {
  modeltest::UseTestLanguage();
  CString text;
  return CLanguage::GetInstance()->GetText(text, id);
}

}  // namespace

TEST(AlarmInfoCache, Kind35IsShownForThreeMinutes) {
  qt::ManualClock clock;
  CAlarmInfoCache cache;
  cache.Update(L"A100", "12.5,3.25,7", 35);
  CString expected;
  expected.Format(Lang(86000), 12.5, 3.25, 7);
  CString text;
  EXPECT_EQ(expected, cache.GetText(text, L"A100", 35));
  clock.Advance(180000);
  EXPECT_EQ(expected, cache.GetText(text, L"A100", 35));
  clock.Advance(1000);
  EXPECT_TRUE(cache.GetText(text, L"A100", 35).IsEmpty());
}

TEST(AlarmInfoCache, Kind39ShowsTheFlagText) {
  CAlarmInfoCache cache;
  CString text;
  cache.Update(L"A", "a,b,1", 39);
  EXPECT_EQ(Lang(62048), cache.GetText(text, L"A", 39));
  cache.Update(L"A", "a,b,0", 39);
  EXPECT_EQ(Lang(62047), cache.GetText(text, L"A", 39));
}

TEST(AlarmInfoCache, OnlyValidUpdatesCreateOrChangeEntries) {
  qt::ManualClock clock;
  CAlarmInfoCache cache;
  CString text;
  cache.Update(L"NEW", "1,2", 35);
  EXPECT_TRUE(cache.GetText(text, L"NEW", 35).IsEmpty());
  cache.Update(L"NEW", "1,2", 39);
  EXPECT_TRUE(cache.GetText(text, L"NEW", 39).IsEmpty());

  cache.Update(L"A100", "1,2,3", 39);
  clock.Advance(179000);
  cache.Update(L"A100", "1,2", 39);
  clock.Advance(2000);
  EXPECT_TRUE(cache.GetText(text, L"A100", 39).IsEmpty()) << "a malformed update does not refresh";
}

TEST(AlarmInfoCache, OtherKindsAndOtherCaseFindNothing) {
  CAlarmInfoCache cache;
  CString text;
  cache.Update(L"A100", "a,b,1", 39);
  EXPECT_TRUE(cache.GetText(text, L"A100", 36).IsEmpty());
  EXPECT_TRUE(cache.GetText(text, L"a100", 39).IsEmpty());
}
