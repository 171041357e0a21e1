#include "UnitText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "Language.h"
#include "LanguageTestFolder.h"

namespace {

// A raw GPS state record with the fields these texts read.
class GpsRecord {
 public:
  GpsRecord() { std::memset(m_bytes, 0, sizeof(m_bytes)); }
  template <class T>
  void Set(size_t offset, T value) {
    std::memcpy(m_bytes + offset, &value, sizeof(value));
  }
  const _GPSVehicleState& State() const { return *reinterpret_cast<const _GPSVehicleState*>(m_bytes); }

 private:
  alignas(8) unsigned char m_bytes[104];
};

class UnitTextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new LanguageTestFolder;
    s_folder->Write("english",
                    "[STRING]\n20077=North\n20078=Northeast\n20084=Northwest\n20085=Invalid\n10525=Failed:\n"
                    "10528=Expired\n10534=Unknown\n10556=Offline\n19993=Input\n27002=Alarm\n");
    CLanguage::GetInstance()->SetLangFile(s_folder->File(L"english").c_str());
  }
  static void TearDownTestSuite() { delete s_folder; }
  static LanguageTestFolder* s_folder;
};
LanguageTestFolder* UnitTextTest::s_folder = nullptr;

TEST_F(UnitTextTest, SpeedAndDirection) {
  GpsRecord record;
  record.Set<uint32_t>(36, 0x3FFF);
  EXPECT_EQ(GetSpeedText(record.State()), CString(L"1638.30 km/h"));
  EXPECT_EQ(GetSpeedDirectionText(record.State()), CString(L"0(Invalid)"));
  record.Set<uint32_t>(48, 1);
  record.Set<int32_t>(72, 114000000);
  record.Set<int32_t>(76, 22500000);
  record.Set<uint32_t>(44, 0x1000 | 350);
  EXPECT_EQ(GetSpeedDirectionText(record.State()), CString(L"1638.30 km/h(North)"));
  EXPECT_EQ(GetPositionText(record.State()), CString(L"22.500000, 114.000000"));
}

TEST_F(UnitTextTest, SpeedInOtherUnitsIsDividedInDoublePrecision) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  config->SetFolder(s_folder->Windows().c_str(), s_folder->Windows().c_str());
  struct {
    int unit;
    float kmh;
    const wchar_t* text;
  } const cases[] = {{1, 229.8f, L"142.80 mp/h"}, {1, 883.9f, L"549.25 mp/h"}, {2, 100.0f, L"54.00 kn"}};
  for (const auto& c : cases) {
    config->SetSpeedUnit(c.unit);
    EXPECT_EQ(FormatSpeed(c.kmh), CString(c.text)) << c.kmh;
  }
  config->SetSpeedUnit(0);
}

TEST_F(UnitTextTest, HeadingSectors) {
  const int cases[][2] = {{22, 0}, {23, 1}, {337, 7}, {338, 0}, {359, 0}};
  for (const auto& c : cases) EXPECT_EQ(GetDirectionSector(c[0]), c[1]) << c[0];
}

TEST_F(UnitTextTest, MicroDegreesTruncateAndRefuseWhatDoesNotFit) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {{"114.0000009", 114000000}, {"-22.5000009", -22500000}, {"abc", 0},
               {"-2147.4836", -2147483600}, {"2147.5", 0}, {"-1e300", 0}, {"nan", 0}, {"inf", 0}};
  for (const auto& c : cases) EXPECT_EQ(ParseMicroDegrees(c.text), c.expected) << c.text;
}

TEST_F(UnitTextTest, DurationsSizesAndTemperatures) {
  EXPECT_EQ(FormatSeconds(90061), CString(L"01:01:01"));
  EXPECT_EQ(FormatMegabytes(1572864), CString(L"1.500MB"));
  SetTemperatureUnit(1);
  EXPECT_EQ(FormatTemperature(250), CString(L"77.0℉"));
  EXPECT_EQ(FormatTemperature(0), CString(L"0.0℉"));
  SetTemperatureUnit(7);
  EXPECT_EQ(GetTemperatureUnit(), 1);
  SetTemperatureUnit(0);
  EXPECT_EQ(FormatTemperature(-50), CString(L"-5.0℃"));
  EXPECT_FALSE(IsPlausibleMove(1200, 20));
  EXPECT_TRUE(IsPlausibleMove(1190, 20));
}

TEST_F(UnitTextTest, PackedTimeTexts) {
  tagPackedTime packed = {0x12345678};
  EXPECT_FALSE(ParsePackedTime(L"2024-1-05 10:20:30", packed));
  EXPECT_EQ(packed.value, 0x12345678u);
  ASSERT_TRUE(ParsePackedTime(L"2000-01-01 00:00:00", packed));
  EXPECT_EQ(packed.YearField(), 0u);
  tagPackedTime later = packed;
  later.SetSecond(1);
  EXPECT_EQ(ComparePackedTime(later, packed), 1);
  EXPECT_EQ(FormatSystemTime(PackedTimeToSystemTime(later)), CString(L"2000-01-01 00:00:01"));
}

TEST_F(UnitTextTest, CodeTexts) {
  EXPECT_EQ(GetErrorCodeText(0), CString(L"Unknown"));
  EXPECT_EQ(GetErrorCodeText(8), CString(L"Unknown"));
  EXPECT_EQ(GetErrorCodeText(-2), CString(L"Offline"));
  EXPECT_EQ(GetErrorMessage(3), CString(L"Failed:Expired"));
  EXPECT_EQ(GetAlarmTypeText(5), CString(L"摄像头遮挡"));
  EXPECT_EQ(GetAlarmTypeName(5), CString(L"Alarm"));
  EXPECT_TRUE(GetAlarmTypeText(1).IsEmpty());
  EXPECT_EQ(GetAlarmTypeText(20), CString(L"IO_2 Input"));
  EXPECT_EQ(GetNetTypeText(4), CString(L"unknow net type"));
}

}  // namespace
