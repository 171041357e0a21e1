// The alarm-confirm push of an in-process qorvi-sim reaching the alarm
// handling window. The push comes only through the JSON subscriptions, which
// the main window opens when config.ini [CONFIG] IsUseJsonSubsGps is on and the
// server is recent enough; the switch is read once per process, so the test
// runs in a process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AlarmSimSupport.h"
#include "AlarmTypeMaps.h"
#include "DlgAlarmDeal.h"
#include "DlgPaneEvent.h"
#include "ShellTestSupport.h"
#include "SimServer.h"
#include "StatusRoute.h"
#include "TrakonDlg.h"
#include "jobhive.h"
#include "qt/ConfigSetting.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"

namespace {

constexpr UINT kKickIdle = 0x036A;

bool Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  return false;
}

// The sim's emergency alarm pops up in the handling window; it is confirmed
// at the sim's web endpoint, and the sim's push marks it confirmed by the
// operator the request named.
bool ConfirmedAlarmIsMarkedByThePush() {
  shelltest::UseTestFolders();
  ConfigSelvoINIPeer::SetConfigInt(L"CONFIG", L"IsUseJsonSubsGps", 1);
  ConfigSelvoINIPeer::SetConfigInt(L"CUSTOM", L"IS_SHOW_ALARM_DEAL", 1);
  ConfigSelvoINIPeer::SetConfigInt(L"CUSTOM", L"POP_ALARM", 2);
  qt::SimLogin login("alarm-confirm-push", 3, 29);
  std::string error;
  if (!login.Start(&error)) return Fail(error);
  shelltest::RegisterSimVehicles(login.GetFleet());
  const shelltest::EnglishTexts english;
  const shelltest::SamplePlugin plugin;
  if (!shelltest::LoadSimAppInfo()) return Fail("no application information");
  InitAlarmTypeMaps();
  CDlgAlarmDeal::SetAlarmTypeMaps(&g_mapAlarmTypeToBit, &g_mapAlarmBitToType);

  shelltest::CBareMainWindow main;
  CDlgPaneEvent events;
  if (!main.Create(CTrakonDlg::IDD) || !events.Create(CDlgPaneEvent::IDD, &main)) return Fail("no windows");
  events.SendMessage(WM_PANE_EVENT_RELOAD);
  JOBHIVE_InitialzieMainThreadJobHive(main.GetSafeHwnd());
  CDlgAlarmDeal* deal = main.CreateAlarmDealDlg();
  main.StartStatusChannels();
  if (ChooseStatusRoute(1, CLoginInfo::GetInstance()->GetAppInfo()->nSvrBuild) == STATUS_ROUTE_RUNNING) {
    return Fail("the sim's build asks for no JSON subscription");
  }
  const std::vector<char> idnos = shelltest::SimIdnos(login.GetFleet());
  main.SetSubscribeDevices(idnos.data(), static_cast<int>(idnos.size() / 32));

  const std::string idno = login.GetFleet().vehicles[1].devices.front().idno;
  bool ok = qt::PumpUntil(
      [&] {
        login.Sim().RaiseAlarm(idno, 2, 0);
        main.SendMessage(kKickIdle, 0, 0);
        return deal->GetCount() > 0;
      },
      30000);
  if (!ok) ok = Fail("no alarm reached the handling window");
  if (ok) {
    // Alarms raised while waiting have come before the one confirmed is chosen:
    // a later one of the same type and device would take its place.
    qt::PumpUntil(
        [&] {
          main.SendMessage(kKickIdle, 0, 0);
          return false;
        },
        1500);
    deal->SelectAlarm(0);
    const std::string guid = deal->GetEntry(0)->Alarm.szGuid;
    if (!shelltest::ConfirmAtTheSim(deal)) ok = Fail("the sim did not answer the confirmation");
    const auto confirmed = [&] {
      for (int n = 0; n < deal->GetCount(); ++n) {
        const xVirtualAlarmData* entry = deal->GetEntry(n);
        if (guid == entry->Alarm.szGuid) return entry;
      }
      return static_cast<const xVirtualAlarmData*>(nullptr);
    };
    const auto flags = [&] { return confirmed() != nullptr ? confirmed()->Alarm.ucHandleFlags : -1; };
    if (ok && !qt::PumpUntil([&] { return flags() == 3; }, 30000)) {
      ok = Fail("the push did not mark the alarm: flags " + std::to_string(flags()));
    }
    if (ok && confirmed()->strHandlerId.IsEmpty()) ok = Fail("the push named no operator");
    if (ok && deal->GetDlgItem(CDlgAlarmDeal::IDC_CONFIRM)->IsWindowEnabled()) {
      ok = Fail("an alarm confirmed through the push can still be confirmed");
    }
  }
  main.StopStatusChannels();
  JOBHIVE_UninitialzieMainThreadJobHive();
  CDlgAlarmDeal::SetAlarmTypeMaps(nullptr, nullptr);
  events.DestroyWindow();
  main.DestroyWindow();
  qt::PumpUntilIdle();
  return ok;
}

TEST(AlarmConfirmPushSimTest, AConfirmedAlarmIsMarkedByTheSimsPush) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ConfirmedAlarmIsMarkedByThePush() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
