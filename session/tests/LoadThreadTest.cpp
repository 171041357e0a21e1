/*
 * Calls the callbacks of CLoadThread directly with the records and JSON texts of a download, then
 * checks the registries and the stages posted to a recorder window. In most callbacks the first
 * argument is the phase: 1 brings data, 2 reports failure, 3 the end, and 4 a piece of the device
 * list; for DoDownDevice it is the record kind, 0 for a vehicle and 4 for a device. The
 * registries, the server version and the configuration are shared by the whole process and outlast
 * a test. Hence the unique IDNOs and ids, the counts compared with an earlier count, and the
 * settings put back at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "ConfigSelvoINI.h"
#include "LayoutMgr.h"
#include "LoadThread.h"
#include "LoginInfo.h"
#include "SessionTestSupport.h"
#include "SvrConfig.h"
#include "SvrVersion.h"
#include "UserMapConfig.h"
#include "UserPrivilegeManger.h"
#include "VMgrDevice.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"
#include "VehicleTextKey.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "vuzedar_testhook.h"
#include "wirox_testhook.h"

using sessiontest::UniqueId;
using sessiontest::UniqueIdno;

namespace {

// The IDNO doubles as the name. The extra text is pasted in unescaped before the closing brace, so
// it must start with a comma and be valid JSON unless a test wants it broken.
std::string VehicleJson(const std::string& idno, int id, const char* extra = "") {
  return "{\"id\":" + std::to_string(id) + ",\"idno\":\"" + idno + "\",\"name\":\"" + idno +
         "\",\"device_type\":1" + extra + "}";
}

class LoadThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sessiontest::UseTestFolders();
    // The version is global. A version-2 test that stops at a failed ASSERT skips its own reset,
    // so each test starts from 1 here.
    CSvrVersion::Set(1);
    loader.SetNotify(window.hwnd(), WM_MSG_LOAD);
    wiroxhook::ClearCalls();
  }
  // The rights a test gave stay with the layout for the tests after it otherwise.
  void TearDown() override { CLayoutMgr::GetInstance()->SetPrivilegeCheck(nullptr); }

  // The build reaches the loader the way a server reports it, as application information. Only the
  // data phase is sent; the end phase would also set up the map.
  void SetBuild(int build) {
    _GPSAppInfo info = {};
    info.nSvrBuild = build;
    loader.DoAppInfo(1, &info);
  }

  // Stages are posted, not sent, so the queue is pumped first. The recorder is not emptied: the
  // result holds every stage since the last window.Clear().
  std::vector<WPARAM> Stages() {
    qt::PumpUntilIdle();
    std::vector<WPARAM> stages;
    for (const qt::RecordedMessage& message : window.MessagesOf(WM_MSG_LOAD)) stages.push_back(message.wParam);
    return stages;
  }

  // Compares the whole recorded line, arguments included, so "WIROX_JsonOpenDown" alone would not
  // match a call with numbers after it.
  bool Called(const std::string& call) {
    const auto calls = wiroxhook::Calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }

  // Whole, or with pieceBytes set in pieces of that size and the end.
  void Feed(const std::string& json) {
    // A whole text is judged within this one call and needs no end phase, which is why it posts no
    // stage.
    if (pieceBytes == 0) return loader.DoDownDevJson(1, json.c_str(), static_cast<int>(json.size()));
    FeedPieces(json);
    // Pieces can be judged only when the end is reported. This also posts LOAD_DOWN_DEV_SUC, which
    // a whole text does not.
    loader.DoDownDevJson(3, nullptr, 0);
  }

  // Ten bytes in pieces of 4 arrive as 4, 4 and 2. A piece has no zero behind it, so the loader
  // must go by the length. With pieceBytes at 0 the loop would not advance, so callers set it
  // first.
  void FeedPieces(const std::string& json) {
    for (size_t at = 0; at < json.size(); at += pieceBytes) {
      const size_t length = std::min(pieceBytes, json.size() - at);
      loader.DoDownDevJson(4, json.data() + at, static_cast<int>(length));
    }
  }

  // Vehicles are named by stem and index, from stem0 to stem(count-1). A test can swap the head or
  // the end to break the text, or put an element of its own, with its comma, at the end of the
  // head.
  static std::string LargeList(const std::string& stem, int count, const char* end = "]}}",
                               const char* head = "{\"result\":0,\"data\":{\"devices\":[") {
    std::string json = head;
    for (int i = 0; i < count; ++i) {
      if (i > 0) json += ",";
      json += VehicleJson(stem + std::to_string(i), UniqueId());
    }
    return json + end;
  }

  // Declared before the loader and so destroyed after it: the loader holds this window's handle as
  // its target.
  qt::MessageRecorder window;
  CLoadThread loader;
  size_t pieceBytes = 0;
};

// The list as it arrives from the library: whole, in pieces of one byte, in
// pieces that cut elements and names anywhere.
constexpr size_t kPieceSizes[] = {0, 1, 7};

TEST_F(LoadThreadTest, DeviceListFormFollowsTheServerBuild) {
  // The middle row is one build below the limit and the last row is exactly on it, so an
  // off-by-one comparison fails one of them. Build 0 falls under the older record form.
  struct Case {
    int build;
    const char* open;
  } cases[] = {
      {0, "WIROX_DEVOpenDevDownEx"},
      {SVR_BUILD_JSON_DEVICE_LIST - 1, "WIROX_DEVOpenDevDownEx"},
      {SVR_BUILD_JSON_DEVICE_LIST, "WIROX_JsonOpenDown 2 86 87"},
  };
  for (const Case& c : cases) {
    SetBuild(c.build);
    wiroxhook::ClearCalls();
    loader.StartDeviceLoad();
    EXPECT_TRUE(Called(c.open)) << c.build;
    // Without the stop, the next start would first close this download, and the rows would no
    // longer be independent.
    loader.StopDeviceLoad();
  }
}

TEST_F(LoadThreadTest, ARestartedDeviceLoadClosesTheOpenDownloadBeforeItsStartIsPosted) {
  SetBuild(SVR_BUILD_JSON_DEVICE_LIST);
  loader.StartDeviceLoad();
  qt::PumpUntilIdle();
  wiroxhook::ClearCalls();
  // The LOAD_START of the first load was pumped out above and is dropped here, so the single stage
  // expected below belongs to the restart.
  window.Clear();
  loader.StartDeviceLoad();
  const auto calls = wiroxhook::Calls();
  // A fatal check, because the next lines index the list.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ("WIROX_JsonStopDown", calls[0]);
  EXPECT_EQ("WIROX_JsonCloseDown", calls[1]);
  EXPECT_EQ(std::vector<WPARAM>{LOAD_START}, Stages());
}

TEST_F(LoadThreadTest, JsonDeviceListRegistersEachVehicleOnceWithItsDeviceAndTheGroups) {
  const std::string a = UniqueIdno("LA"), b = UniqueIdno("LB");
  const int groupId = UniqueId();
  // The first IDNO comes twice with different ids. The last element has no name or type and the
  // second group no parent; neither is looked up, they are there to be read past without harm to
  // the rest.
  Feed("{\"result\":0,\"data\":{\"devices\":[" + VehicleJson(a, UniqueId()) + "," + VehicleJson(b, UniqueId()) + "," +
       VehicleJson(a, UniqueId()) + ",{\"id\":1,\"idno\":\"" + UniqueIdno("LN") + "\"}],\"groups\":[{\"id\":" +
       std::to_string(groupId) + ",\"name\":\"g\",\"parent_id\":0},{\"id\":5,\"name\":\"orphan\"}]}}");
  CVehicleBase* first = CVMgrVehicle::GetInstance()->FindByIdno(a.c_str());
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, CVMgrVehicle::GetInstance()->FindByIdno(b.c_str()));
  EXPECT_EQ(1, first->GetDeviceCount()) << "the duplicate IDNO brings no second device";
  ASSERT_NE(nullptr, CVMgrDevice::GetInstance()->FindByIdno(a.c_str()));
  // On a version-1 server the vehicle element also stands for its device, so the same IDNO finds
  // both, and the device points back to its vehicle.
  EXPECT_EQ(first, CVMgrDevice::GetInstance()->FindByIdno(a.c_str())->GetOwner());
  EXPECT_NE(nullptr, CVMgrGroup::GetInstance()->FindGroup(groupId));
  EXPECT_TRUE(Stages().empty()) << "data texts post nothing";
}

TEST_F(LoadThreadTest, JsonDeviceListsThatFailTheResultTestLoadNothing) {
  // One text has a non-zero result, the other has none at all; both must be refused.
  for (const std::string& prefix : {std::string("{\"result\":3,"), std::string("{")}) {
    const std::string idno = UniqueIdno("LR");
    Feed(prefix + "\"data\":{\"devices\":[" + VehicleJson(idno, UniqueId()) + "]}}");
    EXPECT_EQ(nullptr, CVMgrVehicle::GetInstance()->FindByIdno(idno.c_str())) << prefix;
  }
  const std::string named = UniqueIdno("LS");
  Feed("{\"result\":\"x\",\"data\":{\"devices\":[" + VehicleJson(named, UniqueId()) + "]}}");
  EXPECT_NE(nullptr, CVMgrVehicle::GetInstance()->FindByIdno(named.c_str())) << "a result that is not an integer passes";
  // The lists above were fed whole and posted nothing, so these two calls account for both stages.
  loader.DoDownDevJson(3, nullptr, 0);
  loader.DoDownDevJson(2, nullptr, 0);
  EXPECT_EQ((std::vector<WPARAM>{LOAD_DOWN_DEV_SUC, LOAD_FAILED}), Stages());
}

// The list is read in one pass without a document: whether it is used is
// known only at its end, and a text that breaks off loads nothing at all.
TEST_F(LoadThreadTest, JsonDeviceListsAreUsedOnlyWhenTheWholeTextAndItsRootPass) {
  // Among repeated names the first one counts: result 0 then 5 loads, 5 then 0 does not, and an
  // empty "data" array or "devices" object hides the later good one. A leading byte order mark is
  // accepted, and list entries that are not objects are skipped. The stray quote in "a"b" is
  // repaired, whereas a raw tab inside a text, or anything after the root, rejects the list.
  struct Case {
    const char* before;  // text before the vehicle element
    const char* after;   // text after it
    bool loaded;
  } cases[] = {
      {"{\"data\":{\"devices\":[", "]},\"result\":0}", true},
      {"{\"data\":{\"devices\":[", "]},\"result\":7}", false},
      {"{\"result\":0,\"data\":{\"devices\":[", "]}}", true},
      {"{\"result\":0,\"data\":{\"devices\":[", ",{\"id\":", false},
      {"{\"result\":0,\"data\":{\"devices\":[", "]}}xyz", false},
      {"\xEF\xBB\xBF{\"result\":0,\"data\":{\"devices\":[1,\"a\",[],", "]}}", true},
      {"{\"result\":0,\"result\":5,\"data\":{\"devices\":[", "]}}", true},
      {"{\"result\":5,\"result\":0,\"data\":{\"devices\":[", "]}}", false},
      {"{\"result\":0,\"data\":[],\"data\":{\"devices\":[", "]}}", false},
      {"{\"result\":0,\"data\":{\"devices\":{},\"devices\":[", "]}}", false},
      {"{\"result\":0,\"data\":{\"groups\":[", "]}}", false},
      {"{\"result\":0,\"data\":{\"devices\":[{\"devName\":\"a\"b\",\"x\":1},", "]}}", true},
      // Elements whose brackets match, or seem to, but that do not parse.
      {"{\"result\":0,\"data\":{\"devices\":[{\"x\":tru},", "]}}", false},
      {"{\"result\":0,\"data\":{\"devices\":[{\"x\":[1}],", "]}}", false},
      {"{\"result\":0,\"data\":{\"devices\":[{\"x\":\"}\"],", "]}}", false},
      {"{\"result\":0,\"data\":{\"devices\":[{\"x\":\"a\\\"},", "]}}", false},
      {"{\"result\":0,\"data\":{\"devices\":[", ",{\"x\":\"\t\"}]}}", false},
  };
  for (const size_t pieces : kPieceSizes) {
    pieceBytes = pieces;
    for (const Case& c : cases) {
      // A new IDNO for each feed, since a vehicle loaded by an earlier round stays registered and
      // would make a refused list look loaded.
      const std::string idno = UniqueIdno("LT");
      Feed(c.before + VehicleJson(idno, UniqueId()) + c.after);
      EXPECT_EQ(c.loaded, CVMgrVehicle::GetInstance()->FindByIdno(idno.c_str()) != nullptr)
          << c.before << " " << c.after << " in pieces of " << pieces;
    }
  }
}

// Each element is read again from where the one pass found it: brackets,
// braces and escapes inside texts, white space, and "devices" arrays anywhere
// but in "data" must not move where an element starts or ends.
TEST_F(LoadThreadTest, ElementsAreFoundWholeWhateverTheirTextsHold) {
  struct Case {
    const char* name;
    const char* list;  // %1, %2: the two listed vehicles; %3: one that must not load
  } cases[] = {
      {"brackets in texts", "{\"result\":0,\"data\":{\"devices\":[%1,%2]}}"},
      {"white space", "{ \"result\" : 0 ,\n\"data\" : { \"devices\" : [\n\t%1 ,\r\n %2 \n] } }\n"},
      {"an inner devices array", "{\"result\":0,\"data\":{\"devices\":[%1,{\"x\":{\"devices\":[%3]}},%2]}}"},
      {"devices beside data", "{\"result\":0,\"devices\":[%3],\"data\":{\"devices\":[%1,%2]}}"},
      {"a text named devices", "{\"result\":0,\"data\":{\"x\":\"devices\",\"devices\":[%1,%2]}}"},
  };
  // Once the C++ escapes are gone, the remark holds closing brackets, an escaped "devices", an
  // escaped brace and, last, an escaped backslash right before the closing quote. A scan that took
  // that quote for an escaped one would run on into the next member.
  const char* tricky = ",\"remark\":\"}],{\\\"devices\\\":[{\\u007d\\\\\",\"sim_card\":\"[{\"";
  for (const size_t pieces : kPieceSizes) {
    pieceBytes = pieces;
    for (const Case& c : cases) {
      const std::string first = UniqueIdno("LE"), second = UniqueIdno("LF"), stray = UniqueIdno("LG");
      std::string list = c.list;
      const std::pair<const char*, std::string> parts[] = {{"%1", VehicleJson(first, UniqueId(), tricky)},
                                                           {"%2", VehicleJson(second, UniqueId(), tricky)},
                                                           {"%3", VehicleJson(stray, UniqueId())}};
      for (const auto& [mark, text] : parts) {
        // Rows without a %3 simply skip it, and the stray vehicle then cannot load in any case.
        const size_t at = list.find(mark);
        if (at != std::string::npos) list.replace(at, 2, text);
      }
      Feed(list);
      EXPECT_NE(nullptr, CVMgrVehicle::GetInstance()->FindByIdno(first.c_str())) << c.name << " in pieces of " << pieces;
      EXPECT_NE(nullptr, CVMgrVehicle::GetInstance()->FindByIdno(second.c_str())) << c.name << " in pieces of " << pieces;
      EXPECT_EQ(nullptr, CVMgrVehicle::GetInstance()->FindByIdno(stray.c_str())) << c.name << " in pieces of " << pieces;
    }
  }
}

TEST_F(LoadThreadTest, LargeDeviceListsAreReadCompletelyOnParsingThreads) {
  for (const size_t pieces : {size_t{0}, size_t{4096}}) {
    pieceBytes = pieces;
    // The limit itself and one above it, so that both sides of the switch to parsing threads are
    // covered.
    for (int count : {CLoadThread::kParallelDeviceCount, CLoadThread::kParallelDeviceCount + 1}) {
      const std::string stem = UniqueIdno("P") + "_";
      // Vehicles of earlier tests are still registered, so only the growth can be checked.
      const int before = CVMgrVehicle::GetInstance()->GetCount();
      Feed(LargeList(stem, count));
      EXPECT_EQ(before + count, CVMgrVehicle::GetInstance()->GetCount()) << count << " in pieces of " << pieces;
      // The count shows that nothing was lost; the first, middle and last vehicle show that the
      // elements were read under their own names, each with one device.
      for (int i : {0, count / 2, count - 1}) {
        CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByIdno((stem + std::to_string(i)).c_str());
        ASSERT_NE(nullptr, vehicle) << i;
        EXPECT_EQ(1, vehicle->GetDeviceCount());
      }
    }
  }
}

// The parsing threads are the first to read each element whole: one that does
// not parse keeps the whole list out, unless the name repair mends it.
TEST_F(LoadThreadTest, ALargeListIsUsedOnlyWhenEachOfItsElementsParses) {
  struct Case {
    const char* name;
    const char* head;
    bool loaded;
  } cases[] = {
      {"a device name to repair", "{\"result\":0,\"data\":{\"devices\":[{\"devName\":\"a\"b\",\"x\":1},", true},
      {"an element that does not parse", "{\"result\":0,\"data\":{\"devices\":[{\"x\":tru},", false},
  };
  for (const size_t pieces : {size_t{0}, size_t{4096}}) {
    pieceBytes = pieces;
    for (const Case& c : cases) {
      const std::string stem = UniqueIdno("PE") + "_";
      const int count = CLoadThread::kParallelDeviceCount + 1;
      const int before = CVMgrVehicle::GetInstance()->GetCount();
      // The special element sits in the head and has no IDNO. It adds no vehicle even when
      // repaired, so the growth is count and not count + 1.
      Feed(LargeList(stem, count, "]}}", c.head));
      EXPECT_EQ(before + (c.loaded ? count : 0), CVMgrVehicle::GetInstance()->GetCount())
          << c.name << " in pieces of " << pieces;
    }
  }
}

// The parsing threads build vehicles while the list arrives; the registries
// take them only once the whole text has come and passed.
TEST_F(LoadThreadTest, ALargeListInPiecesLoadsNothingUnlessItEndsWhole) {
  SetBuild(SVR_BUILD_JSON_DEVICE_LIST);
  const char* usable = "{\"result\":0,\"data\":{\"devices\":[";
  // The rows differ in what goes wrong. A list that turns out unusable still ends with
  // LOAD_DOWN_DEV_SUC, because that stage reports the end of the download and not that vehicles
  // were loaded. A stopped download posts nothing after its start.
  struct Case {
    const char* name;
    const char* head;                 // the list's first bytes
    const char* end;                  // and its last
    std::function<void()> afterward;  // what ends the download
    std::vector<WPARAM> stages;
  } cases[] = {
      {"a result that fails after the data", "{\"data\":{\"devices\":[", "]},\"result\":7}",
       [this] { loader.DoDownDevJson(3, nullptr, 0); }, {LOAD_START, LOAD_DOWN_DEV_SUC}},
      {"a text that breaks off", usable, "]},", [this] { loader.DoDownDevJson(3, nullptr, 0); },
       {LOAD_START, LOAD_DOWN_DEV_SUC}},
      {"a failed download", usable, "]}}", [this] { loader.DoDownDevJson(2, nullptr, 0); }, {LOAD_START, LOAD_FAILED}},
      {"a download stopped before its end", usable, "]}}", [this] { loader.StopDeviceLoad(); }, {LOAD_START}},
  };
  // Pieces far smaller than the list, so elements can be parsed while later ones are still to
  // come.
  pieceBytes = 4096;
  for (const Case& c : cases) {
    const std::string stem = UniqueIdno("PF") + "_";
    loader.StartDeviceLoad();
    const int before = CVMgrVehicle::GetInstance()->GetCount();
    // FeedPieces and not Feed, which would report the end itself; here the row decides how the
    // download ends.
    FeedPieces(LargeList(stem, CLoadThread::kParallelDeviceCount + 2, c.end, c.head));
    c.afterward();
    // Checked right after the ending, when vehicles may already have been built: none of them may
    // have reached the registry.
    EXPECT_EQ(before, CVMgrVehicle::GetInstance()->GetCount()) << c.name;
    EXPECT_EQ(nullptr, CVMgrVehicle::GetInstance()->FindByIdno((stem + "0").c_str())) << c.name;
    EXPECT_EQ(c.stages, Stages()) << c.name;
    // Closes what the row left open, so the next start does not begin by stopping an old download.
    // In the last row this is a second stop, which must be harmless.
    loader.StopDeviceLoad();
    window.Clear();
  }
}

TEST_F(LoadThreadTest, TheDeviceListIsAskedForInPieces) {
  SetBuild(SVR_BUILD_JSON_DEVICE_LIST);
  loader.StartDeviceLoad();
  // The loader has to ask for pieces on the download it opens; the piece tests above feed it the
  // form that results.
  EXPECT_TRUE(Called("WIROX_JsonSetDownPieces 1"));
  loader.StopDeviceLoad();
}

TEST_F(LoadThreadTest, RecordFormDevicesFindTheirVehicleByEitherIdno) {
  CSvrVersion::Set(2);
  const std::string vehicleIdno = UniqueIdno("RV");
  _GPSVehicleInfo vehicle = sessiontest::VehicleRecord(vehicleIdno, UniqueId());
  // Kind 0 is a vehicle record. Under version 2 it registers the vehicle without a device, unlike
  // version 1.
  loader.DoDownDevice(0, &vehicle);
  ASSERT_NE(nullptr, CVMgrVehicle::GetInstance()->FindByIdno(vehicleIdno.c_str()));
  EXPECT_EQ(0, CVMgrVehicle::GetInstance()->FindByIdno(vehicleIdno.c_str())->GetDeviceCount())
      << "version-2 servers send their devices apart";

  _GPSDeviceInfo device = {};
  device.nID = UniqueId();
  // The vehicle IDNO matches nothing, so the owner has to be found by the device's own IDNO, which
  // is set to that of the vehicle.
  strcpy(device.szVehiIDNO, "no such vehicle");
  memcpy(device.szDevIDNO, vehicleIdno.c_str(), vehicleIdno.size());
  device.nDevType = 1;
  loader.DoDownDevice(4, &device);
  EXPECT_EQ(1, CVMgrVehicle::GetInstance()->FindByIdno(vehicleIdno.c_str())->GetDeviceCount());

  _GPSDeviceInfo stray = device;
  // Now neither IDNO is known, and a device without an owner must not be registered. The
  // unterminated field also checks that the lookup stays within its size.
  stray.nID = UniqueId();
  strcpy(stray.szDevIDNO, "unknown too");
  memset(stray.szVehiIDNO, 'x', sizeof(stray.szVehiIDNO));  // no terminating zero
  loader.DoDownDevice(4, &stray);
  EXPECT_EQ(nullptr, CVMgrDevice::GetInstance()->FindById(stray.nID));
  CSvrVersion::Set(1);
}

TEST_F(LoadThreadTest, ADeviceRecordWithAKnownIdIsDropped) {
  CSvrVersion::Set(2);
  const std::string vehicleIdno = UniqueIdno("DV");
  _GPSVehicleInfo vehicle = sessiontest::VehicleRecord(vehicleIdno, UniqueId());
  loader.DoDownDevice(0, &vehicle);
  _GPSDeviceInfo device = {};
  device.nID = UniqueId();
  memcpy(device.szVehiIDNO, vehicleIdno.c_str(), vehicleIdno.size());
  memcpy(device.szDevIDNO, vehicleIdno.c_str(), vehicleIdno.size());
  device.nDevType = 1;
  loader.DoDownDevice(4, &device);
  // Keeping the pointer tells a dropped record from one that replaced the device by a new object
  // under the same id.
  CDevBase* first = CVMgrDevice::GetInstance()->FindById(device.nID);
  loader.DoDownDevice(4, &device);
  EXPECT_EQ(1, CVMgrVehicle::GetInstance()->FindByIdno(vehicleIdno.c_str())->GetDeviceCount());
  EXPECT_EQ(first, CVMgrDevice::GetInstance()->FindById(device.nID));
  CSvrVersion::Set(1);
}

// Version-2 servers list each vehicle's devices in its "devs"; here the ids
// cross, as on real servers: each device has the id of the next vehicle.
TEST_F(LoadThreadTest, JsonDeviceListsOfVersion2ServersGiveEachVehicleItsDevices) {
  CSvrVersion::Set(2);
  for (const size_t pieces : kPieceSizes) {
    pieceBytes = pieces;
    // Three vehicles are below the parallel limit and the second count is above it, so the "devs"
    // are read on both paths.
    for (int count : {3, CLoadThread::kParallelDeviceCount + 1}) {
      const std::string stem = UniqueIdno("V2") + "_";
      const int base = UniqueId();
      // Reserves the ids after base for this list, which relies on UniqueId counting up by one.
      // With count 3 the vehicles take base to base+2, the main devices base+1 to base+3 and the
      // second devices base+4 to base+6.
      for (int i = 1; i <= 2 * count + 1; ++i) UniqueId();
      std::string json = "{\"result\":0,\"data\":{\"devices\":[";
      for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // Each "devs" holds two real devices and, between them, a number and an object without an
        // IDNO, which must be skipped. The main device repeats "idno" at its end with "late"; the
        // first one has to win.
        json += (i > 0 ? "," : "") +
                VehicleJson(stem + n, base + i,
                            (",\"mdvr\":{\"channel_names\":[\"a\"]},\"devs\":[{\"id\":" + std::to_string(base + i + 1) +
                             ",\"idno\":\"" + stem + "M" + n +
                             "\",\"device_type\":1,\"channel_count\":4,\"main\":1,\"online\":1,\"idno\":\"late\"},"
                             "7,{\"id\":0},{\"id\":" + std::to_string(base + count + 1 + i) + ",\"idno\":\"" + stem + "S" + n +
                             "\",\"device_type\":1,\"io_count\":2}]")
                                .c_str());
      }
      Feed(json + "]}}");
      for (int i : {0, count / 2, count - 1}) {
        const std::string n = std::to_string(i);
        CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByIdno((stem + n).c_str());
        ASSERT_NE(nullptr, vehicle) << i << " of " << count << " in pieces of " << pieces;
        // Vehicle and device ids are looked up apart: base+1 is both the second vehicle and the
        // main device of the first, and each registry must return its own.
        EXPECT_EQ(vehicle, CVMgrVehicle::GetInstance()->FindById(base + i));
        EXPECT_EQ(2, vehicle->GetDeviceCount()) << "an object without an idno is no device";
        CDevBase* main = CVMgrDevice::GetInstance()->FindByIdno((stem + "M" + n).c_str());
        ASSERT_NE(nullptr, main);
        EXPECT_EQ(main, CVMgrDevice::GetInstance()->FindById(base + i + 1));
        EXPECT_EQ(vehicle, main->GetOwner());
        // The device entry does not name its vehicle; this comes from the element around it.
        EXPECT_STREQ((stem + n).c_str(), main->GetVehicleIdno());
        EXPECT_EQ(1, main->IsMainDevice());
        // A channel count of 4 is spelled out as a list numbered from 1. The io_count of 2 on the
        // second device becomes "1,2" in the same way.
        EXPECT_STREQ("1,2,3,4", main->GetDevInfo()->szChnList);
        EXPECT_EQ(1, main->GetDevInfo()->nOnline);
        CDevBase* second = CVMgrDevice::GetInstance()->FindByIdno((stem + "S" + n).c_str());
        ASSERT_NE(nullptr, second);
        EXPECT_EQ(vehicle, second->GetOwner());
        EXPECT_STREQ("1,2", second->GetDevInfo()->szIo2List);
        EXPECT_EQ(0, second->IsMainDevice());
      }
      // Under version 1 this IDNO would find a device made from the vehicle element itself.
      EXPECT_EQ(nullptr, CVMgrDevice::GetInstance()->FindByIdno((stem + "0").c_str()))
          << "the vehicle brings no device of its own";
    }
  }
  CSvrVersion::Set(1);
}

TEST_F(LoadThreadTest, JsonStatusAppliesOnlyElementsWithAState) {
  const std::string idno = UniqueIdno("ST");
  _GPSVehicleInfo vehicle = sessiontest::VehicleRecord(idno, UniqueId());
  CLoadThread::AddVehicleRecord(&vehicle);
  // The hour 5 serves as the mark: the cases look for it in the vehicle's state to tell whether
  // the element was applied.
  const std::string element = "{\"devIDNO\":\"" + idno + "\",\"online\":3,\"state\":{\"dateTime\":\"2024-03-04 05:06:07\"}}";
  struct Case {
    std::string json;
    // The order of the rows matters. The state stays in the vehicle, so the one row that applies
    // comes last; placed earlier, its hour 5 would fail the rows after it.
    bool applied;
  } cases[] = {
      {"{\"data\":[" + element + "]}", false},
      {"{\"result\":1,\"data\":[" + element + "]}", false},
      {"{\"result\":0,\"data\":[{\"devIDNO\":\"" + idno + "\",\"online\":1}]}", false},
      {"{\"result\":0,\"data\":[5," + element + "]}", true},
  };
  for (const Case& c : cases) {
    loader.DoDownDevStatusJsonCB(1, c.json.c_str(), static_cast<int>(c.json.size()));
    const _GPSVehicleState* state = CVMgrVehicle::GetInstance()->FindByIdno(idno.c_str())->GetGpsState();
    EXPECT_EQ(c.applied, state->Gps.Time.Hour() == 5) << c.json;
  }
  // The online value 3 must leave the lowest bit of the link word set.
  EXPECT_EQ(1u, CVMgrVehicle::GetInstance()->FindByIdno(idno.c_str())->GetGpsState()->Gps.uLinkWord & 1u);
}

TEST_F(LoadThreadTest, StatusLoadFormFollowsTheServerBuild) {
  const std::string idno = UniqueIdno("SF");
  _GPSVehicleInfo vehicle = sessiontest::VehicleRecord(idno, UniqueId());
  // At least one vehicle must be registered, as a status load without any opens no download and
  // returns 0.
  CLoadThread::AddVehicleRecord(&vehicle);
  SetBuild(SVR_BUILD_JSON_STATUS - 1);
  EXPECT_EQ(1, loader.StartStatusLoad());
  EXPECT_TRUE(Called("WIROX_DEVOpenDevStatusDown"));
  SetBuild(SVR_BUILD_JSON_STATUS);
  // Clears the record-form call, so that the check below sees the calls of the second load alone.
  wiroxhook::ClearCalls();
  EXPECT_EQ(1, loader.StartStatusLoad());
  EXPECT_TRUE(Called("WIROX_JsonOpenDown 2 96 97"));
  EXPECT_TRUE(Stages().empty()) << "the status load posts no LOAD_START";
}

TEST_F(LoadThreadTest, StatusLoadWithNoVehiclesHasNothingToWaitFor) {
  // In this style the child process runs the test program again for this test alone. It therefore
  // starts with empty registries, which the parent, full of other tests' vehicles, cannot offer.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CLoadThread fresh;
        wiroxhook::ClearCalls();
        bool ok = fresh.StartStatusLoad() == 0;
        for (const std::string& call : wiroxhook::Calls()) ok = ok && call.find("Open") == std::string::npos;
        _exit(ok ? 0 : 1);  // no static destructors while library threads still run
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(LoadThreadTest, TheEndOfTheApplicationInformationPointsTheMapAtTheServer) {
  CLoginInfo::GetInstance()->SetLogin(L"10.1.2.3", 6605, L"", L"admin");
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // The configuration is a singleton, so the old position is kept and put back for later tests.
  const int oldLoadPos = config->GetMapLoadPos();
  struct Case {
    int loadPos;
    const char* loadCall;
  } cases[] = {{0, "MAP_SetMapLoadPos 0"}, {1, "MAP_SetMapLoadPos 1"}};
  for (const Case& c : cases) {
    config->SetMapLoadPos(c.loadPos);
    _GPSAppInfo info = {};
    info.nWebPort = 8088;
    // The data phase only stores the port. The calls are cleared after it, so those compared below
    // come from the end phase.
    loader.DoAppInfo(1, &info);
    vuzhook::ClearCalls();
    loader.DoAppInfo(3, nullptr);
    const auto calls = vuzhook::Calls();
    // The full list is compared, so the order counts too: first the port, then the load position,
    // and nothing else.
    EXPECT_EQ((std::vector<std::string>{"MAP_SetMapIPPort 8088", c.loadCall}), calls) << c.loadPos;
    EXPECT_EQ(8088, config->GetWebPort());
  }
  config->SetMapLoadPos(oldLoadPos);
}

TEST_F(LoadThreadTest, UserInformationPartsReachTheirHolders) {
  // Binary 101: bits 0 and 2 are set and bit 1 is clear, which the two checks below rely on.
  const int flags = 0x5;
  loader.DoUserInfo(1, 0, &flags);
  EXPECT_EQ(1, CSvrConfig::GetInstance()->TestBit(2));
  EXPECT_EQ(0, CSvrConfig::GetInstance()->TestBit(1));

  // Mirrors the rights record: a 32-bit flag directly followed by the comma-separated list as
  // text. The second argument of DoUserInfo picks the part, 0 for the flags and 1 for this record.
  struct {
    int32_t restricted;
    char list[16];
  } rights = {1, "611,612"};
  loader.DoUserInfo(1, 1, &rights);
  CUserPrivilegeManger* privileges = CUserPrivilegeManger::GetInstance();
  EXPECT_EQ(1, privileges->HasPrivilege(611));
  EXPECT_EQ(1, privileges->HasPrivilege(612));
  EXPECT_EQ(1, privileges->HasPrivilege(PRIV_ALARM_SHIELD)) << "the loader grants it to restricted accounts";

  // The end phase marks the map configuration as loaded and posts success; the failure phase below
  // posts LOAD_FAILED.
  loader.DoUserInfo(3, 0, nullptr);
  EXPECT_TRUE(CUserMapConfig::GetInstance()->IsLoaded());
  loader.DoUserInfo(2, 0, nullptr);
  EXPECT_EQ((std::vector<WPARAM>{LOAD_USER_INFO_SUC, LOAD_FAILED}), Stages());
}

TEST_F(LoadThreadTest, TheAccountsRightsDecideWhichViewsTheLayoutOffers) {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  struct {
    int32_t restricted;
    char list[16];
  } rights = {1, "613"};
  // The account is restricted and its list has just 613, which opens neither the video nor the
  // record view.
  loader.DoUserInfo(1, 1, &rights);
  EXPECT_EQ(0, layout->IsVideoEnabled());
  EXPECT_EQ(0, layout->IsRecordEnabled());

  // The list still reads "613", but an unrestricted account is not bound by it. The second call
  // must also switch views on again that the first one took away.
  rights.restricted = 0;
  loader.DoUserInfo(1, 1, &rights);
  EXPECT_EQ(1, layout->IsVideoEnabled());
  EXPECT_EQ(1, layout->IsRecordEnabled());
}

// A long list is set on a thread of its own: it is set before either status
// download reports its end.
TEST_F(LoadThreadTest, ALongAttributeListIsSetBeforeTheStatusEnds) {
  // Two ways for a status download to end, as records or as JSON. Each must wait for the attribute
  // list.
  const std::function<void(CLoadThread&)> statusEnds[] = {
      [](CLoadThread& loader) { loader.DoDownStatus(3, nullptr); },
      [](CLoadThread& loader) { loader.DoDownDevStatusJsonCB(3, nullptr, 0); },
  };
  for (const auto& statusEnd : statusEnds) {
    const std::string idno = UniqueIdno("LA");
    _GPSVehicleInfo vehicle = sessiontest::VehicleRecord(idno, UniqueId());
    CLoadThread::AddVehicleRecord(&vehicle);
    // Filler entries for an unknown vehicle bring the text up to the size that gets a thread of
    // its own. The real vehicle comes last, so its text is set only after all the filler has been
    // read.
    std::string json = "{\"result\":0,\"data\":[";
    while (json.size() < CDevAttrTexts::kOwnThreadTextBytes) json += "{\"DevIDNO\":\"nobody\",\"ICCID\":\"1\"},";
    json += "{\"DevIDNO\":\"" + idno + "\",\"ICCID\":\"8986L\"}]}";
    loader.DoDevAttrJson(1, json.c_str(), static_cast<int>(json.size()));
    // Must not return before the attribute thread is done, or the lookup below would race with it.
    statusEnd(loader);
    EXPECT_EQ(CString(L"8986L"), CVMgrVehicle::GetInstance()->FindByIdno(idno.c_str())->GetTextById(VEHICLE_TEXT_ICCID));
  }
}

TEST_F(LoadThreadTest, DeviceAttributesAndDriveStatusTextsLandInTheVehicle) {
  const std::string idno = UniqueIdno("AT");
  _GPSVehicleInfo vehicle = sessiontest::VehicleRecord(idno, UniqueId());
  CLoadThread::AddVehicleRecord(&vehicle);
  // The doubled backslash leaves a JSON escape for a zero character in the text, once within a
  // value and once within a name. So "SN" is cut before "tail", and "FactoryID" is recognised
  // without its x.
  const std::string json = "{\"result\":0,\"data\":[{\"DevIDNO\":\"" + idno +
                           "\",\"ICCID\":\"8986\",\"Colour\":\"red\",\"IMEI\":7,"
                           "\"TerminalModel\":\"\u8f66\u8f7d-8\",\"ProductSN\":\"SN\\u0000tail\","
                           "\"FactoryID\\u0000x\":\"F1\"},{\"DevIDNO\":\"nobody\",\"ICCID\":\"1\"}]}";
  loader.DoDevAttrJson(1, json.c_str(), static_cast<int>(json.size()));
  CVehicleBase* found = CVMgrVehicle::GetInstance()->FindByIdno(idno.c_str());
  EXPECT_EQ(CString(L"8986"), found->GetTextById(VEHICLE_TEXT_ICCID));
  EXPECT_EQ(CString(L""), found->GetTextById(0)) << "a value that is not a string stores an empty text";
  EXPECT_EQ(CString(L"\u8f66\u8f7d-8"), found->GetTextById(5)) << "a UTF-8 value";
  EXPECT_EQ(CString(L"SN"), found->GetTextById(7)) << "a value ends at its first zero";
  EXPECT_EQ(CString(L"F1"), found->GetTextById(6)) << "a name ends at its first zero";
  // The failure phase of the attribute download; the stage list at the end of the test shows that
  // it stays silent.
  loader.DoDevAttrJson(2, nullptr, 0);

  DriveStatusRecord status;
  // Filling with 'z' leaves no zero anywhere in the record, so a text ends early only where the
  // lines below write one.
  memset(&status, 'z', sizeof(status));
  // One byte more than the IDNO copies its zero too; otherwise the z's would be read as part of it
  // and the vehicle would not be found.
  memcpy(status.szVehiIDNO, idno.c_str(), idno.size() + 1);
  strcpy(status.szText2, "two");
  loader.DoDriveStatus(1, &status);
  EXPECT_EQ(CString(L"two"), found->GetText2());
  EXPECT_EQ(32, found->GetText3().GetLength()) << "a text without its zero stops at its field";
  // The first text was not written either and has to stop at 259 characters.
  EXPECT_EQ(259, found->GetText1().GetLength());
  loader.DoDriveStatus(3, nullptr);
  EXPECT_EQ(std::vector<WPARAM>{LOAD_DRIVE_STATUS_SUC}, Stages()) << "the attribute download posts nothing";
}

TEST_F(LoadThreadTest, ShieldedAlarmTypesAreCollected) {
  // Type 11 comes twice, and the repeat must do no harm.
  const int types[] = {11, 1, 11};
  // One type per call, passed by address; the types add up over the calls until the end phase
  // posts the stage.
  for (const int& type : types) loader.DoArmShield(1, &type);
  loader.DoArmShield(3, nullptr);
  EXPECT_TRUE(loader.IsArmShielded(11));
  EXPECT_TRUE(loader.IsArmShielded(1));
  EXPECT_FALSE(loader.IsArmShielded(2));
  EXPECT_EQ(std::vector<WPARAM>{LOAD_DOWN_ARMSHILED_SUC}, Stages());
}

}  // namespace
