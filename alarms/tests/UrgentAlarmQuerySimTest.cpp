// The urgent-alarm query that the client runs after login, against an
// in-process sim: an alarm confirmed at the sim's web endpoint comes back
// handled after a new login, and the alarm list shows it handled.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "DlgAlarmDeal.h"
#include "DlgPaneEvent.h"
#include "EventPaneFixture.h"
#include "SimServer.h"
#include "VMgrDevice.h"
#include "qt/Pump.h"
#include "wirox.h"

namespace {

constexpr int16_t kEmergencyType = 2;

// One run of the query over the last five days, as the device tree starts it.
class UrgentAlarmQuery {
 public:
  std::vector<_GPSVehicleAlarm> Run() {
    void* handle = nullptr;
    if (WIROX_OpenAlarmQuery(&handle, 0, 0) != 0) return {};
    SYSTEMTIME begin = {};
    SYSTEMTIME end = {};
    GetLocalTime(&end);
    begin = end;
    begin.wYear = static_cast<WORD>(begin.wYear - 1);
    end.wYear = static_cast<WORD>(end.wYear + 1);
    WIROX_SetAlarmQueryMsgCB(handle, this, &OnMessage);
    WIROX_SetAlarmQueryDataCB(handle, this, &OnData);
    WIROX_StartAlarmUrgencyQuery(handle, 0, 0, &begin, &end);
    EXPECT_TRUE(qt::PumpUntil([this] { return finished_.load(); })) << "the query did not finish";
    WIROX_StopAlarmQuery(handle);
    WIROX_CloseAlarmQuery(handle);
    std::lock_guard<std::mutex> guard(lock_);
    return records_;
  }

 private:
  static void OnMessage(int, int, void* user) { static_cast<UrgentAlarmQuery*>(user)->finished_ = true; }
  static void OnData(const void* record, int length, void* user) {
    auto* query = static_cast<UrgentAlarmQuery*>(user);
    if (length < static_cast<int>(sizeof(_GPSVehicleAlarm))) return;
    _GPSVehicleAlarm alarm;
    std::memcpy(&alarm, record, sizeof(alarm));
    std::lock_guard<std::mutex> guard(query->lock_);
    query->records_.push_back(alarm);
  }

  std::mutex lock_;
  std::vector<_GPSVehicleAlarm> records_;
  std::atomic<bool> finished_{false};
};

const _GPSVehicleAlarm* Find(const std::vector<_GPSVehicleAlarm>& alarms, const std::string& idno) {
  for (const _GPSVehicleAlarm& alarm : alarms) {
    if (alarm.sAlarmType == kEmergencyType && idno == alarm.szDevIDNO) return &alarm;
  }
  return nullptr;
}

class UrgentAlarmQuerySimTest : public SimWindowFixture {
 protected:
  static void SetUpTestSuite() { StartSim("urgent-alarms"); }

  std::string Idno(size_t vehicle) const { return sim_->GetFleet().vehicles[vehicle].devices.front().idno; }
  // The list names only the alarms of vehicles the client knows.
  void RegisterVehicle(size_t vehicle) {
    if (CVMgrDevice::GetInstance()->FindByIdno(Idno(vehicle).c_str()) != nullptr) return;
    const std::string idno = Idno(vehicle);
    qt::FleetVehicle wanted;
    wanted.idno = idno.c_str();
    qt::AddFleetVehicle(sim_->GetFleet().vehicles[vehicle].plate.c_str(), wanted);
  }

  // The confirmation the handling window sends, to the sim's web endpoint.
  std::string Confirm(const _GPSVehicleAlarm& alarm) {
    const std::string path = std::string("/clients/alarmHandle.do?userid=admin&username=admin&guid=") +
                             alarm.szGuid + "&idno=" + alarm.szDevIDNO + "&type=0&armTime=2026-01-02%2003:04:05" +
                             "&handleWay=1";
    return CDlgAlarmDeal::HttpGetText(L"https://127.0.0.1", sim_->Sim().Port(), path, 5000, 10000);
  }
};

TEST_F(UrgentAlarmQuerySimTest, AConfirmedAlarmComesBackHandledAfterANewLogin) {
  const std::string confirmed = Idno(0);
  const std::string waiting = Idno(1);
  sim_->Sim().RaiseAlarm(confirmed, kEmergencyType, 0);
  sim_->Sim().RaiseAlarm(waiting, kEmergencyType, 0);
  const std::vector<_GPSVehicleAlarm> before = UrgentAlarmQuery().Run();
  ASSERT_NE(nullptr, Find(before, confirmed));
  ASSERT_NE(nullptr, Find(before, waiting));
  EXPECT_EQ(0, Find(before, confirmed)->ucHandleFlags);
  EXPECT_EQ("{\"result\":0}", Confirm(*Find(before, confirmed)));

  std::string error;
  ASSERT_TRUE(sim_->Relogin(&error)) << error;
  const std::vector<_GPSVehicleAlarm> after = UrgentAlarmQuery().Run();
  ASSERT_NE(nullptr, Find(after, confirmed));
  ASSERT_NE(nullptr, Find(after, waiting));
  EXPECT_EQ(CDlgAlarmDeal::FLAG_HANDLED | CDlgAlarmDeal::FLAG_CONFIRMED_BY_PUSH, Find(after, confirmed)->ucHandleFlags);
  EXPECT_EQ(0, Find(after, waiting)->ucHandleFlags);
  // A second confirmation is no new handling.
  EXPECT_EQ(1u, sim_->Sim().HandledAlarms().size());
  Confirm(*Find(after, confirmed));
  EXPECT_EQ(1u, sim_->Sim().HandledAlarms().size());

  // The alarm list shows the handled alarm in the colour of a confirmed warning.
  for (size_t vehicle : {0u, 1u}) RegisterVehicle(vehicle);
  CDlgPaneEvent events;
  ASSERT_TRUE(events.Create(CDlgPaneEvent::IDD, &main_));
  events.SendMessage(WM_PANE_EVENT_RELOAD);
  events.SelectTab(CDlgPaneEvent::LIST_ALARM);
  events.AddVehiAlarm(Find(after, waiting), 0);
  events.AddVehiAlarm(Find(after, confirmed), 0);
  CXListCtrl& list = events.GetList(CDlgPaneEvent::LIST_ALARM);
  ASSERT_TRUE(qt::PumpUntil([&] { return list.GetItemCount() == 2; })) << "refreshed by its timer";
  EXPECT_EQ(L"ConfirmedWarning", list.GetItemText(0, 7));
  EXPECT_EQ(L"Warning", list.GetItemText(1, 7));
  events.DestroyWindow();
}

}  // namespace
