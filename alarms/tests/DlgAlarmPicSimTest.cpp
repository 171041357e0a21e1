// A picture alarm raised in the sim reaches the client through the alarm
// subscription naming its pictures; the alarm picture window fetches each
// from the sim's web port over https, trusting the certificate pinned at
// login.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "DlgAlarmPic.h"
#include "EventPaneFixture.h"
#include "LoginInfo.h"
#include "SimServer.h"
#include "SubVehiAlarm.h"
#include "VMgrDevice.h"
#include "qt/Pump.h"

namespace {

constexpr int16_t kPictureAlarmType = 38;

class PictureAlarmCatcher : public CSubVehiAlarm {
 public:
  bool Caught() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_alarm.sAlarmType == kPictureAlarmType;
  }
  _GPSVehicleAlarm Alarm() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_alarm;
  }

 protected:
  void AddAlarm(const _GPSVehicleAlarm* alarm) override {
    std::lock_guard<std::mutex> guard(m_lock);
    if (alarm->sAlarmType == kPictureAlarmType && m_alarm.sAlarmType == 0) m_alarm = *alarm;
  }

 private:
  mutable std::mutex m_lock;
  _GPSVehicleAlarm m_alarm{};
};

class DlgAlarmPicSimTest : public SimWindowFixture {
 protected:
  static void SetUpTestSuite() { StartSim("alarm-pictures"); }

  // The first picture alarm of the sim's first vehicle, as the subscription
  // hands it on (on the library's thread).
  _GPSVehicleAlarm RaisePictureAlarm() {
    const std::string idno = sim_->GetFleet().vehicles.front().devices.front().idno;
    // Alarms of devices the client does not know are dropped.
    if (CVMgrDevice::GetInstance()->FindByIdno(idno.c_str()) == nullptr) {
      qt::FleetVehicle wanted;
      wanted.idno = idno.c_str();
      qt::AddFleetVehicle(sim_->GetFleet().vehicles.front().plate.c_str(), wanted);
    }
    PictureAlarmCatcher subscription;
    subscription.Start();
    char idnos[1][32] = {};
    idno.copy(idnos[0], sizeof(idnos[0]) - 1);
    subscription.SetDevices(idnos, 1);
    const bool came = qt::PumpUntil([&] {
      sim_->Sim().RaiseAlarm(idno, kPictureAlarmType, 0);
      return subscription.Caught();
    });
    subscription.Stop();
    EXPECT_TRUE(came) << "no picture alarm came";
    return subscription.Alarm();
  }
  void UseSimWebPort() {
    _GPSAppInfo app{};
    std::strcpy(app.szWebHost, "127.0.0.1");
    app.nWebPort = sim_->Sim().Port();
    CLoginInfo::GetInstance()->SetAppInfo(&app);
  }
};

std::string FileStart(const CString& path, size_t count) {
  std::ifstream file(std::string(CStringA(path).GetString()), std::ios::binary);
  std::string start(count, '\0');
  file.read(start.data(), static_cast<std::streamsize>(count));
  start.resize(static_cast<size_t>(file.gcount()));
  return start;
}

TEST_F(DlgAlarmPicSimTest, ThePicturesOfASimAlarmAreFetchedOverHttps) {
  const _GPSVehicleAlarm alarm = RaisePictureAlarm();
  ASSERT_NE(std::strchr(alarm.szImgFile, ';'), nullptr) << alarm.szImgFile;
  UseSimWebPort();
  CDlgAlarmPic dlg(&main_);
  ASSERT_TRUE(dlg.Create(CDlgAlarmPic::IDD, &main_));
  dlg.ShowAlarm(alarm);
  ASSERT_EQ(2, dlg.GetPictureCount());
  EXPECT_EQ(0, dlg.GetPictureUrl(0).Find(L"https://127.0.0.1:"));
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(qt::PumpUntil([&] { return !dlg.IsDownloading(); }));
    EXPECT_TRUE(dlg.IsDownloaded(n));
    EXPECT_EQ(dlg.GetPictureFile(n), dlg.GetShownFile());
    EXPECT_EQ(std::string("\xFF\xD8"), FileStart(dlg.GetPictureFile(n), 2)) << "a JPEG";
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
  for (int n = 0; n < 2; ++n) DeleteFileW(dlg.GetPictureFile(n));
  dlg.DestroyWindow();
}

}  // namespace
