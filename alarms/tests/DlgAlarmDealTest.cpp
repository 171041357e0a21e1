// The alarm handling window: its queue, what it shows, the confirmation to
// the web server and the server's confirm push.
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "DlgAlarmDeal.h"
#include "EventPaneFixture.h"
#include "Language.h"
#include "LoginInfo.h"
#include "LogUtility.h"
#include "MgrJsonSubscribe.h"
#include "qt/ConfigSetting.h"
#include "qt/HttpStub.h"
#include "qt/Loopback.h"
#include "qt/Pump.h"
#include "win/httppins.h"

namespace {

// Replaces the two prompts that would wait for a user, so that a test can script the answers and
// check what was asked.
class TestDlgAlarmDeal : public CDlgAlarmDeal {
 public:
  using CDlgAlarmDeal::CDlgAlarmDeal;
  std::vector<CString> tips;
  // Answers for AskPassword, used from the front; once the list is empty, the next prompt counts
  // as cancelled.
  std::vector<CString> passwords;
  int prompts = 0;

 protected:
  int ShowTip(const CString& text) override {
    tips.push_back(text);
    return IDOK;
  }
  bool AskPassword(CString& password) override {
    // Counted before the list is checked, so a cancelled prompt counts too.
    ++prompts;
    if (passwords.empty()) return false;
    password = passwords.front();
    passwords.erase(passwords.begin());
    return true;
  }
};

// Every time lies in January 2026: Packed(2, 3, 4, 5) is 2026-01-02 03:04:05, the text the pushes
// and requests are compared with.
tagPackedTime Packed(int day, int hour, int minute, int second) {
  tagPackedTime time{};
  time.SetYear(2026);
  time.SetMonth(1);
  time.SetDay(static_cast<unsigned>(day));
  time.SetHour(static_cast<unsigned>(hour));
  time.SetMinute(static_cast<unsigned>(minute));
  time.SetSecond(static_cast<unsigned>(second));
  return time;
}

// The record is zeroed first and each copy stops one byte short of its field, so both strings stay
// terminated even when cut.
xVirtualAlarmData Row(int type, const char* idno, const char* guid, tagPackedTime time) {
  xVirtualAlarmData row;
  std::memset(&row.Alarm, 0, sizeof(row.Alarm));
  row.Alarm.sAlarmType = static_cast<int16_t>(type);
  std::strncpy(row.Alarm.szDevIDNO, idno, sizeof(row.Alarm.szDevIDNO) - 1);
  std::strncpy(row.Alarm.szGuid, guid, sizeof(row.Alarm.szGuid) - 1);
  row.Alarm.AlarmTime = time;
  row.strVehicle = CString(idno);
  row.strAlarm = L"Overspeed";
  return row;
}

// The server numbers alarms by bit, the rows by type: type 11 is bit 1 and type 2 is bit 0. Bits
// occur in pushes and in the first confirmation request.
const std::map<int, int> kTypeToBit = {{11, 1}, {2, 0}};
const std::map<int, int> kBitToType = {{1, 11}, {0, 2}};

// Gives each test a fresh window, English texts and the small type maps above, and offers helpers
// that drive the window through its messages, as a user or the server would.
class DlgAlarmDealTest : public EventPaneFixture {
 protected:
  DlgAlarmDealTest() : EventPaneFixture(REAL_CLOCK) {}
  void SetUp() override {
    EventPaneFixture::SetUp();
    CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\english");
    CDlgAlarmDeal::SetAlarmTypeMaps(&kTypeToBit, &kBitToType);
    Recreate();
  }
  // The window goes first, while the type maps are still set; then the maps, the pins and the pin
  // file are taken back so that nothing leaks into the next test.
  void TearDown() override {
    dlg_->DestroyWindow();
    dlg_.reset();
    CDlgAlarmDeal::SetAlarmTypeMaps(nullptr, nullptr);
    qw::SetHttpPinFile(std::string());
    std::remove(pinFile_.c_str());
    EventPaneFixture::TearDown();
  }
  // A new window with an empty queue.
  void Recreate() {
    if (dlg_ != nullptr) dlg_->DestroyWindow();
    dlg_ = std::make_unique<TestDlgAlarmDeal>(&main_);
    ASSERT_TRUE(dlg_->Create(CDlgAlarmDeal::IDD, &main_));
    dlg_->SetHttpTimeouts(5000, 10000);
  }
  // The stub's certificate is trusted as the one pinned for its endpoint.
  void Pin(const qt::HttpStub& stub) {
    // Appending lets one test pin several stubs. The temporary stream closes at the end of this
    // statement, so the line is on disk before the file is named as the pin file.
    std::ofstream(pinFile_, std::ios::app) << stub.PinLine();
    qw::SetHttpPinFile(pinFile_);
  }
  void UseWebServer(unsigned port, const char* address = "https://127.0.0.1") {
    _GPSAppInfo app{};
    std::strcpy(app.szSecondHost, address);
    app.nWebPort = static_cast<int32_t>(port);
    CLoginInfo::GetInstance()->SetAppInfo(&app);
  }
  void Click(int id) { dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Confirming goes on after the click returns, so messages are pumped until it ends and then
  // until none are left. Use Click instead where no request is expected to start.
  void Confirm() {
    Click(CDlgAlarmDeal::IDC_CONFIRM);
    ASSERT_TRUE(qt::PumpUntil([this] { return !dlg_->IsConfirming(); }));
    qt::PumpUntilIdle();
  }
  CString ItemText(int id) {
    CString text;
    dlg_->GetDlgItemText(id, text);
    return text;
  }
  bool Enabled(int id) { return dlg_->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  // Takes the server's bit, not the alarm type. The user, name and handling time are
  // percent-encoded, as the window has to decode them. The window's handler takes over the notice,
  // so it is not deleted here; SendMessage returns after the handling, so results can be checked
  // at once.
  void Push(int bit, const char* guid, const char* idno, const char* armTime) {
    auto* notice = new AlarmConfirmInfo{};
    notice->nType = bit;
    std::strcpy(notice->szGuid, guid);
    std::strcpy(notice->szDevIDNO, idno);
    std::strcpy(notice->szUserId, "u%2042");
    std::strcpy(notice->szUserName, "Ann%20Lee");
    std::strcpy(notice->szArmTime, armTime);
    std::strcpy(notice->szHandleTime, "2026-01-02%2009:00:00");
    dlg_->SendMessage(WM_ALARM_CONFIRM_NOTIFY, reinterpret_cast<WPARAM>(notice), 0);
  }

  std::unique_ptr<TestDlgAlarmDeal> dlg_;
  // The process number keeps test processes that run at the same time from sharing a pin file.
  std::string pinFile_ = "/tmp/qvdealpins-" + std::to_string(::getpid());
};

// Each case adds "first" at 03:04:05 and then "second". Only a strictly later time replaces an
// entry of the same type and device. Device numbers are compared with case here, so "D1" and "d1"
// are two devices, unlike in the matching of a confirm push.
TEST_F(DlgAlarmDealTest, QueueKeepsTheNewestAlarmOfATypeAndDevice) {
  struct Case {
    const char* name;
    tagPackedTime second;
    const char* secondDevice;
    int count;
    const char* frontGuid;
  } cases[] = {
      {"same second is ignored", Packed(2, 3, 4, 5), "D1", 1, "first"},
      {"earlier is ignored", Packed(2, 3, 4, 4), "D1", 1, "first"},
      {"later replaces", Packed(2, 3, 4, 6), "D1", 1, "second"},
      {"other device is queued", Packed(2, 3, 4, 5), "D2", 2, "second"},
      {"device compared by case", Packed(2, 3, 4, 5), "d1", 2, "second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recreate();
    dlg_->AddAlarm(Row(11, "D1", "first", Packed(2, 3, 4, 5)));
    dlg_->AddAlarm(Row(11, c.secondDevice, "second", c.second));
    EXPECT_EQ(c.count, dlg_->GetCount());
    EXPECT_STREQ(c.frontGuid, dlg_->GetEntry(0)->Alarm.szGuid);
  }
}

TEST_F(DlgAlarmDealTest, FullQueueEvictsTheOldestAndTheIndexStays) {
  qt::ConfigValue maximum(L"CUSTOM", L"AlarmDealMaxCount", 3, 512);
  for (const char* guid : {"a", "b", "c"}) dlg_->AddAlarm(Row(11, guid, guid, Packed(2, 3, 4, 5)));
  // The queue is c, b, a, so index 2 shows a. Adding d makes it d, c, b: the shown alarm itself is
  // evicted, the index stays at 2 and now points at b.
  dlg_->SelectAlarm(2);
  dlg_->AddAlarm(Row(11, "d", "d", Packed(2, 3, 4, 5)));
  ASSERT_EQ(3, dlg_->GetCount());
  EXPECT_STREQ("d", dlg_->GetEntry(0)->Alarm.szGuid);
  EXPECT_STREQ("b", dlg_->GetEntry(2)->Alarm.szGuid);
  EXPECT_EQ(2, dlg_->GetCurrentIndex());
  EXPECT_EQ(L"Alarm:3/3", ItemText(CDlgAlarmDeal::IDC_POSITION));
}

// New alarms go to the front; the one on screen stays on screen and its
// position follows it, unless its own newer alarm replaces it.
TEST_F(DlgAlarmDealTest, TheShownAlarmStaysWhileOthersArrive) {
  struct Case {
    const char* name;
    const char* device;
    tagPackedTime time;
    int index;
    const char* shownGuid;
    const wchar_t* position;
  } cases[] = {
      {"another alarm", "D9", Packed(2, 3, 4, 5), 2, "b", L"Alarm:3/4"},
      {"the shown alarm's newer self", "b", Packed(2, 3, 4, 6), 0, "new", L"Alarm:1/3"},
      {"an older alarm of the shown one's kind", "b", Packed(2, 3, 4, 4), 1, "b", L"Alarm:2/3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recreate();
    for (const char* guid : {"a", "b", "c"}) dlg_->AddAlarm(Row(11, guid, guid, Packed(2, 3, 4, 5)));
    // The queue is c, b, a and b is shown at index 1. A new device in front moves b to index 2 of
    // 4 entries. A newer b takes the old one's place but moves to the front, giving index 0 of 3.
    // An older b changes nothing.
    dlg_->SelectAlarm(1);
    ASSERT_STREQ("b", dlg_->GetEntry(dlg_->GetCurrentIndex())->Alarm.szGuid);
    dlg_->AddAlarm(Row(11, c.device, "new", c.time));
    EXPECT_EQ(c.index, dlg_->GetCurrentIndex());
    EXPECT_STREQ(c.shownGuid, dlg_->GetEntry(dlg_->GetCurrentIndex())->Alarm.szGuid);
    EXPECT_EQ(c.position, ItemText(CDlgAlarmDeal::IDC_POSITION));
  }
}

// After every entry left, the next alarm is the one shown.
TEST_F(DlgAlarmDealTest, AnAlarmIntoAnEmptiedQueueIsShown) {
  dlg_->AddAlarm(Row(11, "D1", "g1", Packed(2, 3, 4, 5)));
  // The push marks the only entry as handled, which is what lets the close below remove it.
  Push(1, "g1", "D1", "2026-01-02 03:04:05");
  dlg_->ShowWindow(SW_SHOW);
  dlg_->SendMessage(WM_CLOSE);
  ASSERT_EQ(0, dlg_->GetCount());
  // Showing an empty queue must not leave a state behind that keeps the next alarm from being
  // shown.
  dlg_->ShowCurrentAlarm();
  dlg_->AddAlarm(Row(11, "D2", "g2", Packed(2, 3, 4, 5)));
  EXPECT_EQ(0, dlg_->GetCurrentIndex());
  EXPECT_EQ(L"Alarm:1/1", ItemText(CDlgAlarmDeal::IDC_POSITION));
}

TEST_F(DlgAlarmDealTest, DetailLinesPositionAndNavigation) {
  EXPECT_EQ(L"", ItemText(CDlgAlarmDeal::IDC_POSITION));
  EXPECT_FALSE(Enabled(CDlgAlarmDeal::IDC_CONFIRM));
  dlg_->AddAlarm(Row(11, "D1", "g1", Packed(2, 3, 4, 5)));
  xVirtualAlarmData second = Row(2, "D2", "g2", Packed(2, 3, 4, 5));
  second.strTime = L"2026-01-02 03:04:05";
  second.strAddress = L"Depot";
  dlg_->AddAlarm(second);
  // The second alarm went in at the front, so the first one moved from index 0 to 1 and the index
  // followed it.
  EXPECT_EQ(1, dlg_->GetCurrentIndex()) << "the alarm shown stays shown";
  dlg_->SelectAlarm(0);
  // Fields without a value keep their label and line, so the text has the same eight lines for
  // every alarm.
  EXPECT_EQ(L"Vehicle: D2\r\nType: Overspeed\r\nStart time: 2026-01-02 03:04:05\r\nStart position: Depot\r\n"
            L"Alarm information: \r\nConfirm: \r\nHandling time: \r\nHandled by: \r\n",
            ItemText(CDlgAlarmDeal::IDC_DETAIL));
  EXPECT_EQ(L"Alarm:1/2", ItemText(CDlgAlarmDeal::IDC_POSITION));
  EXPECT_FALSE(Enabled(CDlgAlarmDeal::IDC_PREV));
  EXPECT_TRUE(Enabled(CDlgAlarmDeal::IDC_NEXT));
  EXPECT_TRUE(Enabled(CDlgAlarmDeal::IDC_CONFIRM));
  Click(CDlgAlarmDeal::IDC_NEXT);
  EXPECT_EQ(1, dlg_->GetCurrentIndex());
  EXPECT_TRUE(Enabled(CDlgAlarmDeal::IDC_PREV));
  EXPECT_FALSE(Enabled(CDlgAlarmDeal::IDC_NEXT));
  // A further step at the last entry must leave the index where it is, even though the command is
  // sent straight to the window.
  Click(CDlgAlarmDeal::IDC_NEXT);
  EXPECT_EQ(1, dlg_->GetCurrentIndex());
  Click(CDlgAlarmDeal::IDC_PREV);
  EXPECT_EQ(0, dlg_->GetCurrentIndex());
  // The position is repainted at every step: over a button it would wipe it.
  CRect position;
  dlg_->GetDlgItem(CDlgAlarmDeal::IDC_POSITION)->GetWindowRect(&position);
  for (int id : {CDlgAlarmDeal::IDC_PREV, CDlgAlarmDeal::IDC_NEXT, CDlgAlarmDeal::IDC_CONFIRM}) {
    CRect button, overlap;
    dlg_->GetDlgItem(id)->GetWindowRect(&button);
    EXPECT_FALSE(overlap.IntersectRect(&position, &button)) << id;
  }
}

// Runs one confirmation per case. The first request succeeds only with a good status and result 0;
// otherwise a second one asks for the alarm's state, unless IS_OPEN_DB_MENU is 1. That second
// answer counts only with a good status and a handleWay of 1, as number or text: "11" and true are
// refused. Whatever happens on the way, the user gets exactly one tip.
TEST_F(DlgAlarmDealTest, ConfirmationToTheWebServer) {
  std::mutex lock;
  std::string primaryReply;
  std::string fallbackReply;
  qt::HttpStub stub(
      [&](const std::string& target) {
        // The replies change from case to case while the stub's handler reads them, hence the
        // lock. The path decides which of the two requests is being answered.
        std::lock_guard guard(lock);
        return target.rfind("/clients/alarmHandle.do?", 0) == 0 ? primaryReply : fallbackReply;
      },
      qt::HttpStub::Scheme::Https);
  Pin(stub);
  unsigned downPort = 0;
  // Opening a listener and closing it at once yields a port number on which nothing listens any
  // more.
  close(qt::ListenOnLoopback(1, &downPort));
  // It would confirm each request, so a failure against it can only come from its certificate,
  // which is not in the pin file.
  qt::HttpStub unpinned([](const std::string&) { return qt::HttpStub::Reply(200, "{\"result\":0}"); },
                        qt::HttpStub::Scheme::Https);

  const std::string kNoAnswer;
  const std::string kRefused = qt::HttpStub::Reply(200, "{\"alarm\":{\"handleWay\":0}}");
  // A port of 0 stands for the shared stub. The field requests counts what reaches that stub, so
  // it is 0 where the address points elsewhere; flags is the expected ucHandleFlags.
  struct Case {
    const char* name;
    std::string primary;
    std::string fallback;
    int dbMenu;
    unsigned port;
    size_t requests;
    uint8_t flags;
    const wchar_t* tip;
  } cases[] = {
      {"confirmed", qt::HttpStub::Reply(200, "{\"result\":0}"), kNoAnswer, 0, 0, 1, 1, L"Confirm Succeeded"},
      {"no result is no answer", qt::HttpStub::Reply(200, "{}"), kRefused, 0, 0, 2, 0, L"Confirm Failed"},
      {"an error status", qt::HttpStub::Reply(500, "{\"result\":0}"), kRefused, 0, 0, 2, 0, L"Confirm Failed"},
      {"refused, fallback text 1", qt::HttpStub::Reply(200, "{\"result\":2}"),
       qt::HttpStub::Reply(200, "{\"alarm\":{\"handleWay\":\"1\",\"handleUserID\":7}}"), 0, 0, 2, 1,
       L"Confirm Succeeded"},
      {"refused, fallback number 1", qt::HttpStub::Reply(500, "{\"result\":2}"),
       qt::HttpStub::Reply(200, "{\"alarm\":{\"handleWay\":1}}"), 0, 0, 2, 1, L"Confirm Succeeded"},
      {"fallback with an error status", qt::HttpStub::Reply(200, "{\"result\":2}"),
       qt::HttpStub::Reply(404, "{\"alarm\":{\"handleWay\":\"1\"}}"), 0, 0, 2, 0, L"Confirm Failed"},
      {"refused twice", qt::HttpStub::Reply(200, "{\"result\":2}"),
       qt::HttpStub::Reply(200, "{\"alarm\":{\"handleWay\":\"11\"}}"), 0, 0, 2, 0, L"Confirm Failed"},
      {"refused, fallback true", qt::HttpStub::Reply(200, "no json"),
       qt::HttpStub::Reply(200, "{\"alarm\":{\"handleWay\":true}}"), 0, 0, 2, 0, L"Confirm Failed"},
      {"refused without fallback", qt::HttpStub::Reply(200, "{\"result\":2}"), kNoAnswer, 1, 0, 1, 0,
       L"Confirm Failed"},
      {"time-out", kNoAnswer, kNoAnswer, 0, 0, 2, 0, L"Confirm Failed"},
      {"server down", kNoAnswer, kNoAnswer, 0, downPort, 0, 0, L"Confirm Failed"},
      {"certificate not pinned", kNoAnswer, kNoAnswer, 0, unpinned.Port(), 0, 0, L"Confirm Failed"},
  };
  // The stub's list of targets grows over all cases; this is its length before the current one.
  size_t seen = 0;
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard guard(lock);
      primaryReply = c.primary;
      fallbackReply = c.fallback;
    }
    // Lives for one pass of the loop, so each case runs with its own setting.
    qt::ConfigValue dbMenu(L"CUSTOM", L"IS_OPEN_DB_MENU", c.dbMenu, 0);
    UseWebServer(c.port != 0 ? c.port : stub.Port());
    // A server that answers gets all the time a slow (sanitized, loaded) run needs;
    // one that never answers is waited for only briefly.
    dlg_->SetHttpTimeouts(5000, c.primary.empty() ? 1000 : 10000);
    // Characters that would end or split a parameter go encoded.
    const std::string guid = "G" + std::to_string(++serial) + "+/";
    // The first case has the guid "G1+/" and the device "DEV G1+/&#", which must arrive as
    // G1%2B%2F and DEV%20G1%2B%2F%26%23. The serial number also makes each case a new device, so
    // no row replaces an earlier one.
    dlg_->AddAlarm(Row(11, ("DEV " + guid + "&#").c_str(), guid.c_str(), Packed(2, 3, 4, 5)));
    // Rows of earlier cases stay in the queue and the window keeps showing the old one, so the new
    // row at the front has to be selected.
    dlg_->SelectAlarm(0);
    dlg_->tips.clear();
    Confirm();
    ASSERT_EQ(1u, dlg_->tips.size());
    EXPECT_EQ(c.tip, dlg_->tips[0]);
    EXPECT_EQ(c.flags, dlg_->GetEntry(0)->Alarm.ucHandleFlags);
    EXPECT_EQ(c.flags != 0, !dlg_->GetEntry(0)->strHandleTime.IsEmpty()) << "the handling time";
    // A handled alarm cannot be confirmed again; a refused one can.
    EXPECT_EQ(c.flags == 0, Enabled(CDlgAlarmDeal::IDC_CONFIRM));
    std::vector<std::string> targets = stub.Targets();
    // Stops the test on a wrong count, since the slice below and its front and back rely on it.
    ASSERT_EQ(seen + c.requests, targets.size());
    // The server may log a request after the next one has come: look among this case's.
    const std::vector<std::string> mine(targets.begin() + static_cast<std::ptrdiff_t>(seen), targets.end());
    // Looks for one target that has both the given start and the given part, wherever it stands in
    // this case's list.
    auto sent = [&](const std::string& prefix, const std::string& part) {
      return std::any_of(mine.begin(), mine.end(), [&](const std::string& target) {
        return target.rfind(prefix, 0) == 0 && target.find(part) != std::string::npos;
      });
    };
    const std::string encoded = "G" + std::to_string(serial) + "%2B%2F";
    // The first request carries the server's bit, type=1, and leaves the colons of the time
    // unencoded.
    if (c.requests > 0) {
      const std::string expected =
          "&guid=" + encoded + "&idno=DEV%20" + encoded + "%26%23&type=1&armTime=2026-01-02%2003:04:05&handleWay=1";
      EXPECT_TRUE(sent("/clients/alarmHandle.do?", expected)) << mine.front();
    }
    if (c.requests > 1) {
      // The second request carries the alarm type itself, type=11, not the bit.
      const std::string expected = "/FileUploadAction_updateAndGetAlarm.action?guid=" + encoded + "&idno=DEV%20" +
                                   encoded + "%26%23&type=11&userid=";
      // The handling time comes from the running clock, so only the start of its year is compared.
      EXPECT_TRUE(sent(expected, "&&handleTime=20")) << mine.back();
    }
    seen = targets.size();
  }
}

// The server's address for alarm handling says whether it speaks TLS; a
// bare host is plain HTTP.
TEST_F(DlgAlarmDealTest, TheAddressGivesTheScheme) {
  // Both servers confirm everything, so the flags show only whether the scheme taken from the
  // address fits the server.
  qt::HttpStub plain([](const std::string&) { return qt::HttpStub::Reply(200, "{\"result\":0}"); });
  qt::HttpStub secure([](const std::string&) { return qt::HttpStub::Reply(200, "{\"result\":0}"); },
                      qt::HttpStub::Scheme::Https);
  Pin(secure);
  // Without the second request, each case rests on a single attempt.
  const qt::ConfigValue noFallback(L"CUSTOM", L"IS_OPEN_DB_MENU", 1, 0);
  // The scheme is read without regard to case, and a trailing slash does no harm. The last two
  // cases mismatch on purpose: TLS to the plain server and plain HTTP to the TLS server must both
  // leave the alarm unhandled.
  struct Case {
    const char* address;
    const qt::HttpStub* server;
    uint8_t flags;
  } cases[] = {
      {"127.0.0.1", &plain, 1},        {"http://127.0.0.1/", &plain, 1},   {"HTTPS://127.0.0.1", &secure, 1},
      {"https://127.0.0.1", &plain, 0}, {"127.0.0.1", &secure, 0},
  };
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address) + (c.server == &plain ? " to plain" : " to TLS"));
    UseWebServer(c.server->Port(), c.address);
    // Shorter than the fixture's default, so that a mismatched pair which gets no usable answer
    // does not hold up the run.
    dlg_->SetHttpTimeouts(5000, 2000);
    const std::string guid = "S" + std::to_string(++serial);
    dlg_->AddAlarm(Row(11, guid.c_str(), guid.c_str(), Packed(2, 3, 4, 5)));
    dlg_->SelectAlarm(0);
    Confirm();
    EXPECT_EQ(c.flags, dlg_->GetEntry(0)->Alarm.ucHandleFlags);
  }
}

TEST_F(DlgAlarmDealTest, PasswordIsAskedUntilRightOrCancelled) {
  qt::HttpStub stub([](const std::string&) { return qt::HttpStub::Reply(200, "{\"result\":0}"); },
                    qt::HttpStub::Scheme::Https);
  Pin(stub);
  UseWebServer(stub.Port());
  qt::ConfigValue check(L"CUSTOM", L"IS_ALARM_DEAL_CHECK_PASSWORD", 1, 0);
  CLoginInfo::GetInstance()->SetPasswordCheck(L"secret");
  dlg_->AddAlarm(Row(11, "D1", "g1", Packed(2, 3, 4, 5)));

  // One wrong answer and then an empty list: the first prompt fails with a tip, the second is
  // cancelled. That makes two prompts, one tip and no request.
  dlg_->passwords = {L"wrong"};
  Click(CDlgAlarmDeal::IDC_CONFIRM);
  EXPECT_EQ(2, dlg_->prompts);
  EXPECT_FALSE(dlg_->IsConfirming());
  EXPECT_TRUE(stub.Targets().empty());
  ASSERT_EQ(1u, dlg_->tips.size());
  EXPECT_EQ(L"Wrong password.", dlg_->tips[0]);

  // "Secret" fails because the password is compared with case, and "secret" passes. The two
  // prompts add to the earlier two, hence 4 below.
  dlg_->passwords = {L"Secret", L"secret"};
  Confirm();
  EXPECT_EQ(4, dlg_->prompts);
  EXPECT_EQ(1u, stub.Targets().size());
  EXPECT_EQ(1, dlg_->GetEntry(0)->Alarm.ucHandleFlags);
}

// An equal guid is enough by itself, even with another device and bit 9, which the maps don't
// know. Without it, type, device and time must all agree: bit 1 maps to type 11 and matches, bit 0
// maps to type 2 and does not. Guid and device are compared without case.
TEST_F(DlgAlarmDealTest, ConfirmPushMarksTheMatchingEntry) {
  struct Case {
    const char* name;
    int bit;
    const char* guid;
    const char* idno;
    const char* armTime;
    bool marks;
  } cases[] = {
      {"guid in other case", 9, "GUID-A", "x", "", true},
      {"type, device in other case and time", 1, "other", "dev-a", "2026-01-02 03:04:05", true},
      {"time differs", 1, "other", "DEV-A", "2026-01-02 03:04:06", false},
      {"type differs", 0, "other", "DEV-A", "2026-01-02 03:04:05", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recreate();
    dlg_->AddAlarm(Row(11, "DEV-A", "guid-a", Packed(2, 3, 4, 5)));
    Push(c.bit, c.guid, c.idno, c.armTime);
    const xVirtualAlarmData* row = dlg_->GetEntry(0);
    // A push sets the flags to 3, while a confirmation made in this window sets them to 1, so the
    // two can be told apart.
    EXPECT_EQ(c.marks ? 3 : 0, row->Alarm.ucHandleFlags);
    EXPECT_EQ(c.marks ? L"Handled" : L"", row->strHandleState);
    // The texts arrive decoded: "u%2042" becomes "u 42".
    EXPECT_EQ(c.marks ? L"u 42" : L"", row->strHandlerId);
    EXPECT_EQ(c.marks ? L"Ann Lee" : L"", row->strHandlerName);
    EXPECT_EQ(c.marks ? L"2026-01-02 09:00:00" : L"", row->strHandleTime);
    EXPECT_EQ(c.marks ? L"Confirmed" : L"Confirm", ItemText(CDlgAlarmDeal::IDC_CONFIRM));
    EXPECT_EQ(!c.marks, Enabled(CDlgAlarmDeal::IDC_CONFIRM));
  }
  dlg_->SendMessage(WM_ALARM_CONFIRM_NOTIFY, 0, 0);  // a null notice is ignored
}

// The server may push its confirmation before it answers the request: the
// answer, whatever it says, leaves the entry confirmed as the push said.
TEST_F(DlgAlarmDealTest, APushBeforeTheAnswerStands) {
  for (const char* answer : {"{\"result\":0}", "{\"result\":2}"}) {
    SCOPED_TRACE(answer);
    Recreate();
    // Fetched here because the stub's handler needs only the plain handle, not the window object.
    const HWND window = dlg_->GetSafeHwnd();
    qt::HttpStub stub(
        [window, answer](const std::string&) {
          auto* notice = new AlarmConfirmInfo{};
          std::strcpy(notice->szGuid, "guid-p");
          std::strcpy(notice->szUserName, "Ann%20Lee");
          // Posting queues the notice without waiting for the window, and does so before the reply
          // is returned, so the push is ahead of the answer. The window owns the notice only if
          // the post worked; otherwise it is deleted here.
          if (!::PostMessageW(window, WM_ALARM_CONFIRM_NOTIFY, reinterpret_cast<WPARAM>(notice), 0)) delete notice;
          return qt::HttpStub::Reply(200, answer);
        },
        qt::HttpStub::Scheme::Https);
    Pin(stub);
    UseWebServer(stub.Port());
    // With the second request allowed, result 2 would call the handler again and post a second
    // push, which could hide an entry spoiled by the answer.
    const qt::ConfigValue noFallback(L"CUSTOM", L"IS_OPEN_DB_MENU", 1, 0);
    dlg_->AddAlarm(Row(11, "D1", "guid-p", Packed(2, 3, 4, 5)));
    Confirm();
    const xVirtualAlarmData* row = dlg_->GetEntry(0);
    // Still 3: neither a success, which would write 1, nor a refusal may overwrite what the push
    // has set.
    EXPECT_EQ(3, row->Alarm.ucHandleFlags);
    EXPECT_EQ(L"Ann Lee", row->strHandlerName);
    EXPECT_EQ(L"Confirmed", ItemText(CDlgAlarmDeal::IDC_CONFIRM));
    EXPECT_FALSE(Enabled(CDlgAlarmDeal::IDC_CONFIRM));
  }
}

TEST_F(DlgAlarmDealTest, ClosingDropsHandledEntries) {
  dlg_->AddAlarm(Row(11, "D1", "g1", Packed(2, 3, 4, 5)));
  dlg_->AddAlarm(Row(11, "D2", "g2", Packed(2, 3, 4, 5)));
  // The guid alone picks the entry, so device and time can stay empty.
  Push(9, "g2", "", "");
  dlg_->ShowWindow(SW_SHOW);
  dlg_->SendMessage(WM_CLOSE);
  // The handled g2 is dropped and the open g1 stays, so closing does not lose work still to be
  // done. The window itself survives WM_CLOSE and is used further.
  ASSERT_EQ(1, dlg_->GetCount());
  EXPECT_STREQ("g1", dlg_->GetEntry(0)->Alarm.szGuid);
  Push(9, "g1", "", "");
  dlg_->SendMessage(WM_CLOSE);
  EXPECT_EQ(0, dlg_->GetCount());
  dlg_->ShowCurrentAlarm();
  EXPECT_EQ(L"", ItemText(CDlgAlarmDeal::IDC_POSITION));
  // With no entry, the eight detail lines stay but lose their labels too, leaving eight bare line
  // breaks.
  EXPECT_EQ(L"\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n", ItemText(CDlgAlarmDeal::IDC_DETAIL));
}

}  // namespace
