#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "DevDvs.h"
#include "DevMDVR.h"
#include "FactoryDevice.h"
#include "ModelTestSupport.h"
#include "SvrVersion.h"
#include "VehicleBase.h"

namespace {

_GPSDeviceInfo DeviceRecord(const char* idno, const char* channels) {
  _GPSDeviceInfo info = {};
  info.nID = 7;
  strncpy(info.szDevIDNO, idno, sizeof(info.szDevIDNO) - 1);
  strncpy(info.szChnList, channels, sizeof(info.szChnList) - 1);
  return info;
}

struct ListCase {
  const char* list;
  int count;
  int absentKey;
};

class ChannelList : public ::testing::TestWithParam<ListCase> {};

}  // namespace

TEST_P(ChannelList, MapsEveryNumberOnce) {
  CDevMDVR device;
  device.SetDevInfo(DeviceRecord("D1", GetParam().list));
  EXPECT_EQ(GetParam().count, device.GetChannelCount());
  EXPECT_EQ(-1, device.GetChannelMapValue(GetParam().absentKey));
}

INSTANTIATE_TEST_SUITE_P(Device, ChannelList,
                         ::testing::Values(ListCase{"", 1, 1}, ListCase{"1,2,", 3, 3}, ListCase{"1,1,2", 2, 0},
                                           ListCase{"1,2,3,4", 4, 0}, ListCase{"9,8,7,6,5,4,3,2,1", 9, 10},
                                           ListCase{"-3,12,x7,007", 4, 5},
                                           ListCase{" 7,+8,07,8 ,123456789,1234567890", 4, 9}));

// The three lists share one small array: a number of one list must never
// be found in another, whether the array is held in place or on the heap.
TEST(Device, ChannelAndIoListsAnswerOnlyForTheirOwnNumbers) {
  struct Case {
    const char* channels;
    const char* ios;
    const char* ios2;
    std::set<int> channelSet, ioSet, io2Set;
  };
  const Case cases[] = {
      {"1,2", "3", "4", {1, 2}, {3}, {4}},
      {"1,2,3,4,5,6,7,8", "11,12,13", "21", {1, 2, 3, 4, 5, 6, 7, 8}, {11, 12, 13}, {21}},
      {"1", "17,16,15,14,13,12,11", "22,21", {1}, {11, 12, 13, 14, 15, 16, 17}, {21, 22}},
  };
  for (const Case& lists : cases) {
    CDevMDVR device;
    _GPSDeviceInfo info = DeviceRecord("D1", lists.channels);
    strncpy(info.szIoList, lists.ios, sizeof(info.szIoList) - 1);
    strncpy(info.szIo2List, lists.ios2, sizeof(info.szIo2List) - 1);
    device.SetDevInfo(info);
    SCOPED_TRACE(lists.channels);
    EXPECT_EQ(static_cast<int>(lists.ioSet.size()), device.GetIoCount());
    for (int number = 0; number <= 30; ++number) {
      EXPECT_EQ(lists.channelSet.count(number) == 1, device.HasChannel(number) != 0) << number;
      EXPECT_EQ(lists.ioSet.count(number) == 1, device.HasIo(number) != 0) << number;
      EXPECT_EQ(lists.io2Set.count(number) == 1, device.HasIo2(number) != 0) << number;
    }
  }
  CDevMDVR device;
  device.SetDevInfo(DeviceRecord("D1", "1,2,3,4,5,6,7,8"));
  device.SetDevInfo(DeviceRecord("D1", "5"));
  EXPECT_EQ(1, device.GetChannelCount()) << "a new record replaces the old lists";
  EXPECT_TRUE(device.HasChannel(5));
  EXPECT_FALSE(device.HasChannel(1));
}

TEST(Device, EmptyChannelListHoldsChannelZero) {
  CDevMDVR device;
  device.SetDevInfo(DeviceRecord("D1", ""));
  EXPECT_EQ(0, device.GetChannelMapValue(0));
  EXPECT_TRUE(device.HasChannel(0));
}

TEST(Device, IoNamesFallBackToGeneratedNames) {
  CDevMDVR mdvr;
  _GPSDeviceInfo info = DeviceRecord("D1", "1");
  strcpy(reinterpret_cast<char*>(info.ucVehiPart) + (536 - 276), "Door");
  strcpy(reinterpret_cast<char*>(info.ucVehiPart) + (472 - 276) + 16, "Horn");
  mdvr.SetDevInfo(info);
  EXPECT_EQ(CString(L"Door"), mdvr.GetIoNameText(0));
  EXPECT_EQ(CString(L"Horn"), mdvr.GetIoNameText(9));
  EXPECT_EQ(CString(L"IO_ 2"), mdvr.GetIoNameText(1));
  EXPECT_EQ(CString(L"IO_ 13"), mdvr.GetIoNameText(12));

  CDevDvs dvs;
  _GPSDeviceInfo dvsInfo = DeviceRecord("D2", "1");
  strcpy(reinterpret_cast<char*>(dvsInfo.ucVehiPart) + (532 - 276) + 16 * 11, "Last");
  dvs.SetDevInfo(dvsInfo);
  EXPECT_EQ(CString(L"Last"), dvs.GetIoNameText(11));
  EXPECT_EQ(CString(L"IO_ 13"), dvs.GetIoNameText(12));
}

TEST(Device, PtzCommandsSetAndClearLightAndWiperBits) {
  CDevMDVR device;
  device.SetChannelState(14, 2);
  device.SetChannelState(16, 33);  // channel taken modulo 32
  EXPECT_EQ(1, device.GetChannelState(0, 2));
  EXPECT_EQ(1, device.GetChannelState(1, 1));
  EXPECT_EQ(0, device.GetChannelState(1, 2));
  EXPECT_EQ(0, device.GetChannelState(2, 2));
  device.SetChannelState(15, 2);
  device.SetChannelState(17, 1);
  device.SetChannelState(18, 3);
  EXPECT_EQ(0, device.GetChannelState(0, 2));
  EXPECT_EQ(0, device.GetChannelState(1, 1));
  EXPECT_EQ(0, device.GetChannelState(0, 3));
}

TEST(Device, FlagsAreIndependentBits) {
  CDevMDVR device;
  device.SetFlag1(1);
  device.SetFlag2(1);
  device.SetFlag2(0);
  EXPECT_FALSE(device.IsFlag2());
  EXPECT_TRUE(device.IsFlag1());
  EXPECT_FALSE(device.IsFlag3());
}

TEST(Device, ThreeFailedAddressResultsEmptyTheAddress) {
  CDevMDVR device;
  device.SetAddressText(L"Main St");
  device.OnAddressResult(0);
  device.OnAddressResult(0);
  device.OnAddressResult(1);
  device.OnAddressResult(0);
  device.OnAddressResult(0);
  EXPECT_EQ(CString(L"Main St"), device.GetAddressText());
  device.OnAddressResult(0);
  EXPECT_TRUE(device.GetAddressText().IsEmpty());
}

TEST(Device, CapabilitiesOnOlderServersAnswerTrue) {
  CDevMDVR device;
  _GPSDeviceInfo info = DeviceRecord("D1", "1");
  info.nModule = 1 << 7;
  device.SetDevInfo(info);
  CSvrVersion::Set(1);
  EXPECT_TRUE(device.HasVideo() && device.HasModule5() && device.HasModule6() && device.HasModule8());
  EXPECT_FALSE(device.HasModule7()) << "bit 0";
  CSvrVersion::Set(2);
  EXPECT_FALSE(device.HasVideo());
  EXPECT_TRUE(device.HasModule7());
  CSvrVersion::Set(0);
}

TEST(Device, SetOnlineNotifiesTheOwnerOnlyOnChange) {
  CVehicleBase vehicle;
  CDevMDVR device;
  vehicle.AddDevice(&device);
  device.SetOnline(0);
  EXPECT_EQ(0, vehicle.TestChangeFlag(CVehicleBase::CHANGE_ONLINE));
  device.SetOnline(1);
  EXPECT_EQ(1, vehicle.TestChangeFlag(CVehicleBase::CHANGE_ONLINE));
  EXPECT_EQ(1, vehicle.TestChangeFlag(CVehicleBase::CHANGE_RECOMPUTE_ICON));
}

TEST(Device, NetworkAddressBecomesDottedText) {
  CDevMDVR device;
  device.SetNetAddress(0x0100007F, 6608);  // 127.0.0.1 in network byte order
  EXPECT_EQ(CString(L"127.0.0.1"), device.GetNetAddress());
  EXPECT_EQ(6608, device.GetNetPort());
}

TEST(Device, FactoryPicksTheClassByDeviceType) {
  for (int type : {0, 1, 3, 4, 99}) {
    CDevBase* device = CFactoryDevice::Create(type);
    EXPECT_EQ(type == 3, dynamic_cast<CDevDvs*>(device) != nullptr) << type;
    EXPECT_EQ(type != 3, dynamic_cast<CDevMDVR*>(device) != nullptr) << type;
    CFactoryDevice::Destroy(device);
  }
  CFactoryDevice::Destroy(nullptr);
}
