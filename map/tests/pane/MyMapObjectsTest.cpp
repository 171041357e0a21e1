// The user's map objects end to end: the marker dialog saving points, lines
// and areas on an in-process sim, kept across a restart of sim and client,
// edited and deleted from the my-map pane; the check boxes showing and hiding
// objects on the main map; the point editor's checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CodeText.h"
#include "ConfigMapMarker.h"
#include "ConfigSelvoINI.h"
#include "DlgMarkerPoint.h"
#include "DlgPaneMap.h"
#include "DlgPaneMapManager.h"
#include "DlgPaneDev.h"
#include "DlgPaneMyMapInfo.h"
#include "DlgPaneNav.h"
#include "DlgUpdateMarker.h"
#include "GpsRecords.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "LoadThread.h"
#include "LoginInfo.h"
#include "MapObjKind.h"
#include "MyMapInfo.h"
#include "SvrVersion.h"
#include "UserMapConfig.h"
#include "UserPrivilegeManger.h"
#include "qt/FleetFixture.h"
#include "qt/InputDriver.h"
#include "qt/MessageRecorder.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"

namespace {

// Texts handed to the ShowTip overrides below, in call order and shared by marker dialog, pane and
// point editor. MyMapSimTest::SetUp empties it; elsewhere a test clears it itself before the step
// it wants to judge, since the checks compare the whole vector and an older tip would break them.
std::vector<CString> g_tips;

// The marker dialog with its tips recorded and a name typed in.
class CQuietMarkerPoint : public CDlgMarkerPoint {
 public:
  // Read once, in OnInitDialog, so it has to be set before DoModal or Create. Left empty, the name
  // field keeps what the base class put there.
  CString typedName;

 protected:
  // The base class runs first, so the typed name replaces whatever it filled in. The other way
  // round the base could write over it.
  BOOL OnInitDialog() override {
    CDlgMarkerPoint::OnInitDialog();
    if (!typedName.IsEmpty()) SetDlgItemText(IDC_NAME, typedName);
    return TRUE;
  }
  // Answering IDOK at once lets a test run on without anyone to close a message box.
  int ShowTip(const CString& text) override {
    g_tips.push_back(text);
    return IDOK;
  }
};

class CQuietMyMapPane : public CDlgPaneMyMapInfo {
 public:
  using CDlgPaneMyMapInfo::CDlgPaneMyMapInfo;
  CString editName;

 protected:
  int ShowTip(const CString& text) override {
    g_tips.push_back(text);
    return IDOK;
  }
  // Plays the user's part in an edit: the object is copied into a fresh dialog, loaded, renamed to
  // editName and confirmed. Only the DoModal result goes back, because the dialog and its copy of
  // the object end with this call.
  INT_PTR RunMarkerDialog(const _tagMyMapInfo& object, int kind) override {
    CQuietMarkerPoint dialog;
    dialog.GetObject() = object;
    if (kind == KIND_LINES) dialog.SetMode(CDlgMarkerPoint::MODE_LINE);
    dialog.LoadForEdit();
    dialog.typedName = editName;
    // The closer has to be armed before DoModal, which does not return until the dialog has ended.
    qt::ModalCloser closer;
    closer.CloseNext(IDOK);
    return dialog.DoModal();
  }
};

// Changes the build number alone: the held record is copied first, so its other fields survive the
// SetAppInfo call. With no record held, every other field is zero. The build selects the form of
// the save request and of the download.
void SetServerBuild(int32_t build) {
  _GPSAppInfo info{};
  if (const _GPSAppInfo* held = CLoginInfo::GetInstance()->GetAppInfo()) info = *held;
  info.nSvrBuild = build;
  CLoginInfo::GetInstance()->SetAppInfo(&info);
}

// Points both configuration singletons at a folder of the test's own, so the check states of one
// fixture do not reach another. With TEST_TMPDIR set to /t and the name mymap-sim, the folder is
// /t/mymap-sim/; without the variable it lies under /tmp. A folder that exists already is used
// again.
void UseOwnFolder(const char* name) {
  const char* dir = std::getenv("TEST_TMPDIR");
  const CString folder = CString(dir != nullptr ? dir : "/tmp") + L"/" + CString(name) + L"/";
  CreateDirectoryW(folder, nullptr);
  CConfigSelvoINI::GetInstance()->SetFolder(folder, folder);
  CConfigMapMarker::GetInstance()->SetFolder(folder, folder);
}

void ForgetObjects(std::initializer_list<int> ids) {
  for (int id : ids) {
    // Repeats until RemoveObject returns false, so an id held more than once is gone as well.
    while (CVMgrMyMapInfomation::GetInstance()->RemoveObject(id)) {
    }
  }
}

// Finds a row by the object id kept in its item data. The result is -1 when the id is absent,
// which is why callers compare with 0. Do not pass an unchecked result on to SetItemState: a list
// control takes item -1 as all rows.
int RowOf(CListCtrl& list, int id) {
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (static_cast<int>(list.GetItemData(row)) == id) return row;
  }
  return -1;
}

class MyMapSimTest : public qt::MainWindowFixture {
 protected:
  // These tests wait for answers from the sim with PumpUntil, so they run on the real clock,
  // unlike MyMapCheckTest, which moves its clock by hand.
  MyMapSimTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    // Stops here when the variable is unset, before a null pointer is joined into the language
    // path. The language file is needed because tips are compared with LangText.
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    UseOwnFolder("mymap-sim");
    g_tips.clear();
  }

  // A shape as the map hands it over, saved through the dialog.
  _tagMyMapInfo Save(int kind, const wchar_t* lngs, const wchar_t* lats, const wchar_t* third, const wchar_t* name) {
    CQuietMarkerPoint dialog;
    if (kind == MAP_OBJ_LINE) dialog.SetMode(CDlgMarkerPoint::MODE_LINE);
    // What the third text means depends on the kind: a colour such as 00FF00 for a point, a line
    // or a polygon, the radius for a circle.
    dialog.SetFromMap(kind, lngs, lats, third);
    dialog.typedName = name;
    qt::ModalCloser closer;
    closer.CloseNext(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK) << CStringA(name).GetString();
    EXPECT_FALSE(dialog.IsWaiting());
    // Taken after DoModal, when the object carries the id from the server. The callers need that
    // id for every later look-up.
    return dialog.GetObject();
  }

  // The client starts again: an empty store that the login-time download fills.
  void ReloadStore(std::initializer_list<int> ids) {
    // Anything left in the store could satisfy a later Find although the server had lost it, so
    // the ids go first. Only the ids listed are removed; a caller has to name each object it means
    // to look for.
    ForgetObjects(ids);
    // Declared before the loader, so it is destroyed after it and the loader never outlives the
    // window it notifies.
    qt::MessageRecorder window;
    CLoadThread loader;
    loader.SetNotify(window.hwnd(), WM_MSG_LOAD);
    loader.DoAppInfo(1, CLoginInfo::GetInstance()->GetAppInfo());  // the build decides the download's form
    ASSERT_EQ(loader.StartMapTabLoad(), 0);
    // Searches all recorded stages, since the success message need not be the first or the last
    // one. A failed ASSERT leaves only this helper: the test itself runs on and then fails at its
    // own look-ups.
    ASSERT_TRUE(qt::PumpUntil([&] {
      for (const auto& stage : window.MessagesOf(WM_MSG_LOAD)) {
        if (stage.wParam == LOAD_MAY_MAP_SUC) return true;
      }
      return false;
    }));
    loader.StopMapTabLoad();
  }
};

TEST_F(MyMapSimTest, DrawnObjectsAreSavedKeptAcrossRestartsEditedAndDeleted) {
  qt::SimLogin login("mymap-objects", 3, 39);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  CQuietMyMapPane pane(&main_);
  ASSERT_TRUE(pane.Create(CDlgPaneMyMapInfo::IDD, &main_));

  // Each of the three requests: the marker request, the line request, the bulk request.
  SetServerBuild(0);
  const _tagMyMapInfo point = Save(MAP_OBJ_POINT, L"114.057900", L"22.543100", L"00FF00", L"Gate");
  const _tagMyMapInfo line = Save(MAP_OBJ_LINE, L"114.01,114.02,114.03", L"22.51,22.52,22.50", L"0000FF", L"Road");
  // One above the limit selects the bulk request; the build of 0 used before it selects the
  // separate marker and line requests.
  SetServerBuild(CDlgMarkerPoint::kBulkMarkerBuild + 1);
  // The first and last corner share the longitude 114.1 but differ in latitude, 22.6 against 22.5.
  // They are four different points, not a closed ring, so exactly four have to come back.
  const _tagMyMapInfo area =
      Save(MAP_OBJ_POLYGON, L"114.1,114.2,114.3,114.1", L"22.6,22.7,22.6,22.5", L"FF00FF", L"停车场");
  for (const _tagMyMapInfo* saved : {&point, &line, &area}) EXPECT_GT(saved->Info.nId, 0);
  // One success tip for each save and nothing else, which also rules out an error tip in between.
  ASSERT_EQ(g_tips, (std::vector<CString>{LangText(10030), LangText(10030), LangText(10030)}));
  pane.AddAreaOrPoint(point);
  pane.AddLine(line);
  pane.AddAreaOrPoint(area);
  EXPECT_GE(RowOf(pane.GetList(CDlgPaneMyMapInfo::KIND_POINTS), point.Info.nId), 0);
  EXPECT_GE(RowOf(pane.GetList(CDlgPaneMyMapInfo::KIND_LINES), line.Info.nId), 0);
  EXPECT_GE(RowOf(pane.GetList(CDlgPaneMyMapInfo::KIND_AREAS), area.Info.nId), 0);

  ASSERT_TRUE(login.Restart(&error)) << error;
  // Set after the restart and directly before ReloadStore hands the record to the loader, so it
  // holds whatever the new login has stored there.
  SetServerBuild(CDlgMarkerPoint::kBulkMarkerBuild + 1);
  ReloadStore({point.Info.nId, line.Info.nId, area.Info.nId});
  CVMgrMyMapInfomation* store = CVMgrMyMapInfomation::GetInstance();
  _tagMyMapInfo found;
  ASSERT_TRUE(store->FindPoint(point.Info.nId, found));
  EXPECT_EQ(found.GetName(), CString(L"Gate"));
  EXPECT_STREQ(found.Info.szColor, "00FF00");
  EXPECT_EQ(found.Points, point.Points);
  ASSERT_TRUE(store->FindLine(line.Info.nId, found));
  EXPECT_EQ(found.Points.size(), 3u);
  ASSERT_TRUE(store->FindArea(area.Info.nId, found));
  EXPECT_EQ(found.GetName(), CString(L"停车场")) << "the name went as UTF-8 and came back in ANSI";
  EXPECT_EQ(found.Points.size(), 4u) << "the bulk request keeps every point";

  // Edit: the point gets a new name on the server and in the pane.
  SetServerBuild(0);
  CListCtrl& points = pane.GetList(CDlgPaneMyMapInfo::KIND_POINTS);
  pane.SelectTab(CDlgPaneMyMapInfo::KIND_POINTS);
  // ModifySelected takes no argument: the open tab and the selected row tell it what to edit, so
  // both are set first.
  points.SetItemState(RowOf(points, point.Info.nId), LVIS_SELECTED, LVIS_SELECTED);
  pane.editName = L"North gate";
  g_tips.clear();
  pane.ModifySelected();
  // An edit reports a text of its own, 69115, where a first save reports 10030. No pumping is
  // needed, because the modal dialog has finished by the time ModifySelected returns.
  ASSERT_EQ(g_tips, std::vector<CString>{LangText(69115)});
  EXPECT_EQ(points.GetItemText(RowOf(points, point.Info.nId), 1), CString(L"North gate"));
  ASSERT_TRUE(store->FindPoint(point.Info.nId, found));
  EXPECT_EQ(found.GetName(), CString(L"North gate"));

  // Delete: the area leaves the pane, the store and the server.
  CListCtrl& areas = pane.GetList(CDlgPaneMyMapInfo::KIND_AREAS);
  pane.SelectTab(CDlgPaneMyMapInfo::KIND_AREAS);
  areas.SetItemState(RowOf(areas, area.Info.nId), LVIS_SELECTED, LVIS_SELECTED);
  g_tips.clear();
  pane.DeleteSelected();
  // DeleteSelected can return before the server has answered, so messages are pumped until a tip
  // turns up. Checking the row any earlier would race with the answer.
  ASSERT_TRUE(qt::PumpUntil([&] { return !g_tips.empty(); }));
  EXPECT_EQ(g_tips, std::vector<CString>{LangText(10031)});
  EXPECT_LT(RowOf(areas, area.Info.nId), 0);
  EXPECT_FALSE(store->FindArea(area.Info.nId, found));

  // A delete the server refuses leaves the row and the object.
  _tagMyMapInfo ghost = point;
  // A copy of the real point under an id the server did not hand out here, so that its delete is
  // refused. AddAreaOrPoint puts it in the list and in the store, and both are checked after the
  // refusal.
  ghost.Info.nId = 987654;
  pane.AddAreaOrPoint(ghost);
  pane.SelectTab(CDlgPaneMyMapInfo::KIND_POINTS);
  points.SetItemState(RowOf(points, ghost.Info.nId), LVIS_SELECTED, LVIS_SELECTED);
  g_tips.clear();
  pane.DeleteSelected();
  ASSERT_TRUE(qt::PumpUntil([&] { return !g_tips.empty(); }));
  // Only the success text is ruled out; which reason the server gives is left open.
  EXPECT_NE(g_tips[0], LangText(10031));
  EXPECT_GE(RowOf(points, ghost.Info.nId), 0);
  EXPECT_TRUE(store->FindPoint(ghost.Info.nId, found));

  ASSERT_TRUE(login.Restart(&error)) << error;
  // The deleted area and the ghost are forgotten too, so only the download could bring them back.
  // Finding the point under its new name then proves that the edit reached the server and not just
  // the pane.
  ReloadStore({point.Info.nId, line.Info.nId, area.Info.nId, ghost.Info.nId});
  EXPECT_TRUE(store->FindPoint(point.Info.nId, found));
  EXPECT_EQ(found.GetName(), CString(L"North gate"));
  EXPECT_FALSE(store->FindArea(area.Info.nId, found)) << "a deleted area does not come back";
  pane.DestroyWindow();
  // The store is one object for the whole process, so leftovers would show up in the lists of
  // later tests.
  ForgetObjects({point.Info.nId, line.Info.nId, ghost.Info.nId});
}

// The save dialog of a drawn shape shows every point and the drawn radius, and
// saves the radius the user typed over it.
TEST_F(MyMapSimTest, TheSaveDialogShowsEveryPointAndSavesTheTypedRadius) {
  qt::SimLogin login("mymap-fields", 3, 39);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  SetServerBuild(0);
  const struct {
    int kind;
    const wchar_t* lngs;
    const wchar_t* lats;
    const wchar_t* third;
    // The coordinates pass through 32-bit floats and are printed with six decimals, so the shown
    // text can differ from the drawn one: 114.1 becomes 114.099998 and 22.7 becomes 22.700001,
    // while 114.25 is exact in binary and stays 114.250000.
    const wchar_t* shownLngs;
    const wchar_t* shownLats;
  } cases[] = {
      {MAP_OBJ_POLYGON, L"114.1,114.2,114.3,114.25,114.1", L"22.6,22.7,22.6,22.55,22.5", L"FF00FF",
       L"114.099998,114.199997,114.300003,114.250000,114.099998",
       L"22.600000,22.700001,22.600000,22.549999,22.500000"},
      {MAP_OBJ_CIRCLE, L"114.057900", L"22.543100", L"812", L"114.057899", L"22.543100"},
  };
  for (const auto& c : cases) {
    CQuietMarkerPoint dialog;
    dialog.SetFromMap(c.kind, c.lngs, c.lats, c.third);
    dialog.typedName = L"Yard";
    // Created modeless instead of run with DoModal, so the test can read the fields and type a
    // radius before it presses OK. The shape and the name are set earlier because the fields are
    // filled during creation.
    ASSERT_TRUE(dialog.Create(CDlgMarkerPoint::IDD, &main_));
    CString text;
    dialog.GetDlgItemText(CDlgMarkerPoint::IDC_LONGITUDE, text);
    EXPECT_EQ(text, CString(c.shownLngs));
    dialog.GetDlgItemText(CDlgMarkerPoint::IDC_LATITUDE, text);
    EXPECT_EQ(text, CString(c.shownLats));
    if (c.kind == MAP_OBJ_CIRCLE) {
      dialog.GetDlgItemText(CDlgMarkerPoint::IDC_RADIUS, text);
      EXPECT_EQ(text, CString(L"812")) << "the radius as drawn";
      dialog.SetDlgItemText(CDlgMarkerPoint::IDC_RADIUS, L"1500");
    }
    g_tips.clear();
    // Does what a click on OK does. The call can return with the request still under way, hence
    // the wait on IsWaiting before the tip is read.
    dialog.SendMessage(WM_COMMAND, IDOK);
    ASSERT_TRUE(qt::PumpUntil([&] { return !dialog.IsWaiting(); }));
    ASSERT_EQ(g_tips, std::vector<CString>{LangText(10030)});
    const _tagMyMapInfo saved = dialog.GetObject();
    dialog.DestroyWindow();

    ReloadStore({saved.Info.nId});
    _tagMyMapInfo found;
    // Circles are kept with the areas, so one look-up serves both cases.
    ASSERT_TRUE(CVMgrMyMapInfomation::GetInstance()->FindArea(saved.Info.nId, found));
    EXPECT_EQ(found.Points, saved.Points);
    if (c.kind == MAP_OBJ_CIRCLE) {
      // Both radius fields have to carry the typed value; 812 in either would mean that the drawn
      // radius was sent.
      EXPECT_EQ(found.Info.nCircleRadius, 1500) << "the typed radius is the one drawn";
      EXPECT_EQ(found.Info.wRadius, 1500);
    } else {
      EXPECT_EQ(found.Points.size(), 5u);
    }
    ForgetObjects({saved.Info.nId});
  }
}

TEST_F(MyMapSimTest, AnEmptyNameOrARefusalKeepsTheDialogOpen) {
  CQuietMarkerPoint dialog;
  dialog.SetFromMap(MAP_OBJ_POINT, L"114.0", L"22.0", L"FF0000");
  // Spaces alone count as an empty name.
  dialog.typedName = L"   ";
  ASSERT_TRUE(dialog.Create(CDlgMarkerPoint::IDD, &main_));
  dialog.SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(g_tips, std::vector<CString>{LangText(69407)});
  EXPECT_FALSE(dialog.IsWaiting()) << "nothing is sent";
  g_tips.clear();
  // No sim runs in this test, so the refusal is played by calling the result handler directly. The
  // 3 is the error code, and its text has to be the tip.
  dialog.OnRequestResult(0, 3);
  EXPECT_EQ(g_tips, std::vector<CString>{GetErrorMessage(3)});
  EXPECT_TRUE(dialog.GetDlgItem(IDOK)->IsWindowEnabled()) << "the user may try again";
  dialog.DestroyWindow();
}

TEST_F(MyMapSimTest, TheContextMenuFollowsTheRightAndTheServerVersion) {
  CQuietMyMapPane pane(&main_);
  ASSERT_TRUE(pane.Create(CDlgPaneMyMapInfo::IDD, &main_));
  _tagMyMapInfo object;
  object.Info.nId = 123456;
  object.Info.nType = MAP_OBJ_POINT;
  pane.AddAreaOrPoint(object);
  CMenu menu;
  menu.CreatePopupMenu();
  // Clears the selected bit of row 0, so that the next check starts with no selection.
  pane.GetList(CDlgPaneMyMapInfo::KIND_POINTS).SetItemState(0, 0, LVIS_SELECTED);
  EXPECT_FALSE(pane.BuildContextMenu(menu)) << "no menu without a selected row";
  pane.GetList(CDlgPaneMyMapInfo::KIND_POINTS).SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // With the flag at 0 and no rights listed, both commands appear. Once rights count, Delete shows
  // for 6144 and not for 611. Modify shows in both version 2 rows and is absent in the version 1
  // row. The order of the items matters, as the vectors are compared element by element.
  const struct {
    const char* rights;
    int version;
    std::vector<UINT> items;
  } cases[] = {{"", 2, {CDlgPaneMyMapInfo::ID_DELETE, CDlgPaneMyMapInfo::ID_MODIFY}},
               {",6144,", 1, {CDlgPaneMyMapInfo::ID_DELETE}},
               {",611,", 2, {CDlgPaneMyMapInfo::ID_MODIFY}}};
  for (const auto& c : cases) {
    // An empty rights text passes 0 as the flag and any other text passes 1.
    CUserPrivilegeManger::GetInstance()->SetPrivilege(c.rights[0] == 0 ? 0 : 1, c.rights);
    CSvrVersion::Set(c.version);
    // The same menu serves every pass, so BuildContextMenu has to drop the old items before it
    // adds new ones. Otherwise the second pass would find three items instead of one.
    ASSERT_TRUE(pane.BuildContextMenu(menu));
    std::vector<UINT> items;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) items.push_back(menu.GetMenuItemID(i));
    EXPECT_EQ(items, c.items) << c.rights << " " << c.version;
  }
  // The rights live in a singleton, so they are put back to the unrestricted state for the tests
  // that follow.
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  pane.DestroyWindow();
  ForgetObjects({123456});
}

TEST_F(MyMapSimTest, TheNavigationPaneShowsTheMyMapPaneUnderItsButton) {
  // The factory has to be in place before Create, which is when the navigation pane builds its
  // my-map pane. It is taken out again right afterwards, so navigation panes created later in the
  // process do not get one.
  CDlgPaneNav::SetMyMapPaneFactory(&CDlgPaneMyMapInfo::CreateInNav);
  CDlgPaneNav nav(&main_);
  ASSERT_TRUE(nav.Create(CDlgPaneNav::IDD, &main_));
  CDlgPaneNav::SetMyMapPaneFactory(nullptr);
  ASSERT_NE(nav.GetMyMapPane(), nullptr);
  CWnd* myMap = nav.GetMyMapPane()->GetNavWnd();
  EXPECT_EQ(CDlgPaneMyMapInfo::GetInstance(), myMap);
  EXPECT_FALSE(myMap->IsWindowVisible());
  nav.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPaneNav::IDC_MY_MAP, BN_CLICKED));
  // The style bit tells the pane's own state. IsWindowVisible would also require every parent
  // window to be visible.
  EXPECT_TRUE(myMap->GetStyle() & WS_VISIBLE);
  EXPECT_FALSE(nav.GetPaneDev()->GetStyle() & WS_VISIBLE);
  EXPECT_EQ(nav.GetSelectedTab(), CDlgPaneNav::IDC_MY_MAP);
  nav.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPaneNav::IDC_DEVICES, BN_CLICKED));
  EXPECT_FALSE(myMap->GetStyle() & WS_VISIBLE);
  EXPECT_TRUE(nav.GetPaneDev()->GetStyle() & WS_VISIBLE);
  nav.DestroyWindow();
  // Destroying the parent destroys the child pane too, and with it the registered instance.
  EXPECT_EQ(CDlgPaneMyMapInfo::GetInstance(), nullptr);
}

// CheckRow returns an empty text for an acceptable row, and a fully blank row is acceptable. A
// minus sign is a format error, not a range error. With both values out of range, as in 190 and
// 91, the latitude message wins.
TEST(UpdateMarkerTest, RowsAreCheckedForNumberAndRange) {
  // One text answers a badly written value in either column.
  const CString badFormat = L"Invalid latitude format.";
  const struct {
    const wchar_t* longitude;
    const wchar_t* latitude;
    CString message;
  } cases[] = {
      {L"113.95", L"22.54", CString()},      {L"", L"", CString()},
      {L"190", L"22.54", LangText(26022)},       {L"113.95", L"91", LangText(26023)},
      {L"-113.95", L"22.54", badFormat},     {L"113.9.5", L"22.54", badFormat},
      {L"113.95", L"22a", badFormat},        {L"190", L"91", LangText(26023)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CDlgUpdateMarker::CheckRow(c.longitude, c.latitude), c.message) << CStringA(c.longitude).GetString();
  }
}

// The point editor on its own: a circle has one row with its radius, a
// rectangle two labelled rows; OK hands the texts back.
class UpdateMarkerWindowTest : public qt::MainWindowFixture {};

class CQuietUpdateMarker : public CDlgUpdateMarker {
 public:
  using CDlgUpdateMarker::CDlgUpdateMarker;

 protected:
  int ShowTip(const CString& text) override {
    g_tips.push_back(text);
    return IDOK;
  }
};

TEST_F(UpdateMarkerWindowTest, ACircleHasOneRowWithItsRadiusAndARectangleTwo) {
  CQuietUpdateMarker circle(&main_);
  // The type, texts and radius are set before Create because the rows are built from them while
  // the window is created.
  circle.m_nType = MAP_OBJ_CIRCLE;
  circle.m_strLongitudes = L"113.950000";
  circle.m_strLatitudes = L"22.540000";
  circle.m_nRadius = 450;
  ASSERT_TRUE(circle.Create(CDlgUpdateMarker::IDD, &main_));
  ASSERT_EQ(circle.GetPointList().GetItemCount(), 1);
  EXPECT_EQ(circle.GetPointList().GetItemText(0, 0), LangText(82307));
  EXPECT_EQ(circle.GetPointList().GetItemText(0, 3), CString(L"450"));
  // The number in front is read and the unit behind it dropped, so 600m gives 600.
  circle.GetPointList().SetItemText(0, 3, L"600m");
  circle.SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(circle.m_nRadius, 600);
  EXPECT_EQ(circle.m_strLongitudes, CString(L"113.950000"));
  circle.DestroyWindow();

  CQuietUpdateMarker rectangle(&main_);
  rectangle.m_nType = MAP_OBJ_RECTANGLE;
  rectangle.m_strLongitudes = L"113.9,114.0";
  // Three latitudes against two longitudes: rows are made for complete pairs only, so 22.7 gets no
  // row.
  rectangle.m_strLatitudes = L"22.5,22.6,22.7";
  ASSERT_TRUE(rectangle.Create(CDlgUpdateMarker::IDD, &main_));
  ASSERT_EQ(rectangle.GetPointList().GetItemCount(), 2) << "the shorter text decides";
  // Labels count from 1, so the row with index 1 carries the number 2.
  EXPECT_EQ(rectangle.GetPointList().GetItemText(1, 0), LangText(82309) + L"2");
  // Column 1 is the longitude, and 200 is beyond the limit of 180, so OK has to be refused.
  rectangle.GetPointList().SetItemText(1, 1, L"200");
  g_tips.clear();
  rectangle.SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(g_tips, std::vector<CString>{LangText(26022)});
  EXPECT_EQ(rectangle.m_strLongitudes, CString(L"113.9,114.0")) << "a refused row hands nothing back";
  rectangle.GetPointList().SetItemText(1, 1, L"114.1");
  rectangle.SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(rectangle.m_strLongitudes, CString(L"113.9,114.1"));
  // The texts are rebuilt from the rows, which is why the unpaired 22.7 is gone after a successful
  // OK although the refused one left the members alone.
  EXPECT_EQ(rectangle.m_strLatitudes, CString(L"22.5,22.6"));
  rectangle.DestroyWindow();
}

// The check boxes against the real map library.
class MyMapCheckTest : public qt::MainWindowFixture {
 protected:
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    // The base map has to be ready before the map is initialised further down.
    ASSERT_EQ(vuzhook::WaitForBasemap(), "");
    UseOwnFolder("mymap-checks");
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
    tagClientFuncFlags flags;
    // Sets every function flag, so no part of the client is switched off by the layout.
    memset(flags.flags, 1, sizeof(flags.flags));
    CLayoutMgr::GetInstance()->SetClientFuncFlags(flags);
    CLayoutMgr::GetInstance()->SetLayout(1, 0);
    CConfigSelvoINI::GetInstance()->SetMapType(1);
    uint8_t centre[CUserMapConfig::kConfigSize] = {};
    // The first two values are degrees times 1,000,000: 116400000 stands for 116.40 and 39910000
    // for 39.91, the spot the test objects lie around. The three integers fill bytes 4 to 15 of
    // the block, and the rest stays zero.
    const int32_t values[3] = {116400000, 39910000, 13};
    memcpy(centre + 4, values, sizeof(values));
    CUserMapConfig::GetInstance()->SetConfig(1, centre);
    manager_ = std::make_unique<CDlgPaneMapManager>(&main_);
    ASSERT_TRUE(manager_->Create(CDlgPaneMapManager::IDD, &main_));
    manager_->MoveWindow(0, 0, 1000, 700);
    map_ = manager_->GetPaneMap();
    map_->StartInitMap();
    Advance(3000);
    // Two steps instead of one of 6000, because a timer started while the first step is being
    // pumped can only fall due in the second.
    Advance(3000);
    ASSERT_NE(map_->GetMapHandle(), nullptr);
  }
  void TearDown() override {
    // The window goes before its C++ object, and the queue is drained before the base fixture is
    // torn down, so no late message meets a half-removed setup. map_ must not be used after this.
    manager_->DestroyWindow();
    manager_.reset();
    qt::PumpUntilIdle();
    qt::MainWindowFixture::TearDown();
  }
  // Moves the clock and then handles what has become due; without the pumping, expired timers
  // would have no effect.
  void Advance(uint64_t ms) {
    clock_->Advance(ms);
    qt::PumpUntilIdle();
  }
  static bool Shows(const CDlgPaneMap::MarkerList& list, int id) {
    for (const MapMarkerNode& node : list) {
      if (node.Info.Info.nId == id) return true;
    }
    return false;
  }
  std::unique_ptr<CDlgPaneMapManager> manager_;
  // Borrowed from manager_, which owns the map pane.
  CDlgPaneMap* map_ = nullptr;
};

TEST_F(MyMapCheckTest, CheckBoxesShowAndHideObjectsOnTheMainMapAndAreRemembered) {
  const int pointId = 555001, lineId = 555002, areaId = 555003;
  _tagMyMapInfo point, line, area;
  point.Info.nId = pointId;
  point.Info.nType = MAP_OBJ_POINT;
  point.SetPoints("116.40", "39.91");
  line.Info.nId = lineId;
  line.Info.nType = MAP_OBJ_LINE;
  line.SetPoints("116.38,116.42", "39.90,39.92");
  area.Info.nId = areaId;
  area.Info.nType = MAP_OBJ_RECTANGLE;
  area.SetPoints("116.39,116.41", "39.90,39.92");
  CVMgrMyMapInfomation::GetInstance()->AddPoint(point);
  CVMgrMyMapInfomation::GetInstance()->AddLine(line);
  CVMgrMyMapInfomation::GetInstance()->AddArea(area);
  // Objects and check states are both in place before a pane exists, because LoadLists brings the
  // two together.
  for (int id : {pointId, lineId, areaId}) CConfigMapMarker::GetInstance()->SetCheckState(id, 1);

  {
    // The inner block ends the first pane's life before the second one is made, as at a real
    // restart.
    CDlgPaneMyMapInfo pane(&main_);
    ASSERT_TRUE(pane.Create(CDlgPaneMyMapInfo::IDD, &main_));
    pane.LoadLists();
    EXPECT_TRUE(pane.AreCheckStatesApplied());
    EXPECT_TRUE(Shows(map_->GetPointList(), pointId));
    EXPECT_TRUE(Shows(map_->GetLineList(), lineId));
    EXPECT_TRUE(Shows(map_->GetAreaList(), areaId));
    CListCtrl& lines = pane.GetList(CDlgPaneMyMapInfo::KIND_LINES);
    // Unticking a box acts at once through the list's change notification, so the map lists can be
    // checked without pumping.
    lines.SetCheck(RowOf(lines, lineId), FALSE);
    CListCtrl& points = pane.GetList(CDlgPaneMyMapInfo::KIND_POINTS);
    points.SetCheck(RowOf(points, pointId), FALSE);
    EXPECT_FALSE(Shows(map_->GetLineList(), lineId));
    EXPECT_FALSE(Shows(map_->GetPointList(), pointId));
    EXPECT_EQ(CConfigMapMarker::GetInstance()->GetCheckState(lineId), 0);
    // Ticked again, so the remembered states end as point on, line off and area on, which is what
    // the second pane has to restore.
    points.SetCheck(RowOf(points, pointId), TRUE);
    EXPECT_TRUE(Shows(map_->GetPointList(), pointId));
    pane.DestroyWindow();
  }
  for (int id : {pointId, lineId, areaId}) {
    // The map outlives the pane and still shows the point and the area. They are taken off so that
    // only the second pane can bring them back. Both calls are made for each id because lines are
    // deleted separately and the id does not tell the kind.
    map_->DeleteMarker(id);
    map_->DeleteLineMarker(id);
  }

  // The next start applies the remembered states.
  CDlgPaneMyMapInfo pane(&main_);
  ASSERT_TRUE(pane.Create(CDlgPaneMyMapInfo::IDD, &main_));
  pane.LoadLists();
  CListCtrl& lines = pane.GetList(CDlgPaneMyMapInfo::KIND_LINES);
  EXPECT_FALSE(lines.GetCheck(RowOf(lines, lineId)));
  EXPECT_FALSE(Shows(map_->GetLineList(), lineId));
  EXPECT_TRUE(Shows(map_->GetPointList(), pointId));
  EXPECT_TRUE(Shows(map_->GetAreaList(), areaId));
  pane.DestroyWindow();
  ForgetObjects({pointId, lineId, areaId});
}

// Showing the remembered objects leaves the view where it was; a row picked
// in the list, or double-clicked again after the map moved, brings its object
// to the middle of the map.
TEST_F(MyMapCheckTest, ARowLocatesItsObjectAndTheFirstShowingMovesNothing) {
  // The two points lie 0.1 degrees of longitude to either side of the starting centre at 116.40,
  // far more than any tolerance used below, so each move of the map is unmistakable.
  const int nearId = 555011, farId = 555012;
  _tagMyMapInfo near, far;
  near.Info.nId = nearId;
  near.Info.nType = MAP_OBJ_POINT;
  near.SetPoints("116.30", "39.85");
  far.Info.nId = farId;
  far.Info.nType = MAP_OBJ_POINT;
  far.SetPoints("116.50", "39.97");
  for (const _tagMyMapInfo* object : {&near, &far}) {
    CVMgrMyMapInfomation::GetInstance()->AddPoint(*object);
    CConfigMapMarker::GetInstance()->SetCheckState(object->Info.nId, 1);
  }
  // Asks the map library afresh on each call. It uses EXPECT because a failed ASSERT returns
  // without a value, which a lambda that returns a pair does not allow.
  auto centre = [&] {
    double lng = 0, lat = 0;
    EXPECT_TRUE(vuzhook::Centre(map_->GetMapHandle(), &lng, &lat));
    return std::pair<double, double>(lng, lat);
  };
  const auto start = centre();
  CDlgPaneMyMapInfo pane(&main_);
  ASSERT_TRUE(pane.Create(CDlgPaneMyMapInfo::IDD, &main_));
  // The list needs a real size and has to be shown, since the test later double-clicks inside one
  // of its rows.
  pane.MoveWindow(0, 0, 240, 400);
  pane.ShowWindow(SW_SHOW);
  pane.LoadLists();
  ASSERT_TRUE(Shows(map_->GetPointList(), farId));
  EXPECT_NEAR(centre().first, start.first, 1e-6) << "the view stays";
  EXPECT_NEAR(centre().second, start.second, 1e-6);

  CListCtrl& points = pane.GetList(CDlgPaneMyMapInfo::KIND_POINTS);
  pane.SelectTab(CDlgPaneMyMapInfo::KIND_POINTS);
  const int row = RowOf(points, nearId);
  points.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  // Looser than the 1e-6 above: a value such as 116.30 held as a 32-bit float can already be off
  // by almost 4e-6.
  EXPECT_NEAR(centre().first, 116.30, 1e-4);
  EXPECT_NEAR(centre().second, 39.85, 1e-4);
  // The map goes to the other object while the row stays selected.
  for (const MapMarkerNode& node : map_->GetPointList()) {
    // Goes straight to the map library, so the list does not notice. The row is still selected,
    // selecting it again would change nothing, and only the double-click is left to bring the map
    // back.
    if (node.Info.Info.nId == farId) MAP_SelectMarker(map_->GetMapHandle(), node.nMarker);
  }
  ASSERT_GT(std::abs(centre().first - 116.30), 1e-3) << "the map was moved away";
  CRect rect;
  // The label rectangle leaves out the check box, so the double-click cannot toggle it and hide
  // the object.
  points.GetItemRect(row, &rect, LVIR_LABEL);
  qt::DoubleClick(points.m_hWnd, rect.CenterPoint().x, rect.CenterPoint().y);
  qt::PumpUntilIdle();
  EXPECT_NEAR(centre().first, 116.30, 1e-4);
  EXPECT_NEAR(centre().second, 39.85, 1e-4);
  pane.DestroyWindow();
  map_->DeleteMarker(nearId);
  map_->DeleteMarker(farId);
  ForgetObjects({nearId, farId});
}

}  // namespace
