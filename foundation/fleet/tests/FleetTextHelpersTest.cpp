#include "FleetTextHelpers.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <cstring>
#include <string>

#include "CodeText.h"
#include "FleetFixture.h"
#include "qt/MessageRecorder.h"

namespace {

using fleetfix::T;

RecordedFileInfo File(const std::string& devIdno, int fileType, int location, unsigned alarm) {
  RecordedFileInfo file = {};
  strncpy(file.szDevIDNO, devIdno.c_str(), sizeof(file.szDevIDNO) - 1);
  file.nFileType = fileType;
  file.nLocation = location;
  file.nAlarmInfo = static_cast<int32_t>(alarm);
  return file;
}

class FleetTextHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override { fleetfix::UseLanguage(); }
};

TEST_F(FleetTextHelpersTest, TextAnsiIsInTheAnsiCodePage) {
  if (GetACP() != 936) GTEST_SKIP() << "expects code page 936";
  EXPECT_EQ(std::string(GetTextAnsi(9001).GetString()), "\xD6\xD0\xCE\xC4");
  EXPECT_TRUE(GetTextAnsi(9002).IsEmpty());
}

TEST_F(FleetTextHelpersTest, RecordAlarmText) {
  const fleetfix::Fleet owned = fleetfix::AddVehicle("Bus", {"Front"});
  const std::string orphan = fleetfix::UniqueIdno("NoOwner");
  const CString ownerIo0 = owned.vehicle->GetIoName(0);
  struct Case {
    std::string devIdno;
    int fileType;
    int location;
    unsigned alarm;
    CString expected;
  } cases[] = {
      {owned.devIdno, RECORD_FILE_NORMAL, 1, 0x10006, T(27001)},
      {owned.devIdno, 2, 1, 0x10006, CString()},
      {owned.devIdno, RECORD_FILE_ALARM, 4, 0x10006, T(31013) + L" ; " + T(31026) + L" ; " + ownerIo0},
      {owned.devIdno, RECORD_FILE_ALARM, 1, 0x1, T(27002)},
      {owned.devIdno, RECORD_FILE_ALARM, 1, 0x8, T(30999)},
      {owned.devIdno, RECORD_FILE_ALARM, 1, 0x1FE,
       T(31013) + L" ; " + T(31026) + L" ; " + T(30999) + L" ; " + T(31011) + L" ; " + T(31024) + L" ; " +
           T(31142) + L" ; " + T(31143) + L" ; " + T(31022)},
      {orphan, RECORD_FILE_ALARM, 1, 0x820000, CString(L"IO_ 2 ; IO_ 8")},
      {owned.devIdno, RECORD_FILE_ALARM, 2, 2, GetAlarmTypeName(2)},
      {owned.devIdno, RECORD_FILE_ALARM, 2, 0x10006, GetAlarmTypeName(0x10006)},
  };
  ASSERT_EQ(GetAlarmTypeName(2), T(31004));
  for (const Case& c : cases) {
    const RecordedFileInfo file = File(c.devIdno, c.fileType, c.location, c.alarm);
    EXPECT_EQ(GetRecordAlarmText(file), c.expected)
        << "type " << c.fileType << " location " << c.location << " alarm " << std::hex << c.alarm;
  }
}

TEST_F(FleetTextHelpersTest, VehicleChannelNameOfTheOwner) {
  const fleetfix::Fleet fleet = fleetfix::AddVehicle("Van", {"Front", "Rear"});
  CString idno = L"kept";
  CString channel = L"kept";
  ASSERT_EQ(GetVehicleChannelName(CString(fleet.devIdno.c_str()), 1, idno, channel), 1);
  EXPECT_EQ(channel, CString(L"Rear"));
  EXPECT_EQ(idno, fleet.vehicle->GetMainDevIdnoText());

  idno = channel = L"kept";
  EXPECT_EQ(GetVehicleChannelName(L"unknown-device", 0, idno, channel), 0);
  EXPECT_EQ(GetVehicleChannelName(CString(std::wstring(400, L'x').c_str()), 0, idno, channel), 0);
  EXPECT_EQ(GetVehicleChannelName(nullptr, 0, idno, channel), 0);
  EXPECT_EQ(idno + channel, CString(L"keptkept"));
}

TEST_F(FleetTextHelpersTest, ChannelMaskNames) {
  const fleetfix::Fleet fleet = fleetfix::AddVehicle("Coach", {"Front", "Rear", "Cab"});
  const int devId = fleet.device->GetDevId();
  EXPECT_EQ(GetChannelMaskNames(devId, 0x5), CString(L"Front,Cab"));
  EXPECT_EQ(GetChannelMaskNames(devId, 0xFFFFFFFF), CString(L"Front,Rear,Cab"));
  EXPECT_EQ(GetChannelMaskNames(devId, 0x8), CString());
  EXPECT_EQ(GetChannelMaskNames(-12345, 0x1), CString());
}

class VehicleDateFolderTest : public FleetTextHelpersTest {
 protected:
  RecordedFileInfo DatedFile(const std::string& devIdno) {
    RecordedFileInfo file = File(devIdno, RECORD_FILE_NORMAL, 1, 0);
    file.nYear = 2024;
    file.nMonth = 3;
    file.nDay = 5;
    return file;
  }
  const CString m_base = fleetfix::TempFolder();
};

TEST_F(VehicleDateFolderTest, OwnerNameAndIdnoThenDate) {
  const fleetfix::Fleet fleet = fleetfix::AddVehicle("Bus 7", {"Front"});
  const CString folder = MakeVehicleDateFolder(m_base, DatedFile(fleet.devIdno));
  const CString idno(fleet.devIdno.c_str());
  EXPECT_EQ(folder, m_base + L"Bus 7(" + idno + L")\\2024-03-05\\");
  EXPECT_TRUE(PathIsDirectoryW(folder));
}

TEST_F(VehicleDateFolderTest, WithoutOwnerTheIdnoNamesTheVehicle) {
  const std::string orphan = fleetfix::UniqueIdno("Lost");
  const CString idno(orphan.c_str());
  EXPECT_EQ(MakeVehicleDateFolder(m_base, DatedFile(orphan)), m_base + idno + L"(" + idno + L")\\2024-03-05\\");
}

TEST_F(VehicleDateFolderTest, ServerTextsCannotLeaveTheBaseFolder) {
  const fleetfix::Fleet fleet = fleetfix::AddVehicle("..\\..\\a/b:c", {"Front"});
  for (const std::string& devIdno : {fleet.devIdno, "../" + fleetfix::UniqueIdno("x\\")}) {
    const CString folder = MakeVehicleDateFolder(m_base, DatedFile(devIdno));
    ASSERT_EQ(folder.Left(m_base.GetLength()), m_base);
    const CString inside = folder.Mid(m_base.GetLength());
    EXPECT_EQ(inside.Find(L'/'), -1) << devIdno;
    EXPECT_EQ(inside.Find(L':'), -1) << devIdno;
    EXPECT_EQ(inside.Find(L'\\'), inside.Find(L"\\2024-03-05\\")) << devIdno;
    EXPECT_TRUE(PathIsDirectoryW(folder)) << devIdno;
  }
}

class ComboByDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_combo.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
      if (message == CB_GETCOUNT) return static_cast<LRESULT>(m_items.size());
      if (message == CB_GETITEMDATA) return wParam < m_items.size() ? m_items[wParam] : -1;
      if (message == CB_SETCURSEL) return static_cast<LRESULT>(wParam);
      return std::nullopt;
    });
  }
  qt::MessageRecorder m_combo;
  std::vector<LRESULT> m_items = {5, 9, -7, 9};
};

TEST_F(ComboByDataTest, FindsTheFirstItemAndSelectsOnlyWhenAsked) {
  EXPECT_EQ(FindComboItemByData(m_combo.hwnd(), 9, false), 1);
  EXPECT_EQ(m_combo.Count(CB_SETCURSEL), 0u);
  EXPECT_EQ(FindComboItemByData(m_combo.hwnd(), -7, true), 2);
  const auto selections = m_combo.MessagesOf(CB_SETCURSEL);
  ASSERT_EQ(selections.size(), 1u);
  EXPECT_EQ(selections[0].wParam, 2u);
}

TEST_F(ComboByDataTest, MissingDataOrEmptyComboGivesMinusOne) {
  EXPECT_EQ(FindComboItemByData(m_combo.hwnd(), 4, true), -1);
  m_items.clear();
  EXPECT_EQ(FindComboItemByData(m_combo.hwnd(), 5, true), -1);
  EXPECT_EQ(m_combo.Count(CB_SETCURSEL), 0u);
}

}  // namespace
