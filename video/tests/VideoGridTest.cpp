// The video grid against the sim's media server: channels opened in cells
// play decoded pictures, share their stream, fail and close; the grid's
// layouts and pages; the cells' last-channel files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "ConfigNames.h"
#include "ConfigSelvoINI.h"
#include "DlgMsgTip.h"
#include "DlgPanePreview.h"
#include "DlgPaneView.h"
#include "MgrConfig.h"
#include "PVDataRecv.h"
#include "PVFrameWnd.h"
#include "PVPlay.h"
#include "PVRealPlay.h"
#include "PVTitleWnd.h"
#include "PVVideoWnd.h"
#include "PVViewWnd.h"
#include "RecordRecvFixture.h"
#include "DevActionInfo.h"
#include "DevBase.h"
#include "GpsRecords.h"
#include "Language.h"
#include "TrakonDlg.h"
#include "qt/ConfigSetting.h"
#include "qt/ModalCloser.h"
#include "UserPrivilegeManger.h"
#include "DlgDBSoundControl.h"
#include "VideoDataRecv.h"
#include "wirox.h"
#include "wirox_testhook.h"
#include "qt/Screenshot.h"

namespace {

using recordtest::PumpUntil;

class VideoGridTest : public recordtest::RecordRecvFixture {
 protected:
  void SetUp() override {
    recordtest::RecordRecvFixture::SetUp();
    CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
    config->SetShowBestViewNum(4);
    config->SetLayoutViewMode(2);
    config->SetVideoAutoCloseTcpDisconnect(0);
    config->SetCurSelTab(0);
    const CString user = CString(L"grid-") + CString(std::to_wstring(::getpid()).c_str());
    CMgrConfig::GetInstance()->InitFolders(1, user, L"sim");
    CString folder = CMgrConfig::GetInstance()->GetPreviewFolder();
    folder.Replace(L'\\', L'/');
    previewFolder_ = std::filesystem::path(CStringA(folder).GetString()).parent_path();
    ASSERT_EQ(previewFolder_.filename(), "Preview");
    OpenPreview();
  }

  void TearDown() override {
    ClosePreview();
    // The test's own user folder, never anything above it.
    const std::filesystem::path userFolder = previewFolder_.parent_path();
    if (userFolder.filename().string().rfind("grid-", 0) == 0) std::filesystem::remove_all(userFolder);
    recordtest::RecordRecvFixture::TearDown();
  }

  void OpenPreview() {
    preview_ = std::make_unique<CDlgPanePreview>(&main_);
    ASSERT_TRUE(preview_->Create(CDlgPanePreview::IDD, &main_));
    main_.ShowWindow(SW_SHOW);
    preview_->MoveWindow(0, 0, 800, 600);
    preview_->ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
  }

  void ClosePreview() {
    if (!preview_) return;
    preview_->DestroyWindow();
    preview_.reset();
    qt::PumpUntilIdle();
  }

  CDlgPaneView* Pane(int tab = 0) { return preview_->GetPane(tab); }

  static bool Plays(CPVFrameWnd* cell) {
    return cell->GetMode() == CELL_MODE_LIVE && cell->GetLivePlayer()->IsDrawn() &&
           cell->GetLivePlayer()->GetStateText().IsEmpty();
  }

  static std::string Describe(CPVFrameWnd* cell) {
    std::string text = "mode " + std::to_string(cell->GetMode());
    if (cell->GetMode() != CELL_MODE_LIVE) return text;
    return text + (cell->GetLivePlayer()->IsDrawn() ? " drawn" : " not drawn") + " state \"" +
           CStringA(cell->GetLivePlayer()->GetStateText()).GetString() + "\"";
  }

  std::filesystem::path previewFolder_;
  std::unique_ptr<CDlgPanePreview> preview_;
};

// A channel opens in the cell of its number, plays, and a second tab's cell
// of the same channel shares the stream; the last cell to close closes it.
TEST_F(VideoGridTest, AChannelPlaysInItsCellAndTwoCellsShareOneStream) {
  CVehicleBase* van = AddVan("grid van");
  StartServer({van});
  const int id = van->GetId();
  ASSERT_EQ(preview_->OpenChannel(id, 1, false, 0, -1), 1);
  CPVFrameWnd* cell = Pane()->GetCell(1);
  EXPECT_EQ(Pane()->GetSelected(), 1);
  ASSERT_TRUE(PumpUntil([&] { return Plays(cell); }));
  EXPECT_EQ(cell->GetTitle()->GetTitleText(), L"grid van - " + van->GetChannelName(1));
  EXPECT_TRUE(cell->GetTitle()->IsFlowDisplay());
  EXPECT_FALSE(cell->GetView()->GetVideo().IsRetryVisible());
  int shownIn = 0;
  EXPECT_TRUE(preview_->FindChannelWindow(id, 1, false, &shownIn));
  EXPECT_EQ(shownIn, 2);
  EXPECT_FALSE(preview_->FindChannelWindow(id, 1, true, &shownIn)) << "the main stream is not shown";

  ASSERT_EQ(Pane(1)->OpenChannel(id, 1, false, -1, 0), 1);
  ASSERT_TRUE(Pane(1)->FindChannelWindow(id, 1, false, &shownIn));
  CPVFrameWnd* second = Pane(1)->GetCell(shownIn - 1);
  ASSERT_TRUE(PumpUntil([&] { return Plays(second); }));
  EXPECT_EQ(scene_.Server()->OpenStreams(), 1);

  cell->OnMenuPreviewView();
  EXPECT_EQ(cell->GetMode(), CELL_MODE_EMPTY);
  EXPECT_TRUE(cell->GetView()->GetVideo().IsRetryVisible()) << "a stopped cell offers its channel again";
  EXPECT_NE(CVideoDataRecv::GetInstance()->FindRecv(id, 1, 1), nullptr);
  second->OnMenuPreviewView();
  EXPECT_EQ(CVideoDataRecv::GetInstance()->FindRecv(id, 1, 1), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return scene_.Server()->OpenStreams() == 0; }));

  cell->ReopenLastChannel();
  ASSERT_TRUE(PumpUntil([&] { return Plays(cell); })) << "the retry reopens the remembered channel";
}

// A channel opens in the cell of its number when that cell is empty, else in
// the selected empty cell; another vehicle's playing cell is never taken.
TEST_F(VideoGridTest, AChannelTakesItsOwnCellOrTheSelectedEmptyOne) {
  CVehicleBase* first = AddVan("first van");
  CVehicleBase* second = AddVan("second van");
  StartServer({first, second});
  Pane()->SelectCell(3);
  ASSERT_EQ(Pane()->OpenChannel(first->GetId(), 1, false, -1, 0), 1);
  EXPECT_TRUE(Pane()->GetCell(1)->ShowsDevice(first->GetId())) << "the cell of the channel's number";
  EXPECT_EQ(Pane()->GetSelected(), 1);

  Pane()->SelectCell(2);
  ASSERT_EQ(Pane()->OpenChannel(second->GetId(), 1, false, -1, 0), 1);
  EXPECT_TRUE(Pane()->GetCell(1)->ShowsDevice(first->GetId())) << "a playing cell stays";
  EXPECT_TRUE(Pane()->GetCell(2)->ShowsDevice(second->GetId())) << "the selected empty cell";
  EXPECT_EQ(Pane()->GetSelected(), 2);
}

// A channel dragged from the device tree opens in the cell it is dropped on
// only where the site lets channels be moved; elsewhere the cell refuses it
// already while the drag passes over it, so the cursor does not promise it.
TEST_F(VideoGridTest, ADraggedChannelIsTakenOnlyWhereItWouldOpen) {
  CVehicleBase* van = AddVan("dragged van");
  StartServer({van});
  const int32_t block[2] = {van->GetId(), 1};
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(block));
  std::memcpy(GlobalLock(memory), block, sizeof(block));
  GlobalUnlock(memory);
  COleDataSource source;
  source.CacheGlobalData(CPVViewWnd::DevChnDragFormat(), memory);
  COleDataObject data;
  data.Attach(source.GetIDataObject(TRUE));
  CPVViewWnd* view = Pane()->GetCell(2)->GetView();
  {
    qt::ConfigValue move(SECTION_CUSTOM, L"IS_SHOW_DEV_CHN_MOVE", 0, 0);
    EXPECT_EQ(view->OnDragOver(&data), static_cast<DROPEFFECT>(DROPEFFECT_NONE));
    EXPECT_TRUE(view->OnDrop(&data)) << "a drop that slips through is still handled";
    EXPECT_EQ(Pane()->GetCell(2)->GetMode(), CELL_MODE_EMPTY);
  }
  qt::ConfigValue move(SECTION_CUSTOM, L"IS_SHOW_DEV_CHN_MOVE", 1, 0);
  EXPECT_EQ(view->OnDragOver(&data), static_cast<DROPEFFECT>(DROPEFFECT_COPY));
  EXPECT_TRUE(view->OnDrop(&data));
  EXPECT_TRUE(Pane()->GetCell(2)->ShowsDevice(van->GetId()));
}

// A vehicle's channels fill free cells of a four-cell page; when the media
// side goes away the cells stay theirs, say that they reconnect, and play
// again by themselves once it is back.
TEST_F(VideoGridTest, LostCellsPlayAgainWhenTheMediaSideReturns) {
  CVehicleBase* van = AddVan("failing van");
  StartServer({van});
  const int id = van->GetId();
  ASSERT_EQ(Pane()->OpenChannel(id, 0, false, -1, 0), 1);
  ASSERT_EQ(Pane()->OpenChannel(id, 1, false, -1, 0), 1);
  CPVFrameWnd* first = Pane()->GetCell(0);
  CPVFrameWnd* second = Pane()->GetCell(1);
  ASSERT_TRUE(PumpUntil([&] { return Plays(first) && Plays(second); })) << Describe(first) << "; " << Describe(second);
  const int rows = scene_.Events()->GetRowCount();
  scene_.Server()->Stop();
  ASSERT_TRUE(PumpUntil([&] { return first->GetLivePlayer()->GetStateText() == L"Reconnecting"; })) << Describe(first);
  EXPECT_EQ(Pane()->CountBusyCells(), 2) << "lost cells keep their channels";
  EXPECT_FALSE(first->GetView()->GetVideo().IsRetryVisible());
  ASSERT_TRUE(PumpUntil([&] { return scene_.Events()->GetRowCount() == rows + 2; }));
  EXPECT_EQ(CString(scene_.Events()->GetRow(0).strText).Right(21), L"Video connection lost");

  scene_.RestartServer();
  EXPECT_TRUE(PumpUntil([&] { return Plays(first) && Plays(second); })) << Describe(first) << "; " << Describe(second);
  EXPECT_EQ(scene_.Events()->GetRowCount(), rows + 2) << "one event a loss, not one a retry";
}

// Each way a stream ends has its own text in the event row and the cell; a
// cell the operator closed shows nothing and offers no retry.
TEST_F(VideoGridTest, EachEndOfAStreamHasItsOwnText) {
  CVehicleBase* van = AddVan("told van");
  StartServer({van});
  const CString channel = van->GetChannelName(0);
  const struct Case {
    int code;
    const wchar_t* text;  // empty: the cell is left empty and without retry
  } cases[] = {{-2, L"No right to view"}, {-3, L"Device offline"}, {-4, L"Refused"},
               {-9, L"No such channel"}, {-11, L""}};
  for (const Case& c : cases) {
    ASSERT_EQ(Pane()->OpenChannel(van->GetId(), 0, false, -1, 0), 1);
    CPVFrameWnd* cell = Pane()->GetCell(0);
    ASSERT_TRUE(PumpUntil([&] { return Plays(cell); })) << c.code;
    const int rows = scene_.Events()->GetRowCount();
    cell->SendMessage(WM_CELL_CHAN_FAILED, 0, c.code);
    qt::PumpUntilIdle();
    EXPECT_EQ(cell->GetMode(), CELL_MODE_EMPTY) << c.code;
    ASSERT_EQ(scene_.Events()->GetRowCount(), rows + 1) << c.code;
    const CString reason = *c.text != 0 ? CString(c.text) : CString(L"Closed by the operator");
    EXPECT_EQ(CString(scene_.Events()->GetRow(0).strText), L"told van(" + channel + L"):" + reason) << c.code;
    const CString shown = *c.text != 0 ? L"told van - " + channel + L" - " + c.text : CString();
    EXPECT_EQ(cell->GetView()->GetVideo().GetText(), shown) << c.code;
    EXPECT_EQ(cell->GetView()->GetVideo().IsRetryVisible(), *c.text != 0) << c.code;
  }
  CPVFrameWnd* cell = Pane()->GetCell(0);
  cell->ReopenLastChannel();
  ASSERT_TRUE(PumpUntil([&] { return Plays(cell); }));
  cell->SendMessage(WM_COMMAND, 32818, 0);
  qt::PumpUntilIdle();
  EXPECT_EQ(cell->GetMode(), CELL_MODE_EMPTY);
  EXPECT_EQ(cell->GetView()->GetVideo().GetText(), L"told van - " + channel)
      << "a closed cell shows the channel that Start reopens";
  EXPECT_TRUE(cell->GetView()->GetVideo().IsRetryVisible());
  Pane()->ResumeAllCells();
  EXPECT_TRUE(PumpUntil([&] { return Plays(cell); }));
}

// An alarm's linkage into a channel already shown keeps that cell playing
// on the same stream and gives it the linkage's close time; into a full grid
// it takes the first cells in turn instead of being dropped.
TEST_F(VideoGridTest, AlarmLinkageKeepsAShownChannelAndTakesCellsOfAFullGrid) {
  CVehicleBase* van = AddVan("linked van");
  CVehicleBase* bus = AddVan("linked bus");
  StartServer({van, bus});
  const int id = van->GetId();
  ASSERT_EQ(Pane()->OpenChannel(id, 0, false, -1, 0), 1);
  CPVFrameWnd* shown = Pane()->GetCell(0);
  ASSERT_TRUE(PumpUntil([&] { return Plays(shown); }));
  CPVDataRecv* stream = CVideoDataRecv::GetInstance()->FindRecv(id, 0, 1);
  _GPSVehicleAlarm alarm{};
  AlarmLinkSettings link{};
  link.usKeepViews = 45;
  link.ucSwitches = AlarmLinkSettings::LINK_PREVIEW | 0x20;
  ASSERT_EQ(Pane()->OpenLinkageChannel(id, 0, &alarm, &link), 1);
  qt::PumpUntilIdle();
  EXPECT_TRUE(Plays(shown));
  EXPECT_EQ(CVideoDataRecv::GetInstance()->FindRecv(id, 0, 1), stream) << "not restarted";
  EXPECT_EQ(shown->GetAlarmSeconds(), 45);
  EXPECT_TRUE(shown->IsAlarmMark());
  EXPECT_EQ(shown->GetTitle()->GetTitleText(), L"linked van - " + van->GetChannelName(0) + L" - ");
  EXPECT_EQ(Pane()->CountBusyCells(), 1);

  for (int i = 1; i < Pane()->GetCount(); ++i) Pane()->GetCell(i)->PreviewVideo(id, 1, false, 0);
  ASSERT_EQ(Pane()->CountBusyCells(), Pane()->GetCount());
  link.ucSwitches = 0;
  ASSERT_EQ(Pane()->OpenLinkageChannel(bus->GetId(), 0, &alarm, &link), 1);
  ASSERT_EQ(Pane()->OpenLinkageChannel(bus->GetId(), 1, &alarm, &link), 1);
  EXPECT_TRUE(Pane()->GetCell(0)->ShowsChannel(bus->GetId(), 0, false));
  EXPECT_TRUE(Pane()->GetCell(1)->ShowsChannel(bus->GetId(), 1, false));
  EXPECT_FALSE(Pane()->GetCell(0)->IsAlarmMark()) << "a linkage without its mark bit";
  EXPECT_EQ(Pane()->CountBusyCells(), Pane()->GetCount());
}

// A linkage that closes after its seconds stops its cell once they are over,
// and not before.
TEST_F(VideoGridTest, ALinkedCellClosesAfterTheLinkagesSeconds) {
  CVehicleBase* van = AddVan("timed van");
  StartServer({van});
  _GPSVehicleAlarm alarm{};
  AlarmLinkSettings link{};
  link.usKeepViews = 30;
  link.ucSwitches = AlarmLinkSettings::LINK_PREVIEW | 0x20;
  ASSERT_EQ(Pane()->OpenLinkageChannel(van->GetId(), 0, &alarm, &link), 1);
  int shownIn = 0;
  ASSERT_TRUE(Pane()->FindChannelWindow(van->GetId(), 0, false, &shownIn));
  CPVFrameWnd* cell = Pane()->GetCell(shownIn - 1);
  ASSERT_TRUE(PumpUntil([&] { return Plays(cell); }));

  cell->GetLivePlayer()->SetOpenTick(GetTickCount() - 29 * 1000);
  Pane()->CheckCellTimers();
  EXPECT_TRUE(cell->IsAlarmMark());
  EXPECT_EQ(Pane()->CountBusyCells(), 1);

  cell->GetLivePlayer()->SetOpenTick(GetTickCount() - 31 * 1000);
  Pane()->CheckCellTimers();
  qt::PumpUntilIdle();
  EXPECT_FALSE(cell->IsAlarmMark());
  EXPECT_EQ(Pane()->CountBusyCells(), 0);
}

// A picture preview is channel 0's sub stream in a free cell, stopped by
// the device alone.
TEST_F(VideoGridTest, PicturePreviewsOpenInAFreeCellAndStopByDevice) {
  CVehicleBase* van = AddVan("picture van");
  StartServer({van});
  ASSERT_EQ(preview_->OpenPictureChannel(van->GetId()), 1);
  int shownIn = 0;
  ASSERT_TRUE(Pane()->FindChannelWindow(van->GetId(), 0, false, &shownIn));
  EXPECT_EQ(Pane()->GetLastFoundTag(), 3);
  EXPECT_EQ(preview_->StopPictureChannel(van->GetId()), 1);
  EXPECT_EQ(Pane()->CountBusyCells(), 0);
  EXPECT_EQ(preview_->StopPictureChannel(van->GetId()), 0);
}

// The watchdog closes every live cell once no frame came for the limit.
TEST_F(VideoGridTest, TheWatchdogClosesSilentVideo) {
  CConfigSelvoINI::GetInstance()->SetVideoAutoCloseTcpDisconnect(1);
  CVehicleBase* van = AddVan("silent van");
  StartServer({van});
  ASSERT_EQ(Pane()->OpenChannel(van->GetId(), 0, false, -1, 0), 1);
  CPVFrameWnd* cell = Pane()->GetCell(0);
  ASSERT_TRUE(PumpUntil([&] { return Plays(cell); }));
  CPVDataRecv* recv = CVideoDataRecv::GetInstance()->FindRecv(van->GetId(), 0, 1);
  ASSERT_NE(recv, nullptr);
  EXPECT_NE(recv->GetTimerId(), 0u) << "armed with the stream";
  CPVDataRecv::TcpDisconnectTimerProc(nullptr, WM_TIMER, recv->GetTimerId(), 0);
  EXPECT_EQ(cell->GetMode(), CELL_MODE_LIVE) << "frames keep it alive";
  scene_.Server()->Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  CPVDataRecv::TcpDisconnectTimerProc(nullptr, WM_TIMER, recv->GetTimerId(), 0);
  EXPECT_EQ(cell->GetMode(), CELL_MODE_EMPTY);
  EXPECT_EQ(CVideoDataRecv::GetInstance()->FindRecv(van->GetId(), 0, 1), nullptr);
  qt::PumpUntilIdle();
}

// Each cell keeps its channel in "real_<tab>_<cell>", read back by the
// cells of a new grid; a file naming a device that is gone is ignored.
TEST_F(VideoGridTest, TheLastChannelFilesRestoreTheGrid) {
  CVehicleBase* van = AddVan("remembered van");
  StartServer({van});
  ASSERT_EQ(Pane()->OpenChannelInCell(van->GetId(), 1, 3), 1);
  const std::filesystem::path file = previewFolder_ / "real_1_4";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), 12u);
  {
    CPVRealPlay::LastChannel gone{qt::NextFleetId(), 0, 0};
    std::ofstream(previewFolder_ / "real_1_3", std::ios::binary).write(reinterpret_cast<const char*>(&gone), 12);
  }
  ClosePreview();
  OpenPreview();
  CPVFrameWnd* cell = Pane()->GetCell(3);
  EXPECT_EQ(cell->GetMode(), CELL_MODE_EMPTY);
  EXPECT_EQ(cell->GetLivePlayer()->GetDevId(), van->GetId());
  EXPECT_EQ(cell->GetLivePlayer()->GetChannelNo(), 1);
  EXPECT_EQ(cell->GetLivePlayer()->GetStreamType(), 1);
  EXPECT_EQ(Pane()->GetCell(2)->GetLivePlayer()->GetDevId(), 0);
  Pane()->ResumeAllCells();
  ASSERT_TRUE(PumpUntil([&] { return Plays(cell); }));
}

// On a server of version 2 a vehicle's id may be another vehicle's device
// id: a remembered channel names the device, and plays again as such.
TEST_F(VideoGridTest, ARememberedChannelOfACrossedFleetPlaysAgain) {
  const std::vector<CVehicleBase*> fleet = qt::AddCrossedFleet("CROSSED-GRID", 2, {.online = 1});
  CVehicleBase* coach = fleet[1];
  StartServer(fleet);
  const int devId = coach->GetMainDevId();
  ASSERT_EQ(Pane()->OpenChannelInCell(devId, 0, 0), 1);
  ASSERT_TRUE(PumpUntil([&] { return Plays(Pane()->GetCell(0)); })) << Describe(Pane()->GetCell(0));
  ClosePreview();
  OpenPreview();
  CPVFrameWnd* cell = Pane()->GetCell(0);
  EXPECT_EQ(cell->GetLivePlayer()->GetDevId(), devId);
  Pane()->ResumeAllCells();
  ASSERT_TRUE(PumpUntil([&] { return Plays(cell); })) << Describe(cell);
  EXPECT_EQ(cell->GetTitle()->GetTitleText(), coach->GetName() + L" - " + coach->GetChannelName(0));
}

// Layout modes, their pages and the page turns over 16 cells.
TEST_F(VideoGridTest, PagesTurnByTheLayoutsPageSize) {
  struct Case {
    int mode;
    bool forward;
    int turns;
    int pageStart;
  };
  const Case cases[] = {{2, true, 1, 4}, {2, true, 4, 0}, {2, false, 1, 12}, {3, true, 2, 2},
                        {3, false, 1, 7}, {11, true, 3, 2}, {13, false, 1, 14}};
  CDlgPaneView* pane = Pane();
  for (const Case& c : cases) {
    pane->SetLayoutMode(1);
    pane->SetLayoutMode(c.mode);
    for (int i = 0; i < c.turns; ++i) pane->TurnPage(c.forward);
    EXPECT_EQ(pane->GetPageStart(), c.pageStart) << "mode " << c.mode;
    EXPECT_TRUE(pane->IsCellOnPage(pane->GetSelected()));
    int visible = 0;
    for (int i = 0; i < pane->GetCount(); ++i) visible += pane->GetCell(i)->IsWindowVisible() ? 1 : 0;
    EXPECT_EQ(visible, CDlgPaneView::PageSize(c.mode)) << "mode " << c.mode;
  }
  pane->SetLayoutMode(4);
  EXPECT_FALSE(pane->CanTurnPage()) << "16 cells on one page";
  pane->ToggleSingleCell();
  EXPECT_TRUE(pane->CanTurnPage());
  pane->SelectCell(15);
  pane->TurnPage(true);
  EXPECT_EQ(pane->GetSelected(), 0) << "single-cell mode moves the selection";
}

// A layout change keeps the selection when the new first page holds it and
// else selects the first cell; either way one cell, on screen, is drawn as
// selected.
TEST_F(VideoGridTest, ALayoutChangeLeavesOneSelectedCellOnScreen) {
  struct Case {
    int from;
    int selected;
    int to;
    int kept;
  };
  const Case cases[] = {{3, 12, 4, 12}, {4, 12, 2, 0}, {3, 7, 2, 0}, {2, 3, 3, 3}, {11, 5, 13, 0}};
  CDlgPaneView* pane = Pane();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    pane->SetLayoutMode(c.from);
    pane->SelectCell(c.selected);
    pane->ShowPageOf(c.selected);
    pane->SetLayoutMode(c.to);
    EXPECT_EQ(pane->GetSelected(), c.kept);
    EXPECT_TRUE(pane->GetCell(c.kept)->IsWindowVisible());
    std::vector<int> framed;
    for (int i = 0; i < pane->GetCount(); ++i) {
      if (pane->GetCell(i)->GetView()->IsSelected()) framed.push_back(i);
    }
    EXPECT_EQ(framed, std::vector<int>{c.kept});
  }
}

// A double-clicked vehicle's channels go to the cell of their number or the
// free cells of the page on screen; where none is free a channel covers the
// selected cell only when covering is the standing answer, and every channel
// that shows nowhere afterwards is named to the operator.
TEST_F(VideoGridTest, AVehiclesChannelsOpenWhereTheyFitAndTheRestAreNamed) {
  CVehicleBase* filler = qt::AddFleetVehicle("filler bus", {.online = 1, .channels = 4});
  CVehicleBase* coach = qt::AddFleetVehicle("five camera coach", {.online = 1, .channels = 5});
  StartServer({filler, coach});
  struct Case {
    const char* what;
    int busy;   // cells 0 .. busy-1 show the filler's channels
    int cover;  // the standing answer of covering the selected cell
    std::vector<int> cells;     // where channels 0, 1, ... show; -1 nowhere
    std::vector<int> unopened;
  };
  const Case cases[] = {
      {"a free page", 0, 0, {0, 1, 2, 3, -1}, {4}},
      {"one free cell", 3, 0, {3, -1, -1, -1, -1}, {1, 2, 3, 4}},
      {"one free cell, covering", 3, 1, {-1, -1, -1, -1, 3}, {0, 1, 2, 3}},
      {"a full page", 4, 0, {-1, -1, -1, -1, -1}, {0, 1, 2, 3, 4}},
  };
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const int coverTip = config->GetPreVideoCoverTip(), cover = config->GetPreVideoCover();
  CDlgPaneView* pane = Pane();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pane->StopAllCells();
    pane->SetLayoutMode(2);
    for (int i = 0; i < c.busy; ++i) ASSERT_EQ(pane->OpenChannelInCell(filler->GetId(), i, i), 1);
    pane->SelectCell(c.busy < 4 ? c.busy : 0);
    config->SetPreviewCoverOptions(0, c.cover);
    EXPECT_EQ(preview_->OpenVehicleChannels(coach, false, 0), c.unopened);
    for (int channel = 0; channel < 5; ++channel) {
      int shownIn = 0;
      const bool shown = pane->FindChannelWindow(coach->GetId(), channel, false, &shownIn);
      EXPECT_EQ(shown ? shownIn - 1 : -1, c.cells[static_cast<size_t>(channel)]) << "channel " << channel;
    }
    EXPECT_EQ(pane->GetPageStart(), 0);
  }
  const CString notice = CDlgPanePreview::UnopenedChannelsText(coach, {1, 4});
  EXPECT_NE(notice.Find(L"five camera coach"), -1) << CStringA(notice).GetString();
  EXPECT_NE(notice.Find(coach->GetChannelName(1) + L", " + coach->GetChannelName(4)), -1);
  pane->StopAllCells();
  config->SetPreviewCoverOptions(coverTip, cover);
}

// The 2 x 2 grid: outer margins and gaps of the cell gap.
TEST_F(VideoGridTest, TheGridLeavesTheCellGapAroundCells) {
  CDlgPaneView* pane = Pane();
  pane->SetLayoutMode(2);
  CRect first, second;
  pane->GetCell(0)->GetWindowRect(&first);
  pane->GetCell(1)->GetWindowRect(&second);
  pane->ScreenToClient(&first);
  pane->ScreenToClient(&second);
  EXPECT_EQ(first.top, second.top);
  EXPECT_EQ(first.Width(), second.Width());
  EXPECT_GT(first.top, CDlgPaneView::kToolbarHeight - 1) << "below the toolbar";
  EXPECT_GE(second.left, first.right);
}

// A window over the grid (the map) is hidden: every pixel it uncovered is
// painted again by the pane or a cell, none keeps the hidden window's picture.
TEST_F(VideoGridTest, HidingAWindowOverTheGridLeavesNothingOfIt) {
  constexpr COLORREF kCover = RGB(255, 0, 255);
  WNDCLASSW coverClass{};
  coverClass.lpfnWndProc = DefWindowProcW;
  coverClass.hbrBackground = CreateSolidBrush(kCover);
  coverClass.lpszClassName = L"VideoGridCover";
  RegisterClassW(&coverClass);
  for (const int mode : {2, 3, 11}) {
    SCOPED_TRACE(mode);
    CDlgPaneView* pane = Pane();
    pane->SetLayoutMode(mode);
    qt::PumpUntilIdle();
    CRect area;
    preview_->GetWindowRect(&area);
    main_.ScreenToClient(&area);
    const HWND cover = CreateWindowW(L"VideoGridCover", L"", WS_CHILD | WS_VISIBLE, area.left, area.top,
                                     area.Width(), area.Height(), main_.GetSafeHwnd(), nullptr, nullptr, nullptr);
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(cover);
    ASSERT_EQ(qt::PixelAt(main_.GetSafeHwnd(), area.CenterPoint().x, area.CenterPoint().y), kCover);
    ShowWindow(cover, SW_HIDE);
    qt::PumpUntilIdle();
    int left = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) left += qt::PixelAt(main_.GetSafeHwnd(), x, y) == kCover;
    }
    EXPECT_EQ(left, 0) << "pixels of the hidden window";
    DestroyWindow(cover);
  }
  UnregisterClassW(L"VideoGridCover", nullptr);
  DeleteObject(coverClass.hbrBackground);
}

// ---- Toolbar menus, PTZ and volume ------------------------------------------------------------

struct MenuState {
  UINT id;
  bool grey;
};

std::vector<MenuState> MenuStates(CMenu& menu) {
  std::vector<MenuState> states;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    const UINT id = menu.GetMenuItemID(i);
    if (id == 0) continue;
    states.push_back({id, (menu.GetMenuState(i, MF_BYPOSITION) & MF_GRAYED) != 0});
  }
  return states;
}

bool operator==(const MenuState& a, const MenuState& b) { return a.id == b.id && a.grey == b.grey; }

void PrintTo(const MenuState& state, std::ostream* out) { *out << state.id << (state.grey ? " grey" : ""); }

// The start and stop menus grey what the selected cell and the grid cannot do.
TEST_F(VideoGridTest, TheStartAndStopMenusFollowTheCells) {
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  CVehicleBase* van = AddVan("menu van");
  StartServer({van});
  CDlgPaneView* pane = Pane();
  auto menuOf = [pane](void (CDlgPaneView::*fill)(CMenu*)) {
    CMenu menu;
    menu.CreatePopupMenu();
    (pane->*fill)(&menu);
    return MenuStates(menu);
  };
  using States = std::vector<MenuState>;
  EXPECT_EQ(menuOf(&CDlgPaneView::FillStopMenu), (States{{32935, true}, {32934, true}, {32842, false}, {32843, false}}));
  EXPECT_EQ(menuOf(&CDlgPaneView::FillStartMenu), (States{{32936, true}, {32933, true}}));

  ASSERT_EQ(pane->OpenChannel(van->GetId(), 1, false, -1, 0), 1);
  ASSERT_EQ(pane->GetSelected(), 1);
  EXPECT_EQ(menuOf(&CDlgPaneView::FillStopMenu), (States{{32935, false}, {32934, false}, {32842, false}, {32843, false}}));
  EXPECT_EQ(menuOf(&CDlgPaneView::FillStartMenu), (States{{32936, true}, {32933, true}})) << "a busy cell is not resumed";
  EXPECT_EQ(menuOf(&CDlgPaneView::FillCaptureMenu).front(), (MenuState{32820, false}));

  pane->SendMessage(WM_COMMAND, 32935);  // stop the selected cell; its channel stays remembered
  EXPECT_EQ(pane->CountBusyCells(), 0);
  EXPECT_EQ(menuOf(&CDlgPaneView::FillStartMenu), (States{{32936, false}, {32933, false}}));
  EXPECT_EQ(menuOf(&CDlgPaneView::FillCaptureMenu).front(), (MenuState{32820, true}));
  pane->SendMessage(WM_COMMAND, 32936);
  EXPECT_EQ(pane->GetCell(1)->GetMode(), CELL_MODE_LIVE) << "the start resumes the remembered channel";

  pane->SendMessage(WM_COMMAND, 32843);  // stop all and forget
  EXPECT_EQ(pane->CountBusyCells(), 0);
  EXPECT_EQ(pane->GetCell(1)->GetLivePlayer()->GetDevId(), 0);
  EXPECT_EQ(menuOf(&CDlgPaneView::FillStartMenu), (States{{32936, true}, {32933, true}}));
  CUserPrivilegeManger::GetInstance()->SetPrivilege(1, "");
}

TEST_F(VideoGridTest, RatioModeAndLayoutCommandsReachTheSettings) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const struct {
    UINT command;
    int viewSize;
    int viewMode;
  } cases[] = {{32911, 2, 0}, {32912, 1, 0}, {32914, 1, 1}, {32913, 1, 0}, {32910, 0, 0}};
  config->SetViewMode(0);
  for (const auto& c : cases) {
    Pane()->SendMessage(WM_COMMAND, c.command);
    EXPECT_EQ(config->GetViewSize(), c.viewSize) << c.command;
    EXPECT_EQ(config->GetViewMode(), c.viewMode) << c.command;
  }
  Pane()->SendMessage(WM_COMMAND, 32840);  // 3 x 3 from a menu elsewhere: not saved
  EXPECT_EQ(Pane()->GetLayoutMode(), 3);
  EXPECT_EQ(config->GetLayoutViewMode(), 2);
  Pane()->SendMessage(WM_COMMAND, CDlgPaneView::IDC_MODE_1);  // the toolbar's button is saved
  EXPECT_EQ(Pane()->GetLayoutMode(), 1);
  EXPECT_EQ(config->GetLayoutViewMode(), 1);
}

// PTZ goes to the selected cell's device; lights and wipers keep their state.
TEST_F(VideoGridTest, PtzCommandsGoToTheSelectedLiveChannel) {
  CVehicleBase* van = AddVan("ptz van");
  StartServer({van});
  wiroxhook::ClearCalls();
  EXPECT_EQ(preview_->SendPtz(2, 0, 5), 0) << "no live cell selected";
  EXPECT_TRUE(wiroxhook::Calls().empty());

  ASSERT_EQ(preview_->OpenChannel(van->GetId(), 1, false, 0, -1), 1);
  const std::string idno = van->GetMainDevice()->GetIdno();
  wiroxhook::SetResult("WIROX_MCSendPtz", 0);
  EXPECT_EQ(preview_->SendPtz(14, 0, 5), 1);
  EXPECT_EQ(van->GetMainDevice()->GetChannelState(0, 1), 1) << "light on";
  EXPECT_EQ(preview_->SendPtz(22, 7, 3), 1);
  wiroxhook::SetResult("WIROX_MCSendPtz", -1);
  EXPECT_EQ(preview_->SendPtz(15, 0, 5), 0) << "refused";
  EXPECT_EQ(van->GetMainDevice()->GetChannelState(0, 1), 1) << "a refused command changes no state";
  wiroxhook::ClearResults();
  std::vector<std::string> ptz;
  for (const std::string& call : wiroxhook::Calls()) {
    if (call.rfind("WIROX_MCSendPtz", 0) == 0) ptz.push_back(call);
  }
  EXPECT_EQ(ptz, (std::vector<std::string>{"WIROX_MCSendPtz " + idno + " 1 14 5 0", "WIROX_MCSendPtz " + idno + " 1 22 3 7",
                                           "WIROX_MCSendPtz " + idno + " 1 15 5 0"}));
}

// Every PTZ reply is released: by the pane, or by the callback when no pane takes it.
TEST_F(VideoGridTest, PtzRepliesAreReleasedOnce) {
  const int live = wiroxhook::LiveMCMessages();
  for (int result : {0, 5}) {
    wiroxhook::MCMessage message;
    message.type = WIROX_MC_REPLY_SUCCESS;
    message.result = result;
    CDlgPaneView::PtzReplyCallback(wiroxhook::MakeMCMessage(message), Pane());
    qt::PumpUntilIdle();
    EXPECT_EQ(wiroxhook::LiveMCMessages(), live) << result;
  }
  CDlgPaneView::PtzReplyCallback(wiroxhook::MakeMCMessage({}), nullptr);
  EXPECT_EQ(wiroxhook::LiveMCMessages(), live);
}

// The first volume opens the selected cell's sound at full volume, later ones set it.
TEST_F(VideoGridTest, TheVolumeGoesToTheSelectedCell) {
  CVehicleBase* van = AddVan("volume van");
  StartServer({van});
  ASSERT_EQ(Pane()->OpenChannel(van->GetId(), 0, false, -1, 0), 1);
  CPVFrameWnd* cell = Pane()->GetSelectedCell();
  ASSERT_TRUE(PumpUntil([&] { return Plays(cell); }));
  cell->GetLivePlayer()->CloseSound();
  Pane()->SendMessage(WM_VIEW_SET_VOLUME, 40);
  EXPECT_TRUE(cell->GetLivePlayer()->IsSoundOpen());
  EXPECT_EQ(Pane()->GetVolume(), 40);
  Pane()->SendMessage(WM_VIEW_SET_VOLUME, 30);
  EXPECT_TRUE(cell->GetLivePlayer()->IsSoundOpen());
  EXPECT_EQ(Pane()->GetVolume(), 30);
  cell->GetLivePlayer()->CloseSound();
}

// Sound cannot be turned on without an audio output device, neither by the
// toolbar's switch nor by a cell's menu; the operator is told so once.
TEST_F(VideoGridTest, SoundStaysOffWithoutAnAudioDevice) {
  constexpr UINT kCellSoundOn = 32819;
  struct Case {
    const char* device;
    int on;
    size_t tips;
  };
  for (const Case& c : {Case{"null", 1, 0}, Case{"none", 0, 1}}) {
    SCOPED_TRACE(c.device);
    setenv("QORVI_SOUND_DEVICE", c.device, 1);
    std::vector<CString> tips;
    qt::ModalCloser closer;
    for (int press = 0; press < 2; ++press) {
      closer.CloseNext(IDOK, [&](HWND hwnd) {
        if (auto* tip = dynamic_cast<CDlgMsgTip*>(CWnd::FromHandlePermanent(hwnd))) tips.push_back(tip->GetMessage());
      });
      CTrakonDlg::SetSoundOn(0);
      if (press == 0) {
        Pane()->ToggleSound();
      } else {
        Pane()->GetCell(0)->SendMessage(WM_COMMAND, kCellSoundOn);
      }
      EXPECT_EQ(CTrakonDlg::IsSoundOn(), c.on);
    }
    EXPECT_EQ(tips, std::vector<CString>(c.tips, LangText(25053)));
    CTrakonDlg::SetSoundOn(0);
  }
  unsetenv("QORVI_SOUND_DEVICE");
}

// The loading animation sits in the middle of the video window and hides again.
TEST_F(VideoGridTest, TheLoadingAnimationIsCentredAndHides) {
  CPVVideoWnd& video = Pane()->GetCell(0)->GetView()->GetVideo();
  EXPECT_FALSE(video.GetLoading().GetSafeHwnd()) << "made on first use";
  video.ShowLoading(true);
  ASSERT_TRUE(video.GetLoading().GetSafeHwnd());
  EXPECT_TRUE(video.GetLoading().IsWindowVisible());
  CRect client, loading;
  video.GetClientRect(&client);
  video.GetLoading().GetWindowRect(&loading);
  video.ScreenToClient(&loading);
  const int side = CPVVideoWnd::LoadingSide(client.Width(), client.Height(), video.GetLoading().IsPlaying() != FALSE);
  EXPECT_EQ(loading.Size(), CSize(side, side));
  EXPECT_LE(std::abs(loading.CenterPoint().x - client.CenterPoint().x), 1);
  EXPECT_LE(std::abs(loading.CenterPoint().y - client.CenterPoint().y), 1);
  video.ShowLoading(false);
  EXPECT_FALSE(video.GetLoading().IsWindowVisible());
}

TEST(VideoGeometryTest, TheLoadingWindowShrinksOnlyAroundAPlayingGif) {
  const struct {
    int cx;
    int cy;
    bool playing;
    int side;
  } cases[] = {{300, 200, true, 100}, {80, 200, true, 74}, {300, 60, true, 54}, {80, 60, false, 100}};
  for (const auto& c : cases) EXPECT_EQ(CPVVideoWnd::LoadingSide(c.cx, c.cy, c.playing), c.side) << c.cx << "x" << c.cy;
}

TEST(VideoGeometryTest, TheVideoRectangleKeepsTheDisplayRatio) {
  struct Case {
    CRect work;
    int ratio;
    CSize size;
  };
  const Case cases[] = {{CRect(0, 0, 400, 200), 1, CSize(266, 200)},
                        {CRect(0, 0, 400, 400), 1, CSize(400, 300)},
                        {CRect(4, 0, 396, 196), 0, CSize(392, 196)},
                        {CRect(0, 0, 400, 400), 2, CSize(400, 224)}};
  for (const Case& c : cases) {
    const CRect video = CPVViewWnd::VideoRect(c.work, c.ratio);
    EXPECT_EQ(video.Size(), c.size) << c.ratio;
    EXPECT_EQ(video.CenterPoint(), c.work.CenterPoint());
  }
}

TEST(VideoGeometryTest, RecordingTimesGrowFromSecondsToHours) {
  EXPECT_EQ(CPVTitleWnd::FormatRecordTime(59), L"(59 s)");
  EXPECT_EQ(CPVTitleWnd::FormatRecordTime(61), L"(01:01)");
  EXPECT_EQ(CPVTitleWnd::FormatRecordTime(3661), L"(01:01:01)");
}

// The decoder draws a player's state text over the picture of its cell; a
// cell of the 16-way split is narrower than the text.
TEST(PlayerStateText, ANarrowPictureBreaksTheTextOverLinesInsteadOfCuttingItsEnds) {
  constexpr int kWidth = 120, kHeight = 90;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  CClientDC screen(nullptr);
  bitmap.CreateCompatibleBitmap(&screen, kWidth, kHeight);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(0, 0, 0));
  CPVPlay player;
  player.SetStateText(L"Video connection lost, reconnecting...");
  player.OnDisplay(dc.GetSafeHdc(), kWidth, kHeight, kWidth, kHeight);
  int atEdges = 0, inked = 0, top = kHeight, bottom = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (dc.GetPixel(x, y) != CPVPlay::kStateTextColor) continue;
      ++inked;
      atEdges += x == 0 || x == kWidth - 1;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  dc.SelectObject(old);
  EXPECT_GT(inked, 0);
  EXPECT_EQ(atEdges, 0) << "the text runs past the picture's sides";
  EXPECT_GT(bottom - top, dc.GetTextExtent(L"W").cy) << "more than one line";
}

}  // namespace
