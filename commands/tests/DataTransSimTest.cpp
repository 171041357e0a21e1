// The transparent data window against the sim's media server: the opening
// line, what is sent, and the device's answer logged on the window's thread.
#include <gtest/gtest.h>

#include <memory>

#include "DlgDataTrans.h"
#include "MediaServer.h"
#include "qt/FleetFixture.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"
#include "strell_testhook.h"

namespace {

// Uses the real clock, because the answer comes back over a real connection to a server started
// inside the test.
class DataTransSimTest : public qt::MainWindowFixture {
 protected:
  DataTransSimTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    qorvisim::Fleet fleet;
    qorvisim::SimVehicle vehicle;
    vehicle.id = 1;
    vehicle.plate = "A12345";
    qorvisim::SimDevice device;
    device.id = 1;
    // The window is later given this same number; it is how the server finds the device.
    device.idno = "10001";
    vehicle.devices.push_back(device);
    fleet.vehicles.push_back(vehicle);
    server_ = std::make_unique<qorvisim::MediaServer>(fleet, qorvisim::MediaSettings{});
    std::string error;
    // The server has to be running before its port is handed to the hook below. The pass granted
    // next must be the same string the hook is given.
    ASSERT_TRUE(server_->Start(&error)) << error;
    server_->Passes()->Grant("media-test", 0);
    StrellHookSetServer("127.0.0.1", server_->Port(), server_->Fingerprint().c_str(), "media-test");
  }
  void TearDown() override {
    server_.reset();
    qt::MainWindowFixture::TearDown();
  }

  std::unique_ptr<qorvisim::MediaServer> server_;
};

TEST_F(DataTransSimTest, WhatIsSentIsLoggedAndTheDevicesAnswerFollows) {
  CDlgDataTrans terminal(&main_);
  terminal.SetDevIdno(L"10001");
  ASSERT_TRUE(terminal.Create(CDlgDataTrans::IDD, &main_));
  CString log;
  terminal.GetDlgItemText(CDlgDataTrans::IDC_RECEIVE, log);
  // The opening line follows a heading that starts with 19 characters, and it is in the log as
  // soon as Create returns, without any pumping.
  EXPECT_EQ(19, log.Find(L"提示\r\n10001初始化透传连接成功\r\n"));

  // 255 characters are the most that are sent; 256 and none at all each bring up a tip instead.
  const struct {
    int length;
    bool sent;
  } cases[] = {{255, true}, {256, false}, {0, false}};
  for (const auto& c : cases) {
    const CString text(L'y', c.length);
    terminal.SetDlgItemText(CDlgDataTrans::IDC_SEND_TEXT, text);
    qt::ModalCloser closer;
    if (!c.sent) closer.CloseNext(IDOK);
    terminal.OnSend();
    EXPECT_EQ(c.sent ? 0 : 1, closer.Closed()) << c.length;
  }
  terminal.SetDlgItemText(CDlgDataTrans::IDC_SEND_TEXT, L"AT+VER?");
  terminal.OnSend();
  // The answer is logged by the window's own thread, so messages must be pumped while waiting. The
  // simulated device sends the text back, and "AT+VER?" cannot be mistaken for the run of "y" sent
  // before.
  ASSERT_TRUE(qt::PumpUntil([&] {
    terminal.GetDlgItemText(CDlgDataTrans::IDC_RECEIVE, log);
    return log.Find(L"接受消息\r\nAT+VER?") >= 0;
  })) << log.GetString();
  EXPECT_GE(log.Find(L"发送消息\r\nAT+VER?"), 0);
  terminal.DestroyWindow();
}

}  // namespace
