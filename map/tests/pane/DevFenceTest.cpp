// Device fences against an in-process sim: the list from the download, rules
// added for picked vehicles, edited for their own vehicle and deleted, the
// sim's refusals, and the editor's input checks.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DlgDevFence.h"
#include "DlgDevFenceInfo.h"
#include "Language.h"
#include "MyMapInfo.h"
#include "VMgrVehicle.h"
#include "qt/FleetFixture.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"

namespace {

// Tips from both scripted dialogs land here. An editor run by the window is gone once RunFenceInfo
// returns, so its tips need a place that outlives it. Tests clear the list before a step they
// check.
std::vector<CString> g_fenceTips;

// Takes seconds since midnight: 66600 becomes 66600 / 3600 = 18 hours, 1110 % 60 = 30 minutes and
// 0 seconds. The date is filled in because the control wants a complete, valid SYSTEMTIME.
void SetPickerTime(CWnd* dialog, int id, int seconds) {
  SYSTEMTIME time{};
  time.wYear = 2000;
  time.wMonth = 1;
  time.wDay = 1;
  time.wHour = static_cast<WORD>(seconds / 3600);
  time.wMinute = static_cast<WORD>(seconds / 60 % 60);
  time.wSecond = static_cast<WORD>(seconds % 60);
  dialog->GetDlgItem(id)->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
}

// Sets all three buttons, because CheckDlgButton leaves the other radios of a group alone. Callers
// pass FENCE_ALARM values as the index, so the radios must stand in the order of those values.
void Choose(CDlgDevFenceInfo& editor, const int* radios, int chosen) {
  for (int i = 0; i < 3; ++i) editor.CheckDlgButton(radios[i], i == chosen ? BST_CHECKED : BST_UNCHECKED);
}

// The editor with its tips recorded, its inputs set by the test and the
// device picker answering the test's choice. A refusal closes it.
class CScriptedFenceInfo : public CDlgDevFenceInfo {
 public:
  using CDlgDevFenceInfo::CDlgDevFenceInfo;
  std::function<void(CDlgDevFenceInfo&)> prepare;
  std::function<void(CDlgDevFenceInfo&)> inspect;
  bool pickerCancelled = false;
  std::vector<std::string> picked;
  int pickerRuns = 0;

 protected:
  // The base class fills the controls, so it runs first. inspect then sees the editor's own
  // values, and prepare overwrites them last.
  BOOL OnInitDialog() override {
    CDlgDevFenceInfo::OnInitDialog();
    if (inspect) inspect(*this);
    if (prepare) prepare(*this);
    return TRUE;
  }
  int ShowTip(const CString& text) override {
    g_fenceTips.push_back(text);
    // 39012 is the tip after a successful save. After another tip the editor would stay open and
    // DoModal would not return, so a cancel is queued; posting rather than sending lets the
    // running handler finish first.
    if (text != LangText(39012)) PostMessage(WM_COMMAND, IDCANCEL);
    return IDOK;
  }
  bool PickTargets(std::vector<std::string>* idnos) override {
    ++pickerRuns;
    // A cancelled pick leaves idnos alone and queues the cancel that ends the editor. Otherwise
    // the scripted choice is handed over, even when it is empty.
    if (pickerCancelled) {
      PostMessage(WM_COMMAND, IDCANCEL);
      return false;
    }
    *idnos = picked;
    return true;
  }
};

// The press of IDOK is arranged beforehand, as DoModal blocks until the editor closes. The result
// is IDOK after a save and IDCANCEL when a refusal or a cancelled pick ended the editor.
INT_PTR RunEditor(CScriptedFenceInfo& editor, const DevFenceRecord& record) {
  editor.GetRecord() = record;
  qt::ModalCloser closer;
  closer.CloseNext(IDOK);
  return editor.DoModal();
}

// The fence window with its editor swapped for the scripted one. prepare and picked are copied
// into a new editor at each run, so a test may change them between steps.
class CScriptedDevFence : public CDlgDevFence {
 public:
  using CDlgDevFence::CDlgDevFence;
  std::function<void(CDlgDevFenceInfo&)> prepare;
  std::vector<std::string> picked;

 protected:
  INT_PTR RunFenceInfo(DevFenceRecord& record) override {
    CScriptedFenceInfo editor(this);
    editor.prepare = prepare;
    editor.picked = picked;
    const INT_PTR result = RunEditor(editor, record);
    if (result == IDOK) record = editor.GetRecord();
    return result;
  }
  int ShowTip(const CString& text) override {
    g_fenceTips.push_back(text);
    return IDOK;
  }
};

// Value-initialised, so fields not set here are zero and the id stays terminated. With szIDNO
// filled in, the editor saves for that vehicle and skips the picker.
DevFenceRecord RecordFor(const std::string& idno, int area) {
  DevFenceRecord record{};
  std::strncpy(record.szIDNO, idno.c_str(), sizeof(record.szIDNO) - 1);
  record.nAreaId = area;
  return record;
}

// Logs in to the sim, registers two of its vehicles and stores an area and a line for the rules to
// refer to.
class DevFenceSimTest : public qt::MainWindowFixture {
 protected:
  static constexpr int kDepot = 9101;
  static constexpr int kRingRoad = 9102;

  DevFenceSimTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    // If the texts were empty, Loaded would take a blank status for a finished load, and tips
    // would compare equal whatever their id.
    ASSERT_FALSE(LangText(60003).IsEmpty()) << "no language file";
    std::string error;
    ASSERT_TRUE(login_.Start(&error)) << error;
    for (const qorvisim::SimVehicle& vehicle : login_.GetFleet().vehicles) idnos_.push_back(vehicle.devices[0].idno);
    // The first two vehicles are the user's; the third is not in the registry.
    for (int i = 0; i < 2; ++i) {
      qt::FleetVehicle wanted;
      wanted.idno = idnos_[static_cast<size_t>(i)].c_str();
      names_.push_back(i == 0 ? L"Fence car A" : L"Fence car B");
      qt::AddFleetVehicle(CStringA(names_.back()).GetString(), wanted);
    }
    AddObject(kDepot, "Depot", true);
    AddObject(kRingRoad, "Ring road", false);
    g_fenceTips.clear();
  }
  void TearDown() override {
    for (int id : {kDepot, kRingRoad}) CVMgrMyMapInfomation::GetInstance()->RemoveObject(id);
    qt::MainWindowFixture::TearDown();
  }

  static void AddObject(int id, const char* name, bool area) {
    _tagMyMapInfo object;
    object.Info.nId = id;
    std::strncpy(object.Info.szName, name, sizeof(object.Info.szName) - 1);
    if (area) {
      CVMgrMyMapInfomation::GetInstance()->AddArea(object);
    } else {
      CVMgrMyMapInfomation::GetInstance()->AddLine(object);
    }
  }

  static bool Loaded(CDlgDevFence& window) {
    CString status;
    window.GetDlgItemText(CDlgDevFence::IDC_STATUS, status);
    return status == LangText(60003);
  }
  // Pumps messages until the status shows the loaded text. After a Reload this counts on the
  // status having changed before the wait begins. The ASSERT ends just this helper, not the test
  // that called it.
  static void WaitLoaded(CDlgDevFence& window) {
    ASSERT_TRUE(qt::PumpUntil([&] { return Loaded(window); }));
  }
  static int RowOfVehicle(CDlgDevFence& window, const CString& name) {
    for (int row = 0; row < window.GetList().GetItemCount(); ++row) {
      if (window.GetList().GetItemText(row, 1) == name) return row;
    }
    return -1;
  }
  static void Select(CDlgDevFence& window, int row) {
    // SetItemState takes -1 as all rows, so a row that was not found has to stop here.
    ASSERT_GE(row, 0);
    window.GetList().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }

  qt::SimLogin login_{"devfence", 3, 114};
  std::vector<std::string> idnos_;
  std::vector<CString> names_;
};

TEST_F(DevFenceSimTest, RulesAreListedAddedEditedAndDeleted) {
  CScriptedDevFence window(&main_);
  ASSERT_TRUE(window.Create(CDlgDevFence::IDD, &main_));
  WaitLoaded(window);
  EXPECT_EQ(window.GetList().GetItemCount(), 0);
  // With no row selected the menu offers refresh and add; a selected row brings it to four
  // commands further down.
  EXPECT_EQ(window.ContextCommands(), (std::vector<UINT>{CDlgDevFence::ID_FENCE_REFRESH, CDlgDevFence::ID_FENCE_ADD}));

  // Add: a new rule goes through the picker to both vehicles.
  window.picked = {idnos_[0], idnos_[1]};
  window.prepare = [](CDlgDevFenceInfo& editor) {
    Choose(editor, CDlgDevFenceInfo::kAreaRadios, FENCE_ALARM_INSIDE);
    Choose(editor, CDlgDevFenceInfo::kSpeedRadios, FENCE_ALARM_OUTSIDE);
    editor.SetDlgItemInt(CDlgDevFenceInfo::IDC_HIGH_SPEED, 80);
    editor.SetDlgItemInt(CDlgDevFenceInfo::IDC_LOW_SPEED, 10);
    editor.SetDlgItemText(CDlgDevFenceInfo::IDC_HIGH_TTS, L"Slow down");
    SetPickerTime(&editor, CDlgDevFenceInfo::IDC_BEGIN, 8 * 3600);
    SetPickerTime(&editor, CDlgDevFenceInfo::IDC_END, 18 * 3600 + 30 * 60);
  };
  window.AddFence();
  EXPECT_EQ(g_fenceTips, std::vector<CString>{LangText(39012)});
  WaitLoaded(window);
  ASSERT_EQ(window.GetList().GetItemCount(), 2);

  // A rule of a vehicle outside the registry is kept but gets no row.
  CScriptedFenceInfo foreign;
  // Saved straight through an editor and not by the window, which therefore needs a Reload to see
  // it.
  ASSERT_EQ(RunEditor(foreign, RecordFor(idnos_[2], kRingRoad)), IDOK);
  EXPECT_EQ(foreign.pickerRuns, 0) << "a rule with its vehicle goes to that vehicle alone";
  window.Reload();
  WaitLoaded(window);
  EXPECT_EQ(window.GetRecords().size(), 3u);
  ASSERT_EQ(window.GetList().GetItemCount(), 2);

  const int rowA = RowOfVehicle(window, names_[0]);
  ASSERT_GE(rowA, 0);
  const struct {
    int column;
    CString text;
  } cells[] = {{2, L"Depot"},          {3, LangText(70203)}, {4, LangText(70204)}, {5, L"80"},
               {6, L"10"},             {7, LangText(70167)}, {8, L"60"},            {9, L"08:00:00 - 18:30:00"}};
  for (const auto& cell : cells) EXPECT_EQ(window.GetList().GetItemText(rowA, cell.column), cell.text) << cell.column;

  // Edit: the speed alarm off empties the speed cells; the server keeps the change.
  Select(window, rowA);
  EXPECT_EQ(window.ContextCommands().size(), 4u);
  window.prepare = [](CDlgDevFenceInfo& editor) {
    Choose(editor, CDlgDevFenceInfo::kSpeedRadios, FENCE_ALARM_NONE);
    Choose(editor, CDlgDevFenceInfo::kAreaRadios, FENCE_ALARM_NONE);
    editor.SetDlgItemInt(CDlgDevFenceInfo::IDC_PARK_DELAY, 120);
  };
  g_fenceTips.clear();
  window.EditSelected();
  EXPECT_EQ(g_fenceTips, std::vector<CString>{LangText(39012)});
  ASSERT_TRUE(qt::PumpUntil([&] { return window.GetList().GetItemCount() == 2; }));
  const int editedRow = RowOfVehicle(window, names_[0]);
  for (int column : {5, 6, 8}) EXPECT_EQ(window.GetList().GetItemText(editedRow, column), CString()) << column;
  // Loads from the server again, so the checks below read what was stored there rather than the
  // window's own copy.
  window.Reload();
  WaitLoaded(window);
  bool found = false;
  for (const DevFenceRecord& record : window.GetRecords()) {
    if (idnos_[0] != record.szIDNO) continue;
    // Without this flag the loop would pass when no record matched.
    found = true;
    EXPECT_EQ(record.nSpeedAlarm, FENCE_ALARM_NONE);
    EXPECT_EQ(record.nParkDelay, 120);
    // The text from the first save survives an edit that turned the speed alarm off.
    EXPECT_EQ(std::u16string(record.szHighTts), u"Slow down");
  }
  EXPECT_TRUE(found);

  // Delete, then the same rule again from a window that still lists it: the sim refuses.
  CScriptedDevFence stale(&main_);
  ASSERT_TRUE(stale.Create(CDlgDevFence::IDD, &main_));
  WaitLoaded(stale);
  Select(window, RowOfVehicle(window, names_[1]));
  g_fenceTips.clear();
  window.DeleteSelected();
  // The list is locked from the request until the answer, which arrives while messages are pumped.
  EXPECT_FALSE(window.GetList().IsWindowEnabled());
  ASSERT_TRUE(qt::PumpUntil([&] { return !g_fenceTips.empty(); }));
  EXPECT_EQ(g_fenceTips, std::vector<CString>{LangText(39012)});
  WaitLoaded(window);
  EXPECT_TRUE(window.GetList().IsWindowEnabled());
  EXPECT_EQ(window.GetList().GetItemCount(), 1);
  EXPECT_EQ(window.GetRecords().size(), 2u);

  Select(stale, RowOfVehicle(stale, names_[1]));
  g_fenceTips.clear();
  stale.DeleteSelected();
  ASSERT_TRUE(qt::PumpUntil([&] { return !g_fenceTips.empty(); }));
  EXPECT_EQ(g_fenceTips, std::vector<CString>{LangText(69515)});
  EXPECT_TRUE(stale.GetList().IsWindowEnabled());
  EXPECT_EQ(stale.GetList().GetItemCount(), 2) << "a refused delete keeps the row";
  stale.DestroyWindow();
  window.DestroyWindow();
}

TEST_F(DevFenceSimTest, NewRulesGoThroughThePickerAndTheSimsRefusalKeepsTheEditorOpen) {
  // tips holds text ids, turned into texts in the loop. A cancelled pick expects no tip, while an
  // empty one gets its own, 40048.
  const struct {
    const char* name;
    bool cancelled;
    std::vector<std::string> picked;
    std::vector<int> tips;
    INT_PTR result;
  } cases[] = {
      {"picker cancelled", true, {}, {}, IDCANCEL},
      {"nobody picked", false, {}, {40048}, IDCANCEL},
      {"unknown device refused by the sim", false, {"no-such-device"}, {69515}, IDCANCEL},
      {"one vehicle", false, {idnos_[1]}, {39012}, IDOK},
  };
  for (const auto& c : cases) {
    g_fenceTips.clear();
    CScriptedFenceInfo editor;
    editor.pickerCancelled = c.cancelled;
    editor.picked = c.picked;
    // The blank record names no vehicle, which is what sends it to the picker. IDCANCEL after a
    // refusal shows that the editor had stayed open, since the cancel queued by ShowTip is what
    // closed it.
    EXPECT_EQ(RunEditor(editor, DevFenceRecord{}), c.result) << c.name;
    EXPECT_EQ(editor.pickerRuns, 1) << c.name;
    std::vector<CString> tips;
    for (int id : c.tips) tips.push_back(LangText(id));
    EXPECT_EQ(g_fenceTips, tips) << c.name;
  }
}

TEST_F(DevFenceSimTest, TheEditorShowsDefaultsAndChecksItsInputs) {
  // A new rule opens on the first radio of each group, zero speeds, 60 s and the whole day.
  CScriptedFenceInfo fresh;
  // RunEditor presses IDOK, which leads a new rule to the picker; cancelling there closes the
  // editor with nothing saved.
  fresh.pickerCancelled = true;
  fresh.inspect = [](CDlgDevFenceInfo& editor) {
    for (const int* group : {CDlgDevFenceInfo::kAreaRadios, CDlgDevFenceInfo::kSpeedRadios,
                             CDlgDevFenceInfo::kParkRadios}) {
      EXPECT_TRUE(editor.IsDlgButtonChecked(group[0]));
    }
    for (int id : {1000, 1002, 1004}) EXPECT_EQ(editor.GetDlgItemInt(id), 0u) << id;
    EXPECT_EQ(editor.GetDlgItemInt(CDlgDevFenceInfo::IDC_PARK_DELAY), 60u);
    CString text;
    editor.GetDlgItemText(CDlgDevFenceInfo::IDC_HIGH_TTS, text);
    EXPECT_TRUE(text.IsEmpty());
    SYSTEMTIME end{};
    editor.GetDlgItem(CDlgDevFenceInfo::IDC_END)->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&end));
    // 23 * 3600 + 59 * 60 + 59, the last second of the day.
    EXPECT_EQ(end.wHour * 3600 + end.wMinute * 60 + end.wSecond, 86399);
    CComboBox* areas = static_cast<CComboBox*>(editor.GetDlgItem(CDlgDevFenceInfo::IDC_AREA));
    EXPECT_EQ(areas->GetCount(), 2);
  };
  RunEditor(fresh, DevFenceRecord{});

  // A stored delay outside 60..9999 is shown as 60.
  DevFenceRecord shortDelay = RecordFor(idnos_[0], kRingRoad);
  shortDelay.nParkDelay = 30;
  CScriptedFenceInfo stored;
  stored.inspect = [](CDlgDevFenceInfo& editor) {
    EXPECT_EQ(editor.GetDlgItemInt(CDlgDevFenceInfo::IDC_PARK_DELAY), 60u);
    CString caption;
    editor.GetWindowText(caption);
    EXPECT_NE(caption.Find(L"-"), -1) << "the caption names the vehicle";
    editor.PostMessage(WM_COMMAND, IDCANCEL);
  };
  // Run without RunEditor and its IDOK press, since inspect queues the cancel itself.
  stored.GetRecord() = shortDelay;
  EXPECT_EQ(stored.DoModal(), IDCANCEL);

  // Each refused row breaks one rule. Delays run from 60 to 9999, so 59 and 10000 fall just
  // outside; a start of 64800 after an end of 28800 is refused, while equal times pass.
  const struct {
    const char* name;
    int high, low, delay, begin, end;
    bool refused;
  } cases[] = {
      {"no highest speed under a lowest one", 0, 10, 60, 0, 86399, true},
      {"delay 59", 0, 0, 59, 0, 86399, true},
      {"delay 10000", 0, 0, 10000, 0, 86399, true},
      {"start after end", 0, 0, 60, 18 * 3600, 8 * 3600, true},
      {"equal start and end, delay 9999", 90, 20, 9999, 8 * 3600, 8 * 3600, false},
  };
  for (const auto& c : cases) {
    g_fenceTips.clear();
    CScriptedFenceInfo editor;
    editor.prepare = [&](CDlgDevFenceInfo& dialog) {
      dialog.SetDlgItemInt(CDlgDevFenceInfo::IDC_HIGH_SPEED, static_cast<UINT>(c.high));
      dialog.SetDlgItemInt(CDlgDevFenceInfo::IDC_LOW_SPEED, static_cast<UINT>(c.low));
      dialog.SetDlgItemInt(CDlgDevFenceInfo::IDC_PARK_DELAY, static_cast<UINT>(c.delay));
      SetPickerTime(&dialog, CDlgDevFenceInfo::IDC_BEGIN, c.begin);
      SetPickerTime(&dialog, CDlgDevFenceInfo::IDC_END, c.end);
    };
    EXPECT_EQ(RunEditor(editor, RecordFor(idnos_[0], kDepot)), c.refused ? IDCANCEL : IDOK) << c.name;
    EXPECT_EQ(g_fenceTips, std::vector<CString>{LangText(c.refused ? 10528 : 39012)}) << c.name;
  }
}

}  // namespace
