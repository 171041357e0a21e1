// Four windows playing four channels of one device from an in-process media
// server, drawn by the decoder library; a screenshot of the desktop after a
// few seconds. scripts/xvfb-check runs it under Xvfb.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "MediaServer.h"
#include "framix.h"
#include "qw/Presenter.h"
#include "strell.h"
#include "strell_testhook.h"

namespace {

constexpr int kChannels = 4;
constexpr int kWidth = 352;
constexpr int kHeight = 288;

struct Cell {
  HWND frame = nullptr;
  HWND video = nullptr;
  int stream = 0;
  int decoder = 0;
};

// The media library's frames straight into the cell's decoder.
void OnData(const char* data, int length, int frameType, int param4, int param5, void* user) {
  const auto* cell = static_cast<const Cell*>(user);
  int decoderType = 0;
  if (FRAMIX_GetFrmType(FRAMIX_GetDecHandle(), frameType, &decoderType) != 0) return;
  if (FRAMIX_InputFrameData(cell->decoder, data, length, decoderType, param4, param5) == FRAMIX_ERR_BUFFER_FULL) {
    FRAMIX_ResetStream(cell->decoder);
  }
}

LRESULT CALLBACK CellProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

qorvisim::Fleet DemoFleet() {
  qorvisim::Fleet fleet;
  qorvisim::SimVehicle vehicle;
  vehicle.id = 1;
  vehicle.plate = "粤B·D1078";
  qorvisim::SimDevice device;
  device.id = 1;
  device.idno = "10001";
  device.channels = kChannels;
  device.sim = "13800000001";
  vehicle.devices.push_back(device);
  fleet.vehicles.push_back(vehicle);
  return fleet;
}

void Pump(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  MSG msg;
  while (std::chrono::steady_clock::now() < until) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int Fail(const char* what) {
  std::fprintf(stderr, "qorvi-media-demo: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* screenshot = argc > 1 ? argv[1] : "qorvi-media-demo.png";
  if (qw::StartPresenter() != qw::PresenterKind::X11) return Fail("no X11 presenter (QORVI_DISPLAY=x11, DISPLAY)");
  qorvisim::MediaSettings settings;
  settings.subWidth = kWidth;
  settings.subHeight = kHeight;
  qorvisim::MediaServer server(DemoFleet(), settings);
  std::string error;
  if (!server.Start(&error)) return Fail(error.c_str());
  server.Passes()->Grant("media-test", 0);
  StrellHookSetServer("127.0.0.1", server.Port(), server.Fingerprint().c_str(), "media-test");

  WNDCLASSW wc{};
  wc.lpfnWndProc = CellProc;
  wc.lpszClassName = L"MediaDemoCell";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClassW(&wc);
  Cell cells[kChannels];
  for (int i = 0; i < kChannels; ++i) {
    Cell& cell = cells[i];
    const std::wstring title = L"通道 " + std::to_wstring(i + 1) + L" / Channel " + std::to_wstring(i + 1);
    cell.frame = CreateWindowExW(0, L"MediaDemoCell", title.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                                 20 + (i % 2) * (kWidth + 30), 20 + (i / 2) * (kHeight + 50), kWidth + 8,
                                 kHeight + 30, nullptr, nullptr, nullptr, nullptr);
    RECT client{};
    GetClientRect(cell.frame, &client);
    cell.video = CreateWindowExW(0, L"MediaDemoCell", L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                                 cell.frame, nullptr, nullptr, nullptr);
    FRAMIX_OpenPlayHandle(FRAMIX_GetDecHandle(), &cell.decoder);
    FRAMIX_OpenStream(cell.decoder, 0, 0, 2 << 20, 0);
    FRAMIX_SetPlayWnd(cell.decoder, cell.video);
    FRAMIX_ShowOSDText(cell.decoder, 0, "10001", 10, 250, 0, RGB(0, 255, 0));
    STRELL_OpenRealPlay("10001", i, 1, 0, 1, &cell.stream);
    STRELL_SetRealDataCallBack(cell.stream, &cell, &OnData);
    STRELL_StartRealPlay(cell.stream, 0, 0);
  }
  Pump(3000);
  if (!qw::SyncPresenter()) return Fail("the presenter did not catch up");
  const bool shot = qw::ScreenshotDesktop(screenshot);
  for (Cell& cell : cells) {
    STRELL_SetRealDataCallBack(cell.stream, nullptr, nullptr);
    STRELL_StopRealPlay(cell.stream);
    STRELL_CloseRealPlay(cell.stream);
    FRAMIX_ClosePlayHandle(cell.decoder);
    DestroyWindow(cell.frame);
  }
  Pump(50);
  server.Stop();
  qw::StopPresenter();
  if (!shot) return Fail("no screenshot");
  std::printf("qorvi-media-demo: four channels shown, screenshot %s\n", screenshot);
  return 0;
}
