// Shows the device login prompt (with "use for the other vehicles"), the GPS
// report interval window, the deviation time window, the traffic window, the
// traffic correction, the traffic statistics list, the fuel table window and
// its point entry in one language (no server: the reads stay pending) and
// writes one screenshot per window:
// qorvi-devconfig-windows <english|chinese> <out-prefix>
// gives <out-prefix>-devuser.png, -gpsinterval.png, -deviatime.png,
// -traffic.png, -trafficadjust.png, -trafficlist.png, -fuel.png and
// -fuelpoint.png.
#include <afxwin.h>

#include <string>

#include "Dlg3gFlowManualAdjust.h"
#include "DlgAddResistance.h"
#include "DlgDev3gConfig.h"
#include "DlgDev3gFlowStatistic.h"
#include "DlgDevConfig.h"
#include "DlgDevGpsIntervalSet.h"
#include "DlgOilResistance.h"
#include "DlgDevUserInfo.h"
#include "DlgDeviaTimeSetup.h"
#include "qt/GalleryStart.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string language = argv[1];
  const std::string prefix = argv[2];
  const qt::GalleryApp app(language, 1280, 800);
  bool written = true;

  CDlgDevUserInfo user;
  user.SetInfo(7, L"", L"");
  user.SetShowApplyAll(true);
  user.Create(CDlgDevUserInfo::IDD, nullptr);
  user.CheckDlgButton(CDlgDevUserInfo::IDC_REMEMBER, BST_CHECKED);
  user.SetDlgItemText(CDlgDevUserInfo::IDC_PASSWORD, L"123456");
  written &= qt::ShotGalleryWindow(user, prefix, "devuser");

  CDlgDevGpsIntervalSet interval(30);
  interval.Create(CDlgDevGpsIntervalSet::IDD, nullptr);
  written &= qt::ShotGalleryWindow(interval, prefix, "gpsinterval");

  CDlgDeviaTimeSetup deviation;
  deviation.SetDevIdno("T5001");
  deviation.Create(CDlgDeviaTimeSetup::IDD, nullptr);
  written &= qt::ShotGalleryWindow(deviation, prefix, "deviatime");

  CDlgDev3gConfig traffic;
  traffic.Create(CDlgDev3gConfig::IDD, nullptr);
  const struct {
    int id;
    const wchar_t* text;
  } figures[] = {{1000, L"12.40"}, {1001, L"620.50"}, {1002, L"-120.50"}, {1004, L"6"}, {1005, L"500"},
                 {1006, L"100"},   {1007, L"10"},     {1008, L"80"},      {1009, L"90"}};
  for (const auto& figure : figures) traffic.SetDlgItemText(figure.id, figure.text);
  written &= qt::ShotGalleryWindow(traffic, prefix, "traffic");

  CDlg3gFlowManualAdjust adjust;
  adjust.Create(CDlg3gFlowManualAdjust::IDD, nullptr);
  adjust.SetDlgItemText(CDlg3gFlowManualAdjust::IDC_VALUE, L"12.5");
  written &= qt::ShotGalleryWindow(adjust, prefix, "trafficadjust");

  CDlgDev3gFlowStatistic list;
  list.Create(CDlgDev3gFlowStatistic::IDD, nullptr);
  const wchar_t* rows[][5] = {{L"B-10001", L"12.40", L"620.50", L"100.00", L"500.00"},
                              {L"B-10002", L"3.05", L"88.10", L"100.00", L"1024.00"}};
  for (const auto& row : rows) {
    const int index = list.GetList().InsertItem(list.GetList().GetItemCount(), row[0]);
    for (int column = 1; column < 5; ++column) list.GetList().SetItemText(index, column, row[column]);
  }
  written &= qt::ShotGalleryWindow(list, prefix, "trafficlist");

  CDlgDevConfig fuel;
  fuel.Create(CDlgDevConfig::IDD, nullptr);
  CDlgOilResistance* page = fuel.GetPage();
  for (const auto& point : {std::pair{L"100", L"10"}, {L"200", L"20"}, {L"300", L"35.5"}}) {
    page->InsertPoint(point.first, point.second);
  }
  page->SetDlgItemText(CDlgOilResistance::IDC_THRESHOLD, L"2");
  written &= qt::ShotGalleryWindow(fuel, prefix, "fuel");

  CDlgAddResistance point(page);
  point.Create(CDlgAddResistance::IDD, nullptr);
  point.SetDlgItemText(CDlgAddResistance::IDC_RESISTANCE, L"250");
  point.SetDlgItemText(CDlgAddResistance::IDC_FUEL, L"27.5");
  written &= qt::ShotGalleryWindow(point, prefix, "fuelpoint");
  return written ? 0 : 1;
}
