#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "SimServer.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"

namespace fs = std::filesystem;

namespace {

struct Answer {
  int found;
  std::wstring address;
  int code;
  void* request;
};

struct Answers {
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<Answer> list;

  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> guard(lock);
    return arrived.wait_for(guard, std::chrono::seconds(10), [&] { return list.size() >= count; });
  }
};

void OnAnswer(int found, const wchar_t* address, int code, void* request, int, void* user) {
  auto* answers = static_cast<Answers*>(user);
  {
    std::lock_guard<std::mutex> guard(answers->lock);
    answers->list.push_back({found, address != nullptr ? address : L"", code, request});
  }
  answers->arrived.notify_all();
}

class GeocoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vuzedar-geo-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    vuzhook::SetPinFile((dir_ / "pins").string());
    StartSim({});
    vuzhook::SetGeocoderTimeout(3000);
    MAP_InitLangague(L"zh_CN");
    // Kind 1: positions in WGS-84, so the test's points are the boundaries' own.
    ASSERT_EQ(MAP_OpenGeocoder(1, 100, 1, &geocoder_), 0);
    ASSERT_EQ(MAP_SetGeocoderCBEx(geocoder_, &answers_, OnAnswer), 0);
  }

  void TearDown() override {
    if (geocoder_ != nullptr) {
      EXPECT_EQ(MAP_CloseGeocoder(geocoder_), 0);
    }
    sim_.reset();
    MAP_InitLangague(L"zh_CN");
    fs::remove_all(dir_);
  }

  // A sim in another data folder makes and shows another certificate.
  void StartSim(qorvisim::SimSettings settings, unsigned short port = 0, const char* dataFolder = "sim") {
    sim_.reset();
    qorvisim::SimOptions options;
    options.port = port;
    options.dataDir = (dir_ / dataFolder).string();
    const char* program = std::getenv("QORVI_PROGRAM_DIR");
    options.mapDataDir = std::string(program != nullptr ? program : ".") + "/MapData";
    settings.pushIntervalMs = 0;
    settings.alarmPerMille = 0;
    options.settings = settings;
    sim_ = std::make_unique<qorvisim::SimServer>(qorvisim::Fleet::Generate(2, 1, "pw-not-used"), options);
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    ASSERT_EQ(MAP_SetMapIPPort(L"127.0.0.1", sim_->Port()), 0);
  }

  int Address(const wchar_t* lng, const wchar_t* lat, std::wstring* text) {
    wchar_t buffer[260] = {};
    int result = MAP_GetCeoAddress(geocoder_, lng, lat, buffer, 259);
    *text = buffer;
    return result;
  }

  fs::path dir_;
  std::unique_ptr<qorvisim::SimServer> sim_;
  HGEOCODER geocoder_ = nullptr;
  Answers answers_;
};

TEST_F(GeocoderTest, PointsGiveTheAddressOfTheRegionProvinceAndNearestCityThatHoldThem) {
  struct Case {
    const wchar_t* lng;
    const wchar_t* lat;
    bool chinese;
    int result;
    const wchar_t* address;
  } cases[] = {
      {L"113.260000", L"23.130000", true, 0, L"中国广东省广州，距广州1.8公里"},
      {L"113.260000", L"23.130000", false, 0, L"1.8 km from Guangzhou, Guangdong, China"},
      {L"116.400000", L"39.900000", true, 0, L"中国北京市，距北京0.9公里"},  // the city only repeats the province
      {L"83.000000", L"39.500000", true, 0, L"中国新疆维吾尔自治区"},  // no city within 100 km
      {L"139.690000", L"35.690000", true, 0, L"日本"},
      {L"2.350000", L"48.860000", false, 0, L"France"},
      {L"-150.000000", L"0.000000", true, MAP_GEO_NOT_FOUND, L""},
  };
  for (const Case& c : cases) {
    MAP_InitLangague(c.chinese ? L"zh_CN" : L"en_US");
    std::wstring text;
    EXPECT_EQ(Address(c.lng, c.lat, &text), c.result) << c.lng;
    EXPECT_EQ(text, c.address) << c.lng;
  }
  wchar_t city[16] = {};
  MAP_InitLangague(L"zh_CN");
  EXPECT_EQ(MAP_GetCeoCity(geocoder_, L"113.26", L"23.13", city, 16), 0);
  EXPECT_STREQ(city, L"广州");
  wchar_t tiny[2] = {};
  EXPECT_EQ(MAP_GetCeoAddress(geocoder_, L"113.26", L"23.13", tiny, 2), 0);
  EXPECT_EQ(tiny[1], L'\0') << "the answer is cut to the buffer";
}

TEST_F(GeocoderTest, AsynchronousRequestsAnswerThroughTheCallback) {
  int first = 0, second = 0;
  ASSERT_EQ(MAP_GeocoderAddress(geocoder_, L"116.4", L"39.9", &first), 0);
  ASSERT_EQ(MAP_GeocoderAddress(geocoder_, L"116.4", L"39.9", &second), 0);
  EXPECT_EQ(MAP_GeocoderAddress(geocoder_, L"x", L"39.9", &first), MAP_ERR_PARAM);
  ASSERT_TRUE(answers_.WaitFor(2));
  std::lock_guard<std::mutex> guard(answers_.lock);
  EXPECT_EQ(answers_.list[0].request, &first);
  EXPECT_EQ(answers_.list[1].request, &second);
  for (const Answer& a : answers_.list) {
    EXPECT_EQ(a.found, 1);
    EXPECT_EQ(a.address, L"中国北京市，距北京0.9公里");
  }
}

TEST_F(GeocoderTest, ServerFailuresBecomeFailureCodesNeverAHang) {
  std::wstring text;
  qorvisim::SimSettings refusing;
  refusing.geocodeResult = 3;
  StartSim(refusing);
  EXPECT_EQ(Address(L"100.1", L"30.1", &text), MAP_GEO_FAILED);

  qorvisim::SimSettings slow;
  slow.geocodeDelayMs = 3000;
  StartSim(slow);
  vuzhook::SetGeocoderTimeout(150);
  EXPECT_EQ(Address(L"100.2", L"30.2", &text), MAP_GEO_TIMEOUT);

  sim_->Stop();
  EXPECT_EQ(Address(L"100.3", L"30.3", &text), MAP_GEO_FAILED);
  int request = 0;
  ASSERT_EQ(MAP_GeocoderAddress(geocoder_, L"100.4", L"30.4", &request), 0);
  ASSERT_TRUE(answers_.WaitFor(1));
  std::lock_guard<std::mutex> guard(answers_.lock);
  EXPECT_EQ(answers_.list[0].found, 0);
  EXPECT_EQ(answers_.list[0].code, MAP_GEO_FAILED);
}

// The geocoder trusts the server as the session library does: the first
// certificate seen is pinned, a different one is refused with a log line, and
// once the pin is removed the new one is pinned in its turn.
TEST_F(GeocoderTest, TheServerIsTrustedByItsPinnedCertificate) {
  std::wstring text;
  ASSERT_EQ(Address(L"116.40", L"39.90", &text), 0);
  const unsigned short port = sim_->Port();
  const std::string endpoint = "127.0.0.1:" + std::to_string(port);
  std::string pins;
  std::getline(std::ifstream(dir_ / "pins"), pins);
  EXPECT_EQ(pins.rfind(endpoint + " ", 0), 0u) << pins;
  EXPECT_EQ(pins.size(), endpoint.size() + 1 + 64) << pins;

  StartSim({}, port, "other-sim");
  vuzhook::ClearLog();
  EXPECT_EQ(Address(L"116.41", L"39.91", &text), MAP_GEO_FAILED);
  auto lines = vuzhook::LogLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find("certificate of " + endpoint + " changed") != std::string::npos;
  }));

  fs::remove(dir_ / "pins");
  EXPECT_EQ(Address(L"116.42", L"39.92", &text), 0);
  std::string repinned;
  std::getline(std::ifstream(dir_ / "pins"), repinned);
  EXPECT_EQ(repinned.rfind(endpoint + " ", 0), 0u);
  EXPECT_NE(repinned, pins);
}

TEST_F(GeocoderTest, ClosedOrUnknownGeocodersFail) {
  HGEOCODER other = nullptr;
  ASSERT_EQ(MAP_OpenGeocoder(0, 10, 1, &other), 0);
  EXPECT_EQ(MAP_CloseGeocoder(other), 0);
  wchar_t buffer[8];
  EXPECT_EQ(MAP_GetCeoAddress(other, L"116", L"39", buffer, 8), MAP_ERR_HANDLE);
  EXPECT_EQ(MAP_CloseGeocoder(other), MAP_ERR_HANDLE);
  EXPECT_EQ(MAP_SetMapIPPort(L"bad host;rm", 80), MAP_ERR_PARAM);
}

}  // namespace
