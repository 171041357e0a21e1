#include "FleetRecordHelpers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "MgrConfig.h"
#include "qt/ScratchFolder.h"

namespace {

const char kUtf8Zhong[] = "\xE4\xB8\xAD";  // one character, two bytes in code page 936
const char kAnsiZhong[] = "\xD6\xD0";

std::string Field(const void* record, size_t offset, size_t size) {
  const char* field = static_cast<const char*>(record) + offset;
  return std::string(field, strnlen(field, size));
}

void Put(void* record, size_t offset, const std::string& bytes) {
  std::memcpy(static_cast<char*>(record) + offset, bytes.data(), bytes.size());
}

_GPSVehicleInfo VehicleWithCounts(int channels, int ios, int sensors) {
  _GPSVehicleInfo vehicle = {};
  vehicle.ucChnCount = static_cast<uint8_t>(channels);
  vehicle.ucIoCount = static_cast<uint8_t>(ios);
  vehicle.ucTempSensorCount = static_cast<uint8_t>(sensors);
  return vehicle;
}

TEST(VehicleToDeviceRecordTest, NumberListsFollowTheCounts) {
  const _GPSVehicleInfo vehicle = VehicleWithCounts(4, 2, 0);
  _GPSDeviceInfo device;
  std::memset(&device, 0xFF, sizeof(device));
  VehicleToDeviceRecord(&device, &vehicle);
  EXPECT_STREQ(device.szChnList, "1,2,3,4");
  EXPECT_STREQ(device.szIoList, "1,2");
  EXPECT_STREQ(device.szIo2List, "1,2");
  EXPECT_STREQ(device.szTempList, "");
  EXPECT_EQ(Field(&device, offsetof(_GPSDeviceInfo, szText), sizeof(device.szText)), "");
}

TEST(VehicleToDeviceRecordTest, LongChannelListIsCutAfterTheLastWholeNumber) {
  const std::string sixteen = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16";
  ASSERT_EQ(sixteen.size(), 38u);
  for (int channels : {16, 17, 40}) {
    const _GPSVehicleInfo vehicle = VehicleWithCounts(channels, 0, 0);
    _GPSDeviceInfo device = {};
    VehicleToDeviceRecord(&device, &vehicle);
    EXPECT_EQ(std::string(device.szChnList), sixteen) << channels;
  }
}

TEST(VehicleToDeviceRecordTest, CopiesIdentitySettingsAndTheVehicleTail) {
  _GPSVehicleInfo vehicle = VehicleWithCounts(1, 0, 0);
  vehicle.nID = 42;
  Put(&vehicle, offsetof(_GPSVehicleInfo, szName), std::string(32, 'N'));
  Put(&vehicle, offsetof(_GPSVehicleInfo, szIDNO), "IDNO-1");
  Put(&vehicle, offsetof(_GPSVehicleInfo, szSimCard), "13800000000");
  vehicle.nModule = 0x1F;
  vehicle.nDevType = 3;
  vehicle.nDevSubType = 7;
  vehicle.nOnline = 1;
  vehicle.nMapLng = 114000000;
  vehicle.nMapLat = -22000000;
  for (size_t offset = 200; offset < 208; ++offset) reinterpret_cast<uint8_t*>(&vehicle)[offset] = 0x10 + (offset - 200);
  for (size_t offset = 232; offset < sizeof(vehicle); ++offset) reinterpret_cast<uint8_t*>(&vehicle)[offset] = offset & 0xFF;

  _GPSDeviceInfo device = {};
  VehicleToDeviceRecord(&device, &vehicle);

  EXPECT_EQ(device.nID, 42);
  EXPECT_EQ(std::string(device.szVehiIDNO, 32), std::string(32, 'N'));
  EXPECT_STREQ(device.szDevIDNO, "IDNO-1");
  EXPECT_STREQ(device.szSimCard, "13800000000");
  EXPECT_EQ(device.nModule, 0x1F);
  EXPECT_EQ(device.nDevType, 3);
  EXPECT_EQ(device.nDevSubType, 7);
  EXPECT_EQ(device.nOnline, 1);
  EXPECT_EQ(device.nMapLng, 114000000);
  EXPECT_EQ(device.nMapLat, -22000000);
  EXPECT_EQ(device.ucMainDev, 1);
  const uint8_t settings[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x16, 0x17};  // byte 205 is not a setting
  EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(&device) + 257, settings, sizeof(settings)), 0);
  EXPECT_EQ(std::memcmp(device.ucVehiPart, reinterpret_cast<uint8_t*>(&vehicle) + 232, sizeof(device.ucVehiPart)), 0);
}

struct TextFieldCase {
  int32_t layout;  // the value at offset 84
  size_t offset;
  size_t size;
  bool converted;
};

TEST(VehicleRecordToAnsiTest, ConvertsTheTextFieldsOfTheLayout) {
  const TextFieldCase cases[] = {
      {7, 4, 32, true},      {7, 36, 32, true},     {7, 68, 16, true},     {7, 106, 94, true},
      {7, 236, 16, false},   {7, 233, 19, false},   {1, 236, 16, true},    {1, 412, 16, true},
      {1, 428, 16, true},    {1, 604, 16, true},    {1, 620, 16, true},    {1, 684, 16, true},
      {1, 780, 16, true},    {1, 796, 16, false},   {16, 232, 16, true},   {16, 488, 16, true},
      {16, 664, 16, true},   {16, 680, 16, true},   {16, 760, 16, true},   {16, 780, 16, false},
      {256, 233, 19, true},  {256, 252, 16, true},  {256, 268, 64, true},  {256, 332, 256, true},
      {256, 600, 16, false}, {3, 232, 16, false},
  };
  for (const TextFieldCase& c : cases) {
    _GPSVehicleInfo in = {};
    in.nDevType = c.layout;
    in.nID = 99;
    Put(&in, c.offset, std::string(kUtf8Zhong) + "x");
    _GPSVehicleInfo out;
    VehicleRecordToAnsi(&out, &in);
    const std::string expected = std::string(c.converted ? kAnsiZhong : kUtf8Zhong) + "x";
    EXPECT_EQ(Field(&out, c.offset, c.size), expected) << "layout " << c.layout << " offset " << c.offset;
    EXPECT_EQ(out.nID, 99);
    EXPECT_EQ(out.nDevType, c.layout);
  }
}

TEST(VehicleRecordToAnsiTest, ConvertedTextStaysTerminatedWithinItsField) {
  _GPSVehicleInfo in = {};
  Put(&in, offsetof(_GPSVehicleInfo, szSimCard), std::string(16, '7'));
  in.nDevType = 1;
  _GPSVehicleInfo out;
  VehicleRecordToAnsi(&out, &in);
  EXPECT_EQ(std::string(out.szSimCard), std::string(15, '7'));
  EXPECT_EQ(out.nDevType, 1);
}

TEST(MarkerPicturePathTest, OneSeparatorBetweenFolderAndPicture) {
  const std::string configHome = qt::MakeScratchFolder("fleethelpers-appdata");
  setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
  CMgrConfig* config = CMgrConfig::GetInstance();
  config->InitFolders(1, L"user", L"server");
  ASSERT_TRUE(config->GetAppDataFolder().Find(CString(configHome.c_str())) == 0) << "the data folder was fixed earlier";
  const CString folder = config->GetMarkerPictureFolder();
  ASSERT_EQ(folder.Right(1), CString(L"\\"));
  EXPECT_EQ(GetMarkerPicturePath(17), folder + L"17.jpg");
}

}  // namespace
