/*
 * Runs the address look-up manager against a simulated geocoder and checks both the answers it
 * hands out and the library calls it makes, which vuzhook records. Requests answer through a
 * callback into an Inbox, which a test waits on before reading. The manager is one shared object,
 * so the fixture has to put its geocoder, map type and enabled flag back after a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "GPSAddreeParseManager.h"
#include "qt/SimGeocoder.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"

namespace {

struct Answer {
  int found;
  std::wstring address;
  void* user;
  void* context;
};

// Gathers answers under a lock, since they may come from another thread than the waiting test. The
// lock must be free whenever ParseAddress is called, because an answer may also come before that
// call returns.
struct Inbox {
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<Answer> answers;

  // Static so that it fits a plain function pointer; the Inbox travels in context. A null address
  // is stored as empty text, as a wstring can't be built from a null pointer.
  static void OnAnswer(int found, const wchar_t* address, int, void* user, void* context) {
    auto* inbox = static_cast<Inbox*>(context);
    std::lock_guard<std::mutex> guard(inbox->lock);
    inbox->answers.push_back({found, address != nullptr ? address : L"", user, inbox});
    inbox->arrived.notify_all();
  }
  // Gives up with false after 10 seconds. The predicate is tested before the first wait, so
  // answers already in count; more than asked for pass too, so exact sizes need a check of their
  // own.
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> guard(lock);
    return arrived.wait_for(guard, std::chrono::seconds(10), [&] { return answers.size() >= count; });
  }
};

// rfind with start 0 matches at the front alone, so calls are counted by name whatever arguments
// follow.
size_t CallsNamed(const std::string& name) {
  const auto calls = vuzhook::Calls();
  return std::count_if(calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(name, 0) == 0; });
}

class GeocodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sim_.Start(&error)) << error;
    MAP_InitLangague(L"en_US");
    vuzhook::ClearCalls();
  }
  void TearDown() override {
    // Closed while inbox_ and sim_ still exist: they are destroyed after TearDown, and requests
    // carry a pointer to inbox_.
    manager_->CloseGeocoder();
    manager_->SetMapTypeOverride(-1);
    manager_->SetEnabled(TRUE);
    MAP_InitLangague(L"zh_CN");
  }
  CGPSAddreeParseManager* manager_ = CGPSAddreeParseManager::GetInstance();
  qt::SimGeocoder sim_{"map-geocoding"};
  Inbox inbox_;
};

// Millionths of a degree: 2352200 is 2.3522 east, 48856600 is 48.8566 north.
constexpr int kParisLng = 2352200, kParisLat = 48856600;

TEST_F(GeocodingTest, WithoutAGeocoderNothingIsAsked) {
  CString address = L"old";
  EXPECT_EQ(manager_->GetAddress(kParisLng, kParisLat, address), 0);
  EXPECT_EQ(address, L"old");
  EXPECT_EQ(manager_->ParseAddress(&Inbox::OnAnswer, &inbox_, nullptr, kParisLng, kParisLat), 0);
  EXPECT_EQ(CallsNamed("MAP_GeocoderAddress"), 0u);
  EXPECT_EQ(manager_->CloseGeocoder(), 0);
}

TEST_F(GeocodingTest, TheKindOfGeocoderFollowsTheMapType) {
  const struct {
    int mapType;
    const char* call;
  } cases[] = {{3, "MAP_OpenGeocoder 3 100000 4"}, {9, "MAP_OpenGeocoder 9 100000 4"},
               {0, "MAP_OpenGeocoder 0 100000 4"}, {5, "MAP_OpenGeocoder 0 100000 4"}};
  for (const auto& c : cases) {
    // Cleared per row because map types 0 and 5 expect the same call text; otherwise the row for 5
    // could pass on the call left by the row for 0.
    vuzhook::ClearCalls();
    manager_->SetMapTypeOverride(c.mapType);
    EXPECT_EQ(manager_->OpenGeocoder(), 1);
    EXPECT_EQ(manager_->OpenGeocoder(), 0) << "one geocoder at a time";
    EXPECT_NE(manager_->GetGeocoderHandle(), nullptr);
    const auto calls = vuzhook::Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), c.call), calls.end()) << c.call;
    EXPECT_EQ(manager_->CloseGeocoder(), 1);
    EXPECT_EQ(manager_->GetGeocoderHandle(), nullptr);
  }
}

TEST_F(GeocodingTest, ARefusedOpenLeavesNoGeocoder) {
  vuzhook::SetResult("MAP_OpenGeocoder", MAP_ERR_PARAM);
  EXPECT_EQ(manager_->OpenGeocoder(), 0);
  vuzhook::ClearResults();
  EXPECT_EQ(manager_->GetGeocoderHandle(), nullptr);
  EXPECT_EQ(manager_->OpenGeocoder(), 1) << "a later start opens it";
}

TEST_F(GeocodingTest, AddressAndCityComeFromTheServer) {
  manager_->SetMapTypeOverride(1);
  manager_->OpenGeocoder();
  CString address, city;
  EXPECT_EQ(manager_->GetAddress(kParisLng, kParisLat, address), 1);
  EXPECT_EQ(address, L"France");
  EXPECT_EQ(manager_->GetCity(kParisLng, kParisLat, city), 1);
  EXPECT_EQ(city, L"France");
  // The point is longitude -150, latitude 0. The output keeps its old text when no address is
  // found.
  CString sea = L"unchanged";
  EXPECT_EQ(manager_->GetAddress(-150000000, 0, sea), 0) << "mid-ocean has no address";
  EXPECT_EQ(sea, L"unchanged");
}

// A known address never waits: the first ask starts a background look-up,
// a later one has the answer; a point without one is not asked again at once.
TEST_F(GeocodingTest, AKnownAddressIsAnsweredWithoutWaiting) {
  manager_->SetMapTypeOverride(1);
  manager_->OpenGeocoder();
  vuzhook::ClearCalls();
  CString address;
  EXPECT_EQ(manager_->GetKnownAddress(kParisLng, kParisLat, address), 0);
  EXPECT_EQ(manager_->GetKnownAddress(-150000000, 0, address), 0);
  EXPECT_EQ(CallsNamed("MAP_GetCeoAddress"), 0u);
  EXPECT_EQ(CallsNamed("MAP_GeocoderAddress"), 2u);
  bool found = false;
  // Polls at most 200 times with 50 ms between, about 10 seconds, and ends at the first hit. The
  // count of 2 further down shows that polling starts no new look-ups.
  for (int n = 0; n < 200 && !found; ++n) {
    found = manager_->GetKnownAddress(kParisLng, kParisLat, address) == 1;
    if (!found) Sleep(50);
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(address, L"France");
  EXPECT_EQ(manager_->GetKnownAddress(-150000000, 0, address), 0) << "mid-ocean has no address";
  EXPECT_EQ(CallsNamed("MAP_GeocoderAddress"), 2u) << "nothing asked twice within the minute";
  EXPECT_EQ(CallsNamed("MAP_GetCeoAddress"), 0u);
}

TEST_F(GeocodingTest, EachRequestIsAnsweredOnceWithItsOwnValues) {
  manager_->SetMapTypeOverride(1);
  manager_->OpenGeocoder();
  int first = 0, second = 0;
  EXPECT_EQ(manager_->ParseAddress(&Inbox::OnAnswer, &inbox_, &first, kParisLng, kParisLat), 1);
  EXPECT_EQ(manager_->ParseAddress(&Inbox::OnAnswer, &inbox_, &second, kParisLng, kParisLat), 1);
  EXPECT_EQ(manager_->ParseAddress(nullptr, nullptr, nullptr, kParisLng, kParisLat), 1) << "no callback is asked";
  ASSERT_TRUE(inbox_.WaitFor(2));
  manager_->CloseGeocoder();
  std::lock_guard<std::mutex> guard(inbox_.lock);
  // Catches a request answered twice, which WaitFor(2) alone would let through.
  ASSERT_EQ(inbox_.answers.size(), 2u);
  std::vector<void*> users;
  for (const Answer& answer : inbox_.answers) {
    EXPECT_EQ(answer.found, 1);
    EXPECT_EQ(answer.address, L"France");
    users.push_back(answer.user);
  }
  // Answers may arrive in either order, so both lists are sorted before they are compared.
  std::sort(users.begin(), users.end());
  std::vector<void*> expected{&first, &second};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(users, expected);
}

// A slow geocoder has its hands full with background look-ups: a request
// for a row on screen goes next, before the ones that waited longer; a point
// within a few metres of one found is answered at once, asking nobody.
TEST_F(GeocodingTest, ARequestOnScreenGoesFirstAndANearPointIsKnown) {
  manager_->SetMapTypeOverride(1);
  manager_->OpenGeocoder();
  // Slowed before the first request, so that the queue is still full when the on-screen one comes
  // in; with quick answers the order would prove nothing.
  sim_.SetDelay(300);
  constexpr int kBackground = 12;
  int background[kBackground] = {};
  for (int n = 0; n < kBackground; ++n) {
    // Steps of 0.001 degree, some 73 m here, keep the points far enough apart that none is
    // answered from another's result.
    ASSERT_EQ(manager_->ParseAddress(&Inbox::OnAnswer, &inbox_, &background[n], kParisLng + (n + 1) * 1000, kParisLat,
                                     CGPSAddreeParseManager::PRIORITY_BACKGROUND),
              1);
  }
  int onScreen = 0;
  ASSERT_EQ(manager_->ParseAddress(&Inbox::OnAnswer, &inbox_, &onScreen, kParisLng, kParisLat + 20000), 1);
  // With kInFlight at 4, for example, 13 requests leave 13 - 4 = 9 waiting.
  EXPECT_EQ(manager_->GetWaitingCount(), kBackground + 1 - CGPSAddreeParseManager::kInFlight);
  ASSERT_TRUE(inbox_.WaitFor(kBackground + 1));
  {
    // The block frees the lock before the next ParseAddress, which runs OnAnswer before it returns
    // and would otherwise never get the lock.
    std::lock_guard<std::mutex> guard(inbox_.lock);
    const auto shown = std::find_if(inbox_.answers.begin(), inbox_.answers.end(),
                                    [&](const Answer& answer) { return answer.user == &onScreen; });
    ASSERT_NE(shown, inbox_.answers.end());
    // Started as soon as the geocoder had room, it is answered with the
    // second of the four rounds the 13 requests take, not the last.
    EXPECT_LT(shown - inbox_.answers.begin(), 2 * CGPSAddreeParseManager::kInFlight);
    EXPECT_EQ(shown->address, L"France");
  }
  EXPECT_EQ(manager_->GetWaitingCount(), 0);

  const size_t asked = CallsNamed("MAP_GeocoderAddress");
  int near = 0;
  // 30 and 40 millionths off the on-screen point are about 2.2 m east and 4.4 m north, so some 5 m
  // in all.
  ASSERT_EQ(manager_->ParseAddress(&Inbox::OnAnswer, &inbox_, &near, kParisLng + 30, kParisLat + 20040), 1);
  std::lock_guard<std::mutex> guard(inbox_.lock);
  ASSERT_EQ(inbox_.answers.size(), static_cast<size_t>(kBackground + 2)) << "answered before the call returned";
  EXPECT_EQ(inbox_.answers.back().user, &near);
  EXPECT_EQ(inbox_.answers.back().address, L"France");
  EXPECT_EQ(CallsNamed("MAP_GeocoderAddress"), asked);
}

TEST_F(GeocodingTest, ARefusedStartOrADisabledManagerStartsNothing) {
  manager_->OpenGeocoder();
  vuzhook::SetResult("MAP_GeocoderAddress", MAP_ERR_PARAM);
  EXPECT_EQ(manager_->ParseAddress(&Inbox::OnAnswer, &inbox_, nullptr, kParisLng, kParisLat), 0);
  vuzhook::ClearResults();
  manager_->SetEnabled(FALSE);
  // Drops the refused attempt above. The geocoder is still open, so the disabled flag alone must
  // stop the next request.
  vuzhook::ClearCalls();
  EXPECT_EQ(manager_->ParseAddress(&Inbox::OnAnswer, &inbox_, nullptr, kParisLng, kParisLat), 0);
  EXPECT_EQ(CallsNamed("MAP_GeocoderAddress"), 0u);
}

}  // namespace
