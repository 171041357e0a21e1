// Shows the snapshot viewer on the desktop, in one language, and writes a
// screenshot: qorvi-snapshot-viewer <english|chinese> <out.png> [page.pdf]
// (a filed picture with its notes; with the description row and its editor;
// with a third argument the first viewer's page is printed to that PDF file)
#include <afxwin.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DlgDBPicDesc.h"
#include "DlgSnapshot.h"
#include "VehicleBase.h"
#include "qt/ConfigSetting.h"
#include "qt/FleetFixture.h"
#include "qt/GalleryStart.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "qw/ImageCodec.h"

namespace {

// A 32-bit BMP of a road at dusk: sky, hills and a lane, enough to see the
// picture's place and proportions.
std::string WriteScene(const std::string& path, int width, int height) {
  qw::ArgbImage scene = qw::ArgbImage::Filled(width, height, 0xFF000000u);
  for (int y = 0; y < height; ++y) {
    const int hill = height / 2;
    for (int x = 0; x < width; ++x) {
      // Columns go in blocks of 40 that alternate between 6 pixels above the middle and 12 below
      // it, each sloping down by up to 4. At height 360 the first block runs from y 174 to 178 and
      // the second from 192 to 196.
      const int ridge = hill + ((x / 40) % 2 ? 12 : -6) + (x % 40) / 8;
      uint32_t rgb;
      if (y < ridge) {
        // Multiplying before dividing matters, because y / height alone would be 0 for integers.
        // At height 360 the top row is 40, 60, 140 and row 180 is 130, 110, 170, so each part
        // stays within its byte.
        rgb = (uint32_t(40 + 180 * y / height) << 16) | (uint32_t(60 + 100 * y / height) << 8) |
              uint32_t(140 + 60 * y / height);
      } else {
        // Half the road's width grows with the distance below the middle: at 640 by 360 it is 8 at
        // row 180 and 159 + 8 = 167 at row 359.
        const bool road = std::abs(x - width / 2) < (y - hill) * width / (2 * height) + 8;
        // The stripe is five pixels wide and is drawn for 12 rows, then left out for 12.
        const bool stripe = road && std::abs(x - width / 2) < 3 && (y / 12) % 2 == 0;
        rgb = stripe ? 0xFADC5A : road ? 0x46464B : 0x326E3C;
      }
      scene.At(x, y) = 0xFF000000u | rgb;
    }
  }
  const std::vector<uint8_t> bytes = qw::EncodeBmp(scene);
  // The stream is a temporary that closes at the end of this statement, so the file is written out
  // before its path is handed to a viewer.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const std::string language = argv[1];
  constexpr int kWidth = 1420, kHeight = 780;
  qt::StartGallery(language, kWidth, kHeight);
  CWinApp app(L"QorviClient");
  AfxSetThread(&app);

  CWnd desk;
  desk.CreateEx(0, AfxRegisterWndClass(0, nullptr, CreateSolidBrush(RGB(233, 236, 240))), L"", WS_POPUP | WS_VISIBLE,
                CRect(0, 0, kWidth, kHeight), nullptr, 0);
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const std::string folder = std::filesystem::temp_directory_path().string() + "/";
  config->SetSnapshotPictureFormat(1);
  CVehicleBase* bus = qt::AddFleetVehicle("Bus 10021", {0, 1, 1, 4});

  CDlgSnapshot viewer(&desk);
  viewer.Create(CDlgSnapshot::IDD, &desk);
  viewer.SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  viewer.SetChannel(bus->GetId(), 1);
  // SaveCapture takes no arguments, so the channel and the capture path have to be in the viewer
  // before it is called.
  viewer.SetCapturePath(CString(WriteScene(folder + "gallery-capture-1.bmp", 640, 360).c_str()));
  viewer.SaveCapture();
  viewer.SetTitleSuffix(L"Snapshot 3/3");
  viewer.UpdateInfo();
  viewer.CheckDlgButton(CDlgSnapshot::IDC_PRINT_NOTES, BST_CHECKED);

  // The first viewer already exists here, so only the second viewer and the editor are created
  // while this setting is held; the reset below ends it.
  auto dbMenu = std::make_unique<qt::ConfigValue>(L"CUSTOM", L"IS_OPEN_DB_MENU", 1, 0);
  CDlgSnapshot described(&desk);
  described.Create(CDlgSnapshot::IDD, &desk);
  described.SetWindowPos(nullptr, 540, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  described.SetChannel(bus->GetId(), 2);
  described.SetCapturePath(CString(WriteScene(folder + "gallery-capture-2.bmp", 320, 320).c_str()));
  described.SaveCapture();
  described.SendMessage(WM_COMMAND, CDlgSnapshot::ID_DISPLAY_ORIGINAL);
  described.UpdateInfo();
  const wchar_t* text = L"Rear door, 07:42";
  // The text travels as a bare pointer in LPARAM, so the receiver must read it as wide characters.
  described.SendMessage(WM_SNAPSHOT_DESC_CHANGED, 0, reinterpret_cast<LPARAM>(text));

  CDlgDBPicDesc editor(L"Rear door, 07:42", &described);
  editor.Create(CDlgDBPicDesc::IDD, &desk);
  editor.SetWindowPos(nullptr, 1050, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  dbMenu.reset();

  // RDW_UPDATENOW paints the desk and its children before the call returns; the rounds after it
  // handle what that painting queues.
  desk.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  for (int i = 0; i < 10; ++i) qt::PumpUntilIdle();
  // The picture is taken before printing, so nothing from the print dialog can appear in it.
  const bool ok = qw::ScreenshotDesktopPng(argv[2]);
  if (argc == 4) {
    qt::ModalScript script;
    // The answer has to be ready before the print command is sent, because a modal dialog would
    // hold up SendMessage until something answered it.
    script.AnswerPrintDialog(CString(argv[3]).GetString());
    viewer.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSnapshot::IDC_PRINT, BN_CLICKED));
  }

  // The editor goes before the viewer it was constructed with, and the desk that holds all three
  // windows goes last.
  editor.DestroyWindow();
  described.DestroyWindow();
  viewer.DestroyWindow();
  desk.DestroyWindow();
  AfxSetThread(nullptr);
  qt::PumpUntilIdle();
  return ok ? 0 : 1;
}
