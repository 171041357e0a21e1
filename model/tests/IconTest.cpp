#include <gtest/gtest.h>

#include <vector>

#include "ConfigSelvoINI.h"
#include "DevMDVR.h"
#include "MgrDevIcon.h"
#include "ModelTestSupport.h"
#include "VehicleBase.h"

namespace {

struct IconCase {
  const char* name;
  int status1;
  int status2;
  int status3;
  int parkTime;
  int alarmText;
  int ioEnabled;
  int expected;
};

class Classify : public ::testing::TestWithParam<IconCase> {};

constexpr int kFix = 1, kAcc = 1 << 1, kStopped = 1 << 13;

}  // namespace

TEST_P(Classify, IconStateOfAnOnlineVehicle) {
  const IconCase c = GetParam();
  modeltest::UseTempConfigFolder();
  CConfigSelvoINI::GetInstance()->SetIoNameEnable(c.ioEnabled);
  CVehicleBase vehicle;
  CDevMDVR device;
  _GPSDeviceInfo info = {};
  info.nOnline = 1;
  strcpy(info.szDevIDNO, "D");
  device.SetDevInfo(info);
  vehicle.AddDevice(&device);
  _GPSVehicleState s = modeltest::State("D", modeltest::Packed(2024, 1, 1, 0, 0, 0));
  s.Gps.nStatus[0] = c.status1;
  s.Gps.nStatus[1] = c.status2;
  s.Gps.nStatus[2] = c.status3;
  s.Gps.nLongitude = 1;
  s.Gps.nLatitude = 1;
  s.Gps.nParkTime = c.parkTime;
  vehicle.UpdateStatus(&s, 1);
  EXPECT_EQ(c.expected, CMgrDevIcon::ClassifyVehicle(&vehicle, c.alarmText)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Icon, Classify,
    ::testing::Values(IconCase{"io word 3 bit 16 before alarm", kFix, 0, 1 << 16, 0, 1, 1, 6},
                      IconCase{"io ignored when disabled", kFix | (1 << 20), 0, 0, 0, 0, 0, 2},
                      IconCase{"alarm without fix", 0, 0, 0, 0, 1, 0, 0},
                      IconCase{"no fix", 0, 0, 0, 0, 0, 0, 3},
                      IconCase{"bit 18 makes position unusable", kFix, 1 << 18, 0, 0, 0, 0, 3},
                      IconCase{"moving with acc off", kFix, 0, 0, 0, 0, 0, 2},
                      IconCase{"stopped acc off", kFix | kStopped, 0, 0, 0, 0, 0, 4},
                      IconCase{"parked 180 s", kFix | kStopped | kAcc, 0, 0, 180, 0, 0, 2},
                      IconCase{"parked 181 s", kFix | kStopped | kAcc, 0, 0, 181, 0, 0, 5}));

namespace {

class RecordingTarget : public ITreeImageTarget {
 public:
  int AddBitmapFile(const CString& path, COLORREF) override {
    if (path.Find(L"group.bmp") >= 0) return 0;
    images.push_back(path);
    return 1;
  }
  void AddPlaceholder(COLORREF) override { images.push_back(L"<placeholder>"); }
  std::vector<CString> images;
};

}  // namespace

TEST(Icon, MissingBitmapKeepsItsPlaceSoLaterIndexesHold) {
  RecordingTarget target;
  CMgrDevIcon::LoadTreeImages(&target, L"/theme/");
  ASSERT_EQ(static_cast<size_t>(CMgrDevIcon::TREE_IMAGE_COUNT), target.images.size());
  EXPECT_EQ(CString(L"<placeholder>"), target.images[1]);
  EXPECT_EQ(CString(L"/theme/chn_normal.bmp"), target.images[5]);
  EXPECT_EQ(CString(L"/theme/1_alarm.bmp"), target.images[15]);
  EXPECT_EQ(CString(L"/theme/16_parkaccon.bmp"), target.images[174]);
  EXPECT_EQ(CString(L"/theme/3_stopaccon.bmp"), target.images[15 + 20 + 5]);
}

TEST(Icon, ChannelImageFollowsRecordingThenShowing) {
  const struct {
    int recordAsked, recording, shown, image;
  } cases[] = {{1, 1, 0, 7}, {1, 0, 0, 9}, {1, 0, 1, 9}, {0, 1, 1, 8}, {0, 0, 0, 5}, {0, 1, 0, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(CMgrDevIcon::GetChannelImage(c.recordAsked, c.recording, c.shown), c.image)
        << c.recordAsked << c.recording << c.shown;
  }
}

// An icon type the server sends without a set of pictures takes the first set.
TEST(VehicleImage, IconTypesWithoutPicturesTakeTheFirstSet) {
  modeltest::UseTempConfigFolder();
  const auto image = [](int iconType) {
    CVehicleBase vehicle;
    _GPSVehicleInfo info = {};
    info.ucIcon = static_cast<uint8_t>(iconType);
    vehicle.SetVehicleInfo(&info);
    return CMgrDevIcon::GetVehicleImage(&vehicle);
  };
  const int first = image(1);
  EXPECT_GE(first, CMgrDevIcon::FIRST_VEHICLE_IMAGE);
  EXPECT_EQ(image(2), first + CMgrDevIcon::IMAGES_PER_ICON_TYPE);
  for (int type : {0, 17, 255}) EXPECT_EQ(image(type), first) << type;
}
