// The parameter window with the sample configuration plug-ins against the
// sim: download, edit, upload, write, read again; stop and resume; a plug-in
// that moves its file and asks the device through the host's callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DevBase.h"
#include "DevUserAnswer.h"
#include "DlgParamerConf.h"
#include "DlgSendOfflineDevConf.h"
#include "OflFileRecords.h"
#include "Language.h"
#include "PluginDeviceConfigMgr.h"
#include "TaskDesk.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"
#include "wirox_testhook.h"
#include "qt/ScratchFolder.h"

namespace {

// The sample page's edits, in the order of the keys of the device's file.
constexpr int kFirstEdit = 2000;
// Edit 2006 is the seventh key of the file, which holds only while the sim's first file keeps its
// keys in this order.
constexpr int kFrameRateEdit = kFirstEdit + 6;  // [Record] FrameRate in the sim's first file

// Gives the parameter-window tests a registry with the sample plug-ins, and helpers that open the
// window on a sim device and read what it and the plug-in's page show. A test logs in, prepares a
// device with Device, opens a window with Open and pumps until the page is there before it touches
// an edit.
class ParamConfigTest : public qt::MainWindowFixture {
 protected:
  ParamConfigTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    registry_.ScanFolders(CString(CONFIG_PLUGIN_DIR));
    // The tests rely on particular plug-ins being found, so a folder with more or fewer than three
    // stops the test here.
    ASSERT_EQ(registry_.GetCount(), 3);
    wiroxhook::ClearCalls();
  }
  void TearDown() override {
    // The dialogs are locals of the tests and so are gone before the modules behind their pages
    // are unloaded.
    registry_.UnloadAll();
    qt::MainWindowFixture::TearDown();
  }

  // The fleet's first device, online, known to the client with the given
  // protocol and factory type.
  CDevBase* Device(qt::SimLogin& login, int protocol, int factoryType) {
    const std::string idno = login.GetFleet().vehicles[0].devices[0].idno;
    login.Sim().SetOnline(idno, true);
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
    if (vehicle == nullptr) vehicle = qt::AddFleetVehicle("Config", {.online = 1, .idno = idno.c_str()});
    CDevBase* device = vehicle->GetMainDevice();
    // Protocol and factory type decide which plug-in the window picks: 1 and 0 lead to the common
    // one, 2 and 5 to the direct one. They have to be set before Open, since the plug-in is chosen
    // by the time that returns.
    device->SetProtocol(static_cast<uint8_t>(protocol));
    device->SetFactoryType(static_cast<uint8_t>(factoryType));
    return device;
  }

  // The registry is handed over between construction and Create, because the choice of plug-in is
  // made by the time Create returns. The page itself may come later, so callers pump until
  // GetPageWnd is no longer null.
  std::unique_ptr<CDlgParamerConf> Open(CDevBase* device, int mode = 0) {
    auto dialog = std::make_unique<CDlgParamerConf>(device->GetDevId(), mode, &main_);
    dialog->SetRegistry(&registry_);
    EXPECT_TRUE(dialog->Create(CDlgParamerConf::IDD, &main_));
    return dialog;
  }

  // Reads from the plug-in's page, not from the dialog, so the page must already be there. Text
  // beyond 255 characters is cut, as the buffer keeps one place for the terminator.
  static CString EditText(const CDlgParamerConf& dialog, int id) {
    WCHAR text[256] = {};
    ::GetWindowTextW(::GetDlgItem(dialog.GetPageWnd(), id), text, 256);
    return text;
  }
  static CString Status(CDlgParamerConf& dialog) {
    CString text;
    dialog.GetDlgItemText(CDlgParamerConf::IDC_STATUS, text);
    return text;
  }
  // Also true before anything has started, which is why the waits for a finished write ask for the
  // tip count as well.
  static bool Idle(const CDlgParamerConf& dialog) {
    return !dialog.IsDownloading() && !dialog.IsUploading() && !dialog.IsWriting();
  }
  static int CallCount(const std::string& name) {
    // Kept in a local so that begin and end belong to the same vector.
    const std::vector<std::string> calls = wiroxhook::Calls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const std::string& call) { return call.rfind(name, 0) == 0; }));
  }

  // The dialogs get only a pointer to it, so it has to outlive them.
  CPluginDeviceConfigMgr registry_;
};

TEST_F(ParamConfigTest, AnEditedValueIsWrittenToTheDeviceAndReadBack) {
  qt::SimLogin login("param-config", 1, 91);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  CDevBase* device = Device(login, 1, 0);
  DevUserAnswer tips;

  auto dialog = Open(device);
  EXPECT_EQ(dialog->GetPlugin(), registry_.GetCommonEntity());
  ASSERT_TRUE(qt::PumpUntil([&] { return dialog->GetPageWnd() != nullptr; }, 10000));
  EXPECT_EQ(EditText(*dialog, kFrameRateEdit), L"25");
  EXPECT_TRUE(dialog->GetDlgItem(CDlgParamerConf::IDC_CONFIGURE)->IsWindowEnabled());

  // Nothing changed: told so, in the status line too, nothing sent.
  dialog->OnConfigure();
  EXPECT_EQ(tips.Tips(), 1);
  EXPECT_FALSE(LangText(60036).IsEmpty());
  EXPECT_EQ(Status(*dialog), LangText(60036));
  // No upload was opened, so the unchanged file never left the client.
  EXPECT_EQ(CallCount("WIROX_ULOpenDevParamFile"), 0);

  ::SetWindowTextW(::GetDlgItem(dialog->GetPageWnd(), kFrameRateEdit), L"15");
  dialog->OnConfigure();
  EXPECT_TRUE(dialog->IsUploading());
  // The first tip came from the unchanged file; the second marks the end of upload and device
  // write together.
  ASSERT_TRUE(qt::PumpUntil([&] { return Idle(*dialog) && tips.Tips() == 2; }, 15000));
  EXPECT_TRUE(dialog->GetResult());
  EXPECT_EQ(Status(*dialog), LangText(60021));
  // The paths are taken while the window exists, for the check after it is gone.
  const CString temp1 = dialog->GetTempFile1(), temp2 = dialog->GetTempFile2();
  dialog->SendMessage(WM_COMMAND, IDCANCEL);
  dialog->DestroyWindow();
  // The window's temporary files go with it.
  EXPECT_EQ(::GetFileAttributesW(temp1), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(::GetFileAttributesW(temp2), INVALID_FILE_ATTRIBUTES);

  auto again = Open(device);
  ASSERT_TRUE(qt::PumpUntil([&] { return again->GetPageWnd() != nullptr; }, 10000));
  // The first window's files are deleted and this one downloads again, so 15 can only come from
  // what the device was given.
  EXPECT_EQ(EditText(*again, kFrameRateEdit), L"15");
  again->DestroyWindow();
}

// Configure stops the device write; pressed again it writes the uploaded
// file once more without a second upload.
TEST_F(ParamConfigTest, AStoppedWriteResumesWithoutUploadingAgain) {
  qt::SimLogin login("param-resume", 1, 92);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  // Slower job steps leave time to catch the device write while it is still running.
  login.Sim().Update([](qorvisim::SimSettings& settings) { settings.jobStepMs = 300; });
  CDevBase* device = Device(login, 1, 0);
  DevUserAnswer tips;
  auto dialog = Open(device);
  ASSERT_TRUE(qt::PumpUntil([&] { return dialog->GetPageWnd() != nullptr; }, 10000));
  ::SetWindowTextW(::GetDlgItem(dialog->GetPageWnd(), kFrameRateEdit), L"12");
  dialog->OnConfigure();
  ASSERT_TRUE(qt::PumpUntil([&] { return dialog->IsWriting(); }, 10000));
  dialog->OnConfigure();
  // The stop takes effect within the press itself; nothing is pumped in between.
  EXPECT_FALSE(dialog->IsWriting());
  EXPECT_EQ(Status(*dialog), LangText(60010));
  CString caption;
  dialog->GetDlgItemText(CDlgParamerConf::IDC_CONFIGURE, caption);
  EXPECT_EQ(caption, LangText(60007));

  dialog->OnConfigure();
  // Already writing when the press returns, with no upload phase before it: the file uploaded
  // first is still the one in use.
  EXPECT_TRUE(dialog->IsWriting());
  // The stop raised no tip, so the only one belongs to the resumed write.
  ASSERT_TRUE(qt::PumpUntil([&] { return Idle(*dialog) && tips.Tips() == 1; }, 15000));
  EXPECT_TRUE(dialog->GetResult());
  EXPECT_EQ(CallCount("WIROX_ULOpenDevParamFile"), 1);
  // Two device writes, the stopped one and the resumed one, against a single upload.
  EXPECT_EQ(CallCount("WIROX_ULOpenSetDevCfg"), 2);
  dialog->DestroyWindow();
}

// A plug-in that loads no file: no Configure, save or close buttons; it
// reads the device's file and asks the device through the host.
TEST_F(ParamConfigTest, APlugInOfItsOwnTransfersWorksThroughTheHostCallbacks) {
  qt::SimLogin login("param-direct", 1, 93);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  CDevBase* device = Device(login, 2, 5);
  DevUserAnswer tips;
  auto dialog = Open(device);
  CPluginDeviceConfigEntity* direct = registry_.GetEntity("libconfig_direct.dll");
  ASSERT_EQ(dialog->GetPlugin(), direct);
  // The casts bring the dialog's ids and IDCANCEL to one type, which the braced list needs.
  for (int id : {static_cast<int>(CDlgParamerConf::IDC_MULTI_SAVE), static_cast<int>(CDlgParamerConf::IDC_CONFIGURE), static_cast<int>(IDCANCEL)}) {
    EXPECT_FALSE(dialog->GetDlgItem(id)->IsWindowVisible()) << id;
  }
  // The pages come with the posted message; the plug-in downloads first.
  ASSERT_TRUE(qt::PumpUntil([&] { return dialog->GetPageWnd() != nullptr; }, 15000));
  EXPECT_EQ(registry_.GetActiveEntity(), direct);
  EXPECT_EQ(tips.Tips(), 1);
  EXPECT_EQ(EditText(*dialog, kFrameRateEdit), L"25");

  using AskExport = int(WINAPI*)(int, const char*, char*, int);
  // Goes through void (*)(), the neutral type that GCC lets stand between two unlike function
  // types without -Wcast-function-type objecting.
  auto ask = reinterpret_cast<AskExport>(
      reinterpret_cast<void (*)()>(GetProcAddress(direct->GetModule(), "SAMPLE_AskDevice")));
  ASSERT_NE(ask, nullptr);
  // The tips add up across the cases: the plug-in's download has left one, the accepted question
  // adds none, and the refused one makes it two.
  const struct {
    int refusal;
    int answered;
    const char* answer;
    int tips;
  } cases[] = {{0, 1, "command=7;status?", 1}, {3, 0, "", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    login.Sim().Tasks().SetRefusal(device->GetIdno(), c.refusal);
    // One byte longer than the largest data and zeroed, so a full answer still ends in a
    // terminator and a refused question leaves an empty string.
    char answer[DevCfgBuffer::kDataSize + 1] = {};
    EXPECT_EQ(ask(7, "status?", answer, sizeof(answer)), c.answered);
    EXPECT_STREQ(answer, c.answer);
    EXPECT_EQ(tips.Tips(), c.tips);
    // The window's result follows the latest question: it is true after the first case and false
    // again after the refusal.
    EXPECT_EQ(dialog->GetResult(), c.answered);
  }
  // Enter in an edit is the plug-in's while its pages are active.
  MSG enter = {::GetDlgItem(dialog->GetPageWnd(), kFirstEdit), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  // 1 means the plug-in has taken the key, so the dialog must not treat Enter as its default
  // button.
  EXPECT_EQ(registry_.PreTranslateMessage(&enter), 1);
  dialog->DestroyWindow();
  // Destroying the window also ends the plug-in's turn as the active one; the same key message is
  // then no longer taken.
  EXPECT_EQ(registry_.GetActiveEntity(), nullptr);
  EXPECT_EQ(registry_.PreTranslateMessage(&enter), 0);
}

TEST_F(ParamConfigTest, WithoutAServingPlugInNothingIsDownloaded) {
  // Never scanned, so it has no plug-in for any device; the fixture's own registry is left out of
  // this test.
  CPluginDeviceConfigMgr empty;
  CVehicleBase* vehicle = qt::AddFleetVehicle("Nobody", {.online = 1, .idno = "99001"});
  CDlgParamerConf dialog(vehicle->GetMainDevice()->GetDevId(), 0, &main_);
  dialog.SetRegistry(&empty);
  ASSERT_TRUE(dialog.Create(CDlgParamerConf::IDD, &main_));
  EXPECT_EQ(dialog.GetPlugin(), nullptr);
  EXPECT_FALSE(dialog.GetDlgItem(CDlgParamerConf::IDC_CONFIGURE)->IsWindowEnabled());
  EXPECT_FALSE(dialog.GetDlgItem(CDlgParamerConf::IDC_MULTI_SAVE)->IsWindowEnabled());
  EXPECT_FALSE(dialog.IsDownloading());
  // The dialog opens all the same, but asks the device for nothing, since no plug-in could show
  // the file.
  EXPECT_EQ(CallCount("WIROX_DLOpenGetDevCfg"), 0);
  dialog.DestroyWindow();
}

// A plug-in with nothing but the required export, serving as the common one:
// no size of its own, no file, no pages; it gets the host's callbacks.
TEST_F(ParamConfigTest, APlugInWithoutSizeOrPagesKeepsTheWindowAsItIs) {
  namespace fs = std::filesystem;
  const fs::path root = qt::MakeScratchFolder("qvbare");
  fs::create_directories(root / "libconfig_common");
  // The bare plug-in is copied under the common one's folder and file name, which is what makes
  // the scan take it as the common entity.
  fs::copy_file(fs::path(CONFIG_PLUGIN_DIR) / "libconfig_more" / "libconfig_bare.so",
                root / "libconfig_common" / "libconfig_common.so");
  CPluginDeviceConfigMgr bare;
  bare.ScanFolders(CString(root.c_str()) + L"/");
  ASSERT_NE(bare.GetCommonEntity(), nullptr);
  CVehicleBase* vehicle = qt::AddFleetVehicle("Bare", {.online = 1, .idno = "99002"});
  CPluginDeviceConfigMgr none;
  CRect sizes[2];
  // The registry without plug-ins goes first and gives the size of the untouched window, which the
  // bare plug-in must not change.
  for (CPluginDeviceConfigMgr* registry : {&none, &bare}) {
    CDlgParamerConf dialog(vehicle->GetMainDevice()->GetDevId(), 0, &main_);
    dialog.SetRegistry(registry);
    ASSERT_TRUE(dialog.Create(CDlgParamerConf::IDD, &main_));
    // Whatever creation has posted is handled before the window is measured, so a late resize
    // would show.
    qt::PumpUntilIdle();
    // The comparison serves as the index: 0 for the empty registry, 1 for the bare one.
    dialog.GetWindowRect(&sizes[registry == &bare]);
    if (registry == &bare) {
      EXPECT_EQ(dialog.GetPlugin(), bare.GetCommonEntity());
      EXPECT_FALSE(dialog.GetDlgItem(CDlgParamerConf::IDC_CONFIGURE)->IsWindowVisible());
      EXPECT_EQ(dialog.GetPageWnd(), nullptr);
      EXPECT_EQ(bare.GetActiveEntity(), bare.GetCommonEntity());
      EXPECT_FALSE(dialog.IsDownloading());
    }
    dialog.DestroyWindow();
  }
  EXPECT_EQ(sizes[0].Size(), sizes[1].Size());
  bare.UnloadAll();
  fs::remove_all(root);
}

}  // namespace

namespace {

// Drives the parameter-file sender once it shows (it runs modally): adds
// `vehicles`, sends, and once the send ended closes it.
class SenderDriver {
 public:
  // A timer without a window posts to this thread, and the sender's modal loop dispatches it to
  // OnTimer every 20 ms or so. It starts before the state is reset, which does no harm: no tick
  // can run until messages are dispatched. Make the driver just before the call that opens the
  // sender.
  explicit SenderDriver(std::vector<CVehicleBase*> vehicles) : timer_(::SetTimer(nullptr, 0, 20, &SenderDriver::OnTimer)) {
    State() = {};
    State().vehicles = std::move(vehicles);
  }
  ~SenderDriver() { ::KillTimer(nullptr, timer_); }
  // A copy would kill the same timer a second time.
  SenderDriver(const SenderDriver&) = delete;
  SenderDriver& operator=(const SenderDriver&) = delete;

  // Like the two below, to be read once the modal call has returned; the values outlive the
  // sender's window.
  bool Sent() const { return State().sent; }
  int Rows() const { return State().rows; }
  CString SentPath() const { return State().path; }

 private:
  struct Progress {
    std::vector<CVehicleBase*> vehicles;
    bool started = false;
    bool sent = false;
    int rows = 0;
    CString path;
  };
  // The timer callback is given no pointer of its own, so the progress is static. Only one driver
  // may therefore exist at a time, and a new one wipes the last one's results.
  static Progress& State() {
    static Progress progress;
    return progress;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &SenderDriver::Visit, 0);
  }
  // Called for each top-level window of the thread: TRUE goes on to the next, FALSE ends the
  // search once the sender is found. A handle without an MFC object gives null, which the cast
  // passes on, so such windows are skipped.
  static BOOL CALLBACK Visit(HWND hwnd, LPARAM) {
    auto* sender = dynamic_cast<CDlgSendOfflineDevConf*>(CWnd::FromHandlePermanent(hwnd));
    if (sender == nullptr || !::IsWindowVisible(hwnd)) return TRUE;
    Progress& state = State();
    if (!state.started) {
      // Set before OnOK: should that dispatch messages, the next tick must not add the vehicles
      // and send a second time.
      state.started = true;
      sender->AddVehicles(state.vehicles);
      state.rows = sender->GetDeviceList().GetItemCount();
      sender->OnOK();
    } else if (!sender->IsSending() && !state.sent) {
      // Sent counts only if the last stage is reached and the bar stands at 200. After any other
      // ending it stays false and the test fails on it, but the window is closed either way, so
      // the modal call returns.
      state.sent = sender->GetCurrentStage() == CDlgOflSendBase::IDC_STAGE_DONE &&
                   sender->GetProgress().GetPos() == 200;
      // Read now, while the sender still exists; the posted cancel takes effect only after this
      // callback.
      state.path = sender->GetSentPath();
      ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    return FALSE;
  }
  UINT_PTR timer_;
};

}  // namespace

// Save to devices hands the edited file to the parameter-file sender, which
// gives it to twenty devices as one offline task.
TEST_F(ParamConfigTest, SaveToDevicesSendsTheEditedFileToTwentyDevices) {
  qt::SimLogin login("param-to-devices", 20, 94);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  CDevBase* device = Device(login, 1, 0);
  std::vector<CVehicleBase*> vehicles;
  for (const auto& simVehicle : login.GetFleet().vehicles) {
    const std::string& idno = simVehicle.devices[0].idno;
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
    if (vehicle == nullptr) vehicle = qt::AddFleetVehicle(simVehicle.plate.c_str(), {.online = 1, .idno = idno.c_str()});
    vehicles.push_back(vehicle);
  }
  DevUserAnswer tips;
  auto dialog = Open(device);
  ASSERT_TRUE(qt::PumpUntil([&] { return dialog->GetPageWnd() != nullptr; }, 10000));
  ::SetWindowTextW(::GetDlgItem(dialog->GetPageWnd(), kFrameRateEdit), L"12");
  // Made just before the click, because SendMessage does not return until the driver has closed
  // the sender.
  SenderDriver driver(vehicles);
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgParamerConf::IDC_MULTI_SAVE, BN_CLICKED), 0);
  EXPECT_EQ(20, driver.Rows());
  EXPECT_TRUE(driver.Sent());
  EXPECT_EQ(dialog->GetTempFile2(), driver.SentPath()) << "the changed parameters";
  EXPECT_EQ(tips.Tips(), 1) << "text 40220";
  for (const auto& simVehicle : login.GetFleet().vehicles) {
    const std::string task = login.Sim().Tasks().Stored("ofl-tasks", simVehicle.devices[0].idno);
    // The size has to match before the raw bytes are copied: a shorter entry would make memcpy
    // read past its end.
    ASSERT_EQ(sizeof(DevOflTaskInfo), task.size()) << simVehicle.devices[0].idno;
    DevOflTaskInfo record{};
    std::memcpy(&record, task.data(), sizeof(record));
    EXPECT_EQ(OFL_FILE_DEV_PARAM, record.nFileType);
  }
  dialog->DestroyWindow();
}

namespace {

// The edited parameters given to other devices as an offline task: a device
// online takes them at once, one offline when it comes back; each keeps its
// own identity and reads the new value back.
TEST_F(ParamConfigTest, AnOfflineParameterTaskIsTakenWhenTheDeviceReachesThePlatform) {
  qt::SimLogin login("param-offline-task", 3, 95);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  CDevBase* source = Device(login, 1, 0);
  std::vector<CDevBase*> targets;
  std::vector<CVehicleBase*> vehicles;
  // Starts at 1, as vehicle 0 is the source: its parameters are edited but it is not among the
  // targets.
  for (size_t i = 1; i < 3; ++i) {
    const std::string& idno = login.GetFleet().vehicles[i].devices[0].idno;
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
    if (vehicle == nullptr) vehicle = qt::AddFleetVehicle(("Target " + idno).c_str(), {.online = 1, .idno = idno.c_str()});
    // The same protocol and factory type as the source, so that readBack opens the targets with
    // the same plug-in and the edit ids mean the same keys.
    vehicle->GetMainDevice()->SetProtocol(1);
    vehicle->GetMainDevice()->SetFactoryType(0);
    vehicles.push_back(vehicle);
    targets.push_back(vehicle->GetMainDevice());
  }
  const std::string online = targets[0]->GetIdno(), away = targets[1]->GetIdno();
  login.Sim().SetOnline(away, false);
  auto state = [&](const std::string& idno) { return login.Sim().Tasks().TaskState(idno); };
  // Opens a fresh window on the device and returns the text of one edit as the device holds it.
  // When no page comes in time it returns "(no page)", so the comparison fails with a readable
  // text instead of asking a page that is not there.
  auto readBack = [&](CDevBase* device, int edit) {
    auto dialog = Open(device);
    const bool shown = qt::PumpUntil([&] { return dialog->GetPageWnd() != nullptr; }, 10000);
    const CString text = shown ? EditText(*dialog, edit) : CString(L"(no page)");
    dialog->DestroyWindow();
    return text;
  };

  DevUserAnswer tips;
  auto dialog = Open(source);
  ASSERT_TRUE(qt::PumpUntil([&] { return dialog->GetPageWnd() != nullptr; }, 10000));
  ::SetWindowTextW(::GetDlgItem(dialog->GetPageWnd(), kFrameRateEdit), L"12");
  SenderDriver driver(vehicles);
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgParamerConf::IDC_MULTI_SAVE, BN_CLICKED), 0);
  ASSERT_TRUE(driver.Sent());
  dialog->DestroyWindow();

  ASSERT_TRUE(qt::PumpUntil([&] { return state(online) == qorvisim::kOflTaskDone; }, 5000));
  // Checked after the online device is done, so waiting cannot merely mean that the tasks had not
  // been started yet.
  EXPECT_EQ(state(away), qorvisim::kOflTaskWaiting);
  EXPECT_EQ(readBack(targets[0], kFrameRateEdit), L"12");
  // The first edit is the id key. The file was made from the source's, so the source's id would
  // show here if the task overwrote it.
  EXPECT_EQ(readBack(targets[0], kFirstEdit), CString(online.c_str())) << "[Device] IDNO stays the device's own";

  login.Sim().SetOnline(away, true);
  // No pumping: the waiting task is done by the time SetOnline returns.
  EXPECT_EQ(state(away), qorvisim::kOflTaskDone);
  EXPECT_EQ(readBack(targets[1], kFrameRateEdit), L"12");
  // The 12 was typed into the source's page but went out only with the task, so the source still
  // gives the sim's first value.
  EXPECT_EQ(readBack(source, kFrameRateEdit), L"25") << "the edited device was not written";
}

}  // namespace
