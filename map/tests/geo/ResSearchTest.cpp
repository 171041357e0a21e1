/*
 * Checks the resource search panel from the outside: places go into the shared map store, a search
 * runs from a centre and a range in metres, and the lists and totals are read back from the
 * controls. The store keeps what earlier tests added, so the searches are held a degree of
 * longitude apart. The main window is created before the panel that hangs on it and destroyed
 * after it.
 */
#include <gtest/gtest.h>

#include <afxcmn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ConfigSelvoINI.h"
#include "DlgResSearch.h"
#include "DlgSendCMD.h"
#include "Language.h"
#include "LogUtility.h"
#include "MyMapInfo.h"
#include "TrakonDlg.h"
#include "qt/Pump.h"

namespace {

// Skips CTrakonDlg's own OnInitDialog and goes straight to CDialog's, so the panel gets a real
// parent window without the main window's start-up work.
class CBareMain : public CTrakonDlg {
 protected:
  BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
};

// The length of one degree of arc on a sphere of 6371 km radius, about 111195 m.
constexpr double kMetresPerDegree = 6371000.0 * 3.14159265358979323846 / 180.0;

// The store only grows: every test searches around a place of its own.
double g_nextLongitude = 100.0;

// The extinguisher count is stored in wRadius, cut to 16 bits; the search takes its count column
// and total from there.
void AddPlace(const char* name, double lng, double lat, int extinguishers) {
  static int nextId = 700000;
  _tagMyMapInfo point{};
  point.Info.nId = ++nextId;  // the store keeps one object per id
  point.Info.nType = 1;
  // One short of the buffer, so the closing zero of the value-initialised struct stays in place.
  strncpy(point.Info.szName, name, sizeof(point.Info.szName) - 1);
  point.Info.wRadius = static_cast<uint16_t>(extinguishers);
  point.Points = {{static_cast<float>(lng), static_cast<float>(lat)}};
  CVMgrMyMapInfomation::GetInstance()->AddPoint(point);
}

class ResSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const CString folder = CString(std::getenv("TEST_TMPDIR")) + L"ressearch/";
    CreateDirectoryW(folder, nullptr);
    CConfigSelvoINI::GetInstance()->SetFolder(folder, folder);
    CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\english");
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
    ASSERT_TRUE(dialog_.Create(CDlgResSearch::IDD, &main_));
    dialog_.MoveWindow(0, 0, 420, 600);
    centreLng_ = g_nextLongitude;
    // At latitude 30 a degree of longitude is about 96 km, far beyond the widest search here, 2000
    // m.
    g_nextLongitude += 1.0;
  }
  void TearDown() override {
    // The child goes before its parent, and the pump then drains messages still queued.
    dialog_.DestroyWindow();
    main_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  // Passes the longitude as text with six decimals, and sets the range field first because Search
  // takes the range from it.
  void SearchAround(const CString& range) {
    CString lng;
    lng.Format(L"%f", centreLng_);
    dialog_.SetPosition(lng, L"30.000000");
    dialog_.SetDlgItemText(CDlgResSearch::IDC_RANGE, range);
    dialog_.Search();
  }
  // A place that many metres north of the search centre.
  double North(double metres) const { return 30.0 + metres / kMetresPerDegree; }
  CString Item(int id) {
    CString text;
    dialog_.GetDlgItemText(id, text);
    return text;
  }

  // The panel starts hidden, so a list's own style tells whether it is the one shown.
  static bool Shown(CWnd& list) { return (list.GetStyle() & WS_VISIBLE) != 0; }

  CBareMain main_;
  CDlgResSearch dialog_;
  double centreLng_ = 0;
};

TEST_F(ResSearchTest, StartsWithTheMilitiaListAndDefaultTexts) {
  EXPECT_FALSE(dialog_.IsWindowVisible());
  EXPECT_EQ(Item(CDlgResSearch::IDC_RANGE), L"1000");
  EXPECT_EQ(Item(CDlgResSearch::IDC_LONGITUDE), L"0");
  EXPECT_EQ(Item(CDlgResSearch::IDC_EXTINGUISHER_COUNT), L"0");
  EXPECT_TRUE(dialog_.IsMilitiaShown());
  EXPECT_TRUE(Shown(dialog_.GetMilitiaList()));
  EXPECT_FALSE(Shown(dialog_.GetExtinguisherList()));
  EXPECT_EQ(dialog_.GetMilitiaList().GetHeaderCtrl()->GetItemCount(), 6);
  EXPECT_EQ(dialog_.GetExtinguisherList().GetHeaderCtrl()->GetItemCount(), 7);
  CRect list;
  // GetWindowRect gives screen coordinates, which must be turned into the panel's own before they
  // can be compared with LIST_TOP.
  dialog_.GetExtinguisherList().GetWindowRect(&list);
  dialog_.ScreenToClient(&list);
  EXPECT_EQ(list.top, CDlgResSearch::LIST_TOP);
  EXPECT_EQ(list.left, 1);
}

// At 1000 m the places at 300 and 900 m are in; the ones at 1100 m and half a degree east, some 48
// km, are out, so the total is 3 + 4 = 7.
TEST_F(ResSearchTest, PlacesInsideTheRangeAreListedWithTheirCounts) {
  AddPlace("Depot A", centreLng_, North(300), 3);
  AddPlace("Depot B", centreLng_, North(900), 4);
  AddPlace("Depot far", centreLng_, North(1100), 9);
  AddPlace("Depot east", centreLng_ + 0.5, 30.0, 5);
  SearchAround(L"1000");
  CXListCtrl& list = dialog_.GetExtinguisherList();
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetItemText(0, 0), L"Depot B") << "the later place on top";
  EXPECT_EQ(list.GetItemText(0, 1), L"4");
  EXPECT_EQ(list.GetItemText(1, 0), L"Depot A");
  EXPECT_EQ(list.GetItemText(1, 2), L"");
  CString lng;
  // The store holds floats, so the expected text takes the same detour through float.
  lng.Format(L"%f", static_cast<double>(static_cast<float>(centreLng_)));
  EXPECT_EQ(list.GetItemText(1, 3), lng);
  EXPECT_EQ(Item(CDlgResSearch::IDC_EXTINGUISHER_COUNT), L"7");
  EXPECT_EQ(Item(CDlgResSearch::IDC_MILITIA_COUNT), L"0");
  EXPECT_EQ(dialog_.GetMilitiaList().GetItemCount(), 0);
  EXPECT_TRUE(dialog_.GetDlgItem(CDlgResSearch::IDC_SEARCH)->IsWindowEnabled());
  EXPECT_TRUE(dialog_.GetDlgItem(CDlgResSearch::IDC_RANGE)->IsWindowEnabled());

  // The place at 1100 m now adds its 9: 3 + 4 + 9 = 16.
  SearchAround(L"2000");
  EXPECT_EQ(list.GetItemCount(), 3) << "a wider range takes the far place in";
  EXPECT_EQ(Item(CDlgResSearch::IDC_EXTINGUISHER_COUNT), L"16");
  SearchAround(L"far");
  EXPECT_EQ(list.GetItemCount(), 0) << "a range that is no number counts as 0";
  EXPECT_EQ(Item(CDlgResSearch::IDC_EXTINGUISHER_COUNT), L"0");
}

TEST_F(ResSearchTest, TabsSwitchTheVisibleList) {
  dialog_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgResSearch::IDC_SHOW_MILITIA, BN_CLICKED));
  EXPECT_TRUE(dialog_.IsMilitiaShown()) << "clicking the shown tab changes nothing";
  dialog_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgResSearch::IDC_SHOW_EXTINGUISHERS, BN_CLICKED));
  EXPECT_FALSE(dialog_.IsMilitiaShown());
  EXPECT_TRUE(Shown(dialog_.GetExtinguisherList()));
  EXPECT_FALSE(Shown(dialog_.GetMilitiaList()));
  SearchAround(L"1000");
  EXPECT_FALSE(dialog_.IsMilitiaShown()) << "a search keeps the visible list";
  dialog_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgResSearch::IDC_SHOW_MILITIA, BN_CLICKED));
  EXPECT_TRUE(Shown(dialog_.GetMilitiaList()));
}

TEST_F(ResSearchTest, DispatchOpensTheDispatchWindowOnce) {
  SearchAround(L"1000");
  dialog_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgResSearch::IDC_SEND_DISPATCH, BN_CLICKED));
  CDlgSendCMD* dispatch = main_.GetSendCmdDlg();
  ASSERT_NE(dispatch, nullptr);
  EXPECT_TRUE(dispatch->IsWindowVisible());
  EXPECT_EQ(dispatch->GetList().GetItemCount(), 0) << "the militia list has no rows";
  // A marker row: a second click that filled the list again would remove it.
  dispatch->GetList().InsertItem(0, L"kept");
  dialog_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgResSearch::IDC_SEND_DISPATCH, BN_CLICKED));
  EXPECT_EQ(dispatch->GetList().GetItemCount(), 1) << "a shown dispatch window is left alone";
  dialog_.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgResSearch::IDC_SEND_SMS, BN_CLICKED));
}

}  // namespace
