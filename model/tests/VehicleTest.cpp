#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ConfigSelvoINI.h"
#include "DevMDVR.h"
#include "Language.h"
#include "MgrDevIcon.h"
#include "ModelTestSupport.h"
#include "VehicleBase.h"

using modeltest::Packed;
using modeltest::ValidState;

namespace {

CString Lang(int id) {
  modeltest::UseTestLanguage();
  CString text;
  return CLanguage::GetInstance()->GetText(text, id);
}

_GPSDeviceInfo DeviceRecord(int id, const char* idno, const char* channels, int online) {
  _GPSDeviceInfo info = {};
  info.nID = id;
  strncpy(info.szDevIDNO, idno, sizeof(info.szDevIDNO) - 1);
  strncpy(info.szChnList, channels, sizeof(info.szChnList) - 1);
  info.nOnline = online;
  return info;
}

class TwoDeviceVehicle : public ::testing::Test {
 protected:
  void SetUp() override {
    a.SetDevInfo(DeviceRecord(1, "VIDEO", "1,2", 1));
    b.SetDevInfo(DeviceRecord(2, "GPS", "3", 1));
    vehicle.AddDevice(&a);
    vehicle.AddDevice(&b);
  }
  CVehicleBase vehicle;
  CDevMDVR a;
  CDevMDVR b;
};

}  // namespace

TEST(Vehicle, ChannelNamesFallBackToGeneratedNames) {
  CVehicleBase vehicle;
  _GPSVehicleInfo info = {};
  info.ucChnCount = 14;
  strcpy(info.szChnName[0], "Front");
  strcpy(info.szChnName[3], "Rear");
  vehicle.SetVehicleInfo(&info);
  EXPECT_EQ(CString(L"Front"), vehicle.GetChannelName(0));
  EXPECT_EQ(CString(L"CH3"), vehicle.GetChannelName(2));
  EXPECT_EQ(CString(L"Rear"), vehicle.GetChannelName(3));
  EXPECT_EQ(CString(L"CH5"), vehicle.GetChannelName(4));
  EXPECT_EQ(CString(L"CH13"), vehicle.GetChannelName(12));
}

TEST(Vehicle, IoAndSensorNames) {
  CVehicleBase vehicle;
  _GPSVehicleInfo info = {};
  strcpy(info.szIoName[0], "Ignored");
  strcpy(info.szChnName[13], "Second");
  info.ucTempSensorCount = 6;
  strcpy(info.szTempSensorName[1], "Cab");
  vehicle.SetVehicleInfo(&info);
  EXPECT_EQ(Lang(31004), vehicle.GetIoName(0));
  EXPECT_EQ(CString(L"Second"), vehicle.GetIoName(9));
  EXPECT_EQ(CString(L"IO_ 3"), vehicle.GetIoName(2));
  EXPECT_EQ(CString(L"IO_ 13"), vehicle.GetIoName(12));
  EXPECT_EQ(CString(L"Cab"), vehicle.GetTempSensorName(1));
  CString generated;
  generated.Format(L"%s%d", static_cast<const wchar_t*>(Lang(39600)), 5);
  EXPECT_EQ(generated, vehicle.GetTempSensorName(4));
}

TEST(Vehicle, AnsiDisplayNameTakesTheLongerOfNameAndRemark) {
  CVehicleBase vehicle;
  _GPSVehicleInfo info = {};
  strcpy(info.szName, "AB-123");
  strcpy(info.szRemark, "AB-123 long remark");
  vehicle.SetVehicleInfo(&info);
  EXPECT_EQ(CString(L"AB-123 long remark"), vehicle.GetName());
  info.szRemark[0] = 0;
  vehicle.SetVehicleInfo(&info);
  EXPECT_EQ(CString(L"AB-123"), vehicle.GetName());
}

// A text field ends at its first zero byte or, filled to its width, at its end.
TEST(Vehicle, TextFieldsAreReadUpToTheirWidth) {
  const std::string full(sizeof(_GPSVehicleInfo{}.szDriverName), 'x');
  struct Case {
    std::string field;
    CString expected;
  };
  const Case cases[] = {{"", CString()}, {"Ann", CString(L"Ann")}, {full, CString(std::wstring(full.size(), L'x'))}};
  for (const Case& text : cases) {
    CVehicleBase vehicle;
    _GPSVehicleInfo info = {};
    memcpy(info.szDriverName, text.field.data(), text.field.size());
    memset(info.szDriverTele, 'y', sizeof(info.szDriverTele));
    vehicle.SetVehicleInfo(&info);
    EXPECT_EQ(text.expected, vehicle.GetDriverName()) << text.field;
  }
}

TEST(Vehicle, WithoutDevicesMainDeviceForwardersAnswerEmpty) {
  CVehicleBase vehicle;
  EXPECT_EQ(nullptr, vehicle.GetMainDevice());
  EXPECT_TRUE(vehicle.GetMainDevIdnoText().IsEmpty());
  EXPECT_EQ(0, vehicle.GetMainDevProtocol());
  EXPECT_EQ(0, vehicle.MainDevHasChannel(1));
  EXPECT_FALSE(vehicle.IsOnline());
  int reason = 0;
  EXPECT_EQ(0, vehicle.CheckVideoAllowed(&reason));
  EXPECT_EQ(1, reason);
}

TEST_F(TwoDeviceVehicle, MainDeviceIsFirstAttachedAndStaysChosen) {
  EXPECT_EQ(&a, vehicle.GetMainDevice());
  b.GetDevInfo()->ucMainDev = 1;
  EXPECT_EQ(&a, vehicle.GetMainDevice());
  EXPECT_EQ(&b, vehicle.FindDeviceByChannel(2));
  EXPECT_EQ(&a, vehicle.FindDeviceByChannel(0));
}

TEST_F(TwoDeviceVehicle, ChoosesTheStateToShow) {
  _GPSVehicleState sa = ValidState("VIDEO", Packed(2024, 3, 1, 10, 0, 0));
  _GPSVehicleState sb = ValidState("GPS", Packed(2024, 3, 1, 10, 0, 5));
  vehicle.UpdateStatus(&sa, 1);
  vehicle.UpdateStatus(&sb, 1);
  EXPECT_EQ(b.GetGpsState(), vehicle.GetGpsState()) << "both online: the newer";
  DWORD time = 0;
  EXPECT_EQ(sb.Gps.Time.value, *vehicle.GetGpsTime(&time));

  a.SetOnline(0);
  EXPECT_EQ(b.GetGpsState(), vehicle.GetGpsState()) << "only B online and valid";

  b.SetOnline(0);
  b.GetGpsState()->Gps.nStatus[0] = 0;
  EXPECT_EQ(a.GetGpsState(), vehicle.GetGpsState()) << "both offline, only A valid";
}

TEST_F(TwoDeviceVehicle, BothOnlineANewerShowsTheOwnTime) {
  _GPSVehicleState sb = ValidState("GPS", Packed(2024, 3, 1, 10, 0, 0));
  _GPSVehicleState sa = ValidState("VIDEO", Packed(2024, 3, 1, 10, 0, 9));
  vehicle.UpdateStatus(&sb, 1);
  vehicle.UpdateStatus(&sa, 1);
  DWORD time = 0;
  EXPECT_EQ(vehicle.GetStatusRecord()->Gps.Time.value, *vehicle.GetGpsTime(&time));
}

TEST_F(TwoDeviceVehicle, UpdateSetsChangeFlagsAndIconStateClearsTheRecomputeFlag) {
  _GPSVehicleState first = ValidState("gps", Packed(2024, 3, 1, 10, 0, 0));
  EXPECT_EQ(1, vehicle.UpdateStatus(&first, 1)) << "IDNO compared without case";
  EXPECT_EQ(1, vehicle.TestChangeFlag(CVehicleBase::CHANGE_RECOMPUTE_ICON));
  vehicle.GetIconState();
  EXPECT_EQ(0, vehicle.TestChangeFlag(CVehicleBase::CHANGE_RECOMPUTE_ICON));
  vehicle.SetChangeFlag(CVehicleBase::CHANGE_ICON, 0);
  vehicle.SetChangeFlag(CVehicleBase::CHANGE_STATE, 0);

  _GPSVehicleState codeChanged = first;
  codeChanged.Gps.Time = Packed(2024, 3, 1, 10, 0, 1);
  codeChanged.Gps.nStatus[0] |= 1 << 11;
  vehicle.UpdateStatus(&codeChanged, 1);
  EXPECT_EQ(1, vehicle.TestChangeFlag(CVehicleBase::CHANGE_STATE));
  vehicle.GetIconState();
  EXPECT_EQ(0, vehicle.TestChangeFlag(CVehicleBase::CHANGE_ICON)) << "icon state unchanged";

  _GPSVehicleState unknown = ValidState("OTHER", Packed(2024, 3, 1, 11, 0, 0));
  EXPECT_EQ(0, vehicle.UpdateStatus(&unknown, 1));
}

TEST_F(TwoDeviceVehicle, OfflineVehicleShowsIconStateOneWhateverItsAlarms) {
  CVehicleModelLinks links;
  links.FormatVehicleStatus = [](const _GPSVehicleGps*, CDevBase*, CString&, CString& alarm, CString&, bool) {
    alarm = L"Speeding";
  };
  CVehicleBase::SetModelLinks(links);
  a.SetOnline(0);
  b.SetOnline(0);
  EXPECT_EQ(CMgrDevIcon::ICON_OFFLINE, vehicle.GetIconState().nIconState);
  EXPECT_TRUE(vehicle.HasAlarm());
  b.SetOnline(1);
  EXPECT_EQ(CMgrDevIcon::ICON_ALARM, vehicle.GetIconState().nIconState);
  CVehicleBase::SetModelLinks(CVehicleModelLinks());
}

TEST_F(TwoDeviceVehicle, TheKeptIconNumberAndAlarmFollowTheTextsWhenTheStatusChanges) {
  static const wchar_t* alarmText = L"Speeding";
  CVehicleModelLinks links;
  links.FormatVehicleStatus = [](const _GPSVehicleGps*, CDevBase*, CString&, CString& alarm, CString&, bool) {
    alarm = alarmText;
  };
  CVehicleBase::SetModelLinks(links);
  EXPECT_EQ(CMgrDevIcon::ICON_ALARM, vehicle.GetIconStateNumber());
  EXPECT_TRUE(vehicle.HasAlarm());

  alarmText = L"";
  EXPECT_EQ(CMgrDevIcon::ICON_ALARM, vehicle.GetIconStateNumber()) << "kept until the status changes";
  _GPSVehicleState state = ValidState("gps", Packed(2024, 3, 1, 10, 0, 0));
  vehicle.UpdateStatus(&state, 1);
  EXPECT_FALSE(vehicle.HasAlarm());
  EXPECT_NE(CMgrDevIcon::ICON_ALARM, vehicle.GetIconStateNumber());
  EXPECT_EQ(1, vehicle.TestChangeFlag(CVehicleBase::CHANGE_ICON));

  alarmText = L"Fatigue";
  EXPECT_EQ(CString(L"Fatigue"), vehicle.GetIconState().strAlarm) << "texts are made when asked for";
  EXPECT_TRUE(vehicle.HasAlarm());
  CVehicleBase::SetModelLinks(CVehicleModelLinks());
}

TEST(Vehicle, LostAfterTheConfiguredHoursAndOneSecond) {
  modeltest::UseTempConfigFolder();
  CConfigSelvoINI::GetInstance()->SetDevLostTime(72);
  for (int extra : {0, 1}) {
    modeltest::WithinOneSecond([&] {
      CVehicleBase vehicle;
      CDevMDVR device;
      device.SetDevInfo(DeviceRecord(1, "D", "1", 0));
      vehicle.AddDevice(&device);
      _GPSVehicleState s = ValidState("D", modeltest::PackedLocalNowPlus(-(72 * 3600 + extra)));
      vehicle.UpdateStatus(&s, 1);
      DWORD packed = 0;
      int seconds = 0;
      EXPECT_EQ(extra, vehicle.IsOfflineTooLong(&packed, &seconds)) << extra;
      EXPECT_EQ(extra, device.IsOfflineTooLong()) << extra;
      if (extra) {
        EXPECT_EQ(72 * 3600 + 1, seconds);
      }
    });
  }
}

TEST(Vehicle, UpdateStateRefusesARequestWhileQueued) {
  CVehicleBase vehicle;
  EXPECT_EQ(1, vehicle.SetUpdateState(2));
  EXPECT_EQ(0, vehicle.SetUpdateState(1));
  EXPECT_EQ(2, vehicle.GetUpdateState());
  EXPECT_EQ(1, vehicle.SetUpdateState(0));
}

TEST(Vehicle, TextStoreKeysFromAttributeNames) {
  CVehicleBase vehicle;
  EXPECT_EQ(12, GetDeviceAttrIndex(L"ICCID"));
  EXPECT_EQ(-1, GetDeviceAttrIndex(L"iccid"));
  vehicle.SetTextById(-1, L"x");
  vehicle.SetTextById(12, L"8986");
  EXPECT_EQ(CString(L"8986"), vehicle.GetTextById(12));
  EXPECT_TRUE(vehicle.GetTextById(-1).IsEmpty());
}

TEST(Vehicle, TextsByKeyAreKeptApartWhateverOrderTheyAreSetIn) {
  CVehicleBase vehicle;
  EXPECT_TRUE(vehicle.GetTextById(3).IsEmpty()) << "nothing set yet";
  const struct {
    int key;
    const wchar_t* text;
  } sets[] = {{12, L"8986"}, {3, L"plate"}, {40, L"driver"}, {0, L"first"}, {3, L"plate 2"}, {12, L""}};
  for (const auto& set : sets) vehicle.SetTextById(set.key, set.text);
  EXPECT_EQ(CString(L"first"), vehicle.GetTextById(0));
  EXPECT_EQ(CString(L"plate 2"), vehicle.GetTextById(3)) << "the last text set for a key";
  EXPECT_TRUE(vehicle.GetTextById(12).IsEmpty());
  EXPECT_EQ(CString(L"driver"), vehicle.GetTextById(40));
  EXPECT_TRUE(vehicle.GetTextById(5).IsEmpty());
  EXPECT_TRUE(vehicle.GetTextById(41).IsEmpty());
}

TEST(Vehicle, ExtensionBlocksAndTextsReadEmptyUntilSetAndKeepWhatWasSet) {
  CVehicleBase vehicle;
  const auto zero = [](const uint8_t* bytes, size_t size) {
    return std::all_of(bytes, bytes + size, [](uint8_t byte) { return byte == 0; });
  };
  EXPECT_TRUE(zero(vehicle.GetExtInfo260().data, CVehicleBase::EXT_260));
  EXPECT_TRUE(zero(vehicle.GetExtInfo24().data, 16));
  EXPECT_EQ(0u, vehicle.GetExtInfo24().value);
  EXPECT_TRUE(zero(vehicle.GetExtInfo276().data, CVehicleBase::EXT_276));
  uint8_t* ticket = vehicle.GetExtInfo512();
  EXPECT_TRUE(zero(ticket, CVehicleBase::EXT_512));
  EXPECT_TRUE(vehicle.GetText1().IsEmpty());

  CVehicleBase::ExtInfo24 block24 = {};
  block24.data[15] = 7;
  block24.value = 9;
  vehicle.SetExtInfo24(block24);
  CVehicleBase::ExtInfo276 block276 = {};
  block276.data[CVehicleBase::EXT_276 - 1] = 5;
  vehicle.SetExtInfo276(block276);
  uint8_t ticketData[CVehicleBase::EXT_512] = {};
  ticketData[CVehicleBase::EXT_512 - 1] = 3;
  vehicle.SetExtInfo512(ticketData);
  vehicle.SetText3(L"third");
  EXPECT_EQ(7, vehicle.GetExtInfo24().data[15]);
  EXPECT_EQ(9u, vehicle.GetExtInfo24().value);
  EXPECT_EQ(5, vehicle.GetExtInfo276().data[CVehicleBase::EXT_276 - 1]);
  EXPECT_TRUE(zero(vehicle.GetExtInfo260().data, CVehicleBase::EXT_260));
  EXPECT_EQ(ticket, vehicle.GetExtInfo512()) << "the block stays where callers hold it";
  EXPECT_EQ(3, ticket[CVehicleBase::EXT_512 - 1]);
  EXPECT_EQ(CString(L"third"), vehicle.GetText3());
  EXPECT_TRUE(vehicle.GetText1().IsEmpty());
}

TEST(Vehicle, MergeOfAStandardChangeCopiesNamesAndPayFields) {
  _GPSVehicleInfo info = {};
  strcpy(info.szRemark, "kept");
  _GPSVehicleInfoChange change = {};
  change.nDevType = 1;
  strcpy(change.szName, "New");
  strcpy(change.szChnName[12], "IO8");
  strcpy(change.szDriverName, "Li");
  change.cPayMonth = 3;
  MergeVehicleInfoChange(info, change);
  EXPECT_STREQ("New", info.szName);
  EXPECT_STREQ("IO8", info.szChnName[12]);
  EXPECT_STREQ("Li", info.szDriverName);
  EXPECT_STREQ("kept", info.szRemark);
  EXPECT_EQ(3, info.cPayMonth);
}

// Devices beyond the two a vehicle holds in place keep their order and stay
// reachable by every look-up, also after the list is copied out and back.
TEST(Vehicle, ManyDevicesKeepTheirOrder) {
  CVehicleBase vehicle;
  CDevMDVR devices[5];
  const char* idnos[] = {"D1", "D2", "D3", "D4", "D5"};
  for (int n = 0; n < 5; ++n) {
    devices[n].SetDevInfo(DeviceRecord(n + 1, idnos[n], "1", 1));
    vehicle.AddDevice(&devices[n]);
  }
  ASSERT_EQ(5, vehicle.GetDeviceCount());
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(&devices[n], vehicle.GetDeviceAt(n + 1));
    const int id = n + 1;
    EXPECT_EQ(&devices[n], vehicle.FindDevice(&id));
    EXPECT_EQ(&devices[n], vehicle.FindDeviceByIdno(idnos[n]));
  }
  EXPECT_EQ(nullptr, vehicle.GetDeviceAt(6));
  EXPECT_EQ(&devices[4], vehicle.GetLastDevice());

  CVehicleBase::DeviceList copy;
  vehicle.CopyDeviceList(copy);
  copy.pop_front();
  vehicle.SetDeviceList(copy);
  ASSERT_EQ(4, vehicle.GetDeviceCount());
  EXPECT_EQ(&devices[1], vehicle.GetDeviceAt(1));
  EXPECT_EQ(&devices[4], vehicle.GetDeviceAt(4));
}
